/*
 * Checks the play unit's lane routines against plain per-sample loops written here: envelope
 * gains, ramp limits, cubic reads and the playhead mix. A final test runs a player host end to
 * end. Inputs come from a repeatable noise function, and every result is compared with `near`, a
 * relative tolerance, over many runs that start before, inside and past the interesting ranges,
 * move forwards, backwards or not at all, and cover short as well as whole 64-sample blocks. The
 * plain recipes read positions as 32.32 fixed point: the high half is the frame and the low half
 * the fraction within it.
 */
#include <gtest/gtest.h>

#include "units/UnitMath.h"
#include "units/play/PlayLanes.h"
#include "units/play/PlayerHost.h"
#include "units/play/RegionMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tep
{
namespace
{

using Playhead = play::Playhead;
constexpr int64_t frame = Playhead::oneFrame;
constexpr int blockSize = 64;

// Noise in -1..1, the same for the same arguments.
float noise (int a, int b)
{
    // A xorshift over a seed mixed from both arguments. x % 20001 lies in 0..20000, so the result
    // runs from −1 to 1 in steps of 0.0001: 0 gives −1 and 20000 gives 1.
    auto x = (uint32_t) (a * 7919 + b * 104729 + 12345);
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return (float) (x % 20001) / 10000.0f - 1.0f;
}

// The lanes give what the plain per-sample recipes give, within float rounding: exactly on x86-64,
// where neither side fuses a multiply and an add.
bool near (float actual, float expected)
{
    // The allowance grows with the expected size: an expected 1 allows 2e-6, and an expected 0
    // allows 1e-6.
    return std::abs (actual - expected) <= 1.0e-6f * (1.0f + std::abs (expected));
}

//==============================================================================
// The plain recipes, one sample and one channel at a time.

void plainCubicReads (play::Player::Source& source, int offset, int64_t position, int64_t step, int n, const float* gains)
{
    // This is the last position from which four frames s[0]..s[3] still lie inside the source.
    // With 3000 frames that is frame 2996, which reads 2996..2999. Positions outside the range are
    // skipped and leave the output untouched.
    const auto lastReadable = ((int64_t) source.getNumFrames() - 4) * frame;
    for (int c = 0; c < source.getNumChannels(); ++c)
    {
        const auto* samples = source.getChannel (c);
        auto* out = source.getScratch (c) + offset;
        for (int i = 0; i < n; ++i)
        {
            const auto p = position + (int64_t) i * step;
            if (p < 0 || p > lastReadable)
                continue;

            const auto* s = samples + (p >> 32);
            // The low 32 bits times 2.3283064e-10, that is 2^-32, give the fraction in [0, 1).
            const auto t = (float) (uint32_t) p * 2.3283064e-10f;
            out[i] += interpolateCubic (s[0], s[1], s[2], s[3], t) * gains[i];
        }
    }
}

// The gain is incremented before its first use, so sample i gets gain + (i + 1) × increment; the
// last of these is returned. Each output's channel gain ramps the same way and is written back.
// Outputs are laid out as numOutputs consecutive blocks of 64.
float plainMix (const float* const* voices, float* outputs, int numOutputs, float gain, float gainIncrement,
                float* channelGains, const float* channelSteps)
{
    float gains[blockSize];
    for (auto& g : gains)
        g = gain += gainIncrement;

    for (int o = 0; o < numOutputs; ++o)
    {
        auto channelGain = channelGains[o];
        auto* out = outputs + blockSize * o;
        for (int i = 0; i < blockSize; ++i)
        {
            channelGain += channelSteps[o];
            out[i] += channelGain * gains[i] * voices[o][i];
        }
        channelGains[o] = channelGain;
    }
    return gain;
}

//==============================================================================
TEST (PlayLanes, EnvelopeGainsMatchThePlainRecipe)
{
    // E 1000 frames, fades of 300 and 200 (eased or not), none, a fade-in alone, fades under a
    // frame, fades that overlap, and a long source's envelope far into it.
    const Playhead::Envelope envelopes[] = {
        Playhead::Envelope::make (1000 * frame, 800 * frame, 300 * frame, 200 * frame, 1.0f),
        Playhead::Envelope::make (1000 * frame, 800 * frame, 300 * frame, 200 * frame, 3.7f),
        Playhead::Envelope::make (1000 * frame, 1000 * frame, 0, 0, 1.0f),
        Playhead::Envelope::make (1000 * frame, 1000 * frame, 300 * frame, 0, 0.6f),
        Playhead::Envelope::make (1000 * frame, 1000 * frame, 100, 100, 1.0f),
        Playhead::Envelope::make (1000 * frame, 900 * frame, 700 * frame, 600 * frame, 2.0f),
        Playhead::Envelope::make (9000000 * frame + 12345, 8000000 * frame, 3000000 * frame + 77, 1000000 * frame, 1.0f),
    };

    struct Run
    {
        double start, speed; // in frames, from the envelope's start; per sample
        int n;
    };

    // Runs before the start, across it, in the fades, in the flat top, across and beyond the end,
    // forwards, backwards and standing; whole blocks and short ones.
    const Run runs[] = {
        { -200.0, 1.0, 64 },   { -30.5, 1.0, 64 },  { -3.0, 0.37, 64 },  { 0.0, 1.0, 64 },    { 150.25, 2.3, 64 },
        { 290.0, 1.0, 64 },    { 500.0, 1.0, 64 },  { 500.0, -1.7, 64 }, { 790.0, 1.0, 13 },  { 960.0, 1.0, 64 },
        { 1010.0, -1.0, 64 },  { 1200.0, 1.0, 64 }, { 20.0, -1.0, 64 },  { 310.0, 0.0, 64 },  { 100.0, 0.0, 1 },
        { 999.9, 0.01, 37 },   { -0.2, 0.01, 64 },  { 4500.0, 8.0, 64 },  { 850.0, 1.0, 64 },  { 930.0, -1.2, 50 },
    };

    for (size_t e = 0; e < std::size (envelopes); ++e)
    {
        const auto& envelope = envelopes[e];
        // The runs are written for a 1000-frame envelope; scale stretches their starts and speeds
        // to each envelope's own length.
        const auto scale = (double) envelope.length / (1000.0 * (double) frame);
        for (const auto& run : runs)
        {
            SCOPED_TRACE (testing::Message() << "envelope " << e << ", start " << run.start << ", speed " << run.speed);
            const auto t = (int64_t) (run.start * scale * (double) frame);
            const auto step = (int64_t) (run.speed * scale * (double) frame);

            float gains[blockSize];
            // The gains are pre-filled with −1, so any sample the routine leaves unwritten shows
            // up as a mismatch against gainAt.
            std::fill_n (gains, blockSize, -1.0f);
            play::envelopeGains (envelope, t, step, run.n, gains);

            for (int i = 0; i < run.n; ++i)
                ASSERT_PRED2 (near, gains[i], envelope.gainAt (t + (int64_t) i * step)) << "sample " << i;
        }
    }
}

TEST (PlayLanes, RampLimitsMatchThePlainRecipe)
{
    struct Ramp
    {
        double length; // frames
        bool fadesOut;
        float exponent;
    };

    struct Run
    {
        double position, distance; // frames; per sample
        int n;
    };

    // Each ramp has a length in frames (one of them fractional), a direction and a shape exponent.
    const Ramp ramps[] = { { 480.0, false, 1.0f }, { 480.0, true, 1.0f }, { 300.5, false, 3.0f }, { 2000.0, true, 1.7f } };
    // From the ramp's start, in its middle, across its end and beyond it; standing still.
    const Run runs[] = { { 0.0, 1.0, 64 },  { 200.25, 1.0, 64 }, { 270.0, 1.3, 64 }, { 440.0, 0.5, 64 },
                         { 431.3, 1.0, 64 }, { 10.0, 2.0, 13 }, { 150.0, 0.0, 64 },  { 480.0, 1.0, 64 },
                         { 5000.0, 1.0, 64 } };

    for (size_t k = 0; k < std::size (ramps); ++k)
    {
        const auto& ramp = ramps[k];
        const auto length = (int64_t) (ramp.length * (double) frame);
        // rate is the reciprocal of the length in frames, so x below is the share of the ramp
        // covered. For example, 240 frames into a 480-frame ramp gives x = 0.5, or 0.5 again when
        // fading out.
        const auto rate = (float) (1.0 / ramp.length);

        for (const auto& run : runs)
        {
            SCOPED_TRACE (testing::Message() << "ramp " << k << ", position " << run.position << ", distance " << run.distance);
            const auto r = (int64_t) (run.position * (double) frame);
            const auto distance = (int64_t) (run.distance * (double) frame);

            // Gains above every ramp's on the even samples, and under most on the odd ones.
            float gains[blockSize], expected[blockSize];
            for (int i = 0; i < blockSize; ++i)
                gains[i] = expected[i] = (i % 2 == 0 ? 1.5f : 0.3f) + 0.1f * noise (3, i);

            // The plain recipe.
            for (int i = 0; i < run.n; ++i)
            {
                const auto at = r + (int64_t) i * distance;
                // Positions at or past the ramp's end leave the gain as it was; inside the ramp
                // the gain is only lowered, never raised.
                if (at < length)
                {
                    const auto x = (double) at / 4294967296.0 * rate;
                    expected[i] = std::min (expected[i], play::envelopeShape (std::clamp ((float) (ramp.fadesOut ? 1.0 - x : x), 0.0f, 1.0f),
                                                                              ramp.exponent));
                }
            }

            // All 64 samples are compared, so samples past n must come back untouched.
            play::limitByRamp (gains, run.n, r, distance, length, rate, ramp.fadesOut, ramp.exponent);
            for (int i = 0; i < blockSize; ++i)
                ASSERT_PRED2 (near, gains[i], expected[i]) << "sample " << i;
        }
    }
}

TEST (PlayLanes, CubicReadsMatchThePlainRecipe)
{
    constexpr int numFrames = 3000;
    // This matches lastReadable in the plain recipe: the last start with four frames after it.
    const auto lastStart = (double) (numFrames - 4);

    struct Run
    {
        double position, speed; // frames
        int offset, n;
    };

    // Neighbouring frames (speed 1) and spread ones, forwards and backwards, across the source's
    // start and across the last readable frame, with and without a block offset.
    const Run runs[] = {
        { 100.25, 1.0, 0, 64 },          { 100.0, 1.0, 5, 59 },         { -20.5, 1.0, 0, 64 },
        { lastStart - 30.75, 1.0, 0, 64 }, { 200.3, 0.41, 0, 64 },      { 200.3, 2.7, 17, 40 },
        { 50.0, -1.3, 0, 64 },           { 20.6, -1.0, 3, 61 },         { lastStart + 10.0, -0.9, 0, 64 },
        { 700.0, 0.0, 0, 64 },           { 1500.5, 1.0, 60, 3 },        { 12.0, 37.0, 0, 64 },
        { -100.0, 1.0, 0, 64 },          { lastStart, 1.0, 0, 1 },
    };

    for (const auto numChannels : { 1, 2, 3, 8, 16, 19 })
    {
        test::PlayerHost host;
        auto source = host.makeSource (numChannels, numFrames, [] (int c, int i) { return noise (c, i); });

        for (const auto& run : runs)
        {
            SCOPED_TRACE (testing::Message() << numChannels << " channels, position " << run.position << ", speed "
                                             << run.speed << ", offset " << run.offset);
            const auto position = (int64_t) (run.position * (double) frame);
            const auto step = (int64_t) (run.speed * (double) frame);
            float gains[blockSize];
            for (int i = 0; i < blockSize; ++i)
                gains[i] = 0.5f + 0.5f * noise (99, i);

            // The render blocks start with something in them, to be added to.
            const auto fill = [&] {
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        source->getScratch (c)[i] = noise (c + 50, i);
            };

            fill();
            plainCubicReads (*source, run.offset, position, step, run.n, gains);
            // Flattened by channel: channel c's sample i sits at c × 64 + i.
            std::vector<float> expected;
            for (int c = 0; c < numChannels; ++c)
                expected.insert (expected.end(), source->getScratch (c), source->getScratch (c) + blockSize);

            fill();
            play::addCubicReads (*source, run.offset, position, step, run.n, gains);
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_PRED2 (near, source->getScratch (c)[i], expected[(size_t) (c * blockSize + i)])
                        << "channel " << c << ", sample " << i;
        }
    }
}

TEST (PlayLanes, MixMatchesThePlainRecipe)
{
    struct Case
    {
        float gain, gainIncrement;
        bool channelsMove;
    };

    // Gains standing and moving; every output's channel gain standing, or every third one moving.
    const Case cases[] = { { 1.0f, 0.0f, false }, { 0.3f, 0.01f, false }, { 0.8f, 0.0f, true }, { 0.0f, -0.004f, true } };

    for (const auto numOutputs : { 1, 2, 3, 8, 16, 40 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << numOutputs << " outputs, gain " << c.gain << " + " << c.gainIncrement
                                             << (c.channelsMove ? ", channel gains moving" : ""));

            std::vector<std::vector<float>> voiceBlocks;
            std::vector<const float*> voices;
            std::vector<float> channelGains, steps;
            for (int o = 0; o < numOutputs; ++o)
            {
                voiceBlocks.emplace_back();
                for (int i = 0; i < blockSize; ++i)
                    voiceBlocks.back().push_back (noise (o, i));
                channelGains.push_back (0.2f + 0.7f * std::abs (noise (o, 1000)));
                // With channelsMove, only outputs where o % 3 == 1 get a nonzero step; the rest
                // stand still.
                steps.push_back (c.channelsMove && o % 3 == 1 ? noise (o, 2000) / 300.0f : 0.0f);
            }
            for (const auto& v : voiceBlocks)
                voices.push_back (v.data());

            std::vector<float> outputs ((size_t) (numOutputs * blockSize)), expectedOutputs;
            for (size_t i = 0; i < outputs.size(); ++i)
                outputs[i] = noise (7, (int) i);
            expectedOutputs = outputs;
            auto expectedChannelGains = channelGains;

            const auto expectedGain = plainMix (voices.data(), expectedOutputs.data(), numOutputs, c.gain, c.gainIncrement,
                                                expectedChannelGains.data(), steps.data());
            // A scratch area of the size mixRowsSize asks for, passed to mixPlayhead.
            std::vector<float> rows ((size_t) play::mixRowsSize (numOutputs));
            const auto gain = play::mixPlayhead (voices.data(), outputs.data(), numOutputs, c.gain, c.gainIncrement,
                                                 channelGains.data(), steps.data(), rows.data());

            // The returned gain and the updated channel gains are compared too, because both carry
            // into the next block.
            EXPECT_PRED2 (near, gain, expectedGain);
            for (int o = 0; o < numOutputs; ++o)
            {
                EXPECT_PRED2 (near, channelGains[(size_t) o], expectedChannelGains[(size_t) o]) << "output " << o;
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_PRED2 (near, outputs[(size_t) (o * blockSize + i)], expectedOutputs[(size_t) (o * blockSize + i)])
                        << "output " << o << ", sample " << i;
            }
        }
    }
}

// More source channels than outputs: source s adds into output s mod outputs.
TEST (PlayLanes, SourceChannelsBeyondTheOutputsAddUp)
{
    // Source c holds (c + 1) × i at frame i. Three or five sources fold into two outputs.
    constexpr int N = 4096;
    for (const auto numSources : { 3, 5 })
    {
        SCOPED_TRACE (testing::Message() << numSources << " source channels");
        test::PlayerHost p (2);
        p.noFades();
        p.set ("global_play", 1.0f);
        p.set ("active_0", 1.0f);
        p.use (p.makeSource (numSources, N, [] (int c, int i) { return (float) ((c + 1) * i); }));
        p.run (2);
        const auto out = p.run (1);

        // One playhead owns both outputs at full gain; position 64 reads frame 65.
        for (int o = 0; o < 2; ++o)
        {
            float expected = 0.0f;
            // Output o sums sources o, o + 2 and so on. With 5 sources, output 0 gets (1 + 3 + 5)
            // × 65 = 585 and output 1 gets (2 + 4) × 65 = 390; with 3 sources, the outputs get 260
            // and 130.
            for (int s = o; s < numSources; s += 2)
                expected += (float) ((s + 1) * 65);
            EXPECT_FLOAT_EQ (out[(size_t) o][0], expected) << "output " << o;
        }
    }
}

} // namespace
} // namespace tep
