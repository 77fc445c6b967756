#include <gtest/gtest.h>

#include "units/DescriptionHost.h"
#include "units/pitch/GrainSearch.h"

#include <cmath>
#include <vector>

namespace tep::pitch
{
namespace
{

// A history ring whose sample with count n is signal (n).
struct Ring
{
    template <typename Signal>
    Ring (int64_t sizeToUse, int64_t newestToUse, Signal signal) : size (sizeToUse), newest (newestToUse), samples ((size_t) size)
    {
        for (int64_t back = 0; back < size; ++back)
        {
            const auto n = newest - back;
            samples[(size_t) (((n % size) + size) % size)] = signal (n);
        }
    }

    float at (int64_t back) const { return samples[(size_t) ((((newest - back) % size) + size) % size)]; }

    int64_t size, newest;
    std::vector<float> samples;
};

// Distance of d from the nearest multiple of the period.
double offPeriod (double d, double period)
{
    const auto r = std::fmod (std::abs (d), period);
    return std::min (r, period - r);
}

TEST (GrainSearch, CorrelationSumsProductsBackFromBothDelaysAcrossTheRingsEnd)
{
    // The newest sample sits just past the ring's end, so some runs wrap and some do not.
    const Ring ring (1000, 5000 + 3, [] (int64_t n) { return test::noise (0, (int) n); });

    struct Case
    {
        int64_t a, b;
        int length;
    };

    const Case cases[] = { { 0, 0, 1 }, { 0, 17, 64 }, { 10, 500, 200 }, { 600, 20, 333 }, { 2, 990, 9 }, { 5, 5, 0 } };

    for (const auto& c : cases)
    {
        double expected = 0.0;
        for (int t = 0; t < c.length; ++t)
            expected += (double) ring.at (c.a + t) * (double) ring.at (c.b + t);

        EXPECT_NEAR (correlateHistory (ring.samples.data(), ring.size, ring.newest, c.a, c.b, c.length), expected, 1.0e-4)
            << c.a << ", " << c.b << ", " << c.length;
    }
}

TEST (GrainSearch, OnAPeriodicHistoryTheStartLandsWholePeriodsFromTheReference)
{
    struct Case
    {
        double period; // samples
        int64_t start, reference;
        int searchLength, window;
    };

    // Search ranges at and away from the reference, short and long windows, periods below and above
    // the coarse step. The correlation is not normalised, so a window that ends mid-period leans the
    // peak: long periods are searched over whole periods.
    const Case cases[] = {
        { 109.0, 4800, 4800, 1024, 1024 }, { 109.0, 4700, 4813, 1024, 96 },  { 37.5, 20000, 900, 1024, 600 },
        { 240.0, 300, 1234, 1024, 1024 },  { 61.3, 0, 0, 512, 64 },          { 480.0, 9000, 100, 1024, 960 },
        { 100.0, 2500, 2500, 256, 256 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "period " << c.period << ", start " << c.start << ", reference " << c.reference);
        const Ring ring (48000 + 1024, 123456, [&c] (int64_t n) {
            return (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) n / c.period);
        });

        const auto chosen = findGrainStart (ring.samples.data(), ring.size, ring.newest, c.start, c.searchLength, c.reference,
                                            c.window);
        EXPECT_GE (chosen, c.start);
        EXPECT_LT (chosen, c.start + c.searchLength);
        EXPECT_LE (offPeriod ((double) (chosen - c.reference), c.period), 1.0) << "chose " << chosen;
    }
}

TEST (GrainSearch, WithoutAPeakTheStartOfTheRangeIsKept)
{
    // Silence has no peak.
    const Ring silence (5000, 9999, [] (int64_t) { return 0.0f; });
    for (const auto length : { 1, 16, 1024 })
        EXPECT_EQ (findGrainStart (silence.samples.data(), silence.size, silence.newest, 700, length, 10, 256), 700) << length;
}

} // namespace
} // namespace tep::pitch
