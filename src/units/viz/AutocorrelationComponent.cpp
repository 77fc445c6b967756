/*
 * Shows the scope trigger's autocorrelation and measures its period on the message thread. Every
 * 100 ms the timer repaints, and `paint` flips the trigger's double-buffer index to take the frame
 * the audio thread last finished, copying it into `viewFrame`. It then finds the period in that
 * copy, publishes it back through `trigger.period` and rebuilds `curve` and `markerX`. The
 * read-out methods (item 0 the curve, item 1 the period) read the same `viewFrame` copy and
 * period, so they show what the last paint drew.
 */
#include "units/viz/AutocorrelationComponent.h"

#include "model/Formatters.h"

#include <cmath>

namespace tep::viz
{

namespace
{
// Scales a fixed-point frame entry with `fractionBits` fractional bits to a float.
constexpr double fixedScale = 1.0 / (double) (1 << ScopeTriggerProcessor::fractionBits);
constexpr float searchStart = 1e7f; // the two previous values before lag 0
} // namespace

const juce::Colour AutocorrelationComponent::curveColour { 85, 85, 85 };
const juce::Colour AutocorrelationComponent::markerColour { 128, 128, 128 };

AutocorrelationComponent::AutocorrelationComponent (ScopeTriggerProcessor& triggerToShow)
    : trigger (triggerToShow)
{
    setInterceptsMouseClicks (false, false);
    startTimer (timerMs);
}

float AutocorrelationComponent::findPeriod (const ScopeTriggerProcessor::Frame& frame) noexcept
{
    // Because a peak needs a value above its predecessor, seeding both with `searchStart` keeps
    // lag 0 from ever qualifying, as long as frame values stay below it.
    float before = searchStart, previous = searchStart;
    float bestValue = 0.0f, bestPosition = 0.0f;

    for (int i = 0; i < (int) frame.size(); ++i)
    {
        const auto v = (float) ((double) frame[(size_t) i] * fixedScale);
        // True when lag i - 1 is a local maximum.
        if (v <= previous && previous > before)
        {
            // The parabola through lags i - 2, i - 1 and i.
            const auto a = (v + before) * 0.5f - previous;
            const auto b = 1.5f * v + 0.5f * before - 2.0f * previous;
            // `a` is always negative here, because `previous` exceeds `before` and is at least
            // `v`, so the division is safe. Example: values 0, 1, 0 at i = 2 give a = -1 and b =
            // -2, so peak = 1 at position 2 - 1 = 1.
            const auto peak = v + b * b / (-4.0f * a);
            // `bestValue` starts at 0, so only peaks above 0 count, and the result stays 0 when
            // there are none.
            if (peak > bestValue)
            {
                bestValue = peak;
                bestPosition = (float) i - b / (2.0f * a);
            }
        }
        before = previous;
        previous = v;
    }
    return bestPosition;
}

float AutocorrelationComponent::curveY (float value, float height) const noexcept
{
    // With halfRange 1, a value of 0 lands in the middle, 96 at a quarter height and 192 at the
    // top.
    return height * (0.5f - value / (384.0f * halfRange));
}

uint32_t AutocorrelationComponent::lagsPerPixel (float width) const noexcept
{
    // Example: 48 kHz, a 0.01 s range and 480 px give 16384, which is 0.25 lag per column in
    // 16.16.
    const auto s = (double) trigger.sampleRate * 16384.0 * (double) timeRange / (double) width;
    // A zero, negative or NaN range gives 0, which `paint` treats as nothing to draw.
    if (! (s > 0.0))
        return 0;
    return s >= 4294967295.0 ? 0xffffffffu : (uint32_t) s;
}

float AutocorrelationComponent::valueAt (uint64_t lag16) const noexcept
{
    const auto& copy = trigger.viewFrame;
    // The upper bits give the lag index and the low 16 bits the fraction; for example, 0x18000 is
    // halfway between lags 1 and 2.
    const auto index = (size_t) (lag16 >> 16);
    const auto fraction = (double) (lag16 & 0xffff) / 65536.0;
    auto value = (double) copy[index];
    // At `maxLag` there is no next entry, so no interpolation.
    if (index < (size_t) maxLag)
        value += ((double) copy[index + 1] - value) * fraction;
    return (float) (std::trunc (value) * fixedScale);
}

void AutocorrelationComponent::timerCallback()
{
    repaint();
}

void AutocorrelationComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The frame the audio thread wrote up to now; it moves on to the other one.
    const auto written = trigger.frameIndex.fetch_xor (1, std::memory_order_acq_rel);
    // The frame is copied so the audio thread can overwrite its buffer while this paint and the
    // read-out use the copy.
    trigger.viewFrame = trigger.acfFrames[(size_t) (written & 1)];

    const auto period = findPeriod (trigger.viewFrame);
    trigger.period.store (period, std::memory_order_release);

    curve.clear();
    markerX.reset();
    // Nothing to scale by before the oscilloscope has set its ranges.
    const auto s = lagsPerPixel (w);
    if (s == 0 || ! (halfRange > 0.0f))
        return;

    // The last lag in the same 16.16 units as `s`.
    constexpr uint64_t lastLag = (uint64_t) maxLag << 16;

    curve.preallocateSpace (6 * (getWidth() + 2));
    curve.startNewSubPath (w, curveY ((float) ((double) trigger.viewFrame[0] * fixedScale), h));
    // When one column already spans more than every lag, only the starting point at the right edge
    // is drawn.
    if ((uint64_t) s <= lastLag)
    {
        uint64_t q = 0;
        // Runs from the right edge leftwards to x = -1, so the curve reaches past the left edge.
        // It stops before the next step would pass the last lag.
        for (int x = getWidth() - 1; x >= -1; --x)
        {
            q += s;
            curve.lineTo ((float) x, curveY (valueAt (q), h));
            if (q + s > lastLag)
                break;
        }
    }

    g.setColour (curveColour);
    g.strokePath (curve, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (period > 0.0f)
    {
        // Lags divided by lags per pixel: a period of 100 lags at 0.25 lag per pixel puts the
        // marker 400 px left of the right edge.
        const auto xp = w - period / ((float) s / 65536.0f);
        markerX = xp;
        const float dashes[] = { 1.0f, 2.0f };
        g.setColour (markerColour);
        g.drawDashedLine ({ xp, 0.0f, xp, h }, dashes, 2, 1.0f);
    }
}

int AutocorrelationComponent::getNumItems() const
{
    return enabled ? 2 : 0;
}

bool AutocorrelationComponent::isItemVisible (int) const
{
    return enabled;
}

juce::Colour AutocorrelationComponent::getItemColour (int item) const
{
    return item == 0 ? curveColour : markerColour;
}

float AutocorrelationComponent::getXValue (float x, float width) const
{
    // The right edge is 0 s and the left edge is `timeRange`.
    return timeRange * (width - x) / width;
}

std::optional<float> AutocorrelationComponent::getItemValueAt (int item, float x, float width) const
{
    if (item == 1)
        return trigger.period.load (std::memory_order_relaxed) * (float) ScopeTriggerProcessor::decimation
               / trigger.sampleRate;

    const auto lag = (timeRange - timeRange * x / width) * trigger.lagRate;
    // Also rejects NaN; the limit of `maxLag - 1` keeps the `index + 1` read below within the
    // frame.
    if (! (lag <= (float) (maxLag - 1)) || lag < 0.0f)
        return std::nullopt;

    // Interpolates at 1/4096 lag steps, then truncates like `valueAt` does.
    const auto u = (uint32_t) std::floor (4096.0f * lag);
    const auto& copy = trigger.viewFrame;
    const auto index = (size_t) (u >> 12);
    const auto fraction = (double) (u % 4096) / 4096.0;
    auto value = (double) copy[index];
    value += ((double) copy[index + 1] - value) * fraction;
    return (float) (std::trunc (value) * fixedScale);
}

juce::String AutocorrelationComponent::getXText (float seconds) const
{
    return "x = " + formatTime (seconds, 0.0f);
}

juce::String AutocorrelationComponent::getItemText (int item, float value) const
{
    if (item == 1)
        return "f = " + formatFrequency (1.0f / value, 0.0f) + " (" + formatTime (value, 0.0f) + ")";
    return "acf = " + formatNumber (2, value, 0.0f);
}

std::optional<float> AutocorrelationComponent::getItemY (int item, float value, float height) const
{
    if (item == 1)
        return std::nullopt;
    return curveY (value, height);
}

} // namespace tep::viz
