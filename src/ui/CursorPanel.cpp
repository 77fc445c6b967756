/*
 * Builds the panel's contents from the surface's selection. Each change message from the surface
 * or its selection clears everything built before and rebuilds the sliders, satellites and title
 * from scratch. The title lays out its text, the satellite it shows and the channel dots in one
 * row, then shrinks to the width it used. resized puts the buttons in a top row with the title
 * between them, and up to three sliders in a row below. paint darkens the background while
 * anything is selected.
 */
#include "ui/CursorPanel.h"

#include "engine/ChannelInfos.h"
#include "resources/Resources.h"
#include "ui/Cursors.h"

#include <algorithm>

namespace tep
{

CursorPanel::Title::Title (Button* accessoryToShow, juce::String textToShow, int index, int count,
                           const ChannelInfos* channelInfos, juce::Font font)
    : text (std::move (textToShow), font), accessory (accessoryToShow)
{
    if (channelInfos != nullptr)
    {
        palette = std::make_unique<ChannelPalette> (dotSize);
        // With no channels the loop never runs, so there is no modulo by zero. With 2 visible
        // cursors, 4 channels and index 1, the positions run 0, 1, 0, 1 against 1 % 4, so channels
        // 1 and 3 get dots.
        const auto numChannels = channelInfos->getNumChannels();
        for (int i = 0; i < numChannels; ++i)
        {
            // The channels this cursor feeds when the visible cursors are spread over them in turn.
            const auto position = count != 0 ? i % count : i;
            if (position != index % numChannels)
                continue;
            auto& dot = palette->addDot (channelInfos->getColour (i), channelInfos->getName (i));
            dot.setName (channelInfos->getName (i));
        }
        addAndMakeVisible (*palette);
    }
    if (accessory != nullptr)
        addAndMakeVisible (*accessory);
    addAndMakeVisible (text);
    updateColours();
}

CursorPanel::Title::~Title()
{
    // The accessory belongs to the panel.
    if (accessory != nullptr && accessory->getParentComponent() == this)
        removeChildComponent (accessory);
}

void CursorPanel::Title::updateColours()
{
    text.setColour (juce::Label::textColourId, findColour (juce::DrawableButton::textColourId));
    text.repaint();
}

void CursorPanel::Title::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // With no width the text box sizes itself to its text.
    text.setBounds (0, 0, 0, h);
    // Each part takes what is left: with width 200, a text 80 wide and height 15, the accessory
    // gets a 10-pixel gap and a 15-pixel square, and the palette a 10-pixel gap and at most the
    // remaining 85.
    const auto t = std::min (w, text.getWidth());
    text.setBounds (0, 0, t, h);
    auto x = t;
    auto rest = w - t;

    if (accessory != nullptr)
    {
        const auto gap = std::min (rest, 10);
        x += gap;
        rest -= gap;
        accessory->setMargin (0);
        const auto side = std::min (rest, h);
        accessory->setBounds (x, 0, side, side);
        x += side;
        rest -= side;
    }
    if (palette != nullptr)
    {
        const auto gap = std::min (rest, 10);
        x += gap;
        rest -= gap;
        // The palette is first offered all the width left, then kept at no more than the width it
        // then reports.
        palette->setBounds (x, 0, rest, h);
        const auto pw = std::min (rest, palette->getWidth());
        palette->setBounds (x, 0, pw, palette->getHeight());
        rest -= pw;
    }
    // The title narrows to the width it used; the width it did not use is what rest still holds.
    setSize (w - rest, h);
}

//==============================================================================
Button::Settings CursorPanel::iconSettings()
{
    auto settings = Button::actionSettings;
    settings.margin = 0;
    return settings;
}

CursorPanel::CursorPanel (Cursors& surfaceToUse)
    : surface (surfaceToUse),
      deleteButton ("Delete", iconSettings(), &Resources::trashIcon(), nullptr, false, nullptr, nullptr, {}, nullptr),
      addButton ("Add", iconSettings(), &Resources::plusIcon(), nullptr, false, nullptr, nullptr, {}, nullptr),
      listButton ("Show/hide list view", iconSettings(), &Resources::listIcon(), nullptr, true, nullptr, nullptr, {}, nullptr)
{
    // Add and Delete act on the surface; the list button gets no click handler here.
    deleteButton.onClick = [this] { surface.removeSelectedCursors(); };
    addButton.onClick = [this] { surface.addCursor(); };
    // Delete stays disabled until rebuild sees a selection.
    deleteButton.setEnabled (false);
    for (auto* button : { &deleteButton, &addButton, &listButton })
        addAndMakeVisible (*button);

    hint.setJustificationType (juce::Justification::centred);
    hint.setInterceptsMouseClicks (false, false);
    addChildComponent (hint);
    updateColours();

    // Both the surface and its selection trigger rebuild.
    surface.addChangeListener (this);
    surface.getLassoSelection().addChangeListener (this);
}

CursorPanel::~CursorPanel()
{
    // Listening stops before clear deletes what rebuild made.
    surface.getLassoSelection().removeChangeListener (this);
    surface.removeChangeListener (this);
    clear();
}

void CursorPanel::updateColours()
{
    hint.setColour (juce::Label::textColourId, findColour (juce::DrawableButton::textColourId));
}

void CursorPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

void CursorPanel::clear()
{
    xSlider.reset();
    ySlider.reset();
    thirdSlider.reset();
    // The button group is emptied before the satellites it holds are deleted below.
    group.clear();
    // The indicator lies in the last satellite and the satellite in the title: children first.
    satelliteIndicator.reset();
    title.reset();
    satellites.clear();
}

void CursorPanel::rebuild()
{
    // Every change starts again from nothing: the Delete button follows the selection size, and
    // the old contents are cleared.
    const auto& selected = surface.getLassoSelection().getItemArray();
    const auto n = selected.size();
    deleteButton.setEnabled (n > 0);
    clear();

    if (n == 0)
    {
        // With no visible cursor the hint prompts adding one; otherwise it asks for a selection.
        hint.setText (surface.countVisible() == 0 ? juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x91  Click above to add  \xe2\x86\x91"))
                                                  : juce::String ("Select cursors"),
                      juce::dontSendNotification);
        hint.setVisible (true);
        resized();
        repaint();
        return;
    }

    // Each selected cursor adds its x and y and its third if it has one. If it has a satellite, a
    // new panel satellite on the same cursor joins the group and adds its parameter to switches.
    juce::Array<FloatParameter*> xs, ys, thirds, switches;
    for (auto* cursor : selected)
    {
        xs.add (&cursor->getXParameter());
        ys.add (&cursor->getYParameter());
        if (auto* third = cursor->getThirdParameter())
            thirds.add (third);
        if (auto* own = cursor->getSatellite())
        {
            auto* satellite = satellites.add (std::make_unique<SatelliteButton> (own->getDescription(), *cursor, 1));
            group.add (*satellite);
            switches.add (satellite->getFloatParameter());
        }
    }

    const auto makeSlider = [this] (const juce::Array<FloatParameter*>& parameters) {
        // The label width is measured from the first parameter's name in the hint's font. The
        // lists are never empty here, since xs and ys hold one entry per selected cursor and
        // thirds is checked before use.
        const auto labelWidth = (int) hint.getFont().getStringWidthFloat (parameters.getFirst()->getName (100));
        auto slider = std::make_unique<WithLabel<MultiSlider>> (labelWidth, surface.getDocument(), parameters);
        addAndMakeVisible (*slider);
        return slider;
    };
    xSlider = makeSlider (xs);
    ySlider = makeSlider (ys);
    if (! thirds.isEmpty())
        thirdSlider = makeSlider (thirds);

    // shown is null when no selected cursor has a satellite, and the title then has no accessory.
    auto* shown = satellites.getLast();
    // With two or more satellites only the last is shown. Its own modulation display gives way to
    // one indicator over every satellite's parameter, and that indicator lets clicks through.
    if (satellites.size() >= 2)
    {
        // The shown satellite stands for all of them: one indicator for every source of every one.
        shown->setShowModulations (false);
        satelliteIndicator = std::make_unique<MultiControlModulationsIndicator> (switches, 0);
        satelliteIndicator->setInterceptsMouseClicks (false, false);
        shown->addAndMakeVisible (*satelliteIndicator);
    }

    if (n == 1)
    {
        auto* cursor = selected.getFirst();
        // The index counts the visible cursors before the selected one in bank order: with A
        // visible, B hidden and C visible, C gets 1. A hidden cursor gets -1.
        int index = -1;
        if (cursor->isVisible())
        {
            index = 0;
            for (auto* c : surface)
            {
                if (c == cursor)
                    break;
                if (c->isVisible())
                    ++index;
            }
        }
        title = std::make_unique<Centered<Title>> (shown, cursor->getName(), index, surface.countVisible(),
                                                   surface.getChannelInfos(), juce::Font (14.0f));
    }
    else
    {
        // With several selected the title is an italic count, with no channel information and so
        // no dots.
        title = std::make_unique<Centered<Title>> (shown, TRANS ("%1 selected").replace ("%1", juce::String (n)), 0, 0,
                                                   nullptr, juce::Font (Resources::italicTypeface()).withHeight (14.0f));
    }
    addAndMakeVisible (*title);

    hint.setVisible (false);
    resized();
    repaint();
}

void CursorPanel::paint (juce::Graphics& g)
{
    auto colour = findColour (juce::ResizableWindow::backgroundColourId);
    if (surface.getLassoSelection().getNumSelected() > 0)
    {
        // Each colour channel is divided by 1.22, so 200 becomes 163, and alpha is set to 0xE6
        // while anything is selected.
        const auto darker = [] (juce::uint8 c) { return (juce::uint8) ((float) c * (1.0f / 1.22f)); };
        colour = juce::Colour (darker (colour.getRed()), darker (colour.getGreen()), darker (colour.getBlue()), (juce::uint8) 0xE6);
    }
    g.fillAll (colour);
}

void CursorPanel::resized()
{
    // Taking the preferred height lays out again.
    if (getHeight() > preferredHeight)
    {
        // A height of 1000 from the surface becomes 51 here, and the nested resized does the
        // layout.
        setSize (getWidth(), preferredHeight);
        return;
    }

    const auto w = getWidth();
    const auto h = getHeight();
    // This leaves ten pixels of margin on each side; a is never negative.
    const auto a = std::max (w - 20, 0);

    hint.setBounds (w > 200 ? juce::Rectangle<int> (5, 5, std::max (w - 10, 0), std::max (h - 10, 0)) : juce::Rectangle<int>());

    auto rest = a;
    // take hands out up to k pixels of what is left, so on narrow panels the later parts get less
    // or nothing. With width 50, a is 30, so Add gets 17, the gap 5, Delete 8 and the list button
    // 0.
    const auto take = [&rest] (int k) {
        const auto taken = std::min (rest, k);
        rest -= taken;
        return taken;
    };
    const auto s1 = take (17);
    const auto gap = take (5);
    const auto s2 = take (17);
    const auto s3 = take (17);
    constexpr int buttonY = 6, buttonHeight = 17;
    // Each button is 6 pixels narrower than its share. The list button's right edge sits at a +
    // 10, ten pixels from the panel's right edge.
    addButton.setBounds (10, buttonY, std::max (s1 - 6, 0), buttonHeight);
    deleteButton.setBounds (10 + s1 + gap, buttonY, std::max (s2 - 6, 0), buttonHeight);
    listButton.setBounds (a - s3 + 16, buttonY, std::max (s3 - 6, 0), buttonHeight);

    if (title != nullptr)
    {
        const auto th = (int) hint.getFont().getHeight();
        // The title takes the width left between Delete and the list button, centred vertically on
        // the button row at the hint font's height.
        title->setBounds (10 + s1 + gap + s2, buttonY + (buttonHeight - th) / 2, rest, th);
    }

    // Each slider gets up to a third of a + 7, starting at x 10 on row 27. Labels show only when a
    // exceeds 205, that is on panels wider than 225.
    auto budget = a + 7;
    auto x = 10;
    for (auto* slider : { xSlider.get(), ySlider.get(), thirdSlider.get() })
    {
        if (slider == nullptr)
            continue;
        const auto sw = std::min (budget, (a + 7) / 3);
        budget -= sw;
        slider->getLabel().setVisible (a > 205);
        slider->resized();
        slider->setBounds (x, 27, sw, 18);
        x += sw;
    }

    if (satelliteIndicator != nullptr)
    {
        // The indicator lies along the bottom of the shown satellite and is at most 4 pixels tall.
        const auto* shown = satellites.getLast();
        const auto ih = std::min (shown->getHeight(), 4);
        satelliteIndicator->setBounds (0, shown->getHeight() - ih, shown->getWidth(), ih);
    }
}

} // namespace tep
