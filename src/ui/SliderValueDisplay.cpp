/*
 * Shows and edits a slider's value as text, and binds sliders to plain juce::Values. ValueDisplay
 * holds the editing logic that Label and Popup share: it records the text when the editor opens
 * and, when it closes, applies the typed text through the slider only if both the text and the
 * value changed. Popup also lists the connections of the slider's modulated parameter as
 * ModulationControl rows, rebuilt on each modulationsChanged(), and takes clicks only while it has
 * rows or an open editor. FloatValueAttachment writes slider values into a juce::Value and feeds
 * the Value's changes back through the setter.
 */
#include "ui/SliderValueDisplay.h"

#include "ui/ModulationControl.h"
#include "ui/ModulationsIndicator.h"

#include <algorithm>
#include <cmath>

namespace tep
{
namespace
{
// Values equal but for the rounding of a trip through the normalised range.
bool sameValue (float a, float b)
{
    // A relative tolerance with a floor of 1: below magnitude 1 the limit is 1e-6 absolute; 1000
    // and 1000.0005 count as equal (limit 0.001).
    return std::abs (a - b) <= 1.0e-6f * std::max ({ 1.0f, std::abs (a), std::abs (b) });
}
} // namespace

Slider::ValueDisplay::ValueDisplay (Slider& owner, juce::Label& labelToUse) : slider (owner), label (labelToUse)
{
}

void Slider::ValueDisplay::update (float normalised)
{
    label.setText (slider.normalisedToText (normalised), juce::dontSendNotification);
}

void Slider::ValueDisplay::showEditor()
{
    label.showEditor();
}

void Slider::ValueDisplay::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // Kept to tell an untouched editor from an edit when it closes.
    shownText = editor.getText();
    editor.setJustification (juce::Justification::centred);
    editor.setBorder ({ 0, 0, 0, 0 });
    editor.setIndents (2, 0);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
}

void Slider::ValueDisplay::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    const auto text = editor.getText();

    // Text left as it was shown is no edit: applied, it would round the value to its display.
    if (! discarding && text != shownText)
    {
        // n is clamped only for the comparison with the shown plain value; jumpTo gets it as
        // parsed.
        const auto n = slider.textToNormalised (text);
        if (! sameValue (slider.getRange().convertFrom0to1 (std::clamp (n, 0.0f, 1.0f)), slider.getShownValue()))
            slider.jumpTo (n);
    }

    // The label shows the value again, not what was typed.
    update (slider.norm());

    // Focus goes back to the slider so keys reach it after typing; skipped while it is not
    // showing.
    if (slider.isShowing())
        slider.grabKeyboardFocus();
}

void Slider::ValueDisplay::hideEditorDiscarding()
{
    // Label::hideEditor calls editorHidden before it returns, so the flag is set for exactly that
    // call.
    discarding = true;
    label.hideEditor (true);
    discarding = false;
}

//==============================================================================
Slider::Label::Label (Slider& owner) : ValueDisplay (owner, *this)
{
    setMouseCursor (juce::MouseCursor::IBeamCursor);
    // A single click opens the editor; losing focus applies the text rather than discarding it.
    setEditable (true, false, false);
    setBorderSize ({ 0, 0, 0, 0 });
    setJustificationType (juce::Justification::centred);
    // Listens to itself, so ValueDisplay's editorShown and editorHidden run for its own editor.
    addListener (this);
}

Slider::Label::~Label()
{
    removeListener (this);
}

//==============================================================================
Slider::Popup::Popup (Slider& owner) : ValueDisplay (owner, textLabel)
{
    addAndMakeVisible (textLabel);
    textLabel.setJustificationType (juce::Justification::centred);
    textLabel.setEditable (true, false, false);
    textLabel.setBorderSize ({ 0, 0, 0, 0 });
    textLabel.addListener (this);
    textLabel.setMouseCursor (juce::MouseCursor::IBeamCursor);

    setAlwaysOnTop (true);
    setAlpha (0.9f);
    // Children included, so mouseExit also hears the pointer leave a row or the label.
    addMouseListener (this, true);

    if (auto* modulated = slider.modulatedParameter)
    {
        modulated->addListener (this);
        rebuildRows();
        takeClicksWhileItHasRows();
        resized();
    }
}

Slider::Popup::~Popup()
{
    if (auto* modulated = slider.modulatedParameter)
        modulated->removeListener (this);
    removeMouseListener (this);
    // The bubble sits in the editor host, not in the slider, so it takes itself out of there.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    for (int i = rows.size(); --i >= 0;)
        rows.remove (i);
    textLabel.removeListener (this);
}

void Slider::Popup::getContentSize (int& width, int& height)
{
    const auto f = (int) font.getHeight();
    const auto k = rows.size();
    // One line of font height + 5 per row plus one for the value, plus 10: a 14 pt font with 2
    // rows gives 19 x 3 + 10 = 67. With rows the width is at least 180.
    height = (f + 5) * (k + 1) + 10;
    width = std::max (k > 0 ? 180 : 0, contentWidth);
}

void Slider::Popup::resized()
{
    int w = 0, h = 0;
    getContentSize (w, h);
    juce::Rectangle<int> area (20, 20, std::max (w - 10, 0), std::max (h - 10, 0));
    const auto rowHeight = (int) (font.getHeight() + 5.0f);

    for (int i = rows.size(); --i >= 0;)
        rows[i]->setBounds (area.removeFromTop (std::min (rowHeight, area.getHeight())));
    textLabel.setBounds (area);
}

void Slider::Popup::lookAndFeelChanged()
{
    // The font sets the text width and the row height, so both the width and the layout are
    // recomputed.
    font = getLookAndFeel().getPopupMenuFont();
    update (slider.norm());
    resized();
}

void Slider::Popup::update (float normalised)
{
    ValueDisplay::update (normalised);
    // The text's width rounded up, plus 20 px; getContentSize uses it.
    contentWidth = (int) std::ceil (font.getStringWidthFloat (textLabel.getText())) + 20;
}

void Slider::Popup::showEditor()
{
    // Visible first, so the editor opens in a shown bubble; then it takes clicks for the editor.
    setVisible (true);
    ValueDisplay::showEditor();
    setInterceptsMouseClicks (true, true);
}

void Slider::Popup::editorHidden (juce::Label* l, juce::TextEditor& editor)
{
    ValueDisplay::editorHidden (l, editor);

    // Stays up while under the mouse; without rows, clicks pass through again.
    if (! isMouseOver (true))
        setVisible (false);
    if (rows.isEmpty())
        setInterceptsMouseClicks (false, false);
}

void Slider::Popup::mouseExit (const juce::MouseEvent&)
{
    // Hides only once the pointer has left both the bubble (rows and label included) and the
    // slider.
    if (! isMouseOverOrDragging (true) && ! slider.isMouseOverOrDragging (true))
        setVisible (false);
}

void Slider::Popup::stopShowingModulations()
{
    if (auto* modulated = slider.modulatedParameter)
        modulated->removeListener (this);
    rows.clear();
    takeClicksWhileItHasRows();
    resized();
}

void Slider::Popup::modulationsChanged()
{
    rebuildRows();

    takeClicksWhileItHasRows();
    if (rows.isEmpty() && ! isMouseOver (true) && ! slider.isMouseOver (true))
        setVisible (false);

    if (slider.getEditorHost() != nullptr)
        setTarget (&slider, slider.thumbArea());

    resized();
    slider.repaint();
}

void Slider::Popup::rebuildRows()
{
    for (int i = rows.size(); --i >= 0;)
        rows.remove (i);

    auto* modulated = slider.modulatedParameter;
    if (modulated == nullptr)
        return;
    for (auto* link : linksInChainOrder (*modulated))
    {
        // Connections without a source get no row.
        if (link->source == nullptr)
            continue;
        // Dereferences the slider's undo manager: it must be set whenever the parameter has
        // connections.
        auto* row = rows.add (new ModulationControl (*link, *slider.undoManager));
        // Each row and its children report to rowsListener, which drives the indicator's
        // highlight.
        row->addMouseListener (&rowsListener, true);
        addAndMakeVisible (row);
    }
}

void Slider::Popup::RowsListener::mouseEnter (const juce::MouseEvent&)
{
    // The event may come from any child; the first row under the mouse picks the link. The cast
    // holds because rebuildRows adds only ModulationControls.
    for (auto* row : popup.rows)
        if (row->isMouseOverOrDragging (true))
        {
            popup.slider.getModulationsIndicator().setHighlightedLink (&static_cast<ModulationControl*> (row)->getLink());
            return;
        }
}

void Slider::Popup::RowsListener::mouseExit (const juce::MouseEvent&)
{
    // Cleared only when no row is under the mouse any more.
    for (auto* row : popup.rows)
        if (row->isMouseOver (true))
            return;
    popup.slider.getModulationsIndicator().setHighlightedLink (nullptr);
}

void Slider::Popup::takeClicksWhileItHasRows()
{
    const bool withRows = ! rows.isEmpty();
    setInterceptsMouseClicks (withRows, withRows);
}

//==============================================================================
Slider::FloatValueAttachment::FloatValueAttachment (juce::Value valueToBind, std::function<void (float)> setterToUse,
                                                    juce::UndoManager* undoManagerToUse)
    : value (valueToBind), setter (std::move (setterToUse)), undoManager (undoManagerToUse)
{
    value.addListener (this);
}

Slider::FloatValueAttachment::~FloatValueAttachment()
{
    value.removeListener (this);
}

void Slider::FloatValueAttachment::sendInitialUpdate()
{
    // The Value's var goes through double to float.
    setter ((float) (double) value.getValue());
}

void Slider::FloatValueAttachment::valueChanged (juce::Value&)
{
    setter ((float) (double) value.getValue());
}

void Slider::FloatValueAttachment::setValueAsCompleteGesture (float plainValue)
{
    // One transaction around the single write.
    beginGesture();
    value = (double) plainValue;
    endGesture();
}

void Slider::FloatValueAttachment::setValue (float plainValue)
{
    value = (double) plainValue;
}

void Slider::FloatValueAttachment::setElasticTarget (float normalisedTarget)
{
    // Elastic drags need a parameter; a value-bound slider never asks for one.
    value = (double) normalisedTarget;
}

void Slider::FloatValueAttachment::setValueFromWheel (float plainValue)
{
    value = (double) plainValue;
}

void Slider::FloatValueAttachment::beginGesture()
{
    // With no undo manager nothing opens; the writes still happen.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("move slider");
}

} // namespace tep
