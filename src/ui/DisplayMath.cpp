/*
 * Computes the analyser views' numbers as plain functions: byte opacities, Catmull-Rom spectrum
 * values, spectrum y positions, and each waveform column's sample span with its ring level.
 */
#include "ui/DisplayMath.h"

#include <algorithm>
#include <cmath>

namespace tep
{

namespace
{
juce::uint8 byteOf (float scaled) noexcept
{
    // The negated test sends NaN to 0 as well as every value at or below 0.
    if (! (scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return (juce::uint8) std::nearbyint (scaled); // the default rounding mode: ties to even
}
} // namespace

juce::uint8 opacityByte (float value) noexcept
{
    if (! (value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return byteOf (255.0f * value);
}

juce::uint8 fadedAlpha (float fill, int channel) noexcept
{
    // 255 x fill first: 127.5 / 3 is exactly 42.5, where fill / 3 x 255 would round up.
    return byteOf (255.0f * fill / (float) (channel + 2));
}

float interpolateSpectrum (const float* s, float position) noexcept
{
    const auto i = (int) position;
    const auto t = position - (float) i;
    const auto s0 = s[i], s1 = s[i + 1], s2 = s[i + 2], s3 = s[i + 3];

    // At t = 0 this gives s1 and at t = 1 it gives s2, so the curve passes through both middle
    // bins.
    return s1 + t * (0.5f * (s2 - s0)
                     + t * ((s0 - 2.5f * s1 + 2.0f * s2 - 0.5f * s3)
                            + t * (-0.5f * s0 + 1.5f * s1 - 1.5f * s2 + 0.5f * s3)));
}

float spectrumY (float decibels, float minDb, float maxDb, float height) noexcept
{
    const auto top = maxDb > minDb ? maxDb : minDb + 0.01f;
    // With minDb -100, maxDb 0 and height 200, -100 dB maps to y 200 (the bottom), -50 to 100 and
    // 0 to 0.
    return height + (minDb - decibels) * height / (top - minDb);
}

WaveformColumn waveformColumn (int column, int width, float skew, double samplesAcross, int numLevels) noexcept
{
    // At least 1, so a view 1 pixel wide does not divide by zero.
    const auto last = (double) std::max (width - 1, 1);
    const auto a = std::pow ((double) column / last, (double) skew);
    const auto b = std::pow ((double) (column + 1) / last, (double) skew);

    // At least one sample, so log2 is never negative. A span of 5 samples gives log2 about 2.32,
    // ceil 3: level 3, 8 samples per pair, limited to numLevels - 1.
    const auto span = std::max (std::abs (a - b) * samplesAcross, 1.0);
    const auto level = std::clamp ((int) std::ceil (std::log2 (span)), 0, std::max (numLevels - 1, 0));

    return { a * samplesAcross, b * samplesAcross, level };
}

} // namespace tep
