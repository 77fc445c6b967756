/*
 * Checks the time unit's processor through a test host that builds it from its description, feeds
 * it 64-sample blocks and reads back its tape channels, resamplers, scope rings, feedback buffer
 * and reset flags. The fixture makes a processor with mix at 1, so the host's wet output holds
 * only what the unit adds. A new processor asks for a rewind, and its first block carries it out,
 * so most tests call settle before they measure. Other tests cover speed, channel rotation of
 * feedback, soft clipping, clearing from another thread, refused allocations and blocks that must
 * not allocate.
 */
#include <gtest/gtest.h>

#include "engine/ModulatedParameter.h"
#include "model/SmoothedParameter.h"
#include "support/AllocationGuard.h"
#include "units/DescriptionHost.h"
#include "units/time/TimeDescription.h"
#include "units/time/TimeProcessor.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace tep
{
namespace
{

using TimeHost = test::DescriptionHost<time::Processor>;
using test::noise;

// At this rate the rewind is 960 samples (20 ms) and blocks come 750 times a second.
constexpr float rate = 48000.0f;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A fresh time unit, all wet, and what its tape holds.
class TimeProcessorTest : public ::testing::Test
{
protected:
    // Sets mix before making, so the new processor is fully wet from its first block; a later make
    // in the same test replaces host.processor.
    time::Processor& make (float sampleRate, int numChannels)
    {
        host.set ("mix", 1.0f);
        auto* made = host.make (sampleRate, numChannels);
        EXPECT_NE (made, nullptr);
        return *made;
    }

    // Always the processor from the latest make, since host.processor is reassigned on each one.
    time::Processor& processor() { return *host.processor; }

    // The newest `count` samples of a tape channel, oldest first.
    std::vector<float> newestTape (int channel, int count)
    {
        const auto& line = processor().tape[channel];
        std::vector<float> samples;
        // present() is the newest sample, so for count 64 the loop reads present - 63 up to
        // present.
        for (int j = 0; j < count; ++j)
            samples.push_back (line.at (line.present() - (uint64_t) (count - 1 - j)));
        return samples;
    }

    // Past the first block's rewind, on silence.
    void settle (int numBlocks = 20)
    {
        // The default 20 blocks are 1280 samples, more than the 960-sample rewind at 48 kHz.
        for (int b = 0; b < numBlocks; ++b)
            host.renderWet (TimeHost::silence);
    }

    // Shared by every make in a test, so parameters set before a make carry over to the processor
    // it builds.
    TimeHost host { time::description };
};

TEST_F (TimeProcessorTest, TapeAndRewindLengthsFollowTheRate)
{
    struct Case
    {
        float rate;
        int32_t rewindLength, tapeLength;
        uint32_t restartStep;
    };
    // Each rewind is rate / 50, and each tape is rewind + 12 seconds + 131 (960 + 576000 + 131 =
    // 577091 at 48 kHz); each restartStep equals 2^32 divided by the rewind, rounded down, e.g.
    // 4294967296 / 960 = 4473924.27.
    const Case cases[] = {
        { 44100.0f, 882, 882 + 529200 + 131, 4869577u },
        { 48000.0f, 960, 577091, 4473924u },
        { 96000.0f, 1920, 1920 + 1152000 + 131, 2236962u },
    };

    for (const auto& c : cases)
    {
        auto& p = make (c.rate, 2);
        EXPECT_EQ (p.rewindLength, c.rewindLength) << c.rate;
        EXPECT_EQ (p.tapeLength, c.tapeLength) << c.rate;
        // 48000 / 64 = 750 blocks a second.
        EXPECT_FLOAT_EQ (p.blockRate, c.rate / 64.0f);
        ASSERT_EQ (p.getNumChannels(), 2);
        ASSERT_EQ (p.scopes.numChannels(), 2);
        // Level 0 of each scope ring holds one min/max pair per tape sample.
        EXPECT_EQ (p.scopes.rings[1].numLevels(), 14);
        EXPECT_EQ (p.scopes.rings[1].levels[0].pairs.size(), c.tapeLength);
        EXPECT_EQ (p.feedbackBuffer.numChannels, 2);
        EXPECT_EQ (p.feedbackBuffer.numFrames, 64);
        EXPECT_FLOAT_EQ (p.transportSpeed.load(), 1.0f);

        // A new processor starts with a rewind of its empty tape in its first block.
        for (int c2 = 0; c2 < 2; ++c2)
            EXPECT_EQ (p.tape[c2].getSize(), (uint32_t) c.tapeLength);
        EXPECT_TRUE (p.resetRequested.load());
        host.renderWet (TimeHost::silence);
        EXPECT_FALSE (p.resetRequested.load());
        // The first block uses 64 of the rewind, e.g. 960 - 64 = 896 left at 48 kHz.
        EXPECT_EQ (p.tape[0].restartRemaining, (uint32_t) c.rewindLength - 64) << c.rate;
        EXPECT_EQ (p.tape[1].restartStep, c.restartStep) << c.rate;

        // Reset asks for another, taken by the next block.
        settle ((c.rewindLength + 63) / 64);
        ASSERT_FALSE (p.tape[0].isRestarting());
        const auto present = p.tape[0].present();
        // reset only raises resetRequested; the tapes are untouched until process runs.
        p.reset();
        EXPECT_TRUE (p.resetRequested.load());
        EXPECT_FALSE (p.tape[0].isRestarting()) << "nothing happens before the next block";
        host.renderWet (TimeHost::silence);
        EXPECT_EQ (p.tape[0].restartRemaining, (uint32_t) c.rewindLength - 64) << c.rate;
        EXPECT_EQ (p.tape[1].restartRemaining, (uint32_t) c.rewindLength - 64) << c.rate;
        // The present goes back by the rewind and moves on by the block.
        EXPECT_EQ (p.tape[0].present(), present + 64 - (uint64_t) c.rewindLength);
    }
}

// With speed 1 the tape's newest block is the input shifted by one sample, the first slot holding
// the previous block's last input.
TEST_F (TimeProcessorTest, AtFullSpeedTheTapeGetsTheInputOneSampleLate)
{
    auto& p = make (rate, 2);
    settle();

    float previousLast[2] = { 0.0f, 0.0f };
    for (int b = 0; b < 4; ++b)
    {
        const auto present = p.tape[0].present();
        const auto input = [b] (int c, int i) { return noise (c, b * 64 + i); };
        host.renderWet (input);

        EXPECT_EQ (p.tape[0].present(), present + 64) << "64 samples a block";
        for (int c = 0; c < 2; ++c)
        {
            // Exactly 0 means no fractional position remains between tape and input samples.
            EXPECT_EQ (p.resamplers[c].phase, 0.0f) << "no fraction: F = 0";
            const auto tape = newestTape (c, 64);
            EXPECT_EQ (tape[0], previousLast[c]) << "block " << b;
            for (int i = 1; i < 64; ++i)
                ASSERT_EQ (tape[(size_t) i], input (c, i - 1)) << "block " << b << ", channel " << c << ", sample " << i;
            previousLast[c] = input (c, 63);

            // The scope sees what the tape gets.
            const auto& level = p.scopes.rings[c].levels[0];
            // The pair at writePosition modulo the ring size is the newest, and its max is the
            // newest tape sample.
            EXPECT_EQ (level.pairs[(int) (level.writePosition % level.pairs.size())].max, tape[63]);
        }

        // Without taps the wet path is silent.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (host.out (c, i), 0.0f);
    }
    EXPECT_EQ (p.transportSpeed.load(), 1.0f);
}

// Each case runs a fresh processor at one speed and counts how far the present moved, rewind
// included.
TEST_F (TimeProcessorTest, SpeedDecidesHowManyTapeSamplesABlockGets)
{
    struct Case
    {
        float speed;
        int numBlocks;
        int64_t tapeSamples;
    };
    // At speed 0 one sample per 65,536 input samples (1024 blocks); at 0.25 one per 4.
    const Case cases[] = { { 0.0f, 2048, 2 }, { 0.0f, 1023, 0 }, { 0.25f, 100, 1600 }, { 0.5f, 10, 320 } };

    for (const auto& c : cases)
    {
        host.set ("transport_speed", c.speed);
        auto& p = make (rate, 2);
        const auto present = p.tape[0].present();
        int64_t largest = 0;
        for (int b = 0; b < c.numBlocks; ++b)
        {
            const auto before = p.tape[0].present();
            host.renderWet ([] (int ch, int i) { return noise (ch, i); });
            largest = std::max (largest, (int64_t) (p.tape[0].present() - before));
            ASSERT_EQ (p.tape[1].present(), p.tape[0].present());
        }

        // The first block's rewind takes the present back by 20 ms.
        // Speeds off 0 come back from their skewed range within rounding: one sample more or less.
        EXPECT_NEAR ((double) (int64_t) (p.tape[0].present() - present), (double) (c.tapeSamples - p.rewindLength),
                     c.speed == 0.0f ? 0.0 : 1.0)
            << "speed " << c.speed;
        // No block writes more than its own 64 samples to the tape.
        EXPECT_LE (largest, 64);
        EXPECT_NEAR (p.transportSpeed.load(), c.speed, 1.0e-6f) << "published for the editor";
        // The newest tape samples lie between input samples.
        EXPECT_EQ (p.resamplers[0].phase, p.resamplers[1].phase);
    }
}

TEST_F (TimeProcessorTest, FeedbackRotatesAcrossChannelsBeforeItJoinsTheInput)
{
    struct Case
    {
        const char* name;
        int numChannels;
        float rotate;
        // Expected share of each source channel in each channel: mix[to][from].
        std::vector<std::vector<float>> mix;
    };

    // 6t^5 - 15t^4 + 10t^3 at t = 0.25 is 0.005859375 - 0.05859375 + 0.15625.
    const auto s25 = 0.103515625f; // smootherstep (0.25)
    // With rotate 1 each channel takes the whole feedback of the one before it, the first taking
    // the last; at 0.5 on two channels both share it equally.
    const Case cases[] = {
        { "rotate 0", 2, 0.0f, { { 1, 0 }, { 0, 1 } } },
        { "rotate 0.5", 2, 0.5f, { { 0.5f, 0.5f }, { 0.5f, 0.5f } } },
        { "rotate 0.25", 2, 0.25f, { { 1 - s25, s25 }, { s25, 1 - s25 } } },
        { "rotate 1, 2 channels", 2, 1.0f, { { 0, 1 }, { 1, 0 } } },
        { "rotate 1, 3 channels", 3, 1.0f, { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } } },
        { "rotate 1, 1 channel", 1, 1.0f, { { 1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        host.set ("rotate", c.rotate);
        auto& p = make (rate, c.numChannels);
        settle();

        // The feedback the previous block left: a distinct ramp per channel.
        const auto feedback = [] (int channel, int k) { return (float) (channel + 1) * 0.01f * (float) (k + 1); };
        // Written straight into the buffer so the block reads it as last block's feedback.
        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int k = 0; k < 64; ++k)
                p.feedbackBuffer[ch][k] = feedback (ch, k);

        const auto input = [] (int ch, int i) { return 0.25f * noise (ch, i); };
        host.renderWet (input);

        for (int to = 0; to < c.numChannels; ++to)
        {
            const auto tape = newestTape (to, 64);
            // Only 63 samples are compared because the tape lags by one: tape slot k + 1 holds
            // input and feedback of sample k.
            for (int k = 0; k < 63; ++k)
            {
                auto expected = input (to, k);
                for (int from = 0; from < c.numChannels; ++from)
                    expected += c.mix[(size_t) to][(size_t) from] * feedback (from, k);
                ASSERT_NEAR (tape[(size_t) k + 1], expected, 1.0e-6f) << "channel " << to << ", sample " << k;
            }
        }

        // Without taps the feedback for the next block is silence.
        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int k = 0; k < 64; ++k)
                ASSERT_EQ (p.feedbackBuffer[ch][k], 0.0f);
    }
}

// Below 3 in size the cases match x(27 + x²)/(27 + 9x²), e.g. 2 gives 2·31/63; from 3 up they
// saturate at ±1 and NaN gives 0.
TEST (TimeSoftClip, LimitsTheFeedbackToPlusMinusOne)
{
    struct Case
    {
        float x, y;
    };
    const Case cases[] = {
        { 0.0f, 0.0f },      { 1.0f, 0.7777778f },  { -1.0f, -0.7777778f }, { 0.5f, 0.5f * 27.25f / 29.25f },
        { 2.0f, 62.0f / 63.0f }, { 3.0f, 1.0f },    { -3.0f, -1.0f },       { 3.5f, 1.0f },
        { -7.0f, -1.0f },    { 1.0e30f, 1.0f },     { inf, 1.0f },          { -inf, -1.0f },
        { nan, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (time::softClip (c.x), c.y) << c.x;

    // Monotonic and never beyond ±1 on the way to 3.
    float previous = -1.0f;
    // Stepping by 0.001 in float drifts, hence the 1e-7 slack on monotonicity.
    for (float x = -3.0f; x <= 3.0f; x += 0.001f)
    {
        const auto y = time::softClip (x);
        ASSERT_GE (y, previous - 1.0e-7f) << x;
        ASSERT_LE (std::abs (y), 1.0f) << x;
        previous = y;
    }
}

// Uses render, not renderWet, so the output is the mixed signal, here the dry input bit for bit.
TEST_F (TimeProcessorTest, MixZeroGivesTheInputExactly)
{
    host.set ("mix", 0.0f);
    host.make (rate, 2);
    for (int b = 0; b < 50; ++b)
    {
        const auto input = [b] (int c, int i) { return noise (c, b * 64 + i); };
        host.render (input);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (host.out (c, i), input (c, i)) << "block " << b;
    }
}

// Holding the lock the clear uses must make a block output silence and leave tape, resamplers,
// scopes, feedback and flags as they were.
TEST_F (TimeProcessorTest, BlockWhileTheLockIsHeldIsSilentAndChangesNothing)
{
    auto& p = make (rate, 2);
    settle();
    host.renderWet ([] (int c, int i) { return noise (c, i); });
    p.feedbackBuffer[1][5] = 0.25f;
    // Raises resetRequested, which the locked block must leave pending.
    p.requestRewind();

    const auto present = p.tape[0].present();
    const auto newest = newestTape (1, 64);
    const auto resamplerCount = p.resamplers[0].writeCount;
    const auto scopePosition = p.scopes.rings[0].levels[0].writePosition;
    // Set before the locked block, so an unchanged transportSpeed afterwards shows that block
    // skipped reading it.
    host.set ("transport_speed", 0.5f);

    {
        const juce::SpinLock::ScopedLockType heldByTheClear (p.lock);
        host.renderWet ([] (int c, int i) { return 1.0f + noise (c, i); });
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (host.out (c, i), 0.0f);
    EXPECT_EQ (p.tape[0].present(), present);
    EXPECT_EQ (newestTape (1, 64), newest);
    EXPECT_EQ (p.resamplers[0].writeCount, resamplerCount);
    EXPECT_EQ (p.scopes.rings[0].levels[0].writePosition, scopePosition);
    EXPECT_EQ (p.feedbackBuffer[1][5], 0.25f);
    EXPECT_TRUE (p.resetRequested.load()) << "the request waits for a block that runs";
    EXPECT_EQ (p.transportSpeed.load(), 1.0f) << "the speed was not read";

    // The next free block runs normally.
    host.renderWet (TimeHost::silence);
    EXPECT_FALSE (p.resetRequested.load());
    EXPECT_NEAR (p.transportSpeed.load(), 0.5f, 1.0e-6f);
}

// Clearing zeros the tape data, feedback and every scope level, restarts scope readers, keeps
// write positions and asks for a rewind.
TEST_F (TimeProcessorTest, ClearSilencesTapeFeedbackAndScopeAndRewinds)
{
    auto& p = make (rate, 2);
    for (int b = 0; b < 40; ++b)
        host.renderWet ([b] (int c, int i) { return 0.5f + noise (c, b * 64 + i); });
    p.feedbackBuffer[0][3] = 0.5f;
    ASSERT_NE (newestTape (0, 1)[0], 0.0f);

    const auto present = p.tape[0].present();
    const auto resamplerCount = p.resamplers[1].writeCount;
    // A read position of 9 stands for a view that has already read part of the ring.
    p.scopes.rings[0].cursors[0].readPosition = 9; // a view that has read on

    p.clearBuffers();

    for (int c = 0; c < 2; ++c)
    {
        for (const auto x : p.tape[c].data)
            ASSERT_EQ (x, 0.0f);
        for (int k = 0; k < 64; ++k)
            ASSERT_EQ (p.feedbackBuffer[c][k], 0.0f);
        for (const auto& level : p.scopes.rings[c].levels)
            for (const auto& pair : level.pairs)
                ASSERT_TRUE (pair.min == 0.0f && pair.max == 0.0f);
    }
    EXPECT_EQ (p.scopes.rings[0].cursors[0].readPosition, 0) << "views start again";
    EXPECT_EQ (p.tape[0].present(), present) << "write positions stay";
    EXPECT_EQ (p.resamplers[1].writeCount, resamplerCount);
    EXPECT_TRUE (p.resetRequested.load());
    EXPECT_TRUE (p.lock.tryEnter()) << "released";
    p.lock.exit();

    // The next block rewinds over the silent tape.
    host.renderWet (TimeHost::silence);
    EXPECT_EQ (p.tape[0].restartRemaining, (uint32_t) p.rewindLength - 64);
    EXPECT_EQ (p.tape[1].restartRemaining, (uint32_t) p.rewindLength - 64);
}

TEST_F (TimeProcessorTest, EveryClearSilencesWhatCameSinceTheLastOne)
{
    // Rounds of blocks between clears: a rewind right after a clear blends into samples written
    // before it; 9100 blocks wrap round the whole tape.
    struct Round
    {
        int blocksBefore;
        bool resetFirst;
    };
    // 9100 blocks are 582400 samples, more than the 577091-sample tape at 48 kHz, so that round
    // wraps round the tape.
    const Round rounds[] = { { 3, false }, { 0, false }, { 40, true }, { 1, true }, { 9100, false }, { 20, false } };

    auto& p = make (rate, 2);
    host.set ("rotate", 0.4f);
    int sample = 0;
    for (const auto& r : rounds)
    {
        // A reset just before blocks makes the rewind fall right after the previous clear.
        if (r.resetFirst)
            p.reset();
        for (int b = 0; b < r.blocksBefore; ++b, sample += 64)
            host.renderWet ([sample] (int c, int i) { return 0.5f + noise (c, sample + i); });

        p.clearBuffers();
        for (int c = 0; c < 2; ++c)
        {
            for (const auto x : p.tape[c].data)
                ASSERT_EQ (x, 0.0f) << r.blocksBefore << " blocks";
            for (const auto& level : p.scopes.rings[c].levels)
                for (const auto& pair : level.pairs)
                    ASSERT_TRUE (pair.min == 0.0f && pair.max == 0.0f) << r.blocksBefore << " blocks";
        }
    }
}

TEST_F (TimeProcessorTest, ClearsFromAnotherThreadWhileBlocksRun)
{
    // mix 0.5 is set after make, so the dry signal reaches the output alongside the wet.
    host.set ("rotate", 0.5f);
    auto& p = make (rate, 2);
    host.set ("mix", 0.5f);

    std::atomic<bool> stop { false };
    std::atomic<int> clears { 0 };
    std::thread clearer ([&] {
        while (! stop.load())
        {
            p.clearBuffers();
            ++clears;
            std::this_thread::yield();
        }
    });

    int silentBlocks = 0;
    // Runs at least 200 blocks and until 20 clears have happened, capped at 200000 blocks.
    for (int b = 0; b < 200000 && (clears.load() < 20 || b < 200); ++b)
    {
        host.render ([b] (int c, int i) { return noise (c, b * 64 + i); });
        bool silent = true;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
            {
                ASSERT_TRUE (std::isfinite (host.out (c, i))) << "block " << b;
                silent = silent && host.out (c, i) == 0.0f;
            }
        // The test expects no all-zero block: the dry half of the noise input is heard even when a
        // clear holds the lock.
        silentBlocks += silent ? 1 : 0;
    }

    stop.store (true);
    clearer.join();
    EXPECT_GE (clears.load(), 20);
    EXPECT_EQ (silentBlocks, 0) << "the dry signal always passes";
}

TEST_F (TimeProcessorTest, NonFiniteInputEntersTheTapeAsSilence)
{
    for (const auto bad : { nan, inf, -inf })
    {
        auto& p = make (rate, 1);
        settle();
        // The bad value at input sample 10 lands in tape slot 11, one late; slot 0 is the silent
        // last sample of settle.
        host.renderWet ([bad] (int, int i) { return i == 10 ? bad : 0.5f; });
        host.renderWet ([] (int, int) { return 0.5f; });

        const auto tape = newestTape (0, 128);
        for (int k = 0; k < 128; ++k)
            EXPECT_EQ (tape[(size_t) k], k == 0 || k == 11 ? 0.0f : 0.5f) << bad << ", sample " << k;

        // The resampler's ring holds no non-finite sample either.
        for (const auto x : p.resamplers[0].ring)
            ASSERT_TRUE (std::isfinite (x)) << bad;
    }
}

TEST_F (TimeProcessorTest, LackOfMemoryRefusesTheConfiguration)
{
    if (! test::allocationsAreCounted)
        GTEST_SKIP() << "the sanitizer's allocator cannot be limited";

    // The direct createProcessor calls below rely on each SmoothedParameter being prepared for the
    // rate first.
    for (auto* p : host.getParameters())
        if (auto* smoothed = dynamic_cast<SmoothedParameter*> (p))
            smoothed->prepare (rate);

    // Room for the resamplers' rings but not for a tape channel (before any reader is made); room
    // for the tape but not for a scope ring (after the taps have made their readers).
    for (const auto limit : { (size_t) 300 * 1024, (size_t) 3 * 1024 * 1024 })
    {
        {
            test::AllocationLimit allocationLimit (limit);
            // Under the limit an allocation fails and createProcessor gives nullptr instead of a
            // processor.
            EXPECT_EQ (time::description.createProcessor ({ rate, 2, 2 }, host.document, juce::File()), nullptr) << limit;
        }

        // The readers made before the failure went with it.
        for (auto* p : host.getParameters())
        {
            if (auto* modulated = dynamic_cast<ModulatedParameter*> (p))
            {
                // Any reader a tap made before the failure must be gone from its parameter.
                EXPECT_TRUE (modulated->getReaders().empty()) << modulated->getParameterID() << ", limit " << limit;
            }
        }
    }

    // With no limit the same configuration builds.
    EXPECT_NE (host.make (rate, 2), nullptr);
}

TEST_F (TimeProcessorTest, BlocksNeverAllocate)
{
    for (const auto numChannels : { 1, 2, 16 })
    {
        SCOPED_TRACE (numChannels);
        host.set ("rotate", 0.3f);
        host.set ("transport_speed", 0.7f);
        host.set ("mix", 0.6f);
        // 16 channels check that feedback rotation over many channels still needs no allocation in
        // a block.
        auto& p = make (rate, numChannels);

        for (int b = 0; b < 30; ++b)
        {
            // Filling and advancing parameters happen outside the check, so only process is
            // measured.
            host.fill ([b] (int c, int i) { return noise (c, b * 64 + i); });
            host.advanceParameters();
            // A reset at block 10 puts a rewind inside the measured blocks.
            if (b == 10)
                p.reset();
            EXPECT_NO_ALLOCATION (host.processor->process (host.block, host.midi));
        }
    }
}

} // namespace
} // namespace tep
