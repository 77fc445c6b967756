/*
 * Checks the band processor against references built here: throughGains runs a signal through a
 * standalone 64-sample WeightedOverlapAddFft with a fixed gain per bin, and bandGain computes one
 * band's gain at bin k straight from the filter's definition. Each test sets parameters on a
 * BandHost and runs a BandRunner over a number of channels. It then compares the filters' 1025
 * gains with bandGain, or the output with throughGains. Other tests cover what the processor
 * publishes through its exchange and when it raises, reader counts of modulated parameters, reset,
 * non-finite input, allocation while processing and recorded output samples.
 */
#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "units/band/BandTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tep
{
namespace
{

using test::BandHost;
using test::BandRunner;
using Wola = WeightedOverlapAddFft<64>;
using Signals = std::vector<std::vector<float>>;

constexpr float sampleRate = 48000.0f;
// The spectral path's delay in samples; the processor reports a different figure, as the reset
// test shows.
constexpr int latency = 1984;
// Long enough for the input fade to end before the signal starts.
constexpr size_t silentStart = 1024;
// 220 blocks of 64 samples, 14080 in all.
constexpr size_t length = 64 * 220;

// Silence, then a different noise per channel.
Signals testInput (int numChannels)
{
    Signals input;
    for (int c = 0; c < numChannels; ++c)
    {
        // Seed 11 plus the channel index gives each channel its own noise.
        auto signal = test::noiseSignal (length, 11u + (unsigned) c);
        std::fill_n (signal.begin(), silentStart, 0.0f);
        input.push_back (std::move (signal));
    }
    return input;
}

// The signal through a spectral path with the given gain per bin and nothing else.
std::vector<float> throughGains (const std::vector<float>& input, const std::vector<double>& gains)
{
    // A fresh transform per call; only whole 64-sample blocks are processed, and any tail stays
    // zero.
    Wola wola (sampleRate);
    std::vector<float> output (input.size());
    Buffer<Float, 64> block;
    for (size_t start = 0; start + 64 <= input.size(); start += 64)
    {
        std::copy_n (input.data() + start, 64, block.data());
        // gains is indexed by bin, and every caller passes 1025 of them.
        wola.process (block, [&gains] (Wola::Bins bins) {
            for (int k = 0; k < bins.size(); ++k)
                bins[k] *= (float) gains[(size_t) k];
        });
        std::copy_n (block.data(), 64, output.data() + start);
    }
    return output;
}

// The largest difference between two signals.
float maxDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float difference = 0.0f;
    for (size_t t = 0; t < a.size(); ++t)
        difference = std::max (difference, std::abs (a[t] - b[t]));
    return difference;
}

// Cubic step 3x² - 2x³: 0 at 0, 1/2 at 1/2 and 1 at 1.
double smoothstep (double x) { return x * x * (3.0 - 2.0 * x); }
double clamp01 (double x) { return std::clamp (x, 0.0, 1.0); }

// One band's settings in plain values; pitch and gain are the sums the bands use.
struct BandSetting
{
    double pitch, width, gainDb, slope, bump;
};

// Pitch in semitones of bin k for 2048-sample frames at 48 kHz, with 8.175799 Hz (MIDI note 0) as
// pitch 0: bin 300 is 7031.25 Hz, about pitch 116.98.
double binPitch (int k) { return 12.0 * std::log2 ((double) k * sampleRate / 2048.0 / 8.175799); }

// A band's gain at bin k before its channel weight, written from the filter's definition.
double bandGain (const BandSetting& band, int k)
{
    // No gain at DC, and none for widths of 1 or -1, which remove the band.
    if (k == 0 || band.width <= -1.0 || band.width >= 1.0)
        return 0.0;

    // Decibels to amplitude at 6.0206 dB per doubling; below 2^-16, about -96.3 dB, the band is
    // silent.
    auto g = std::pow (2.0, band.gainDb / 6.0206);
    if (g < std::pow (2.0, -16.0))
        return 0.0;

    // A pass width maps to 1 - width and a reject width stays negative; the half-span is then 120
    // w² semitones, e.g. 30 for 0.5 and 43.2 for -0.6.
    const auto w = band.width >= 0.0 ? 1.0 - band.width : band.width;
    const auto h = 120.0 * w * w;
    const auto lo = band.pitch - h, hi = band.pitch + h;
    // The bump is capped at the half-span.
    const auto bump = std::min (band.bump, h);
    const auto p = binPitch (k);
    // The transition is the slope or the pitch distance from bin k to bin k + 2, whichever is
    // larger: 19.02 semitones at bin 1, about 0.035 at bin 1000.
    const auto t = std::max (band.slope, 12.0 * std::log2 (1.0 + 2.0 / k));
    // The bell adds the bump on an edge, up to twice it where both edges are near, and nothing a
    // full transition away from both.
    const auto bell = bump * (2.0 - smoothstep (std::min (std::abs (p - lo) / t, 1.0))
                              - smoothstep (std::min (std::abs (hi - p) / t, 1.0)));
    double r;
    // Pass: two edge steps minus 1, clamped at 0, giving 1 well inside, 0 well outside and 1/2 on
    // an edge. Reject: the two outer steps, giving 0 at the centre and 1 far away.
    if (band.width >= 0.0)
        r = std::max (0.0, smoothstep (clamp01 (0.5 + (p - lo) / (2 * t))) + smoothstep (clamp01 (0.5 + (hi - p) / (2 * t)))
                               - 1.0 + bell);
    else
        r = smoothstep (clamp01 (0.5 + (lo - p) / (2 * t))) + smoothstep (clamp01 (0.5 + (p - hi) / (2 * t))) + bell;

    // The cubed response is scaled by the gain and divided by sqrt(1 + bump); an edge with no bump
    // gives g / 8.
    return g / std::sqrt (1.0 + band.bump) * r * r * r;
}

int nearestBin (double pitch)
{
    // Inverse of binPitch, rounded to the nearest bin.
    return (int) std::lround (8.175799 * std::exp2 (pitch / 12.0) * 2048.0 / sampleRate);
}

} // namespace

// Band 0, on with its defaults, passes every bin but DC, and the output must match the reference
// path with the same gains.
TEST (BandProcessor, DefaultLayoutPassesEveryBinButDc)
{
    // Two channels: every bin at gain 1 but DC, which goes.
    {
        BandHost host;
        BandRunner runner (host, 2);
        auto input = testInput (2);
        // Channel 1 gets a sine at 0.13 radians per sample after the silence.
        for (size_t t = silentStart; t < length; ++t)
            input[1][t] = 0.5f * (float) std::sin (0.13 * (double) t);
        const auto output = runner.run (input);

        std::vector<double> expected (1025, 1.0);
        expected[0] = 0.0;
        for (int c = 0; c < 2; ++c)
        {
            const auto& gains = runner.processor.getFilter (c).getGains();
            EXPECT_EQ (gains[0], 0.0f);
            for (int k = 1; k < 1025; ++k)
                ASSERT_NEAR (gains[k], 1.0f, 1.0e-6f) << c << " " << k;

            EXPECT_LT (maxDifference (output[(size_t) c], throughGains (input[(size_t) c], expected)), 1.0e-6f) << c;
        }

        // Which, for a tone, is the input delayed by the path's latency.
        std::vector<float> delayed (length, 0.0f);
        // The input shifted by the path's latency.
        std::copy_n (input[1].begin(), length - latency, delayed.begin() + latency);
        EXPECT_LT (maxDifference (output[1], delayed), 0.002f) << "the onset has a little DC";
    }

    // One channel: the weights aim at a total of 2, so the same band passes at √2.
    {
        BandHost host;
        BandRunner runner (host, 1);
        runner.runSilence (16);
        const auto& gains = runner.processor.getFilter (0).getGains();
        EXPECT_EQ (gains[0], 0.0f);
        // √2 squared is 2, the total that one channel carries alone; with two channels each
        // carries 1.
        EXPECT_NEAR (gains[1], std::sqrt (2.0f), 1.0e-6f);
        EXPECT_NEAR (gains[1024], std::sqrt (2.0f), 1.0e-6f);
    }
}

// With no band on, mix 1 gives silence; mix 0 gives the untouched path with or without bands.
TEST (BandProcessor, MixFoldsTheDrySignalIntoTheGains)
{
    struct Case
    {
        const char* name;
        float mix;
        bool bandsOn;
        bool silent; // otherwise the spectral path's delayed input, unchanged
    };

    for (const auto& test : { Case { "no band, mix 1", 1.0f, false, true },
                              Case { "no band, mix 0", 0.0f, false, false },
                              Case { "bands, mix 0", 0.0f, true, false } })
    {
        BandHost host;
        host.set ("mix", test.mix);
        host.setActive (0, test.bandsOn);
        if (test.bandsOn)
        {
            host.setActive (5, true);
            host.set ("width_0", -0.3f);
            host.set ("gain_5", 18.0f);
            host.set ("width_5", 0.9f);
            host.set ("bump", 2.0f);
        }

        BandRunner runner (host, 2);
        const auto input = testInput (2);
        const auto output = runner.run (input);

        for (int c = 0; c < 2; ++c)
        {
            const auto& out = output[(size_t) c];
            if (test.silent)
            {
                EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return x == 0.0f; })) << test.name;
                continue;
            }

            // Gains of exactly 1: the samples are those of the untouched spectral path.
            const auto reference = throughGains (input[(size_t) c], std::vector<double> (1025, 1.0));
            for (size_t t = 0; t < length; ++t)
                ASSERT_EQ (out[t], reference[t]) << test.name << " channel " << c << " sample " << t;
        }
    }
}

TEST (BandProcessor, BandPassAndRejectGainsFollowTheirEdges)
{
    struct Case
    {
        const char* name;
        float pitch, transpose, width, gain, globalGain, slope, bump;
    };

    // For the narrow pass, width 0.95 gives a half-span of 120 x 0.05² = 0.3 semitones. The silent
    // band's -90 - 10 = -100 dB falls below the 2^-16 cut, so all its gains are 0.
    for (const auto& test : { Case { "pass", 66.0f, 3.0f, 0.5f, -6.0f, 2.0f, 6.0f, 0.5f },
                              Case { "narrow pass", 100.0f, 0.0f, 0.95f, 0.0f, 0.0f, 0.0f, 2.0f },
                              Case { "reject", 90.0f, -2.0f, -0.6f, 3.0f, 0.0f, 0.0f, 1.2f },
                              Case { "narrow reject", 120.0f, 4.0f, -0.1f, 10.0f, -4.0f, 12.0f, 0.0f },
                              Case { "silent band", 80.0f, 0.0f, 0.5f, -90.0f, -10.0f, 0.0f, 0.0f } })
    {
        BandHost host;
        host.set ("pitch_0", test.pitch);
        host.set ("transpose", test.transpose);
        host.set ("width_0", test.width);
        host.set ("gain_0", test.gain);
        host.set ("gain", test.globalGain);
        host.set ("slope", test.slope);
        host.set ("bump", test.bump);

        BandRunner runner (host, 2);
        const auto input = testInput (2);
        const auto output = runner.run (input);

        // The reference band takes pitch plus transpose and band gain plus unit gain, the sums the
        // processor uses.
        const BandSetting band { (double) test.pitch + test.transpose, test.width, (double) test.gain + test.globalGain,
                                 test.slope, test.bump };
        std::vector<double> expected (1025);
        for (int k = 0; k < 1025; ++k)
            expected[(size_t) k] = bandGain (band, k);

        // With one band on two channels each channel weights it by 1, so bandGain needs no channel
        // weight here.
        const auto& gains = runner.processor.getFilter (1).getGains();
        for (int k = 0; k < 1025; ++k)
            // Single-precision pitches move the steepest edges (high bins, no slope) a little.
            ASSERT_NEAR (gains[k], expected[(size_t) k], 2.0e-3 * std::max (1.0, expected[(size_t) k]))
                << test.name << " bin " << k;

        for (int c = 0; c < 2; ++c)
            EXPECT_LT (maxDifference (output[(size_t) c], throughGains (input[(size_t) c], expected)), 1.0e-3f) << test.name;
    }
}

TEST (BandProcessor, EdgesAreHalfwayTransitions)
{
    // With no bump, a bin on an edge gets r = 1/2, so a gain of g/8; inside a pass band (or outside
    // a reject band) it gets g, and 0 on the other side.
    constexpr int edgeBin = 300;
    // Bin 300 sits at about pitch 116.98, and centre puts the band's upper edge exactly on it:
    // 116.98 - 30 for width 0.5, 116.98 - 43.2 for -0.6.
    const auto edge = (float) binPitch (edgeBin);
    // +6 dB as amplitude, about 1.995.
    const auto g = std::pow (2.0f, 6.0f / 6.0206f);

    for (const auto width : { 0.5f, -0.6f })
    {
        const auto w = width >= 0.0f ? 1.0f - width : width;
        const auto centre = edge - 120.0f * w * w; // the upper edge on the bin

        BandHost host;
        host.set ("pitch_0", centre);
        host.set ("width_0", width);
        host.set ("gain_0", 6.0f);

        BandRunner runner (host, 2);
        runner.runSilence (16);

        const auto& gains = runner.processor.getFilter (0).getGains();
        const auto passing = width >= 0.0f;
        EXPECT_NEAR (gains[edgeBin], g / 8.0f, 1.0e-3f) << width;
        // At the band's centre a pass band gives g and a reject band 0; bin 1000, about 20.8
        // semitones above the edge, gives the other value.
        EXPECT_NEAR (gains[nearestBin (centre)], passing ? g : 0.0f, 1.0e-5f) << width;
        EXPECT_NEAR (gains[1000], passing ? 0.0f : g, 1.0e-5f) << width;
        EXPECT_EQ (gains[0], 0.0f) << width;
    }
}

TEST (BandProcessor, BandsGoToTheirHomeChannelsUnlessSpread)
{
    struct Case
    {
        int numChannels;
        int numBands;
        float spread;
        bool firstRemoved; // band 0 at width 1: it sounds nowhere but keeps its place
        std::vector<std::vector<float>> weights; // [band][channel]
    };

    // The weights keep the squares over each band's channels summing to 2. That means √2 on one
    // channel or 1 on two. At spread 0.5 the off-home weight is 0.25 of the home weight q, with q²
    // (1 + 0.0625) = 2.
    const auto r2 = std::sqrt (2.0f);
    const auto quarterSpread = std::sqrt (2.0f / (1.0f + 0.0625f));

    // In these cases a band sounds on the channels whose index equals its place modulo the smaller
    // of the two counts: with three bands on two channels band 2 returns to channel 0, and with
    // two bands on three channels channel 2 takes band 0.
    const std::vector<Case> cases {
        { 2, 2, 0.0f, false, { { r2, 0.0f }, { 0.0f, r2 } } },
        { 2, 2, 1.0f, false, { { 1.0f, 1.0f }, { 1.0f, 1.0f } } },
        { 2, 2, 0.5f, false, { { quarterSpread, 0.25f * quarterSpread }, { 0.25f * quarterSpread, quarterSpread } } },
        { 3, 2, 0.0f, false, { { 1.0f, 0.0f, 1.0f }, { 0.0f, r2, 0.0f } } },
        { 2, 3, 0.0f, false, { { r2, 0.0f }, { 0.0f, r2 }, { r2, 0.0f } } },
        { 2, 2, 0.0f, true, { { 0.0f, 0.0f }, { 0.0f, r2 } } },
    };

    // Narrow bands far apart, so that each band's centre bin hears only that band.
    const float pitches[] = { 90.0f, 110.0f, 130.0f };

    for (size_t n = 0; n < cases.size(); ++n)
    {
        const auto& test = cases[n];
        BandHost host;
        host.set ("spread", test.spread);
        for (int b = 0; b < test.numBands; ++b)
        {
            // Bands are switched on at ids 0, 4 and 8 and still count as places 0, 1 and 2.
            const auto index = juce::String (b * 4); // inactive bands in between leave no gap
            host.setActive (b * 4, true);
            host.set ("pitch_" + index, pitches[b]);
            // Width 0.75 gives a half-span of 120 x 0.25² = 7.5 semitones, small beside the 20
            // between pitches.
            host.set ("width_" + index, 0.75f);
        }
        host.setActive (0, true);
        if (test.firstRemoved)
            host.set ("width_0", 1.0f);

        BandRunner runner (host, test.numChannels);
        runner.runSilence (16);

        for (int b = 0; b < test.numBands; ++b)
            for (int c = 0; c < test.numChannels; ++c)
                EXPECT_NEAR (runner.processor.getFilter (c).getGains()[nearestBin (pitches[b])],
                             test.weights[(size_t) b][(size_t) c], 1.0e-5f)
                    << "case " << n << " band " << b << " channel " << c;
    }
}

TEST (BandProcessor, PublishesTheBandsAndSignalsTheirCount)
{
    // Band 0 is on by default, so with band 3 the first frame publishes two bands, packed in id
    // order.
    BandHost host;
    host.set ("pitch_3", 70.0f);
    host.set ("transpose", 5.0f);
    host.set ("gain_3", -12.0f);
    host.set ("gain", 3.0f);
    host.set ("width_3", -0.25f);
    host.set ("mix", 0.5f);
    host.setActive (3, true);

    BandRunner runner (host, 2);
    auto& processor = runner.processor;
    test::RaiseProbe raises (processor);

    // The first frame runs in the 16th block and reads two bands.
    for (int n = 1; n <= 15; ++n)
    {
        runner.runSilence (1);
        ASSERT_FALSE (raises.raised()) << n;
    }
    EXPECT_EQ (processor.getExchange().read()->count, 0);

    runner.runSilence (1);
    EXPECT_TRUE (raises.raised());
    {
        const auto values = processor.getExchange().read();
        EXPECT_EQ (values->count, 2);
        EXPECT_FLOAT_EQ (values->mix, 0.5f);
        // 86 includes the transpose of 5, as 75 = 70 + 5 does for band 3.
        EXPECT_FLOAT_EQ (values->bands[0].pitch, 86.0f);
        const auto& third = values->bands[1]; // band 3, packed after band 0
        EXPECT_FLOAT_EQ (third.pitch, 75.0f);
        EXPECT_FLOAT_EQ (third.width, -0.25f);
        // -9 = -12 + 3: the unit gain is summed in, while the width is published as set.
        EXPECT_FLOAT_EQ (third.gain, -9.0f);
    }

    // A third band counts from the next frame, and only then is the change signalled.
    host.setActive (9, true);
    for (int n = 1; n <= 15; ++n)
    {
        runner.runSilence (1);
        ASSERT_FALSE (raises.raised()) << n;
    }
    runner.runSilence (1);
    EXPECT_TRUE (raises.raised());
    EXPECT_EQ (processor.getExchange().read()->count, 3);

    runner.runSilence (32);
    // With the count unchanged there is no raise through 32 more blocks, two more frames at one
    // per 16 blocks.
    EXPECT_FALSE (raises.raised());
}

TEST (BandProcessor, ReadersAreInUseOnlyWhileTheirBandIsOn)
{
    // A modulated parameter has a reader only while a band that reads it is on, and transpose has
    // one reader per band that is on.
    BandHost host;
    BandRunner runner (host, 1);
    auto& pitch0 = dynamic_cast<ModulatedParameter&> (host.param ("pitch_0"));
    auto& pitch1 = dynamic_cast<ModulatedParameter&> (host.param ("pitch_1"));
    auto& transpose = dynamic_cast<ModulatedParameter&> (host.param ("transpose"));

    EXPECT_EQ (pitch0.getNumActiveReaders(), 0);
    runner.runSilence (16);
    EXPECT_EQ (pitch0.getNumActiveReaders(), 1);
    EXPECT_EQ (pitch1.getNumActiveReaders(), 0);
    EXPECT_EQ (transpose.getNumActiveReaders(), 1) << "one reader per band that is on";

    host.setActive (1, true);
    runner.runSilence (16);
    EXPECT_EQ (pitch1.getNumActiveReaders(), 1);
    EXPECT_EQ (transpose.getNumActiveReaders(), 2);

    host.setActive (0, false);
    runner.runSilence (16);
    EXPECT_EQ (pitch0.getNumActiveReaders(), 0);
    EXPECT_EQ (transpose.getNumActiveReaders(), 1);
}

TEST (BandProcessor, ResetSilencesWhatIsInFlightAndFadesIn)
{
    BandHost host;
    host.set ("mix", 0.0f);
    BandRunner runner (host, 1);
    EXPECT_EQ (runner.processor.getLatencySamples(), 42) << "the reported figure, not the path's delay";

    // 80 blocks of constant 1 fill the path before the reset.
    const auto ones = Signals { std::vector<float> (64 * 80, 1.0f) };
    runner.run (ones);
    runner.processor.reset();
    const auto output = runner.run (ones)[0];

    // Nothing but the transforms' rounding.
    for (int t = 0; t < latency; ++t)
        ASSERT_LT (std::abs (output[(size_t) t]), 1.0e-7f) << t;

    // Then the input, faded in over 20 ms (960 samples), through the spectral path.
    EXPECT_NEAR (output[latency + 480], 0.5f, 0.01f);
    // 2000 samples after the latency the 960-sample fade is over, and the constant input comes out
    // at 1.
    EXPECT_NEAR (output[latency + 2000], 1.0f, 0.001f);
}

// The band unit keeps samples only in its frames, which pass: a NaN or an infinity is gone once
// the frames that held it have been played.
TEST (BandProcessor, NonFiniteInputPassesWithItsFrames)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    // Sample 2577 of channel 1, past the silent start.
    constexpr size_t bad = 64 * 40 + 17;
    constexpr size_t frameSize = 2048;

    for (const auto value : { nan, inf, -inf })
    {
        SCOPED_TRACE (value);
        BandHost host;
        host.setActive (2, true);
        BandRunner runner (host, 2);

        auto input = testInput (2);
        input[1][bad] = value;
        const auto output = runner.run (input);

        size_t lastBad = 0;
        for (size_t t = 0; t < output[1].size(); ++t)
            if (! std::isfinite (output[1][t]))
                lastBad = t;
        // The last non-finite output sample must come after the bad input and before latency plus
        // one 2048-sample frame past it; channel 0 stays finite, and channel 1 ends with real
        // signal again.
        EXPECT_GT (lastBad, bad) << "the sample reached the output";
        EXPECT_LT (lastBad, bad + latency + frameSize);
        EXPECT_TRUE (std::all_of (output[0].begin(), output[0].end(), [] (float x) { return std::isfinite (x); }));
        EXPECT_GT (std::abs (output[1].back()), 0.0f);
    }
}

TEST (BandProcessor, ProcessingAllocatesNothing)
{
    BandHost host;
    host.set ("slope", 5.0f);
    host.set ("bump", 0.7f);
    host.set ("spread", 0.3f);
    host.set ("width_0", -0.4f);
    host.setActive (2, true);
    BandRunner runner (host, 3);
    const auto input = testInput (3);

    auto& block = runner.block;
    // Drives process directly with the runner's block and MIDI buffer, so only processing runs
    // inside the guard.
    const auto runBlocks = [&] (int count) {
        for (int n = 0; n < count; ++n)
        {
            for (int c = 0; c < 3; ++c)
                std::copy_n (input[(size_t) c].data() + 64 * (n + 20), 64, block.inputs[c]);
            runner.processor.process (block, runner.midi);
        }
    };

    // Frames, parameter reads and bands switching on and off, on the audio thread's side.
    EXPECT_NO_ALLOCATION (runBlocks (40));
    host.setActive (7, true);
    host.setActive (2, false);
    EXPECT_NO_ALLOCATION (runBlocks (40));
    // Bands 0 and 7 are on after the switch, so two are published.
    EXPECT_EQ (runner.processor.getExchange().read()->count, 2);
}

// Samples of a busy layout (six bands of both kinds, bump, slope, spread and mix) as the filter
// gave them when its frames went through a complex transform: a change of the transform may move
// them by its rounding only, 1e-6 of the output's peak.
TEST (BandProcessor, OutputKeepsItsRecordedSamples)
{
    struct Sample
    {
        int channel;
        size_t t;
        float value;
    };

    struct Case
    {
        int numChannels;
        float peak;
        std::vector<Sample> samples;
    };

    // Twelve samples per case, spread over the channels; the tolerance scales with each case's
    // peak.
    const Case cases[] = {
        { 2, 0.872952f,
          { { 0, 2500, -0.169727802f }, { 1, 2793, -0.612842262f }, { 0, 3086, -0.158985227f }, { 1, 3379, 0.313647628f },
            { 0, 3672, 0.144200712f }, { 1, 3965, 0.14033477f }, { 0, 4258, 0.457435787f }, { 1, 4551, 0.0478829294f },
            { 0, 4844, 0.1805401f }, { 1, 5137, -0.565989017f }, { 0, 5430, -0.23809132f }, { 1, 5723, 0.550651908f } } },
        { 16, 0.388448f,
          { { 0, 2500, -0.081450969f }, { 5, 2793, -0.104917124f }, { 10, 3086, -0.193815351f }, { 15, 3379, 0.0505863018f },
            { 4, 3672, 0.0960709155f }, { 9, 3965, -0.0112502668f }, { 14, 4258, 0.14179197f }, { 3, 4551, 0.189477116f },
            { 8, 4844, 0.0120712537f }, { 13, 5137, 0.2957111f }, { 2, 5430, -0.0688018352f }, { 7, 5723, 0.082467474f } } },
    };

    for (const auto& c : cases)
    {
        BandHost host;
        host.set ("mix", 0.8f);
        host.set ("slope", 4.0f);
        host.set ("bump", 0.5f);
        host.set ("spread", 0.3f);
        for (int b = 0; b < 6; ++b)
        {
            host.setActive (b, true);
            host.set ("pitch_" + juce::String (b), 40.0f + 11.0f * (float) b);
            // Pitches 40 to 95 in steps of 11 and gains 0 to -15 dB in steps of -3. Even bands
            // pass with widths 0.6, 0.4 and 0.2. Odd bands take -0.4, -0.2 and 0, the last a pass
            // band, as bandGain treats width 0.
            host.set ("width_" + juce::String (b), b % 2 == 0 ? 0.6f - 0.1f * (float) b : -0.5f + 0.1f * (float) b);
            host.set ("gain_" + juce::String (b), -3.0f * (float) b);
        }

        BandRunner runner (host, c.numChannels);
        Signals input;
        for (int ch = 0; ch < c.numChannels; ++ch)
            input.push_back (test::noiseSignal (64 * 96, 5u + (unsigned) ch));
        const auto output = runner.run (input);

        for (const auto& s : c.samples)
            EXPECT_NEAR (output[(size_t) s.channel][s.t], s.value, 1.0e-6f * c.peak)
                << c.numChannels << " channels, channel " << s.channel << ", sample " << s.t;
    }
}

} // namespace tep
