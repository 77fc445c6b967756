#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "units/DescriptionHost.h"
#include "units/comb/CombDescription.h"
#include "units/comb/CombProcessor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tep
{
namespace
{

using CombHost = test::DescriptionHost<comb::Processor>;

constexpr float rate = 48000.0f;
const float sqrt2 = std::sqrt (2.0f);

float frequencyOf (float pitch)
{
    return 8.175799f * std::exp2 (pitch / 12.0f);
}

float pitchOf (float hertz)
{
    return 12.0f * std::log2 (hertz / 8.175799f);
}

using test::noise;

// A fresh comb unit with filter 0 switched on and the signal all wet.
class CombProcessorTest : public ::testing::Test
{
protected:
    comb::Processor& make (float sampleRate, int numChannels)
    {
        host.set ("drywet", 1.0f);
        host.set ("active_0", 1.0f);
        return *host.make (sampleRate, numChannels);
    }

    // Settles the mixer and every ramp on silence, sends a unit impulse and returns the output of
    // channel 0 from the impulse on.
    std::vector<float> impulseResponse (int numBlocks, int settleBlocks = 48)
    {
        for (int b = 0; b < settleBlocks; ++b)
            host.render (CombHost::silence);

        std::vector<float> response;
        for (int b = 0; b < numBlocks; ++b)
        {
            host.render ([b] (int, int i) { return b == 0 && i == 0 ? 1.0f : 0.0f; });
            for (int i = 0; i < 64; ++i)
                response.push_back (host.out (0, i));
        }
        return response;
    }

    static int peakIndex (const std::vector<float>& x, int from, int to)
    {
        int best = from;
        for (int j = from; j < to; ++j)
            if (std::abs (x[(size_t) j]) > std::abs (x[(size_t) best]))
                best = j;
        return best;
    }

    CombHost host { comb::description };
};

TEST_F (CombProcessorTest, LoopDelaysAndLoopGainAt440Hz)
{
    auto& processor = make (rate, 1);
    host.renderWet (CombHost::silence);

    auto& filter = processor.getFilter (0);
    host.advanceParameters();
    const auto p = comb::readFilterParameters (filter);

    // P = sr / f - 2, shared half and half between the allpass and the loop line.
    EXPECT_NEAR (p.allpassDelay, 53.5455f, 1.0e-3f);
    EXPECT_NEAR (p.period, 51.5455f, 1.0e-3f);
    EXPECT_NEAR (p.period + p.allpassDelay + 2.0f, 107.0909f, 1.0e-3f);
    EXPECT_NEAR (p.period + p.allpassDelay + 4.0f, rate / 440.0f, 1.0e-3f);
    // 60 dB lost after 440 round trips.
    EXPECT_NEAR (p.loopGain, 0.984423f, 1.0e-6f);
    EXPECT_EQ (p.gain, 1.0f);
    EXPECT_NEAR (p.highPassFrequency, 440.0f / rate, 1.0e-7f);
    EXPECT_EQ (p.dampingFrequency, p.highPassFrequency);
    EXPECT_FLOAT_EQ (p.resonance, 0.0002f);
    EXPECT_EQ (p.allpassCoefficient, 0.0f);
    EXPECT_EQ (p.tapPosition, 0.0f);
    EXPECT_EQ (p.preDelay, 0.0f);
    EXPECT_FLOAT_EQ (p.spread, 0.5f);

    // The first block glided the loop from its initial 100 samples to its delays.
    const auto& state = filter.getChannelState (0);
    EXPECT_NEAR (state.period, p.period, 1.0e-3f);
    EXPECT_NEAR (state.allpassDelay, p.allpassDelay, 1.0e-3f);

    const auto& shown = filter.getShownValues();
    EXPECT_FLOAT_EQ (shown.pitch.load(), 69.0f);
    EXPECT_FLOAT_EQ (shown.decay.load(), 1.0f);
    EXPECT_EQ (shown.gain.load(), 0.0f);

    // A switched-off filter shows no gain.
    EXPECT_EQ (processor.getFilter (1).getShownValues().gain.load(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ (processor.getFilter (1).getShownValues().pitch.load(), 0.0f);
}

TEST_F (CombProcessorTest, LoopGainAtTheEndsOfTheDecayRange)
{
    struct Case
    {
        float decay, scale, pitch, transpose;
        float minimum, maximum;
    };

    // Exactly 1 from 20 s of scaled decay on, exactly 0 at 0, never outside 0 .. 1 for tiny
    // decays at the lowest pitch.
    const Case cases[] = {
        { 20.0f, 1.0f, 69.0f, 0.0f, 1.0f, 1.0f },
        { 6.0f, 4.0f, 69.0f, 0.0f, 1.0f, 1.0f },
        { 19.5f, 1.0f, 69.0f, 0.0f, 0.999f, 0.99999f },
        { 0.0f, 1.0f, 69.0f, 0.0f, 0.0f, 0.0f },
        { 1.0f, 0.0f, 69.0f, 0.0f, 0.0f, 0.0f },
        { 0.001f, 1.0f, 0.0f, -36.0f, 0.0f, 1.0e-6f },
        { 0.0001f, 0.01f, 0.0f, -36.0f, 0.0f, 1.0e-6f },
    };

    auto& processor = make (rate, 1);
    for (const auto& c : cases)
    {
        host.set ("decay_0", c.decay);
        host.set ("decay_scale", c.scale);
        host.set ("pitch_0", c.pitch);
        host.set ("transpose", c.transpose);
        host.advanceParameters();
        const auto p = comb::readFilterParameters (processor.getFilter (0));
        EXPECT_GE (p.loopGain, c.minimum) << c.decay << " s x " << c.scale;
        EXPECT_LE (p.loopGain, c.maximum) << c.decay << " s x " << c.scale;
    }
}

TEST_F (CombProcessorTest, DelaysCloseToAWholeNumberSnapToIt)
{
    struct Case
    {
        float delay, expected;
    };

    // Within 0.02 semitone (about 0.115 samples at 100) a delay becomes whole; the logarithm is
    // a coarse one, so the cases keep clear of the border.
    const Case cases[] = {
        { 100.0004f, 100.0f }, { 100.03f, 100.0f }, { 99.89f, 100.0f }, { 100.2f, 100.2f },
        { 53.5455f, 53.5455f }, { 1000.5f, 1001.0f }, { 2.0f, 2.0f }, { 1.4f, 1.4f }, { 0.5f, 0.5f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (comb::snapDelay (c.delay), c.expected) << c.delay;

    // A pitch whose allpass delay is 50.01 and loop-line delay 48.02 samples plays 50 and 48.
    auto& processor = make (rate, 1);
    host.set ("pitch_0", pitchOf (rate / 102.02f));
    host.advanceParameters();
    const auto p = comb::readFilterParameters (processor.getFilter (0));
    EXPECT_EQ (p.allpassDelay, 50.0f);
    EXPECT_EQ (p.period, 48.0f);
}

TEST_F (CombProcessorTest, ImpulseResponsePeaksOncePerLoopPeriod)
{
    struct Case
    {
        float sampleRate, pitch;
    };

    const Case cases[] = { { 48000.0f, 69.0f }, { 44100.0f, 57.0f }, { 96000.0f, 81.0f } };

    for (const auto& c : cases)
    {
        make (c.sampleRate, 1);
        host.set ("pitch_0", c.pitch);
        host.set ("decay_0", 10.0f);

        const auto loop = c.sampleRate / frequencyOf (c.pitch);
        const auto response = impulseResponse ((int) (12.0f * loop / 64.0f) + 2);

        // Nothing comes out before the first pass: loop line, allpass line, one sample less than
        // the loop (the feedback sample).
        const auto firstArrival = loop - 3.0f;
        for (int j = 0; j < (int) firstArrival - 3; ++j)
            ASSERT_EQ (response[(size_t) j], 0.0f) << j;

        std::vector<float> heights;
        for (int r = 0; r < 10; ++r)
        {
            const auto expected = firstArrival + (float) r * loop;
            const auto peak = peakIndex (response, (int) (expected - 0.3f * loop), (int) (expected + 0.3f * loop));
            EXPECT_NEAR ((float) peak, expected, 1.0f) << c.sampleRate << " Hz, pass " << r;

            heights.push_back (std::abs (response[(size_t) peak]));
        }

        // A 10 s decay: every pass still strong, the last weaker than the first.
        for (auto h : heights)
            EXPECT_GT (h, 0.3f) << c.sampleRate;
        EXPECT_LT (heights.back(), heights.front()) << c.sampleRate;
    }
}

TEST_F (CombProcessorTest, DecayZeroPassesEachSampleOnceRoundTheLoop)
{
    make (rate, 1);
    host.set ("decay_0", 0.0f);
    const auto response = impulseResponse (8);

    const auto first = peakIndex (response, 90, 120);
    EXPECT_EQ (first, 106);
    const auto height = std::abs (response[(size_t) first]);
    EXPECT_GT (height, 0.5f);

    // Where the second pass would arrive only the input high-pass's tail is left.
    for (int j = 200; j < 500; ++j)
        ASSERT_LT (std::abs (response[(size_t) j]), 1.0e-3f * height) << j;
}

TEST_F (CombProcessorTest, OutputTapsSitAtThePositionInTheLoop)
{
    make (rate, 1);
    host.set ("decay_0", 0.0f);

    // Phase 0: only the allpass tap, one pass after the input.
    {
        const auto response = impulseResponse (4);
        for (int j = 0; j < 100; ++j)
            ASSERT_EQ (response[(size_t) j], 0.0f) << j;
        EXPECT_EQ (peakIndex (response, 0, 256), 106);
    }

    // Phase 1: the loop-line tap q × period behind the input, weight 2q = 0.989, and the allpass
    // tap moved to (1 - q) × allpassDelay behind the allpass input.
    host.set ("position", 1.0f);
    const auto response = impulseResponse (4);

    const auto q = 0.4945f;
    const auto period = rate / 440.0f - 4.0f - (rate / 440.0f - 2.0f) * 0.5f;
    const auto c = 1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * 440.0f / rate);
    // The high-passed impulse.
    const auto hp = [c] (int m) { return m < 0 ? 0.0f : m == 0 ? 1.0f - c : -c * std::pow (1.0f - c, (float) m); };

    const auto t = q * period;
    const auto n = (int) t;
    const auto f = t - (float) n;
    for (int j = 0; j < 76; ++j)
    {
        const auto tap = hp (j - n) + f * (hp (j - n - 1) - hp (j - n));
        ASSERT_NEAR (response[(size_t) j], sqrt2 * 2.0f * q * tap, 2.0e-4f) << j;
    }

    const auto allpassArrival = period + 1.0f + (1.0f - q) * (rate / 440.0f - 2.0f) * 0.5f;
    EXPECT_NEAR ((float) peakIndex (response, 76, 100), allpassArrival, 1.0f);
}

TEST_F (CombProcessorTest, NothingSoundingGivesExactSilence)
{
    struct Case
    {
        const char* what;
        bool on;
        float gain, globalGain;
    };

    const Case cases[] = {
        { "every filter off", false, 0.0f, 0.0f },
        { "filter gains at -120 dB", true, -120.0f, 0.0f },
        { "global gain at -120 dB", true, 0.0f, -120.0f },
        { "total gain under 2^-16", true, -50.0f, -50.0f },
    };

    for (const auto& c : cases)
    {
        for (int i = 0; i < comb::numFilters; ++i)
        {
            host.set ("active_" + juce::String (i), c.on ? 1.0f : 0.0f);
            host.set ("gain_" + juce::String (i), c.gain);
        }
        host.set ("global_gain", c.globalGain);
        host.make (rate, 2);

        for (int b = 0; b < 8; ++b)
        {
            host.renderWet (noise);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (host.out (ch, i), 0.0f) << c.what << ", block " << b;
        }
    }
}

TEST_F (CombProcessorTest, FirstBlockRampsTheGainFromZero)
{
    const auto lengths = comb::LineLengths::forSampleRate (rate, -36.0f, 0.4f);
    std::vector<float> linesA (lengths.total()), linesB (lengths.total());
    comb::CombFilter::ChannelState fresh, atGain;
    fresh.attach (linesA.data(), lengths);
    atGain.attach (linesB.data(), lengths);

    comb::FilterParameters p;
    p.gain = 0.8f;
    p.loopGain = 0.9f;
    p.period = 20.5f;
    p.allpassDelay = 10.25f;
    p.tapPosition = 0.3f;
    p.highPassFrequency = p.dampingFrequency = 1500.0f / rate;
    p.resonance = 0.0002f;

    // A short loop already in place, so that the input reaches the output within the block.
    for (auto* s : { &fresh, &atGain })
    {
        s->period = p.period;
        s->allpassDelay = p.allpassDelay;
        s->tapPosition = p.tapPosition;
        s->resonance = p.resonance;
    }

    // The same filter already at its gain: every other ramp is the same in both.
    atGain.gain = p.gain * sqrt2;

    float in[64], outFresh[64] = {}, outAtGain[64] = {};
    for (int i = 0; i < 64; ++i)
        in[i] = noise (0, i);

    fresh.prepareBlock (p, sqrt2);
    atGain.prepareBlock (p, sqrt2);
    fresh.processBlock (p, in, outFresh);
    atGain.processBlock (p, in, outAtGain);

    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR (outFresh[i], outAtGain[i] * (float) (i + 1) / 64.0f, 1.0e-6f + 1.0e-5f * std::abs (outAtGain[i])) << i;
    EXPECT_NE (outAtGain[63], 0.0f);
    EXPECT_NEAR (fresh.gain, p.gain * sqrt2, 1.0e-6f);
}

TEST (CombChannelWeights, OwnedChannelsGetOneAndTheOthersSpreadSquared)
{
    struct Case
    {
        int k, M, N;
        float spread;
        std::vector<float> expected;
    };

    const auto r23 = std::sqrt (2.0f / 3.0f);
    const Case cases[] = {
        { 0, 1, 1, 0.0f, { sqrt2 } },
        { 0, 3, 1, 1.0f, { sqrt2 } },
        { 0, 2, 2, 0.0f, { sqrt2, 0.0f } },
        { 1, 2, 2, 0.0f, { 0.0f, sqrt2 } },
        { 0, 1, 2, 0.0f, { 1.0f, 1.0f } },
        { 0, 1, 2, 0.7f, { 1.0f, 1.0f } },
        { 1, 2, 2, 1.0f, { 1.0f, 1.0f } },
        { 0, 2, 2, 0.5f, { sqrt2 / std::sqrt (1.0625f), 0.25f * sqrt2 / std::sqrt (1.0625f) } },
        { 0, 1, 3, 0.0f, { r23, r23, r23 } },
        // More channels than filters: filter k owns the channels c with c mod M = k.
        { 1, 2, 4, 0.0f, { 0.0f, 1.0f, 0.0f, 1.0f } },
        // More filters than channels: filter k owns channel k mod N.
        { 2, 3, 2, 0.0f, { sqrt2, 0.0f } },
    };

    for (const auto& c : cases)
    {
        std::vector<float> weights ((size_t) c.N);
        comb::computeChannelWeights (c.k, c.M, c.spread, c.N, weights.data());
        for (int ch = 0; ch < c.N; ++ch)
            EXPECT_NEAR (weights[(size_t) ch], c.expected[(size_t) ch], 1.0e-6f)
                << "k " << c.k << " of " << c.M << " on " << c.N << ", channel " << ch;
    }
}

TEST (CombChannelWeights, RenderedChannelsFollowTheirWeights)
{
    const auto renderFilters = [] (int numChannels, std::initializer_list<int> on, float spread) {
        auto host = std::make_unique<CombHost> (comb::description);
        for (auto i : on)
        {
            host->set ("active_" + juce::String (i), 1.0f);
            host->set ("pitch_" + juce::String (i), 60.0f + 7.0f * (float) i);
        }
        host->set ("spread", spread);
        host->make (rate, numChannels);

        std::vector<std::vector<float>> out ((size_t) numChannels);
        for (int b = 0; b < 12; ++b)
        {
            host->renderWet ([] (int, int i) { return noise (0, i); });
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < 64; ++i)
                    out[(size_t) c].push_back (host->out (c, i));
        }
        return out;
    };

    // One channel: weight √2. Two channels with one filter: weight 1 on both, whatever the spread.
    const auto mono = renderFilters (1, { 0 }, 0.0f);
    const auto stereo = renderFilters (2, { 0 }, 0.0f);
    for (size_t j = 0; j < mono[0].size(); ++j)
    {
        ASSERT_NEAR (mono[0][j], sqrt2 * stereo[0][j], 1.0e-5f + 1.0e-5f * std::abs (mono[0][j])) << j;
        ASSERT_EQ (stereo[1][j], stereo[0][j]) << j;
    }

    // Two channels, two filters, spread 0: each filter alone on its own channel, with weight √2.
    const auto pair = renderFilters (2, { 0, 1 }, 0.0f);
    const auto second = renderFilters (1, { 1 }, 0.0f);
    for (size_t j = 0; j < mono[0].size(); ++j)
    {
        ASSERT_EQ (pair[0][j], mono[0][j]) << j;
        ASSERT_EQ (pair[1][j], second[0][j]) << j;
    }
}

TEST_F (CombProcessorTest, ReadersFollowTheFilterSwitch)
{
    auto& processor = make (rate, 1);
    auto& pitch1 = dynamic_cast<ModulatedParameter&> (host.param ("pitch_1"));
    auto& transpose = dynamic_cast<ModulatedParameter&> (host.param ("transpose"));

    // Every filter has its own reader of each global parameter; only sounding ones read.
    EXPECT_EQ (transpose.getReaders().size(), (size_t) comb::numFilters);
    EXPECT_EQ (transpose.getNumActiveReaders(), 0);
    host.renderWet (noise);
    EXPECT_EQ (transpose.getNumActiveReaders(), 1);
    EXPECT_EQ (pitch1.getNumActiveReaders(), 0);

    host.set ("active_1", 1.0f);
    host.renderWet (noise);
    EXPECT_EQ (transpose.getNumActiveReaders(), 2);
    EXPECT_EQ (pitch1.getNumActiveReaders(), 1);

    // Off: silent from that block on, the readers idle, the state kept for the next switch-on.
    const auto gainBefore = processor.getFilter (1).getChannelState (0).gain;
    host.set ("active_1", 0.0f);
    host.renderWet (noise);
    EXPECT_EQ (pitch1.getNumActiveReaders(), 0);
    EXPECT_EQ (processor.getFilter (1).getChannelState (0).gain, gainBefore);
}

TEST_F (CombProcessorTest, LinesHoldTheLongestDelaysAtEveryRate)
{
    struct Case
    {
        float sampleRate;
        uint32_t preDelay, loop, allpass;
    };

    // Per filter and channel; at 48 kHz 512 KiB, 8 MiB per channel for the sixteen filters.
    const Case cases[] = {
        { 22050.0f, 16384, 16384, 32768 },
        { 44100.0f, 32768, 32768, 65536 },
        { 48000.0f, 32768, 32768, 65536 },
        { 96000.0f, 65536, 65536, 131072 },
        { 192000.0f, 131072, 131072, 262144 },
        // Never longer than 2^18: beyond, the longest delays wrap round the line.
        { 384000.0f, 262144, 262144, 262144 },
    };

    for (const auto& c : cases)
    {
        auto& processor = make (c.sampleRate, 1);
        auto& filter = processor.getFilter (0);
        const auto& lengths = filter.getLineLengths();
        EXPECT_EQ (lengths.preDelay, c.preDelay) << c.sampleRate;
        EXPECT_EQ (lengths.loop, c.loop) << c.sampleRate;
        EXPECT_EQ (lengths.allpass, c.allpass) << c.sampleRate;

        if (c.sampleRate > 200000.0f)
            continue;

        // The lowest pitch: the loop line longest without warp, the allpass longest at full warp.
        host.set ("pitch_0", 0.0f);
        host.set ("transpose", -36.0f);
        host.set ("predelay", 0.4f);
        host.set ("inharmonicity", 0.0f);
        host.advanceParameters();
        auto p = comb::readFilterParameters (filter);
        EXPECT_LT (p.period + 4.0f, (float) lengths.loop) << c.sampleRate;
        EXPECT_LT (p.preDelay + 2.0f, (float) lengths.preDelay) << c.sampleRate;
        EXPECT_NEAR (p.preDelay, 0.4f * c.sampleRate, 0.05f);

        host.set ("inharmonicity", 1.0f);
        host.advanceParameters();
        p = comb::readFilterParameters (filter);
        EXPECT_LT (p.allpassDelay + 5.0f, (float) lengths.allpass) << c.sampleRate;
        const auto longest = c.sampleRate / frequencyOf (-36.0f) - 2.0f;
        EXPECT_NEAR (p.allpassDelay, longest, 0.6f + 1.0e-5f * longest) << c.sampleRate;

        host.set ("transpose", 0.0f);
        host.set ("predelay", 0.0f);
        host.set ("inharmonicity", 0.0f);
    }
}

TEST_F (CombProcessorTest, LackOfMemoryRefusesTheConfiguration)
{
    for (auto* p : host.getParameters())
        if (auto* smoothed = dynamic_cast<SmoothedParameter*> (p))
            smoothed->prepare (rate);

    {
        // Room for everything but the lines.
        test::AllocationLimit limit (256 * 1024);
        EXPECT_EQ (comb::description.createProcessor ({ rate, 2, 2 }, host.document, juce::File()), nullptr);
    }

    // The readers made before the failure are gone with it.
    for (auto* p : host.getParameters())
    {
        if (auto* modulated = dynamic_cast<ModulatedParameter*> (p))
        {
            EXPECT_TRUE (modulated->getReaders().empty()) << modulated->getParameterID();
        }
    }

    EXPECT_NE (host.make (rate, 2), nullptr);
}

// One NaN or infinite input sample used to stay in the high-pass and the loop for good.
TEST_F (CombProcessorTest, NonFiniteInputIsGoneAfterItsBlock)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case { const char* what; std::function<float (int, int)> bad; };
    const Case cases[] = {
        { "one NaN sample", [] (int c, int i) { return c == 0 && i == 10 ? nan : 0.0f; } },
        { "one infinite sample", [] (int c, int i) { return c == 1 && i == 63 ? inf : 0.0f; } },
        { "a block of both kinds", [] (int, int i) { return i % 2 == 0 ? nan : -inf; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (int i = 0; i < 4; ++i)
        {
            host.set ("active_" + juce::String (i), 1.0f);
            host.set ("decay_" + juce::String (i), 10.0f);
        }
        host.set ("predelay", 0.1f);
        host.set ("position", 0.5f);
        make (rate, 2);
        host.set ("drywet", 0.7f);

        const auto sine = [] (int b, int ch, int i) { return 0.5f * std::sin (0.05f * (float) (64 * b + i) + (float) ch); };
        for (int b = 0; b < 16; ++b)
            host.render ([&] (int ch, int i) { return sine (b, ch, i); });

        host.render ([&] (int ch, int i) { return sine (16, ch, i) + c.bad (ch, i); });

        // Ten seconds of the sine: finite from the next block on, and the filters still sound.
        float lastPeak = 0.0f;
        const int numBlocks = (int) (10.0f * rate / 64.0f);
        for (int b = 17; b < 17 + numBlocks; ++b)
        {
            host.render ([&] (int ch, int i) { return sine (b, ch, i); });
            lastPeak = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                {
                    ASSERT_TRUE (std::isfinite (host.out (ch, i))) << "block " << b - 16 << " after, channel " << ch;
                    lastPeak = std::max (lastPeak, std::abs (host.out (ch, i)));
                }
        }
        EXPECT_GT (lastPeak, 0.1f);
    }
}

// An overflow inside the loop is no input sample: the check after each block clears the filter.
TEST_F (CombProcessorTest, AFilterMemoryThatIsNoLongerFiniteIsClearedAfterItsBlock)
{
    auto& processor = make (rate, 1);
    host.set ("decay_0", 10.0f);
    for (int b = 0; b < 8; ++b)
        host.render (noise);

    auto& state = processor.getFilter (0).getChannelState (0);
    state.s2 = std::numeric_limits<float>::infinity();
    state.loopLine[(state.loopWrite - 5) & state.loopMask] = std::numeric_limits<float>::quiet_NaN();
    host.render (noise);

    EXPECT_TRUE (std::isfinite (state.s1 + state.s2 + state.highPassState + state.loopOutput));
    for (uint32_t i = 0; i <= state.loopMask; ++i)
        ASSERT_EQ (state.loopLine[i], 0.0f) << i;
    EXPECT_FALSE (state.clearIfNotFinite()) << "nothing left to clear";

    float peak = 0.0f;
    for (int b = 0; b < 8; ++b)
    {
        host.render (noise);
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_TRUE (std::isfinite (host.out (0, i))) << "block " << b;
            peak = std::max (peak, std::abs (host.out (0, i)));
        }
    }
    EXPECT_GT (peak, 0.0f);
}

// At 192 kHz the pre-delay's step, a 2048th of the distance left, fell below what a float of
// tens of thousands of samples can add and stopped short of the target.
TEST_F (CombProcessorTest, PreDelayRampLandsOnItsTarget)
{
    auto& processor = make (192000.0f, 1);
    const auto& state = processor.getFilter (0).getChannelState (0);

    for (const auto seconds : { 0.4f, 0.37f, 0.1f })
    {
        host.set ("predelay", seconds);
        for (int b = 0; b < 1500; ++b)
            host.render (CombHost::silence);

        host.advanceParameters();
        const auto target = comb::readFilterParameters (processor.getFilter (0)).preDelay;
        EXPECT_NEAR (state.preDelay, (double) target, 1.0e-3) << seconds << " s";
    }
}

TEST_F (CombProcessorTest, BlocksNeverAllocate)
{
    for (int i = 0; i < comb::numFilters; ++i)
    {
        host.set ("active_" + juce::String (i), 1.0f);
        host.set ("pitch_" + juce::String (i), 30.0f + 5.0f * (float) i);
    }
    host.set ("inharmonicity", 0.4f);
    host.set ("damping", 0.3f);
    host.set ("position", 0.6f);
    host.set ("predelay", 0.01f);
    host.set ("drywet", 0.7f);
    host.make (rate, 3);

    const auto processNoise = [this] {
        host.fill (noise);
        host.advanceParameters();
        EXPECT_NO_ALLOCATION (host.processor->process (host.block, host.midi));
    };

    processNoise();

    // Filters switching on and off switch their readers.
    host.set ("active_3", 0.0f);
    host.set ("active_5", 0.0f);
    processNoise();

    host.set ("active_3", 1.0f);
    processNoise();

    bool sounded = false;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_TRUE (std::isfinite (host.out (c, i)));
            sounded = sounded || host.out (c, i) != 0.0f;
        }
    EXPECT_TRUE (sounded);
}

} // namespace
} // namespace tep
