/*
 * Builds the viz panel and lays out its meter column. ControlsAndMeters stacks the global controls
 * over the level meters and sizes both from the column width. The Editor nests three separators
 * around the views, seeds their stored positions and binds each separator to its document value.
 * Member order matters: the channel infos are built before the views that hold them, and each
 * separator after the components it splits.
 */
#include "units/viz/VizEditor.h"

#include "model/Document.h"
#include "ui/ResponsiveDesign.h"
#include "units/viz/VizDescription.h"
#include "ui/ResponsiveDesign.h"
#include "units/viz/VizLayout.h"
#include "units/viz/VizProcessor.h"

#include <algorithm>
#include <cmath>

namespace tep::viz
{

namespace
{
constexpr int meterMargin = 10;
// Below it the panel shows no global controls.
constexpr int minimumPanelHeight = 251;

using Position = StretchableSeparator::Position;

// Every separator may shrink its first side to nothing; only the maximum and starting position
// differ.
StretchableSeparator::Settings separatorSettings (bool vertical, Position maximum, Position initial)
{
    return { vertical, Editor::separatorThickness, Position::proportion (0.0f), maximum, initial };
}
} // namespace

//==============================================================================
Editor::ControlsAndMeters::ControlsAndMeters (Processor& processor, const ChannelInfos& channelInfosWithSum,
                                              const ChannelInfos& unitChannelInfos)
    : meters (processor.levels, channelInfosWithSum, juce::NormalisableRange<float> (-120.0f, 12.0f, 0.0f, 1.5f), true,
              true),
      globalControls (processor, unitChannelInfos)
{
    // The meters draw on the panel's own background.
    for (int i = 0; i < meters.getNumMeters(); ++i)
        meters.getMeter (i)->setColour (juce::Slider::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (meters);
    addAndMakeVisible (globalControls);
}

void Editor::ControlsAndMeters::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Caps the margin at the width, so a column narrower than 10 pixels gives no negative room.
    const auto margin = std::min (w, meterMargin);
    const auto n = std::max (meters.getNumMeters(), 1);
    // Rounds the width down to a multiple of the meter count so all meters get whole, equal
    // widths: 101 pixels and 3 meters give a margin of 10 and (91 / 3) · 3 = 90.
    const auto mw = ((w - margin) / n) * n;

    auto c = 0;
    // An unknown container height counts as tall enough, so the controls show unless a container
    // says otherwise.
    if (ResponsiveDesign::containerHeight (*this).value_or (minimumPanelHeight) >= minimumPanelHeight)
    {
        const auto m = std::max (globalControls.channelSelector.getNumChannels(), 1);
        // One selector cell per channel, at least 10 pixels: 90 pixels over 3 channels gives 30.
        const auto s = std::max (mw / m, 10);
        globalControls.selectorHeight = s;
        const auto total = std::min (mw + s + GlobalControlsComponent::gap, 100);
        // Space under 50 pixels collapses to a 13-pixel strip rather than a cramped control block;
        // the result is then capped at the column height.
        c = total < 50 ? 13 : total;
    }
    c = std::min (h, c);
    globalControls.setBounds (margin, 0, mw, c);
    meters.setBounds (margin, c, mw, h - c);
}

//==============================================================================
int Editor::defaultMeterColumnWidth (int numMeters) noexcept
{
    const auto n = std::max (numMeters, 1);
    // Four meters give floor(70 / 4) = 17 pixels each, so 78 with the margin. Sixteen give
    // floor(128 / 16) = 8 each, so 138, the maximum column width.
    const auto w = (int) std::floor (std::min (35.0 * std::sqrt ((double) n), 128.0) / n);
    return n * w + meterMargin;
}

Editor::Editor (Processor& processor, const ChannelInfos& channelInfos)
    : channelInfosWithSum (channelInfos),
      oscilloscope (processor.scopes, processor.trigger, processor.document, channelInfosWithSum),
      spectrum (processor.document, processor.spectrum, channelInfosWithSum),
      correlation (processor.correlation, processor.document, channelInfos),
      controlsAndMeters (processor, channelInfosWithSum, channelInfos),
      scopeSeparator (separatorSettings (false, Position::proportion (1.0f), Position::proportion (0.4f)), correlation,
                      oscilloscope),
      spectrumSeparator (separatorSettings (false, Position::pixels (maximumMeterColumnWidth),
                                            Position::pixels (defaultMeterColumnWidth (
                                                controlsAndMeters.meters.getNumMeters()))),
                         controlsAndMeters, spectrum),
      mainSeparator (separatorSettings (true, Position::proportion (1.0f), Position::proportion (0.54f)),
                     spectrumSeparator, scopeSeparator)
{
    addAndMakeVisible (mainSeparator);
    // The global controls hear the editor's keys; the destructor removes them again before they
    // go.
    addKeyListener (&controlsAndMeters.globalControls);

    auto& document = processor.document;
    // Each separator is paired with the data value that keeps its position.
    const std::pair<StretchableSeparator*, const juce::Identifier*> stored[] = {
        { &mainSeparator, &ids::mainSeparatorPosition },
        { &spectrumSeparator, &ids::spectrumSeparatorPosition },
        { &scopeSeparator, &ids::scopeSeparatorPosition },
    };
    // A new unit's empty texts become the defaults, as no step of the user's.
    for (const auto& [separator, id] : stored)
        if (document.getValueById (id->toString()).toString().isEmpty())
            document.setValueWithoutUndo (id->toString(), separator->getSettings().initial.toText());
    // Binding after the seeding means no separator ever reads an empty text; from here on,
    // dragging writes the document value and patch loads move the separator.
    for (const auto& [separator, id] : stored)
        separator->getPosition().referTo (document.getValueById (id->toString()));
}

Editor::~Editor()
{
    removeKeyListener (&controlsAndMeters.globalControls);
}

void Editor::resized()
{
    mainSeparator.setBounds (getLocalBounds());
}

std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos)
{
    // The reference cast throws on another type's processor rather than building on a wrong one.
    return std::make_unique<Editor> (dynamic_cast<Processor&> (processor), channelInfos);
}

} // namespace tep::viz
