#include <gtest/gtest.h>

#include "units/DescriptionHost.h"
#include "units/pitch/GrainSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The plain recipe of a correlation: runs that do not cross the ring's end are summed in four
// running sums (lane m takes t = m mod 4 counted from the oldest sample, the leftovers go to
// lane 0), runs that cross it in one sum from the oldest sample on.
float plainCorrelation (const Ring& ring, int64_t a, int64_t b, int length)
{
    const auto size = ring.size;
    const auto oldest = [&] (int64_t back) { return (((ring.newest - back - (length - 1)) % size) + size) % size; };
    const auto firstA = oldest (a), firstB = oldest (b);
    const auto* x = ring.samples.data();
    if (firstA + length > size || firstB + length > size)
    {
        float sum = 0.0f;
        for (int t = 0; t < length; ++t)
            sum += x[(firstA + t) % size] * x[(firstB + t) % size];
        return sum;
    }

    float s[4] = {};
    int t = 0;
    for (; t + 4 <= length; t += 4)
        for (int m = 0; m < 4; ++m)
            s[m] += x[firstA + t + m] * x[firstB + t + m];
    for (; t < length; ++t)
        s[0] += x[firstA + t] * x[firstB + t];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

uint32_t bitsOf (float x)
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Correlations made side by side are those of the plain recipe, bit for bit: whole groups and
// leftovers, runs and references that cross the ring's end, lengths that leave leftover samples.
TEST (GrainSearch, CorrelationsSideBySideMatchThePlainRecipe)
{
    const Ring ring (5000, 20000 + 17, [] (int64_t n) { return test::noise (3, (int) n); });

    struct Case
    {
        int64_t firstA, step;
        int count;
        int64_t b;
        int length;
    };

    const Case cases[] = {
        { 100, 16, 64, 900, 1024 }, // a coarse search
        { 870, 1, 32, 900, 1023 },  // a fine search
        { 3, 1, 9, 40, 1 },
        { 10, 16, 7, 2000, 66 },
        { 0, 5, 17, 4000, 0 },
        { 1, 1, 40, 500, 3 },
        { 4000, 16, 33, 10, 1000 },   // the candidates' runs cross the ring's end part of the way
        { 100, 16, 24, 4500, 1000 },  // the reference's run crosses it
        { 2, 2, 16, 20, 13 },
    };

    for (const auto& c : cases)
    {
        std::vector<float> values ((size_t) c.count);
        correlateHistories (ring.samples.data(), ring.size, ring.newest, c.firstA, c.step, c.count, c.b, c.length,
                            values.data());

        for (int j = 0; j < c.count; ++j)
        {
            const auto a = c.firstA + j * c.step;
            const auto expected = plainCorrelation (ring, a, c.b, c.length);
            ASSERT_EQ (bitsOf (values[(size_t) j]), bitsOf (expected)) << "from " << c.firstA << " by " << c.step << ", candidate " << j;
            ASSERT_EQ (bitsOf (correlateHistory (ring.samples.data(), ring.size, ring.newest, a, c.b, c.length)), bitsOf (expected))
                << "alone, delay " << a << ", length " << c.length;
        }
    }
}

// Walks the candidates one by one with the plain recipe's correlations: the coarse pass every 16th,
// then every one within 16 of its choice, each keeping the best local peak above 0.
int64_t plainGrainStart (const Ring& ring, int64_t start, int searchLength, int64_t reference, int window)
{
    const auto end = start + searchLength;
    const auto bestPeak = [&] (int64_t from, int64_t to, int64_t step, int64_t otherwise) {
        float best = 0.0f, beforePrevious = 0.0f, previous = 0.0f;
        int64_t previousDelay = 0, choice = otherwise;
        for (auto c = from; c < to; c += step)
        {
            const auto value = plainCorrelation (ring, c, reference, window);
            if (previous > beforePrevious && previous >= value && previous > best)
            {
                best = previous;
                choice = previousDelay;
            }
            beforePrevious = previous;
            previous = value;
            previousDelay = c;
        }
        return choice;
    };

    const auto choice = bestPeak (start, end, 16, start);
    const auto half = (int64_t) (std::min (searchLength, 32) / 2);
    auto from = choice - half, to = choice + half;
    if (from < start)
    {
        to += start - from;
        from = start;
    }
    if (to > end)
    {
        from = std::max (start, from - (to - end));
        to = end;
    }
    return bestPeak (from, to, 1, from);
}

TEST (GrainSearch, StartsMatchThePlainRecipeOnNoise)
{
    const Ring ring (6000, 9000 + 5, [] (int64_t n) { return test::noise (5, (int) n) + 0.5f * std::sin (0.05f * (float) n); });

    struct Case
    {
        int64_t start;
        int searchLength;
        int64_t reference;
        int window;
    };

    const Case cases[] = {
        { 1000, 1024, 1200, 1024 }, { 0, 1, 30, 64 },     { 10, 17, 400, 5 },    { 4200, 1024, 100, 900 },
        { 300, 600, 2900, 333 },    { 50, 33, 50, 1024 }, { 2000, 1000, 4990, 700 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findGrainStart (ring.samples.data(), ring.size, ring.newest, c.start, c.searchLength, c.reference, c.window),
                   plainGrainStart (ring, c.start, c.searchLength, c.reference, c.window))
            << "start " << c.start << ", search " << c.searchLength << ", reference " << c.reference << ", window " << c.window;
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
