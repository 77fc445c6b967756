/*
 * Checks three helpers of the units' math: the weights with which a voice feeds each output
 * channel, four-point cubic interpolation, and a coefficient that approximates tan(π x). Each test
 * runs through a table and compares either with values worked out by hand or with the exact
 * function.
 */
#include <gtest/gtest.h>

#include "units/UnitMath.h"

#include <cmath>
#include <vector>

namespace tep
{
namespace
{

TEST (ChannelWeights, VoicesOwnTheirChannelsAndReachTheOthersBySpreadSquared)
{
    struct Case
    {
        const char* what;
        int k, M, N;
        float spread;
        std::vector<float> expected;
    };

    const auto r2 = std::sqrt (2.0f);
    const auto rHalf = std::sqrt (0.5f);
    const auto r23 = std::sqrt (2.0f / 3.0f);
    // In the spread 0.5 case the owned channel gets partial and the other channel gets spread² =
    // 0.25 times it, so partial² (1 + 0.0625) = 2.
    const auto partial = r2 / std::sqrt (1.0f + 0.0625f);

    // In every row the squares of the weights add up to 2; for example, four channels at √0.5 give
    // 4 × 0.5. Owned channels fit channel mod M = k when M ≤ N, and k mod N = channel when M > N.
    // A single voice owns every channel, so spread changes nothing there.
    const Case cases[] = {
        { "one voice on one channel", 0, 1, 1, 0.0f, { r2 } },
        { "one voice on two channels", 0, 1, 2, 0.0f, { 1.0f, 1.0f } },
        { "one voice on four channels", 0, 1, 4, 0.3f, { rHalf, rHalf, rHalf, rHalf } },
        { "voice 0 of 2 on four channels", 0, 2, 4, 0.0f, { 1.0f, 0.0f, 1.0f, 0.0f } },
        { "voice 1 of 2 on four channels", 1, 2, 4, 0.0f, { 0.0f, 1.0f, 0.0f, 1.0f } },
        { "voice 0 of 3 on two channels", 0, 3, 2, 0.0f, { r2, 0.0f } },
        { "voice 1 of 3 on two channels", 1, 3, 2, 0.0f, { 0.0f, r2 } },
        { "voice 2 of 3 on two channels", 2, 3, 2, 0.0f, { r2, 0.0f } },
        { "spread 1 on four channels", 1, 3, 4, 1.0f, { rHalf, rHalf, rHalf, rHalf } },
        { "spread 1 on three channels", 0, 2, 3, 1.0f, { r23, r23, r23 } },
        { "spread 0.5, voice 0 of 2 on two channels", 0, 2, 2, 0.5f, { partial, 0.25f * partial } },
    };

    for (const auto& c : cases)
    {
        // Filled with -1 so that any channel the function leaves unwritten fails its check.
        std::vector<float> weights ((size_t) c.N, -1.0f);
        computeChannelWeights (c.k, c.M, c.spread, c.N, weights.data());
        for (int ch = 0; ch < c.N; ++ch)
            EXPECT_NEAR (weights[(size_t) ch], c.expected[(size_t) ch], 1.0e-6f) << c.what << ", channel " << ch;
    }
}

TEST (CubicInterpolation, PassesThroughTheMiddlePointsAndReproducesQuadratics)
{
    // s0 .. s3 at -1, 0, 1, 2; f = 0 at s1, 1 at s2.
    using Polynomial = float (*) (float);
    // A cubic through four samples of a polynomial of degree two or less must give that polynomial
    // back between the middle two samples.
    const Polynomial quadratics[] = {
        [] (float) { return -0.3f; },
        [] (float x) { return 2.0f * x + 1.0f; },
        [] (float x) { return x * x - 3.0f * x + 0.5f; },
        [] (float x) { return -0.25f * x * x + x; },
    };

    for (size_t n = 0; n < std::size (quadratics); ++n)
    {
        const auto q = quadratics[n];
        for (const auto f : { 0.0f, 0.1f, 0.5f, 0.77f, 1.0f })
            EXPECT_NEAR (interpolateCubic (q (-1.0f), q (0.0f), q (1.0f), q (2.0f), f), q (f), 1.0e-5f) << n << " at " << f;
    }

    // Any four points: through s1 at 0 and s2 at 1 exactly.
    EXPECT_EQ (interpolateCubic (0.3f, -0.7f, 0.9f, 0.1f, 0.0f), -0.7f);
    EXPECT_NEAR (interpolateCubic (0.3f, -0.7f, 0.9f, 0.1f, 1.0f), 0.9f, 1.0e-6f);
}

TEST (PrewarpedCoefficient, FollowsTanPiXOverTheUsefulRange)
{
    struct Case
    {
        float x, value, tolerance; // tolerance relative to tan(π x)
    };

    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f },
        { 0.01f, 0.0314275f, 1.0e-3f },
        { 0.05f, 0.1585276f, 1.0e-3f },
        { 0.1f, 0.3257432f, 3.0e-3f },
        { 0.25f, 0.9663973f, 4.0e-2f },
    };

    for (const auto& c : cases)
    {
        const auto g = prewarpedCoefficient (c.x);
        EXPECT_NEAR (g, c.value, 2.0e-6f) << c.x;
        const auto t = std::tan (juce::MathConstants<float>::pi * c.x);
        // Besides matching the stored value, g must stay within the row's relative tolerance of
        // tan(π x), and that tolerance widens as x grows.
        EXPECT_LE (std::abs (g - t), c.tolerance * t) << c.x;
    }
}

} // namespace
} // namespace tep
