#include "editor/GainMeterModuleEditor.h"

#include <algorithm>
#include <cmath>

namespace tep::common
{

namespace
{
constexpr int sliderWidth = 10;
constexpr int maxStripWidth = 990;
constexpr int maxPeakBoxHeight = 50;

// Vertical, value in a bubble, bar style.
const Slider::Settings sliderSettings { 1, 0, true, 0.5f, 1.0f, 1, 0.25f };

juce::NormalisableRange<float> gainRange (GainMeterModuleProcessor& processor)
{
    return processor.getDocument().getParameter ("gain")->getNormalisableRange();
}
} // namespace

std::unique_ptr<juce::Component> GainMeterModuleEditor::create (ModuleProcessor& processor, const ChannelInfos& channelInfos)
{
    return std::make_unique<GainMeterModuleEditor> (dynamic_cast<GainMeterModuleProcessor&> (processor), channelInfos);
}

GainMeterModuleEditor::GainMeterModuleEditor (GainMeterModuleProcessor& processor, const ChannelInfos& channelInfos)
    : meters (processor.getLevels(), channelInfos, gainRange (processor), false, false),
      slider (sliderSettings, processor.getDocument(), "gain")
{
    slider.setTooltip ({});
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);

    if (meters.getNumMeters() > 0)
    {
        addAndMakeVisible (meters);
        addAndMakeVisible (slider);
    }
}

GainMeterModuleEditor::Columns GainMeterModuleEditor::columnsFor (int numMeters) noexcept
{
    if (numMeters <= 0)
        return { 0, 0 };

    const auto widthFor = [] (int columns) {
        return (int) std::floor (std::min (15.0f * std::sqrt ((float) columns), 200.0f) / (float) columns);
    };

    const auto width = widthFor (numMeters);
    if (width > 4)
        return { numMeters, width };

    // Too narrow: the strip puts its meters in two rows.
    const auto columns = (numMeters + 1) / 2;
    return { columns, widthFor (columns) };
}

void GainMeterModuleEditor::resized()
{
    const auto n = meters.getNumMeters();
    if (n == 0)
        return;

    const auto columns = columnsFor (n);
    const auto stripWidth = std::min (columns.count * columns.width, maxStripWidth);
    const auto height = getHeight();

    // The meters' widths follow from the strip's width alone: size it first to read them.
    meters.setSize (stripWidth, height);
    const auto firstMeterWidth = meters.getMeter (0)->getWidth();
    const auto top = std::min (firstMeterWidth, maxPeakBoxHeight) + 2;
    slider.setBounds (0, top, sliderWidth, std::max (height - top, 0));

    // The slider starts a peak box lower than the strip; the strip's top is the track's offset in
    // the slider less half a thumb, so that the bars below the peak boxes begin about where the
    // slider's bar does.
    const auto track = slider.getTrackLine();
    const auto trackTop = std::min (track.getStartY(), track.getEndY());
    const auto m = std::max ((int) std::ceil (trackTop - slider.getThumbSize() / 2.0f), 0);
    meters.setBounds (sliderWidth, m, stripWidth, std::max (height - 2 * m, 0));

    setSize (sliderWidth + stripWidth, height);
}

} // namespace tep::common
