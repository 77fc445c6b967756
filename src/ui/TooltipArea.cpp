/*
 * Shows the tooltip of the TooltipClient under the mouse in a read-only text editor beside a help
 * button. A desktop-wide mouse listener picks the hovered client in mouseEnter. setMarkupText
 * reads its tooltip and showMarkup lays it out run by run from parseTooltipMarkup. A timer of
 * refreshMs repeats setMarkupText, which lays out again only when the text differs from lastText.
 * mouseExit drops the client and shows the idle text, resized lays the idle text out again at the
 * new width, and cutOverflow trims any layout that runs past the editor.
 */
#include "ui/TooltipArea.h"

#include "resources/Resources.h"
#include "ui/LookAndFeel.h"

#include <algorithm>

namespace tep::common
{

TooltipArea::TooltipArea()
    : helpButton ("Shows help regarding the element under the mouse cursor", Button::actionSettings,
                  &Resources::infoIcon(), nullptr, false, nullptr, nullptr, {}, nullptr)
{
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    // Mouse events pass through the editor to the strip, so its text cannot be clicked into or
    // selected.
    editor.setInterceptsMouseClicks (false, false);
    editor.setIndents (10, 0);
    // Transparent outline and background let the rounded fill from paint show around the text.
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    editor.setJustification (juce::Justification::centredLeft);
    // Nothing to edit: no caret blinking over the text.
    editor.setCaretVisible (false);

    addAndMakeVisible (editor);
    addAndMakeVisible (helpButton);

    // A touch screen has no hover, so no tooltip to follow.
    if (! juce::Desktop::getInstance().getMainMouseSource().isTouch())
    {
        // Mouse events from anywhere on the desktop now reach mouseEnter and mouseExit, not only
        // those over the strip; listening records this so the destructor removes only a listener
        // that was added.
        juce::Desktop::getInstance().addGlobalMouseListener (this);
        listening = true;
    }

    // Colours looked up with findColour in resetStyle, showMarkup and paint come through this look
    // and feel unless set on the component itself.
    setLookAndFeel (&getModulationLookAndFeel());
}

TooltipArea::~TooltipArea()
{
    // The look and feel is detached, the timer stopped and the global listener removed while the
    // members still exist, so no tick or mouse event reaches a strip being destroyed.
    setLookAndFeel (nullptr);
    stopTimer();
    if (listening)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

juce::Font TooltipArea::fontFor (TooltipRun::Face face)
{
    // Bold and italic use the resource typefaces and regular the default one, each at fontHeight.
    switch (face)
    {
        case TooltipRun::Face::bold:
            return juce::Font (Resources::boldTypeface()).withHeight (fontHeight);
        case TooltipRun::Face::italic:
            return juce::Font (Resources::italicTypeface()).withHeight (fontHeight);
        case TooltipRun::Face::regular:
            break;
    }
    return juce::Font (fontHeight);
}

void TooltipArea::mouseEnter (const juce::MouseEvent& event)
{
    auto* component = event.eventComponent;
    // The global listener reports enters for every component; one that is not a TooltipClient
    // returns here and leaves the current client in place.
    if (dynamic_cast<juce::TooltipClient*> (component) == nullptr)
        return;

    client = component;
    setMarkupText();
    // Restarting the timer polls the new client's tooltip every refreshMs, so a tooltip that
    // changes while hovered is followed.
    startTimer (refreshMs);
}

void TooltipArea::mouseExit (const juce::MouseEvent&)
{
    if (client == nullptr)
        return;

    stopTimer();
    client = nullptr;
    // Clearing lastText makes the next enter lay out its tooltip even when it equals the text
    // shown before the idle text replaced it.
    lastText.clear();
    showMarkup (idleText);
}

void TooltipArea::setIdleText (const juce::String& text)
{
    if (text == idleText)
        return;

    idleText = text;
    // While a client is hovered the new idle text is only stored; mouseExit shows it.
    if (client == nullptr)
        showMarkup (idleText);
}

void TooltipArea::timerCallback()
{
    setMarkupText();
}

void TooltipArea::clear()
{
    editor.clear(); // also forgets its undo history and repaints
}

void TooltipArea::resetStyle()
{
    // The plain style: regular face in the DrawableButton on-colour; showMarkup then changes font
    // and colour before each run.
    editor.setColour (juce::TextEditor::textColourId, findColour (juce::DrawableButton::textColourOnId));
    editor.setFont (fontFor (TooltipRun::Face::regular));
}

void TooltipArea::setMarkupText()
{
    auto* tooltipClient = dynamic_cast<juce::TooltipClient*> (client.getComponent());
    // The SafePointer becomes null if the client was deleted while hovered, so a tick after that
    // does nothing.
    if (tooltipClient == nullptr)
        return;

    const auto text = tooltipClient->getTooltip();
    // Unchanged text is not laid out again, so the timer does not rebuild the editor on every
    // tick.
    if (text == lastText)
        return;

    lastText = text;
    showMarkup (text);
}

void TooltipArea::showMarkup (const juce::String& text)
{
    clear();

    // Empty text, or an editor 9 pixels wide or less (as before the first resized), leaves the
    // strip blank.
    if (text.isNotEmpty() && editor.getWidth() > 9)
    {
        resetStyle();
        const auto hint = findColour (juce::DrawableButton::textColourId);
        const auto normal = findColour (juce::DrawableButton::textColourOnId);
        for (const auto& run : parseTooltipMarkup (text))
        {
            // insertTextAtCaret draws in the editor's current font and colour, so both are set
            // before each run; hint runs take the DrawableButton text colour, others the
            // on-colour.
            editor.setFont (fontFor (run.face));
            editor.setColour (juce::TextEditor::textColourId, run.hint ? hint : normal);
            editor.insertTextAtCaret (run.text);
        }

        cutOverflow();
    }

    repaint();
}

void TooltipArea::cutOverflow()
{
    const auto numChars = editor.getTotalNumChars();
    // Zero or one character is never cut.
    if (numChars < 2)
        return;

    // The insertions scrolled towards the end: back to the first character.
    const auto first = editor.getCaretRectangleForCharIndex (0);
    editor.scrollEditorToPositionCaret (first.getX(), first.getY());

    // The caret rectangle of the last character tells whether the text ends inside the editor; a
    // right or bottom edge beyond the editor's size means overflow.
    const auto last = editor.getCaretRectangleForCharIndex (numChars - 1);
    if (last.getRight() <= editor.getWidth() && last.getBottom() <= editor.getHeight())
        return;

    const auto regular = fontFor (TooltipRun::Face::regular);
    const auto ellipsisWidth = (int) regular.getStringWidthFloat (juce::String::fromUTF8 (" \xe2\x80\xa6"));
    const auto halfFont = (int) regular.getHeight() / 2;
    // The cut is the character on the bottom line at the point that leaves 3 pixels and the
    // ending's width free: for a 370 by 30 editor and an ending 12 wide, halfFont is 7 and the
    // point is (355, 23).
    const auto cut = editor.getTextIndexAt (editor.getWidth() - 3 - ellipsisWidth, editor.getHeight() - halfFont);

    // Selecting from the cut to the end makes the next insertion replace that tail with the
    // ending, in the on-colour at alpha 0xB2.
    editor.setHighlightedRegion ({ cut, std::max (cut, numChars) });
    editor.setColour (juce::TextEditor::textColourId, findColour (juce::DrawableButton::textColourOnId).withAlpha ((juce::uint8) 0xB2));
    editor.insertTextAtCaret (juce::String::fromUTF8 (" \xe2\x80\xa6"));
}

void TooltipArea::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    // The strip's background with corners of radius 5; the transparent editor sits over it.
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
}

void TooltipArea::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = std::min (w, h);
    // The help button takes the left square of side min(w, h), inset by 4, and the editor the
    // rest: for 400 by 30 the button is at (4, 4, 22, 22) and the editor at (30, 0, 370, 30).
    helpButton.setBounds (4, 4, std::max (s - 8, 0), std::max (h - 8, 0));
    editor.setBounds (s, 0, w - s, h);

    // Laid out again at the new width.
    if (client == nullptr && idleText.isNotEmpty())
        showMarkup (idleText);
}

} // namespace tep::common
