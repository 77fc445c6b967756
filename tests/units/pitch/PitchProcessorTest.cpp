/*
 * Tests the pitch unit's processor through a DescriptionHost: the fixture makes the mix fully wet
 * and detection off, builds a processor at a chosen sample rate and channel count, then renders
 * 64-sample blocks whose input is a function of channel, sample and a running block index. The
 * tests cover the order in which shifters are built and what happens when building fails, how
 * active shifters share the channels, how feedback is routed and rotated, ramp lengths, recovery
 * from non-finite feedback state, reset, and rendering without allocation. Parameters are set with
 * host.set, mostly before make; later blocks read the values set in between.
 */
#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"
#include "model/RandomSeed.h"
#include "support/AllocationGuard.h"
#include "units/DescriptionHost.h"
#include "units/pitch/PitchDescription.h"
#include "units/pitch/PitchProcessor.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tep::pitch
{
namespace
{

using PitchHost = test::DescriptionHost<Processor>;
// Expected channel weight when a shifter alone takes a channel, e.g. one channel, or two shifters
// on two channels at spread 0.
const float sqrt2 = std::sqrt (2.0f);

// Indexes the test noise as if the blocks were one stream, e.g. sample 10 of block 3 reads
// test::noise (channel, 202).
float noiseBlock (int channel, int sample, int block)
{
    return test::noise (channel, sample + 64 * block);
}

// A pitch unit's document and processor at 48 kHz unless told, all wet, with no detection so that
// grains start where the parameters say.
class PitchProcessorTest : public ::testing::Test
{
protected:
    // Mix and detection are set before host.make so the new processor starts with them; the block
    // counter restarts so render's block indices begin at 0 for each processor.
    Processor& make (int numChannels, float sampleRate = 48000.0f)
    {
        host.set ("mix", 1.0f);
        host.set ("detection", 0.0f);
        auto* made = host.make (sampleRate, numChannels);
        EXPECT_NE (made, nullptr);
        block = 0;
        return *made;
    }

    // Switches on only the listed shifters; the others keep whatever state the host already holds.
    void activate (std::initializer_list<int> indices)
    {
        for (const auto i : indices)
            host.set ("active_" + juce::String (i), 1.0f);
    }

    // Blocks of the whole processor (mixer included); the input is input (channel, sample, block).
    void render (int numBlocks, const std::function<float (int, int, int)>& input)
    {
        // block advances together with b, so the input stays continuous across separate render
        // calls.
        for (int b = 0; b < numBlocks; ++b, ++block)
            host.render ([&] (int c, int i) { return input (c, i, block); });
    }

    static float silence (int, int, int) { return 0.0f; }

    PitchHost host { description };
    int block = 0;
};

// Each shifter's first countdown is the low 13 bits of its draw, 0 to 8191; shifter i gets draw i
// + 1.
TEST_F (PitchProcessorTest, TheFactoryBuildsTheShiftersInIndexOrderOrNothingAtAll)
{
    // Each shifter draws the seed once, in index order, for its first grain countdown.
    randomSeed.store (12345u);
    auto& processor = make (2);
    auto seed = 12345u;
    for (int i = 0; i < numShifters; ++i)
    {
        seed = nextRandom (seed);
        EXPECT_EQ (processor.getShifter (i).grainCountdown, (int) (seed & 0x1fffu)) << i;
    }
    // After eight draws the global seed holds the last one, so construction drew nothing else.
    EXPECT_EQ (randomSeed.load(), seed);
    EXPECT_EQ (processor.getNumChannels(), 2);
    EXPECT_EQ (&processor.getDocument(), &host.document);

    // Memory that cannot be had makes no processor and leaves no reader behind (where the
    // allocator can be limited).
    host.processor.reset();
    // A 1 MB limit is below what one shifter's lines need, so creation must fail and return
    // nullptr.
    if (test::allocationsAreCounted)
    {
        const test::AllocationLimit limit (1024 * 1024);
        EXPECT_EQ (description.createProcessor ({ 48000.0f, 2, 2 }, host.document, juce::File()), nullptr);
    }
    // Neither the reset processor nor the failed one may leave readers registered on the
    // parameters.
    for (const auto* id : { "mix", "rate", "pitch_0", "freeze_7", "global_freeze" })
        EXPECT_TRUE (host.modulated (id).getReaders().empty()) << id;
}

TEST_F (PitchProcessorTest, EachShifterTakesItsShareOfTheChannels)
{
    struct Case
    {
        int numChannels;
        std::vector<int> active;
        float spread;
        std::vector<std::vector<float>> weights; // per active shifter, per channel
    };

    // In every case each shifter's squared weights add up to 2: sqrt2² on one channel, 1 + 1 on
    // two, or 3 × 2/3 on three.
    const Case cases[] = {
        { 1, { 0 }, 0.5f, { { sqrt2 } } },
        { 2, { 0, 1 }, 0.0f, { { sqrt2, 0.0f }, { 0.0f, sqrt2 } } },
        { 2, { 0, 1 }, 1.0f, { { 1.0f, 1.0f }, { 1.0f, 1.0f } } },
        { 2, { 0, 1, 2 }, 0.0f, { { sqrt2, 0.0f }, { 0.0f, sqrt2 }, { sqrt2, 0.0f } } },
        // Ranks count the shifters that render, not their indices.
        { 2, { 2, 5 }, 0.0f, { { sqrt2, 0.0f }, { 0.0f, sqrt2 } } },
        // Fewer shifters than channels: each owns every A-th channel.
        { 2, { 4 }, 0.5f, { { 1.0f, 1.0f } } },
        { 3, { 1, 6 }, 0.0f, { { 1.0f, 0.0f, 1.0f }, { 0.0f, sqrt2, 0.0f } } },
        { 3, { 1, 6 }, 1.0f, { { std::sqrt (2.0f / 3.0f), std::sqrt (2.0f / 3.0f), std::sqrt (2.0f / 3.0f) },
                               { std::sqrt (2.0f / 3.0f), std::sqrt (2.0f / 3.0f), std::sqrt (2.0f / 3.0f) } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.numChannels << " channels, " << c.active.size() << " shifters, spread "
                                         << c.spread);
        // The host keeps parameter values from the previous case, so every shifter is switched off
        // first.
        for (int i = 0; i < numShifters; ++i)
            host.set ("active_" + juce::String (i), 0.0f);
        host.set ("spread", c.spread);
        for (const auto i : c.active)
            host.set ("active_" + juce::String (i), 1.0f);
        auto& processor = make (c.numChannels);

        // A steady level per channel; the ramps settle.
        const auto level = [] (int ch) { return 0.25f * (float) (ch + 1); };
        // 300 blocks of 64 samples, 0.4 s at 48 kHz, is well past the ramp length.
        render (300, [&] (int ch, int, int) { return level (ch); });

        for (size_t k = 0; k < c.active.size(); ++k)
        {
            const auto& shifter = processor.getShifter (c.active[k]);
            for (int ch = 0; ch < c.numChannels; ++ch)
            {
                const auto expected = c.weights[k][(size_t) ch];
                const auto& line = shifter.buffers[ch];
                // The newest sample written to the line is the input level times the weight, e.g.
                // channel 1 at 0.5 × sqrt2 ≈ 0.707.
                EXPECT_NEAR (line.at (line.present()), level (ch) * expected, 1.0e-4f) << "shifter " << c.active[k]
                                                                                        << ", channel " << ch;
            }
        }
    }
}

// With no shifter on, a fully wet mix is exact silence and a fully dry mix passes the input
// through unchanged.
TEST_F (PitchProcessorTest, WithEveryShifterOffTheWetPathIsSilent)
{
    for (const auto mix : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (mix);
        host.set ("mix", mix);
        // Drops the previous processor so the next one starts with the new mix instead of ramping
        // to it.
        host.processor.reset();
        host.make (48000.0f, 2);
        for (int b = 0; b < 20; ++b)
        {
            host.render ([b] (int c, int i) { return noiseBlock (c, i, b); });
            // The first block ramps the mix from all dry.
            if (b == 0 && mix == 1.0f)
                continue;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (host.out (c, i), mix == 1.0f ? 0.0f : noiseBlock (c, i, b)) << b << ", " << c << ", " << i;
        }
    }
}

TEST_F (PitchProcessorTest, RotatedFeedbackBringsTheLeftEchoBackOnTheRight)
{
    for (const auto rotate : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (rotate);
        host.set ("rotate", rotate);
        host.set ("feedback", 0.5f);
        host.set ("spread", 0.0f);
        host.set ("delay_0", 0.05f);
        host.set ("window", 0.02f);
        activate ({ 0 });
        auto& processor = make (2);
        // A countdown of 0 starts the first grain in the first block rather than up to 8191
        // samples later.
        processor.getShifter (0).grainCountdown = 0;

        // Noise on the left for a tenth of a second, then silence for two seconds.
        double left = 0.0, right = 0.0;
        // 75 blocks are 4800 samples, a tenth of a second at 48 kHz; 1500 more blocks are two
        // seconds.
        for (int b = 0; b < 75 + 1500; ++b)
        {
            render (1, [] (int c, int i, int n) { return c == 0 && n < 75 ? test::noise (c, i + 64 * n) : 0.0f; });
            for (int i = 0; i < 64; ++i)
            {
                left += (double) host.out (0, i) * host.out (0, i);
                right += (double) host.out (1, i) * host.out (1, i);
            }
        }

        EXPECT_GT (left, 1.0);
        // Unrotated, nothing of the left echo reaches the right channel, not even a rounding
        // error; fully rotated, the right channel carries more than 5 % of the left channel's
        // energy.
        if (rotate == 0.0f)
            EXPECT_EQ (right, 0.0);
        else
            EXPECT_GT (right, 0.05 * left);
    }
}

TEST_F (PitchProcessorTest, GainFeedbackAndWeightsCoverTheirShareOfTheDistanceEveryBlock)
{
    struct Case
    {
        float sampleRate;
        int rampLength;
    };

    // Below 6.4 kHz 10 ms are fewer samples than a block, and a ramp aimed again every block would
    // overshoot its target: it takes 64 samples there.
    const Case cases[] = { { 44100.0f, 441 }, { 48000.0f, 480 }, { 96000.0f, 960 }, { 8000.0f, 80 }, { 4000.0f, 64 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        host.set ("gain_0", 0.0f);
        host.set ("feedback", 0.0f);
        host.set ("spread", 0.0f);
        // Two shifters on two channels: at spread 0 shifter 0 leaves channel 1 alone.
        activate ({ 0, 1 });
        auto& processor = make (2, c.sampleRate);
        auto& s = processor.getShifter (0);
        EXPECT_EQ (s.rampLength, c.rampLength);
        render (2000, [] (int ch, int i, int n) { return test::noise (ch, i + 64 * n); });

        host.set ("gain_0", -12.0f);
        host.set ("feedback", 0.5f);
        host.set ("spread", 1.0f);

        // Gain and feedback ramp from the block that reads them; the weights are aimed in that
        // block and ramp from the next.
        const auto kept = 1.0f - 64.0f / (float) c.rampLength;
        auto gain = s.gainCurrent, feedback = s.feedbackCurrent, weight = s.channelWeightRamps[1].current;
        // At spread 0 shifter 0 gives channel 1 no weight, so that ramp starts from 0.
        EXPECT_EQ (weight, 0.0f);
        for (int b = 0; b < 4; ++b)
        {
            render (1, silence);
            const auto gainTarget = s.outputGain.load();
            EXPECT_NEAR (gainTarget, std::exp2 (-12.0f * 0.1660964f), 1.0e-6f);
            EXPECT_NEAR (gainTarget - s.gainCurrent, kept * (gainTarget - gain), 1.0e-5f) << b;
            EXPECT_NEAR (0.5f - s.feedbackCurrent, kept * (0.5f - feedback), 1.0e-5f) << b;
            // In the first block the weight is only aimed, so its whole distance of 1 remains;
            // after that it shrinks by kept each block.
            EXPECT_NEAR (1.0f - s.channelWeightRamps[1].current, b == 0 ? 1.0f : kept * (1.0f - weight), 1.0e-5f) << b;
            gain = s.gainCurrent;
            feedback = s.feedbackCurrent;
            weight = s.channelWeightRamps[1].current;
        }
    }
}

TEST_F (PitchProcessorTest, ANonFiniteFeedbackStateIsClearedBeforeItReachesTheInput)
{
    host.set ("feedback", 0.0f);
    activate ({ 0 });
    auto& processor = make (2);
    // Channel 0 constantly 0.5, channel 1 constantly -0.25.
    render (300, [] (int c, int, int) { return c == 0 ? 0.5f : -0.25f; });

    auto& s = processor.getShifter (0);
    // Non-finite values are planted in the feedback state; at feedback 0 they must not reach the
    // lines.
    s.feedbackBlocks[70] = std::numeric_limits<float>::quiet_NaN();
    s.feedbackCarry[0] = std::numeric_limits<float>::infinity();
    render (1, [] (int c, int, int) { return c == 0 ? 0.5f : -0.25f; });

    // The block's input went in whole: each channel at its weight of 1.
    for (int c = 0; c < 2; ++c)
    {
        const auto& line = s.buffers[c];
        // Every one of the block's 64 newest samples must equal the input, so no NaN or infinity
        // got mixed in.
        for (uint64_t back = 0; back < 64; ++back)
            ASSERT_NEAR (line.at (line.present() - back), c == 0 ? 0.5f : -0.25f, 1.0e-5f) << c << ", " << back;
    }
    EXPECT_TRUE (std::isfinite (s.feedbackCarry[0]));
}

TEST_F (PitchProcessorTest, ResetSilencesTheGrainAtOnceAndFadesTheWritingBackIn)
{
    host.set ("delay_0", 0.2f);
    host.set ("delay_3", 0.05f);
    host.set ("pitch_3", 5.0f);
    activate ({ 0, 3 });
    auto& processor = make (2);
    render (400, [] (int c, int i, int n) { return test::noise (c, i + 64 * n); });

    const auto& line = processor.getShifter (0).buffers[1];
    // The write count and a sample 5000 back are recorded so the test can show reset keeps the
    // line's content.
    const auto written = line.writeCount;
    const auto older = line.at (written - 5000);

    processor.reset();
    render (1, [] (int c, int i, int n) { return test::noise (c, i + 64 * n); });

    // The grains of before are gone from the first sample; the new ones start at their windows' 0.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (host.out (c, 0), 0.0f) << c;
    // Sample 40 already sounds, so the new grains start within the first block.
    EXPECT_NE (host.out (0, 40), 0.0f);

    for (const auto i : { 0, 3 })
    {
        const auto& s = processor.getShifter (i);
        // One block of the restart has run: at 48 kHz 960 - 64 = 896 samples remain.
        EXPECT_EQ (s.buffers[0].restartRemaining, (uint32_t) (s.restartLength - 64)) << i;
        EXPECT_FALSE (s.restartPending);
    }
    EXPECT_EQ (line.writeCount, written) << "the write head waits while the restart runs";
    EXPECT_EQ (line.at (written - 5000), older) << "the lines keep their content";
}

TEST_F (PitchProcessorTest, EveryShifterOnNeverAllocatesEvenWhileClearingAll)
{
    for (const auto numChannels : { 2, 16 })
    {
        SCOPED_TRACE (numChannels);
        host.set ("window", 0.05f);
        host.set ("detection", 1.0f);
        host.set ("feedback", 0.5f);
        host.set ("rotate", 0.5f);
        for (int i = 0; i < numShifters; ++i)
        {
            host.set ("active_" + juce::String (i), 1.0f);
            // Pitches run from -12 to +12 in steps of 24/7 and delays from 0 to 0.35 s, so every
            // shifter reads differently.
            host.set ("pitch_" + juce::String (i), -12.0f + 24.0f * (float) i / 7.0f);
            host.set ("delay_" + juce::String (i), 0.05f * (float) i);
        }
        host.set ("mix", 0.5f);
        auto* processor = host.make (48000.0f, numChannels);
        ASSERT_NE (processor, nullptr);
        block = 0;
        const auto input = [] (int c, int i, int n) { return 0.5f * test::noise (c, i + 64 * n); };
        // Two blocks outside the guard let the readers take their first values.
        render (2, input);

        EXPECT_NO_ALLOCATION (render (300, input));

        // The loop renders until no shifter is clearing or waiting to clear, at most 2000 blocks,
        // all under the allocation guard.
        processor->clearAllBuffers();
        EXPECT_NO_ALLOCATION ({
            for (int b = 0; b < 2000; ++b)
            {
                render (1, input);
                bool clearing = false;
                for (int i = 0; i < numShifters; ++i)
                    clearing = clearing || processor->getShifter (i).isClearing() || processor->getShifter (i).clearRequested;
                if (! clearing)
                    break;
            }
        });
        for (int i = 0; i < numShifters; ++i)
        {
            EXPECT_FALSE (processor->getShifter (i).isClearing()) << i;
            // After the clear every shifter is still rendering.
            EXPECT_TRUE (processor->getShifter (i).rendering) << i;
        }

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (host.out (c, i)));
    }
}

} // namespace
} // namespace tep::pitch
