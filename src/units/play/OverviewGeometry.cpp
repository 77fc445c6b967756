/*
 * Pure arithmetic for the player's sample overview. It maps positions to pixels and back through
 * an `OverviewWindow`, places the region's time labels inside or outside its band, and turns an
 * envelope given in positions into a pixel-space gain curve. It also gives the fill alpha for
 * stacked envelopes. Nothing here keeps state between calls.
 */
#include "units/play/OverviewGeometry.h"

#include "units/play/RegionMath.h"

#include <algorithm>
#include <cmath>

namespace tep::play
{

float positionToX (const OverviewWindow& w, int64_t position) noexcept
{
    if (w.length <= 0)
        return 0.0f;

    const auto duration = w.duration();
    const auto frac = (float) position * framesPerPosition / (float) w.length;
    // With no span the scale falls back to 1 instead of dividing by zero. Example: 48000 frames at
    // 48000 Hz (1 s), span 0.5, offset 0, width 100; a position at 0.75 s gives 2·100·(0.75 − 0.5)
    // = 50.
    const auto scale = w.span > 0.0f ? duration / w.span : 1.0f;
    return scale * w.width * (frac + (w.span + w.offset - duration) / duration);
}

int64_t xToPosition (const OverviewWindow& w, float x) noexcept
{
    const auto sr = w.sampleRate;
    // x becomes seconds from the window's left edge, and the window start (duration − span −
    // offset) is added. The sum is scaled by `sampleRate` into frames and then by
    // `positionsPerFrame`.
    const auto along = w.width > 0.0f ? sr * x * w.span / w.width : 0.0f;
    return (int64_t) ((double) (along + sr * (w.duration() - (w.span + w.offset))) * positionsPerFrame);
}

RegionLabels placeRegionLabels (float x0, float x1, float viewWidth, float labelWidth) noexcept
{
    using R = RegionLabels;
    RegionLabels labels;
    const auto w = x1 - x0;
    const auto width = std::max (labelWidth, R::width);
    const auto reach = width + R::gap;
    const auto insideWidth = R::minimumInsideWidth + 2.0f * (width - R::width);

    // Example with 42-pixel labels: reach is 45 and insideWidth is 90. A band from 100 to 150 in a
    // 400-pixel view is 50 wide, so both labels go outside: start at 55..97, right-justified, and
    // end from 153.
    labels.startInside = w >= insideWidth || x0 - reach <= 0.0f;
    labels.startBox = labels.startInside ? juce::Rectangle<float> (x0 + R::gap, 0.0f, width, R::height)
                                         : juce::Rectangle<float> (x0 - reach, 0.0f, width, R::height);
    labels.startJustification = labels.startInside ? juce::Justification::centredLeft : juce::Justification::centredRight;

    labels.endInside = w >= insideWidth || x1 + reach >= viewWidth;
    labels.endBox = labels.endInside ? juce::Rectangle<float> (x1 - reach, 0.0f, width, R::height)
                                     : juce::Rectangle<float> (x1 + R::gap, 0.0f, width, R::height);
    labels.endJustification = labels.endInside ? juce::Justification::centredRight : juce::Justification::centredLeft;
    return labels;
}

EnvelopePixels EnvelopePixels::make (float x0, float x1, int64_t length, int64_t fadeIn, int64_t fadeOut,
                                     float exponent) noexcept
{
    EnvelopePixels e;
    e.segment = x1 - x0;
    e.exponent = exponent;
    if (length > 0)
    {
        e.fadeIn = (float) ((double) e.segment * (double) fadeIn / (double) length);
        e.fadeOut = (float) ((double) e.segment * (double) fadeOut / (double) length);
    }
    // A fade under 1e-7 pixels gets a large fixed inverse instead of a division by almost zero.
    e.inverseIn = e.fadeIn < 1.0e-7f ? 1.0e7f : 1.0f / e.fadeIn;
    e.inverseOut = e.fadeOut < 1.0e-7f ? 1.0e7f : 1.0f / e.fadeOut;
    return e;
}

float EnvelopePixels::gainAt (float t) const noexcept
{
    // The negated test also returns 0 for NaN.
    if (! (t >= 0.0f && t <= segment))
        return 0.0f;

    const auto rise = fadeIn > 0.0f ? std::clamp (t * inverseIn, 0.0f, 1.0f) : 1.0f;
    const auto fall = fadeOut > 0.0f ? std::clamp (1.0f - (t - (segment - fadeOut)) * inverseOut, 0.0f, 1.0f) : 1.0f;
    // Taking the minimum makes overlapping fades meet in a peak. Example: segment 100, fadeIn 10,
    // fadeOut 20, t = 5 gives rise 0.5 and fall 1, so the curve is shaped from 0.5.
    return envelopeShape (std::min (rise, fall), exponent);
}

juce::uint8 envelopeFillAlpha (int numDrawn) noexcept
{
    if (numDrawn <= 0)
        return 0;
    // Example: 4 playheads give 0.075, which rounds to 19.
    const auto alpha = 0.15f / std::sqrt ((float) numDrawn);
    return alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : (juce::uint8) std::lround (alpha * 255.0f);
}

} // namespace tep::play
