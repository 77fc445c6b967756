/*
 * Draws the load meter from the processor's three readings whenever the listener's throttled poll
 * asks for a repaint, and rebuilds the figures' tooltip text during that same paint. A mouse
 * release only asks the processor to reset; the cleared figures appear at the next notified
 * repaint.
 */
#include "ui/LoadMeterComponent.h"

#include <algorithm>

namespace tep::common
{

// The listener attaches to this component's display refresh, polls at most refreshHz times a
// second, and watches only the meter's notifier.
LoadMeterComponent::LoadMeterComponent (LoadMeterProcessor& meterToShow)
    : GraphicalListener (this, refreshHz, { &meterToShow.getNotifier() }),
      meter (meterToShow)
{
}

LoadMeterComponent::~LoadMeterComponent() = default;

juce::String LoadMeterComponent::describe (float averageLoad, float maximumLoad, int underruns)
{
    return "*Average load* " + juce::String (100.0f * averageLoad, 2) + "%    *Maximum load* "
           + juce::String (100.0f * maximumLoad, 2) + "%    *Underruns* " + juce::String (underruns)
           + "    |[click to reset the stats]|";
}

void LoadMeterComponent::mouseUp (const juce::MouseEvent&)
{
    meter.requestReset();
}

void LoadMeterComponent::paint (juce::Graphics& g)
{
    const auto maximumLoad = meter.getMaximumLoad();
    const auto averageLoad = meter.getAverageLoad();
    const auto underruns = meter.getUnderruns();

    // Any underrun since the last reset turns both bars red; otherwise they use the button text
    // colour.
    const auto colour = underruns > 0 ? juce::Colours::red : findColour (juce::TextButton::textColourOffId);

    g.setColour (findColour (juce::DrawableButton::textColourId));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);

    const auto w = std::max (getWidth() - 4, 0);
    const auto h = std::max (getHeight() - 4, 0);
    const auto fillLevel = [&] (float load) {
        // Bars grow up from the bottom of the 2-pixel inset. With h = 100 and load 0.25, d = 75,
        // so the bar covers y 77 to 102 with height 25. A load of 0 gives height 0.
        const auto d = (int) ((1.0f - load) * (float) h);
        return juce::Rectangle<int> (2, d + 2, w, std::max (h - d, 0));
    };

    g.setColour (colour.withAlpha ((juce::uint8) 0x33));
    g.fillRect (fillLevel (maximumLoad));

    g.setGradientFill (juce::ColourGradient (colour, 2.0f, 2.0f, colour.withAlpha ((juce::uint8) 0xB2), (float) (w + 2),
                                             (float) (h + 2), false));
    g.fillRect (fillLevel (averageLoad));

    // Set while painting, so the tooltip shows the figures of the last paint.
    tooltipText = describe (averageLoad, maximumLoad, underruns);
}

} // namespace tep::common
