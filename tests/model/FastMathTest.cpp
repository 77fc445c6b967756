/*
 * Checks the FastMath tables and approximations against the standard library, along with the
 * shared random seed and scaleRange. A few table entries are pinned to exact integers, then sweeps
 * over wide inputs bound each approximation's error. RandomSeed is saved and restored around its
 * test because the seed is global state that other tests draw from.
 */
#include <gtest/gtest.h>

#include "model/FastMath.h"
#include "model/RandomSeed.h"

#include <cmath>

namespace tep
{

TEST (FastMathTables, KnownEntries)
{
    struct Case { const char* what; uint32_t actual; uint32_t expected; };
    const Case cases[] = {
        { "exp2Table[0]", exp2Table[0], 8388608u },
        { "exp2Table[4096] (2^23 * sqrt 2)", exp2Table[4096], 11863283u },
        { "log2Table[0]", log2Table[0], 0u },
        { "log2Table[512] (2^23 * log2 1.5)", log2Table[512], 4907021u },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.what;

    // The last entry of the exponent table stays under 1 << 24.
    EXPECT_LT (exp2Table.back(), 1u << 24);
}

TEST (FastMathTables, LookupsTrackTheLibrary)
{
    for (float y = -10.0f; y <= 10.0f; y += 0.173f)
        EXPECT_NEAR (fastExp2 (y) / std::exp2 (y), 1.0f, 2.0e-4f) << y;

    for (float x = 0.01f; x < 1000.0f; x *= 1.37f)
        EXPECT_NEAR (fastLog2 (x), std::log2 (x), 2.0e-3f) << x;

    EXPECT_EQ (fastSine (0), 0.0f);
    // The phase is an unsigned fraction of a full turn, so 1 << 30 is a quarter turn, where sine
    // is 1; it reads entry 256 of sineTable exactly.
    EXPECT_EQ (fastSine (1u << 30), sineTable[256].value);
    EXPECT_NEAR (fastSine (1u << 30), 1.0f, 1.0e-4f);
    // Each phase p is compared with sin(p · 2π / 2^32).
    for (uint32_t p = 0; p < 0xFFF00000u; p += 0x01234567u)
        EXPECT_NEAR (fastSine (p), std::sin ((double) p * 2.0 * M_PI / 4294967296.0), 1.0e-4) << p;
}

TEST (FastMath, InverseSquareRootWithinFiveMillionths)
{
    // Across many octaves: powers of two, the gain unit's low-pass coefficients, tiny and huge
    // values.
    const float values[] = { 1.0f, 4.0f, 0.25f, 2.0f, 0.98608f, 0.9803f, 1.0e-4f, 3.0e7f,
                             1.0e-30f, 3.4e38f, 0.5f, 123.456f };
    for (const auto x : values)
        EXPECT_NEAR (fastInverseSqrt (x) * std::sqrt ((double) x), 1.0, 5.0e-6) << x;

    for (float x = 1.0e-6f; x < 1.0e6f; x *= 1.113f)
        ASSERT_NEAR (fastInverseSqrt (x) * std::sqrt ((double) x), 1.0, 5.0e-6) << x;
}

TEST (FastMath, SmoothstepAndSmootherstep)
{
    struct Case
    {
        float t, smooth, smoother;
    };

    // Exact in single precision.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f },
        { 0.25f, 0.15625f, 0.103515625f },
        { 0.5f, 0.5f, 0.5f },
        { 0.75f, 0.84375f, 0.896484375f },
        { 1.0f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (smoothstep (c.t), c.smooth) << c.t;
        EXPECT_EQ (smootherstep (c.t), c.smoother) << c.t;
    }
}

TEST (RandomSeed, DrawsFollowTheLinearCongruentialStep)
{
    const auto saved = randomSeed.load();
    randomSeed = 12345u;
    // One draw replaces the seed with seed · 1664525 + 1013904223 modulo 2^32 and returns the new
    // seed; the second draw continues from there.
    EXPECT_EQ (drawRandom(), 12345u * 1664525u + 1013904223u);
    EXPECT_EQ (drawRandom(), nextRandom (12345u * 1664525u + 1013904223u));
    randomSeed = 0xFFFFFFFFu;
    // Computed in 64 bits and then truncated, to show that the step wraps modulo 2^32.
    EXPECT_EQ (drawRandom(), (uint32_t) (0xFFFFFFFFull * 1664525ull + 1013904223ull));
    randomSeed = saved;
}

TEST (ScaleRange, IsSymmetricAroundZero)
{
    EXPECT_EQ (scaleRange.start, -2.0f);
    EXPECT_EQ (scaleRange.end, 2.0f);
    EXPECT_FLOAT_EQ (scaleRange.convertFrom0to1 (0.5f), 0.0f);
    // Because the range is symmetric, 1 and -1 map to mirror positions around 0.5.
    EXPECT_FLOAT_EQ (scaleRange.convertTo0to1 (1.0f), 1.0f - scaleRange.convertTo0to1 (-1.0f));
}

} // namespace tep
