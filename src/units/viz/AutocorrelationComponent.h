#pragma once

#include "ui/MeasureHudModel.h"
#include "units/viz/ScopeTriggerProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::viz
{

// The oscilloscope's overlay in the autocorrelation trigger mode. Every paint takes the newest
// autocorrelation frame of the trigger, finds the period as the highest positive peak and hands
// it back to the trigger, then draws the curve (lag 0 at the right edge, larger lags to the left,
// on the oscilloscope's vertical scale divided by 192) with a dashed marker at the period. It
// feeds the oscilloscope's read-out with the curve's value ("acf = ") and the period ("f = ").
// Message thread only.
class AutocorrelationComponent : public juce::Component,
                                 private juce::Timer,
                                 public MeasureHudModel
{
public:
    // The trigger must outlive the view. Repaints every 100 ms while shown.
    explicit AutocorrelationComponent (ScopeTriggerProcessor& trigger);

    // The highest autocorrelation peak above 0, refined by a parabola through three lags, in lags
    // (fractional); 0 when there is none. Values are fixed point with 24 fractional bits.
    static float findPeriod (const ScopeTriggerProcessor::Frame& frame) noexcept;

    // The curve's y for a value in a view `height` pixels high: 0 in the middle, 192 k at the top.
    float curveY (float value, float height) const noexcept;

    // Lags per pixel column in 16.16 fixed point for the current time range and a width.
    uint32_t lagsPerPixel (float width) const noexcept;

    void paint (juce::Graphics& g) override;

    int getNumItems() const override;
    bool isItemVisible (int item) const override;
    juce::Colour getItemColour (int item) const override;
    float getXValue (float x, float width) const override;
    std::optional<float> getItemValueAt (int item, float x, float width) const override;
    juce::String getXText (float seconds) const override;
    juce::String getItemText (int item, float value) const override;
    std::optional<float> getItemY (int item, float value, float height) const override;

    static constexpr int timerMs = 100;
    static constexpr int maxLag = ScopeTriggerProcessor::numLags - 1;
    static const juce::Colour curveColour;
    static const juce::Colour markerColour;

    float timeRange = 0.0f; // seconds, "scope_hrange"; set by the oscilloscope
    float halfRange = 0.0f; // k = 1 / "scope_vrange"; set by the oscilloscope
    bool enabled = true;    // whether the trigger is in the autocorrelation mode
    ScopeTriggerProcessor& trigger;

    // The curve and the marker's column of the last paint, for tests and tools.
    juce::Path curve;
    std::optional<float> markerX;

private:
    void timerCallback() override;
    // The frame copy at a lag in 16.16 fixed point, linearly interpolated and truncated to a
    // multiple of 2^-24.
    float valueAt (uint64_t lag16) const noexcept;
};

} // namespace tep::viz
