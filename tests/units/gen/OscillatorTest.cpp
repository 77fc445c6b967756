/*
 * Checks the gen oscillator's render kernels one block of 64 samples at a time, outside any
 * processor. Helpers build render values for a single component, pin the gain and timbre ramps at
 * their targets, and pick the kernel from renderKernels by the oscillator's mask, as the processor
 * does. The tests then look at the output both in time (slopes, levels, sample-by-sample
 * comparisons with plain shapes) and through a Hann-windowed 4096-point power spectrum. The
 * internal state the kernels share is also checked: phase, ramps, delayed samples and noise state.
 */
#include <gtest/gtest.h>

#include "model/RandomSeed.h"
#include "support/AllocationGuard.h"
#include "units/gen/Oscillator.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <vector>

namespace tep
{
namespace
{

using gen::Oscillator;
using gen::RenderParameters;

// Scales a 32-bit phase or random value to [0, 1): a phase of 2^31 is half a period.
constexpr float twoToMinus32 = 1.0f / 4294967296.0f;

// Render values for one component alone (the others silent), its gain 1.
RenderParameters alone (unsigned component, float f, float timbre)
{
    RenderParameters p;
    p.frequency = f;
    // component is a single bit, 1 << b, so at most one of the four slots is set; a combined mask
    // sets none.
    for (size_t b = 0; b < 4; ++b)
        if (component == (1u << b))
        {
            p.gains[b] = 1.0f;
            p.timbres[b] = timbre;
        }
    return p;
}

// The ramps at p's targets, standing still, as after a long steady stretch.
void settle (Oscillator& o, const RenderParameters& p)
{
    for (size_t b = 0; b < 4; ++b)
    {
        // Ramps 0..3 follow the four gains and 4..7 the four timbres; the zero second member
        // leaves each ramp standing at its value.
        o.ramps[b] = { p.gains[b], 0.0f };
        o.ramps[b + 4] = { p.timbres[b], 0.0f };
    }
}

// Blocks of output with a multiplier of 1, the mask chosen as the processor chooses it.
std::vector<float> renderBlocks (Oscillator& o, const RenderParameters& p, int numBlocks)
{
    std::vector<float> out;
    for (int b = 0; b < numBlocks; ++b)
    {
        std::array<float, 64> buffer;
        buffer.fill (1.0f);
        // Filling the buffer with 1 makes the kernel's output the bare signal, since each kernel
        // multiplies what is already in the buffer.
        gen::renderKernels[o.mask (p)](o, buffer.data(), p);
        out.insert (out.end(), buffer.begin(), buffer.end());
    }
    return out;
}

// Power spectrum of a 4096-sample stretch (Hann window), bins 0 .. 2048.
std::vector<float> powerSpectrum (const float* x)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    // performFrequencyOnlyForwardTransform works in place and needs twice the transform size,
    // hence 8192 floats for 4096 samples.
    std::vector<float> data (2 * size, 0.0f);
    for (int i = 0; i < size; ++i)
        data[(size_t) i] = x[i] * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size));
    // Magnitudes land in the first half of data; squaring them below gives power for bins 0 ..
    // 2048 (2049 values).
    fft.performFrequencyOnlyForwardTransform (data.data());

    std::vector<float> power (size / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = data[k] * data[k];
    return power;
}

size_t peakBin (const std::vector<float>& power)
{
    // Starts at bin 1 so the DC bin never wins, even for a signal with an offset.
    size_t best = 1;
    for (size_t k = 1; k < power.size(); ++k)
        if (power[k] > power[best])
            best = k;
    return best;
}

float meanPower (const std::vector<float>& power, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t k = from; k < to; ++k)
        sum += power[k];
    // Mean over [from, to); callers must keep to > from.
    return (float) (sum / (double) (to - from));
}

// An oscillator in the middle of things: ramps moving, delays and noise filled.
Oscillator busyOscillator (uint32_t seed)
{
    Oscillator o;
    gen::initNoiseFilter (o.noiseState, seed, 0.01f);
    // Each call advances seed and scales it to [0, 1), so every field below is reproducible from
    // the one seed.
    auto next = [&seed] { return (seed = nextRandom (seed)) * twoToMinus32; };
    // The phase takes the seed before any call to next, so it differs from the ramp values.
    o.phase = seed;
    for (size_t b = 0; b < 4; ++b)
        o.ramps[b] = { next(), 0.0f };
    // The sine's timbre ramp goes up to 3, while the triangle and rectangle timbres stay within
    // 0.05 .. 0.45, away from their 0 and 1 extremes.
    o.ramps[4] = { 3.0f * next(), 0.0f };
    o.ramps[5] = { 0.05f + 0.4f * next(), 0.0f };
    o.ramps[6] = { 0.05f + 0.4f * next(), 0.0f };
    o.ramps[7] = { next(), 0.0f };
    o.triangleDelayed = next();
    o.rectangleDelayed = next() - 0.5f;
    return o;
}

TEST (GenKernels, EachMaskIsTheSumOfItsComponentsAndLeavesTheOthersAlone)
{
    RenderParameters p;
    // An arbitrary frequency that doesn't divide the block, so the phase lands mid-period at block
    // ends.
    p.frequency = 0.0173f;
    p.gains = { 0.8f, 0.5f, 0.3f, 0.6f };
    p.timbres = { 1.5f, 0.3f, 0.2f, 0.7f };

    std::array<float, 64> multiplier;
    for (int n = 0; n < 64; ++n)
        multiplier[(size_t) n] = 0.5f + 0.4f * std::sin (0.3f * (float) n);

    // All 16 masks are tried, 0 included; each starts from its own busy state.
    for (unsigned mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE ("mask " + std::to_string (mask));
        const auto start = busyOscillator (1234u + mask);

        auto whole = start;
        auto out = multiplier;
        // The multiplier is in the buffer on entry, so the kernel writes the multiplier times the
        // sum of its components.
        gen::renderKernels[mask](whole, out.data(), p);

        // Starts at zero, so for mask 0 the kernel must leave zeros in the buffer.
        std::array<float, 64> sum {};
        for (unsigned b = 0; b < 4; ++b)
        {
            if ((mask & (1u << b)) == 0)
                continue;
            auto part = start;
            auto partOut = multiplier;
            // Each component is rendered alone from the same starting state; their outputs must
            // add up to the combined kernel's output within 1e-6.
            gen::renderKernels[1u << b](part, partOut.data(), p);
            for (size_t n = 0; n < 64; ++n)
                sum[n] += partOut[n];
        }

        for (size_t n = 0; n < 64; ++n)
            EXPECT_NEAR (out[n], sum[n], 1.0e-6f) << "sample " << n;

        // Every kernel, mask 0 too, advances the shared phase by a block.
        EXPECT_EQ (whole.increment, (uint32_t) (p.frequency * 4294967296.0f));
        // Unsigned arithmetic, so the expected phase wraps modulo 2^32 just as the oscillator's
        // does.
        EXPECT_EQ (whole.phase, start.phase + 64u * whole.increment);

        // Components outside the mask keep their ramps and delayed samples.
        for (size_t b = 0; b < 4; ++b)
        {
            if ((mask & (1u << b)) != 0)
                continue;
            EXPECT_EQ (whole.ramps[b].current, start.ramps[b].current) << b;
            EXPECT_EQ (whole.ramps[b + 4].current, start.ramps[b + 4].current) << b;
        }
        if ((mask & Oscillator::triangle) == 0)
        {
            EXPECT_EQ (whole.triangleDelayed, start.triangleDelayed);
        }
        if ((mask & Oscillator::rectangle) == 0)
        {
            EXPECT_EQ (whole.rectangleDelayed, start.rectangleDelayed);
        }
        if ((mask & Oscillator::noise) == 0)
        {
            EXPECT_EQ (whole.noiseState.seed, start.noiseState.seed);
            EXPECT_EQ (whole.noiseState.filter.s1, start.noiseState.filter.s1);
        }
    }
}

TEST (GenKernels, RampsCoverHalfTheDistancePerBlock)
{
    // From a default Oscillator the gain ramp heads for 1 and the timbre ramp for 2.
    auto p = alone (Oscillator::sine, 0.01f, 2.0f);
    Oscillator o;
    std::array<float, 64> buffer;
    buffer.fill (1.0f);
    // One block takes gain 0 to 0.5 and timbre 0 to 1; a second block takes gain 0.5 to 0.75.
    gen::renderKernels[Oscillator::sine](o, buffer.data(), p);
    EXPECT_NEAR (o.ramps[0].current, 0.5f, 1.0e-6f);
    EXPECT_NEAR (o.ramps[4].current, 1.0f, 1.0e-6f);
    buffer.fill (1.0f);
    gen::renderKernels[Oscillator::sine](o, buffer.data(), p);
    EXPECT_NEAR (o.ramps[0].current, 0.75f, 1.0e-6f);
}

TEST (GenKernels, TriangleFromSawToSymmetric)
{
    const float f = 0.0123f;
    // The frequency as the kernel sees it, after truncation to a 32-bit increment, so the expected
    // slopes match exactly.
    const float dt = (float) (uint32_t) (f * 4294967296.0f) * twoToMinus32;

    struct Case
    {
        float timbre;
        float rise; // fraction of the period
    };

    for (const auto c : { Case { 0.0f, f }, Case { 1.0f, 0.5f } })
    {
        SCOPED_TRACE ("timbre " + std::to_string (c.timbre));
        const auto p = alone (Oscillator::triangle, f, c.rise);
        Oscillator o;
        settle (o, p);
        const auto x = renderBlocks (o, p, 64);

        int rising = 0, falling = 0;
        for (size_t n = 64; n < x.size(); ++n)
        {
            EXPECT_GE (x[n], -1.0f) << n;
            EXPECT_LE (x[n], 1.0f) << n;
            const auto d = x[n] - x[n - 1];
            // Going from -1 to 1 in a rise fraction r of the period gives a step of 2 dt / r per
            // sample; the fall gives -2 dt / (1 - r).
            if (std::abs (d - 2.0f * dt / c.rise) < 1.0e-4f)
                ++rising;
            else if (std::abs (d + 2.0f * dt / (1.0f - c.rise)) < 1.0e-4f)
                ++falling;
        }

        // Away from the corners the slopes are those of the rise and the fall: only falling for a
        // saw, as long rising as falling for a symmetric triangle. Each corner bends 3 differences.
        const auto total = (float) (x.size() - 64);
        // With 1 / f samples per period and two corners each bending 3 differences, a fraction 6 f
        // of differences is off-slope; 2 more are allowed.
        EXPECT_GE ((float) (rising + falling), total * (1.0f - 6.0f * f) - 2.0f);
        if (c.timbre == 0.0f)
        {
            EXPECT_EQ (rising, 0) << "a saw falls all along";
        }
        else
        {
            // The allowance grows with f, since more periods mean more corners to split unevenly.
            EXPECT_LE (std::abs (rising - falling), 4 * 64 * 64 * f);
        }
    }
}

TEST (GenKernels, RectangleHasZeroMeanFromSquareToOneSamplePulse)
{
    // 64 samples per period, the edges between samples.
    const float f = 1.0f / 64.0f;

    for (const auto timbre : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE ("timbre " + std::to_string (timbre));
        // Width of the high part: timbre 0 gives 0.5 (a square), timbre 1 gives f, one sample at
        // 64 samples per period.
        const auto w = f + (0.5f - f) * (1.0f - timbre);
        const auto p = alone (Oscillator::rectangle, f, w);
        Oscillator o;
        o.phase = 1u << 24; // a quarter of a sample
        settle (o, p);
        // Nine blocks, and the period checked is samples 64 .. 127, after the first block.
        const auto x = renderBlocks (o, p, 9);

        // One whole period after the first block: zero mean, high for w of it.
        double sum = 0.0, area = 0.0;
        int high = 0, low = 0;
        for (size_t n = 64; n < 128; ++n)
        {
            sum += x[n];
            area += x[n] + w;
            // With zero mean the levels are 1 - w high and -w low, so the step between them is 1.
            if (std::abs (x[n] - (1.0f - w)) < 1.0e-6f)
                ++high;
            else if (std::abs (x[n] + w) < 1.0e-6f)
                ++low;
        }
        EXPECT_NEAR (sum, 0.0, 1.0e-4);
        EXPECT_NEAR (area, 64.0 * w, 1.0e-3);

        // Every sample away from the two edges is 1 - w or -w; the pulse's edges share a sample.
        EXPECT_EQ (high + low, timbre == 1.0f ? 64 - 3 : 64 - 4);
        if (timbre == 0.0f)
        {
            EXPECT_EQ (high, low) << "a square";
        }
        if (timbre == 1.0f)
        {
            EXPECT_EQ (high, 0) << "the pulse lies within the corrected samples";
            EXPECT_NEAR (area, 1.0, 1.0e-4) << "one sample's worth";
        }
    }
}

// The band-limited triangle and rectangle equal their plain shapes one sample late, except at the
// sample where a corner or an edge falls and the one before it.
TEST (GenKernels, CorrectionsTouchOnlyTheSampleOfACornerAndTheOneBefore)
{
    const float f = 0.0371f;
    const float timbre = 0.37f;
    // Same truncation as the kernel's, so the reference phase below walks in step with o.phase.
    const auto increment = (uint32_t) (f * 4294967296.0f);
    const float dt = (float) increment * twoToMinus32;

    for (const auto component : { Oscillator::triangle, Oscillator::rectangle })
    {
        SCOPED_TRACE (component == Oscillator::triangle ? "triangle" : "rectangle");
        const auto p = alone (component, f, timbre);
        Oscillator o;
        o.phase = 123456789u;
        settle (o, p);
        // The first output sample is the delayed sample the oscillator started with.
        const auto x = renderBlocks (o, p, 8);

        auto phase = 123456789u;
        std::vector<float> plain;
        std::vector<bool> corner;
        for (size_t n = 0; n < x.size(); ++n)
        {
            // The phase moves before u is taken, so plain[n] is the shape at the end of sample n;
            // the kernel's output matches it one sample later.
            phase += increment;
            const auto u = (float) phase * twoToMinus32;
            const auto start = u < timbre ? 0.0f : timbre;
            // A corner, at 0 or at timbre, fell within the increment that brought the phase to u.
            // About 19 periods fit in 512 samples, so some 38 corners occur and 15 is a loose
            // floor.
            corner.push_back (u - start >= 0.0f && u - start < dt);
            if (component == Oscillator::triangle)
                plain.push_back (u < timbre ? u / timbre : 1.0f - (u - timbre) / (1.0f - timbre));
            else
                plain.push_back ((u > timbre ? -1.0f : 1.0f) - 2.0f * timbre + 1.0f);
        }

        int corrected = 0, corners = 0;
        for (size_t n = 1; n < x.size(); ++n)
        {
            // The triangle's reference maps [0, 1] to [-1, 1]; the rectangle's is halved to 1 -
            // timbre or -timbre, a zero-mean pulse of width timbre.
            const auto expected = component == Oscillator::triangle ? 2.0f * plain[n - 1] - 1.0f : 0.5f * plain[n - 1];
            const auto touched = corner[n] || corner[n - 1];
            corners += corner[n] ? 1 : 0;
            if (! touched)
                EXPECT_NEAR (x[n], expected, 2.0e-6f) << "sample " << n;
            else if (std::abs (x[n] - expected) > 1.0e-4f)
                ++corrected;
        }
        EXPECT_GE (corners, 15);
        EXPECT_GE (corrected, corners) << "the corners are smoothed";
    }
}

TEST (GenKernels, FundamentalWhereExpected)
{
    // Bin 40 of 4096: 468.75 Hz at 48 kHz.
    const float f = 40.0f / 4096.0f;

    struct Case
    {
        const char* name;
        unsigned component;
        float timbre;
    };

    const Case cases[] = {
        { "sine", Oscillator::sine, 0.0f },
        { "sine, phase-modulated", Oscillator::sine, 0.15f },
        { "saw", Oscillator::triangle, f },
        { "triangle", Oscillator::triangle, 0.5f },
        { "square", Oscillator::rectangle, 0.5f },
        { "narrow pulse", Oscillator::rectangle, 0.1f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto p = alone (c.component, f, c.timbre);
        Oscillator o;
        settle (o, p);
        // 65 blocks give 4160 samples; the stretch from sample 64 skips the first block.
        const auto x = renderBlocks (o, p, 65);
        EXPECT_EQ (peakBin (powerSpectrum (x.data() + 64)), 40u);
    }
}

TEST (GenKernels, NoiseIsLowPassAtMorph0AndABandAroundTheFrequencyAtMorph1)
{
    // Bin 400 of 4096, the noise filter set at the same frequency.
    const float f = 400.0f / 4096.0f;
    const size_t bin = 400;

    for (const auto morph : { 0.0f, 1.0f })
    {
        SCOPED_TRACE ("morph " + std::to_string (morph));
        const auto p = alone (Oscillator::noise, f, morph);
        Oscillator o;
        gen::initNoiseFilter (o.noiseState, 987654321u, f);
        settle (o, p);

        // Sixteen stretches averaged.
        const auto x = renderBlocks (o, p, 1 + 16 * 64);
        // Sums of sixteen spectra, each from its own stretch of 4096 samples after the first
        // block.
        std::vector<float> power (2049, 0.0f);
        for (int s = 0; s < 16; ++s)
        {
            const auto one = powerSpectrum (x.data() + 64 + s * 4096);
            for (size_t k = 0; k < power.size(); ++k)
                power[k] += one[k];
        }

        // Below is bins 10 .. 132, around is 390 .. 409, above is 1200 .. 2047.
        const auto below = meanPower (power, 10, bin / 3);
        const auto around = meanPower (power, bin - 10, bin + 10);
        const auto above = meanPower (power, 3 * bin, 2048);
        if (morph == 0.0f)
        {
            EXPECT_GT (below, 100.0f * above);
            EXPECT_GT (below, around);
        }
        else
        {
            EXPECT_GT (around, 100.0f * below);
            EXPECT_GT (around, 100.0f * above);
            const auto peak = peakBin (power);
            // A band at morph 1 peaks within 15 bins of the filter frequency.
            EXPECT_NEAR ((float) peak, (float) bin, 15.0f);
        }
    }
}

TEST (GenKernels, NoiseSetUpRunsTheFilterInOnTenSamples)
{
    gen::NoiseState state;
    gen::initNoiseFilter (state, 42u, 0.25f);

    auto seed = 42u;
    for (int n = 0; n < 10; ++n)
        seed = nextRandom (seed);
    EXPECT_EQ (state.seed, seed);
    // 0.0625 is the 0.25 frequency squared.
    EXPECT_FLOAT_EQ (state.filter.g, 0.25f * (juce::MathConstants<float>::pi + 11.583946f * 0.0625f));
    EXPECT_EQ (state.filter.k, 1.0f);
    // Both filter states are nonzero after the ten run-in samples.
    EXPECT_NE (state.filter.s1, 0.0f);
    EXPECT_NE (state.filter.s2, 0.0f);
}

TEST (GenKernels, AtFrequency0EveryComponentIsConstant)
{
    RenderParameters p;
    p.frequency = 0.0f;
    p.gains = { 0.5f, 0.5f, 0.5f, 0.5f };
    p.timbres = { 2.0f, 0.3f, 0.3f, 0.5f };

    Oscillator o;
    gen::initNoiseFilter (o.noiseState, 7u, 0.0f);
    o.phase = 0x30000000u;
    settle (o, p);
    // One block first lets the delayed samples catch up, since output runs one sample late.
    renderBlocks (o, p, 1);
    const auto x = renderBlocks (o, p, 4);
    for (size_t n = 1; n < x.size(); ++n)
        EXPECT_EQ (x[n], x[0]) << n;
    // A zero increment leaves the phase where it started, 0x30000000.
    EXPECT_EQ (o.phase, 0x30000000u);
}

TEST (GenKernels, AComponentFallingSilentStaysUntilItsRampIsBelow1e12)
{
    RenderParameters p;
    p.frequency = 0.01f;
    p.gains = { 1.0f, 0.0f, 0.0f, 0.0f };
    p.timbres = { 0.0f, 0.5f, 0.5f, 0.5f };

    Oscillator o;
    settle (o, p);
    o.ramps[1].current = 1.0f; // the triangle was at 0 dB

    int blocks = 0;
    // The triangle stays in the mask as long as its ramp is above 1e-12, even with its gain target
    // at 0.
    while ((o.mask (p) & Oscillator::triangle) != 0)
    {
        const auto before = o.ramps[1].current;
        EXPECT_GT (before, 1.0e-12f);
        renderBlocks (o, p, 1);
        EXPECT_NEAR (o.ramps[1].current, 0.5f * before, 1.0e-6f * before) << "block " << blocks;
        ++blocks;
        // Stops the loop if the ramp never falls below the threshold.
        ASSERT_LT (blocks, 100);
    }

    // 2^-40 < 1e-12 < 2^-39.
    EXPECT_EQ (blocks, 40);
    // Once dropped, the triangle is left out of the mask, so its kernel no longer runs.
    EXPECT_EQ (o.mask (p), (unsigned) Oscillator::sine);
    const auto left = o.ramps[1].current;
    renderBlocks (o, p, 1);
    // A component outside the mask keeps its ramp frozen, as the first test requires.
    EXPECT_EQ (o.ramps[1].current, left);
}

TEST (GenKernels, NeverAllocate)
{
    RenderParameters p;
    p.frequency = 0.02f;
    p.gains = { 0.5f, 0.5f, 0.5f, 0.5f };
    p.timbres = { 1.0f, 0.3f, 0.3f, 0.5f };
    auto o = busyOscillator (99u);
    std::array<float, 64> buffer;

    // All 16 kernels run back to back on the same busy oscillator, so state left by one mask
    // carries into the next.
    EXPECT_NO_ALLOCATION (for (unsigned mask = 0; mask < 16; ++mask) {
        buffer.fill (1.0f);
        gen::renderKernels[mask](o, buffer.data(), p);
    });
}

} // namespace
} // namespace tep
