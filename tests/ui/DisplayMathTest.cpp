#include <gtest/gtest.h>

#include "ui/DisplayMath.h"

#include <cmath>
#include <limits>
#include <vector>

namespace tep
{
namespace
{

TEST (DisplayMath, OpacitiesRoundTiesToEvenAndLimitToAByte)
{
    struct Case { float value; int expected; };
    const Case cases[] = {
        { -1.0f, 0 },
        { 0.0f, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { 0.5f, 128 },        // 127.5: ties to even
        { 0.002f, 1 },
        { 1.0f, 255 },
        { 7.0f, 255 },
    };
    for (const auto& c : cases)
        EXPECT_EQ ((int) opacityByte (c.value), c.expected) << c.value;
}

TEST (DisplayMath, ChannelFillsFadeWithTheChannelIndex)
{
    struct Case { float fill; int channel; int expected; };
    const Case cases[] = {
        { 0.5f, 1, 42 },  // spectrum areas: 42.5 rounds to even
        { 0.5f, 2, 32 },
        { 0.5f, 0, 64 },
        { 1.0f, 0, 128 }, // scope bands: 127.5 rounds to even
        { 1.0f, 1, 85 },
        { 0.0f, 0, 0 },
        { -0.5f, 1, 0 },
        { 3.0f, 0, 255 },
    };
    for (const auto& c : cases)
        EXPECT_EQ ((int) fadedAlpha (c.fill, c.channel), c.expected) << c.fill << ", channel " << c.channel;
}

TEST (DisplayMath, SpectrumInterpolationIsCatmullRomBetweenTheMiddleBins)
{
    // Points s0..s3 start at bin `first`; the value at position first + t belongs to bin
    // first + t + 1, between s1 and s2. At t = 0.5 the curve gives (-s0 + 9 s1 + 9 s2 - s3) / 16.
    struct Case { std::vector<float> bins; float position; float expected; };
    const auto midpoint = [] (float s0, float s1, float s2, float s3) { return (-s0 + 9.0f * s1 + 9.0f * s2 - s3) / 16.0f; };
    const Case cases[] = {
        { { -10, -20, -30, -40 }, 0.0f, -20.0f },             // on s1
        { { -10, -20, -30, -40 }, 0.999999f, -30.0f },        // next to s2
        { { 0, 1, 2, 3 }, 0.25f, 1.25f },                     // straight lines stay straight
        { { -50, -50, -50, -50 }, 0.7f, -50.0f },
        { { 0, 1, 0, 0 }, 0.5f, midpoint (0, 1, 0, 0) },
        { { -80, -3, -60, -90 }, 0.5f, midpoint (-80, -3, -60, -90) },
        { { 99, 99, -80, -3, -60, -90 }, 2.5f, midpoint (-80, -3, -60, -90) }, // indexed from the integer part
        // A full evaluation of the cubic at t = 0.3 for s = (1, 4, 2, 8):
        // 4 + 0.3 (0.5 (2 - 1) + 0.3 ((1 - 10 + 4 - 4) + 0.3 (-0.5 + 6 - 3 + 4)))
        { { 1, 4, 2, 8 }, 0.3f, 4.0f + 0.3f * (0.5f + 0.3f * (-9.0f + 0.3f * 6.5f)) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (interpolateSpectrum (c.bins.data(), c.position), c.expected, 1.0e-4f) << c.position;
}

TEST (DisplayMath, SpectrumScaleMapsTheRangeOntoTheHeight)
{
    struct Case { float decibels, minDb, maxDb, height, expected; };
    const Case cases[] = {
        { -100.0f, -100.0f, 0.0f, 200.0f, 200.0f },
        { 0.0f, -100.0f, 0.0f, 200.0f, 0.0f },
        { -50.0f, -100.0f, 0.0f, 200.0f, 100.0f },
        { 10.0f, -100.0f, 0.0f, 200.0f, -20.0f },     // beyond the top: above the view
        { -60.0f, -60.0f, -60.0f, 100.0f, 100.0f },   // an empty range shows 0.01 dB
        { -59.99f, -60.0f, -60.0f, 100.0f, 0.0f },
        { -59.995f, -60.0f, -70.0f, 100.0f, 50.0f },  // so does a reversed one
    };
    for (const auto& c : cases)
    {
        const auto y = spectrumY (c.decibels, c.minDb, c.maxDb, c.height);
        EXPECT_TRUE (std::isfinite (y));
        EXPECT_NEAR (y, c.expected, 0.2f) << c.decibels << " in " << c.minDb << " .. " << c.maxDb;
    }
}

TEST (DisplayMath, WaveformColumnsReadTheLevelOfTheirSpan)
{
    // 1 s at 48 kHz over 480 px: about 100 samples per column (48000 / 479), read from level 7.
    const auto column = waveformColumn (100, 480, 1.0f, 48000.0, 12);
    EXPECT_NEAR (column.to - column.from, 48000.0 / 479.0, 1.0e-6);
    EXPECT_NEAR (column.from, 100.0 * 48000.0 / 479.0, 1.0e-6);
    EXPECT_EQ (column.level, 7);

    struct Case { int width; double samples; int numLevels; int expectedLevel; };
    const Case cases[] = {
        { 480, 48000.0, 12, 7 },
        { 480, 48000.0, 5, 4 },        // at most the coarsest level held
        { 1000, 100.0, 12, 0 },        // under a sample per column: the finest level
        { 2, 1024.0, 12, 10 },         // two columns: each spans the whole width
        { 1920, 60.0 * 48000.0, 20, 11 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (waveformColumn (0, c.width, 1.0f, c.samples, c.numLevels).level, c.expectedLevel)
            << c.width << " px over " << c.samples << " samples";
}

TEST (DisplayMath, ASkewedTimeAxisIsFinerAtTheNewestEdge)
{
    constexpr int width = 400;
    const auto span = [] (int column, float skew)
    {
        const auto c = waveformColumn (column, width, skew, 48000.0, 16);
        return c.to - c.from;
    };

    EXPECT_NEAR (span (0, 1.0f), span (width - 2, 1.0f), 1.0e-6) << "linear: every column alike";
    EXPECT_LT (span (0, 2.0f), span (width / 2, 2.0f));
    EXPECT_LT (span (width / 2, 2.0f), span (width - 2, 2.0f));
    EXPECT_LT (waveformColumn (0, width, 2.0f, 48000.0, 16).level, waveformColumn (width - 2, width, 2.0f, 48000.0, 16).level);

    // Both ends of the axis stay where the linear axis has them.
    EXPECT_EQ (waveformColumn (0, width, 2.0f, 48000.0, 16).from, 0.0);
    EXPECT_NEAR (waveformColumn (width - 2, width, 2.0f, 48000.0, 16).to, 48000.0, 1.0e-6);
}

} // namespace
} // namespace tep
