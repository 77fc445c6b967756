#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "units/band/WeightedOverlapAddFft.h"

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace tep
{
namespace
{

using Wola = WeightedOverlapAddFft<64>;
using Block = Buffer<Float, 64>;

constexpr int latency = 1984;
constexpr double pi = 3.14159265358979323846;

// Runs a signal (a whole number of blocks) through the object and returns what comes out.
std::vector<float> run (Wola& wola, const std::vector<float>& input, const Wola::FrameFunction& onFrame = {})
{
    std::vector<float> output (input.size());
    Block block;
    for (size_t start = 0; start + 64 <= input.size(); start += 64)
    {
        std::copy_n (input.data() + start, 64, block.data());
        wola.process (block, onFrame);
        std::copy_n (block.data(), 64, output.data() + start);
    }
    return output;
}

std::vector<float> noise (size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> signal (length);
    for (auto& x : signal)
        x = uniform (random);
    return signal;
}

std::vector<float> sine (size_t length, double cyclesPerSample, double amplitude = 1.0)
{
    std::vector<float> signal (length);
    for (size_t t = 0; t < length; ++t)
        signal[t] = (float) (amplitude * std::sin (2.0 * pi * cyclesPerSample * (double) t + 0.3));
    return signal;
}

TEST (WeightedOverlapAddFft, Geometry)
{
    Wola wola (48000.0f);
    EXPECT_EQ (wola.getSampleRate(), 48000.0f);
    EXPECT_EQ (wola.getSize(), 2048);
    EXPECT_EQ (wola.getHop(), 1024);
    EXPECT_EQ (wola.getNumBins(), 1025);
    EXPECT_EQ (wola.getLatency(), latency);
}

// An impulse comes out once, 1984 samples later, at the height the two overlapping windows give
// it there (about 1, low by up to 0.00077 since their period is 2047), and nowhere else.
// Positions on both sides of the block, hop and ring boundaries (input ring 4160, output ring
// 2176 samples) check the copies in and out of the rings.
TEST (WeightedOverlapAddFft, ImpulseLeavesOnceExactlyTheLatencyLater)
{
    struct Case
    {
        int position;
        double height;
        double tolerance;
    };

    const Case cases[] = {
        { 100, 0.9998, 0.00005 },
        { 0, 1.0, 0.0008 },
        { 63, 1.0, 0.0008 },
        { 64, 1.0, 0.0008 },
        { 1023, 1.0, 0.0008 },
        { 1024, 1.0, 0.0008 },
        { 2047, 1.0, 0.0008 },
        { 2175, 1.0, 0.0008 },
        { 2176, 1.0, 0.0008 },
        { 4159, 1.0, 0.0008 },
        { 4160, 1.0, 0.0008 },
        { 7000, 1.0, 0.0008 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        Wola wola (44100.0f);
        std::vector<float> input (12800, 0.0f);
        input[(size_t) c.position] = 1.0f;

        const auto output = run (wola, input);

        for (size_t t = 0; t < output.size(); ++t)
        {
            if ((int) t == c.position + latency)
                EXPECT_NEAR (output[t], c.height, c.tolerance) << "at " << t;
            else
                ASSERT_LT (std::abs (output[t]), 1.0e-6f) << "at " << t;
        }
    }
}

// Before the first frame nothing has come in yet: the first 15 blocks are exactly zero. The
// next 16 stand for input from before the start (only rounding noise), and block 32 begins
// with the first input sample.
TEST (WeightedOverlapAddFft, SilentUntilTheFirstInputComesOut)
{
    Wola wola (48000.0f);
    const auto input = noise (64 * 40, 1);
    const auto output = run (wola, input);

    for (int t = 0; t < 15 * 64; ++t)
        ASSERT_EQ (output[(size_t) t], 0.0f) << "at " << t;
    for (int t = 15 * 64; t < latency; ++t)
        ASSERT_LT (std::abs (output[(size_t) t]), 1.0e-6f) << "at " << t;
    EXPECT_NEAR (output[latency], input[0], 0.0008f * std::abs (input[0]) + 1.0e-6f);
}

// With the bins left alone the output is the input delayed by 1984 samples, within 0.08 %.
// The signals run long enough to wrap both rings many times.
TEST (WeightedOverlapAddFft, LeavingTheBinsAloneDelaysTheInput)
{
    struct Case
    {
        const char* name;
        std::vector<float> input;
    };

    const Case cases[] = {
        { "noise", noise (64 * 400, 2) },
        { "sine", sine (64 * 400, 0.0123) },
        { "low sine", sine (64 * 400, 3.0 / 48000.0, 0.5) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Wola wola (48000.0f);
        const auto output = run (wola, c.input, [] (Wola::Bins) {});

        for (size_t t = latency; t < output.size(); ++t)
        {
            const auto expected = c.input[t - latency];
            ASSERT_NEAR (output[t], expected, 0.0008f * std::abs (expected) + 2.0e-6f) << "at " << t;
        }
    }
}

// The bins are the unscaled DFT of the windowed frame, non-negative frequencies only, laid over
// the frame as interleaved real and imaginary parts; the array is a view.
TEST (WeightedOverlapAddFft, BinsAreTheSpectrumOfTheWindowedFrame)
{
    Wola wola (48000.0f);
    const auto input = noise (64 * 32, 3);
    std::vector<std::complex<double>> seen;
    int frames = 0;

    run (wola, input, [&] (Wola::Bins bins) {
        ++frames;
        EXPECT_FALSE (bins.isOwned());
        EXPECT_EQ (bins.size(), 1025);
        seen.assign (bins.begin(), bins.end());
    });

    // Two frames: the second covers input samples 0 … 2047.
    ASSERT_EQ (frames, 2);

    std::vector<double> windowed (2048);
    for (int n = 0; n < 2048; ++n)
        windowed[(size_t) n] = input[(size_t) n] * std::sqrt (0.5 - 0.5 * std::cos (2.0 * pi * n / 2047.0));

    for (int k : { 0, 1, 2, 37, 511, 1000, 1023, 1024 })
    {
        std::complex<double> expected;
        for (int n = 0; n < 2048; ++n)
            expected += windowed[(size_t) n] * std::polar (1.0, -2.0 * pi * (double) k * n / 2048.0);

        EXPECT_NEAR (seen[(size_t) k].real(), expected.real(), 1.0e-3) << "bin " << k;
        EXPECT_NEAR (seen[(size_t) k].imag(), expected.imag(), 1.0e-3) << "bin " << k;
    }
}

// What the function does to the bins is what the output gets: zeroed bins give silence from
// the first frame on, halved bins half the signal, and cleared upper bins remove just the
// frequencies they stand for.
TEST (WeightedOverlapAddFft, ChangedBinsShapeTheOutput)
{
    const auto input = noise (64 * 200, 4);

    Wola zeroing (48000.0f);
    const auto silent = run (zeroing, input, [] (Wola::Bins bins) {
        for (auto& bin : bins)
            bin = {};
    });
    for (size_t t = 0; t < silent.size(); ++t)
        ASSERT_EQ (silent[t], 0.0f) << "at " << t;

    Wola identity (48000.0f), halving (48000.0f);
    const auto full = run (identity, input);
    const auto half = run (halving, input, [] (Wola::Bins bins) {
        for (auto& bin : bins)
            bin *= 0.5f;
    });
    for (size_t t = 0; t < half.size(); ++t)
        ASSERT_NEAR (half[t], 0.5f * full[t], 1.0e-6f) << "at " << t;

    // Bin k stands for k / 2048 cycles per sample: a sine on bin 40 passes a cut at bin 100,
    // one on bin 300 does not (once past the frames that hold the signals' sudden start).
    const auto low = sine (64 * 200, 40.0 / 2048.0);
    const auto high = sine (64 * 200, 300.0 / 2048.0);
    std::vector<float> mixed (low.size());
    for (size_t t = 0; t < mixed.size(); ++t)
        mixed[t] = low[t] + high[t];

    Wola lowPass (48000.0f);
    const auto filtered = run (lowPass, mixed, [] (Wola::Bins bins) {
        for (int k = 100; k < bins.size(); ++k)
            bins[k] = {};
    });
    for (size_t t = latency + 2048; t < filtered.size(); ++t)
        ASSERT_NEAR (filtered[t], low[t - latency], 0.001f) << "at " << t;
}

// A reset drops what is in flight: 1984 silent samples follow, then the new input, delayed.
TEST (WeightedOverlapAddFft, ResetClearsWhatIsInFlight)
{
    Wola wola (48000.0f);
    run (wola, noise (64 * 77, 5));

    wola.reset();
    const auto input = sine (64 * 120, 0.01);
    const auto output = run (wola, input);

    for (int t = 0; t < latency; ++t)
        ASSERT_LT (std::abs (output[(size_t) t]), 1.0e-6f) << "at " << t;
    for (size_t t = latency; t < output.size(); ++t)
        ASSERT_NEAR (output[t], input[t - latency], 0.0008f * std::abs (input[t - latency]) + 2.0e-6f) << "at " << t;
}

// The block call, with its frames and a function object holding two pointers, allocates nothing.
TEST (WeightedOverlapAddFft, ProcessDoesNotAllocate)
{
    Wola wola (48000.0f);
    Block block {};
    float gain = 0.5f;
    int frames = 0;

    for (int call = 0; call < 48; ++call)
    {
        std::fill (block.begin(), block.end(), 0.25f);
        EXPECT_NO_ALLOCATION (wola.process (block, [&gain, &frames] (Wola::Bins bins) {
            ++frames;
            for (auto& bin : bins)
                bin *= gain;
        }));
    }
    EXPECT_NO_ALLOCATION (wola.reset());
    EXPECT_EQ (frames, 3);
}

} // namespace
} // namespace tep
