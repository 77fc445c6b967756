/*
 * Tests the Levels meter records and two free functions: accumulatePeaks, which folds a block of
 * samples into one record per channel, and levelToDecibels. Each record holds atomic rms, peak and
 * maxPeak values plus a changed notifier, which FlagListener polls to learn whether a block
 * altered anything. The cases cover the sample-rate coefficients, the peak's instant rise and
 * per-block fall, the rms time constant, non-finite samples, a reset racing an audio thread,
 * channel counts and allocation.
 */
#include <gtest/gtest.h>

#include "model/DynArray.h"
#include "support/AllocationGuard.h"
#include "ui/Levels.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace tep
{
namespace
{

// Every block is 64 samples, so 48 kHz gives 750 blocks per second.
constexpr int blockSize = 64;
constexpr double twoPi = 6.283185307179586;

class FlagListener : public Notifier::ListenerBase
{
public:
    // The callback does nothing, because the tests read the notifier's state through poll instead.
    explicit FlagListener (Notifier& notifier) { subscribe (notifier, false); }
    void notifierCallback() override {}
};

using Block = std::array<Float, blockSize>;

Block constantBlock (float value)
{
    Block b;
    b.fill (value);
    return b;
}

// Small samples with one of the given magnitude in the middle.
Block blockWithPeak (float peak)
{
    // Left uninitialised because every sample is set below.
    Block b;
    for (int i = 0; i < blockSize; ++i)
        b[(size_t) i] = peak * 0.25f * (float) ((i % 5) - 2) / 2.0f;
    // Made negative so the peak has to be taken from the magnitude.
    b[37] = -peak;
    return b;
}

struct LevelsTest : public ::testing::Test
{
    Levels levels { 48000.0f };
    FlagListener listener { levels.changed };

    void feed (const Block& block) { accumulatePeaks (1, &levels, block.data()); }
};

TEST_F (LevelsTest, StartsSilentWithCoefficientsForTheSampleRate)
{
    for (const float sampleRate : { 44100.0f, 48000.0f, 96000.0f })
    {
        const Levels fresh (sampleRate);
        // At 48 kHz the coefficient is 640 / 48000 = 0.01333 per block.
        EXPECT_FLOAT_EQ (fresh.rmsCoefficient, 640.0f / sampleRate);
        EXPECT_FLOAT_EQ (fresh.fallCoefficient, 640.0f / sampleRate);
        EXPECT_EQ (fresh.riseCoefficient, 1.0f);
        EXPECT_EQ (fresh.rms.load(), 0.0f);
        EXPECT_EQ (fresh.peak.load(), 0.0f);
        EXPECT_EQ (fresh.maxPeak.load(), 0.0f);
    }
}

TEST_F (LevelsTest, SilenceAfterSilenceRaisesNothing)
{
    for (int i = 0; i < 10; ++i)
        feed (constantBlock (0.0f));

    EXPECT_FALSE (listener.poll());
    EXPECT_EQ (levels.peak.load(), 0.0f);
    EXPECT_EQ (levels.rms.load(), 0.0f);
    EXPECT_EQ (levels.maxPeak.load(), 0.0f);

    // Once a decay has settled, silence is quiet again.
    feed (constantBlock (1.0f));
    ASSERT_TRUE (listener.poll());
    int blocks = 0;
    // Feeds silence until a block raises no change, giving up after 50000 blocks so a decay that
    // never settles fails instead of hanging.
    do
    {
        feed (constantBlock (0.0f));
        ++blocks;
    } while (listener.poll() && blocks < 50000);
    ASSERT_LT (blocks, 50000) << "the decay never settled";
    for (int i = 0; i < 100; ++i)
        feed (constantBlock (0.0f));
    EXPECT_FALSE (listener.poll());
    EXPECT_EQ (levelToDecibels (levels.peak.load()), -std::numeric_limits<float>::infinity());
    EXPECT_EQ (levelToDecibels (levels.rms.load()), -std::numeric_limits<float>::infinity());
}

TEST_F (LevelsTest, PeakJumpsUpAndFallsByTheCoefficientPerBlock)
{
    feed (blockWithPeak (0.5f));
    EXPECT_EQ (levels.peak.load(), 0.5f) << "rises to the block's peak at once";
    EXPECT_EQ (levels.maxPeak.load(), 0.5f);
    EXPECT_TRUE (listener.poll());

    feed (blockWithPeak (0.8f));
    EXPECT_FLOAT_EQ (levels.peak.load(), 0.8f);

    feed (constantBlock (1.0f));
    ASSERT_EQ (levels.peak.load(), 1.0f);

    // Each silent block keeps 0.98667 of the peak, so after 75 blocks (0.1 s) it is about 0.365,
    // or -8.7 dB.
    const auto factor = 1.0f - 640.0f / 48000.0f;
    auto expected = 1.0f;
    for (int i = 0; i < 75; ++i)
    {
        feed (constantBlock (0.0f));
        expected *= factor;
        ASSERT_NEAR (levels.peak.load(), expected, 1e-5f) << "block " << i;
        ASSERT_TRUE (listener.poll()) << "a falling peak is news";
    }
    EXPECT_NEAR (levelToDecibels (levels.peak.load()), -8.7, 0.1) << "about 87 dB per second";
    EXPECT_EQ (levels.maxPeak.load(), 1.0f) << "the maximum never decays";

    // A quieter block than the follower only slows the fall.
    const auto before = levels.peak.load();
    feed (blockWithPeak (0.1f));
    // The peak moves 0.01333 of the way down toward the block's 0.1.
    EXPECT_NEAR (levels.peak.load(), before + (0.1f - before) * (640.0f / 48000.0f), 1e-6f);
}

TEST_F (LevelsTest, SteadySineConvergesToItsRms)
{
    struct Case { float amplitude; double frequency; };
    for (const auto& c : { Case { 0.5f, 1000.0 }, Case { 1.0f, 750.0 }, Case { 0.01f, 3333.3 } })
    {
        Levels record (48000.0f);
        Block block;
        int64_t n = 0;
        // 2000 blocks are 128000 samples, about 2.7 s, long enough for the followers to settle; n
        // carries the phase on across blocks.
        for (int b = 0; b < 2000; ++b)
        {
            for (auto& x : block)
                x = c.amplitude * (float) std::sin (twoPi * c.frequency * (double) n++ / 48000.0);
            accumulatePeaks (1, &record, block.data());
        }

        // A sine's rms is its amplitude over √2, giving 0.3536 for 0.5; the tolerances scale with
        // amplitude so the quiet case is held to the same share.
        EXPECT_NEAR (record.rms.load(), c.amplitude / std::sqrt (2.0f), c.amplitude * 2e-3f) << c.frequency;
        EXPECT_NEAR (record.peak.load(), c.amplitude, c.amplitude * 2e-3f) << c.frequency;
        EXPECT_NEAR (record.maxPeak.load(), c.amplitude, c.amplitude * 1e-6f) << c.frequency;
    }
}

TEST_F (LevelsTest, RmsSettlesWithATimeConstantOfATenthOfASecond)
{
    // 0.1 s at 48 kHz is 75 blocks: the mean square covers 1 - 1/e of a step by then.
    for (int i = 0; i < 75; ++i)
        feed (constantBlock (1.0f));
    // The mean square, not the rms, follows the step; 1 - e^-1 is about 0.632.
    EXPECT_NEAR (levels.rms.load() * levels.rms.load(), 1.0f - std::exp (-1.0f), 0.01f);
}

TEST_F (LevelsTest, ResetMaxPeakRestartsFromTheNextBlock)
{
    feed (constantBlock (1.0f));
    ASSERT_TRUE (listener.poll());

    levels.resetMaxPeak();
    EXPECT_EQ (levels.maxPeak.load(), 0.0f);
    EXPECT_TRUE (listener.poll()) << "the meters repaint the reset";

    feed (blockWithPeak (0.25f));
    EXPECT_EQ (levels.maxPeak.load(), 0.25f) << "lower than before the reset";
    feed (blockWithPeak (0.125f));
    EXPECT_EQ (levels.maxPeak.load(), 0.25f);
}

// One non-finite sample used to leave the rms and the peak at NaN for good.
TEST (LevelsOfNonFiniteBlocks, AreSilenceToTheFollowers)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case { const char* what; Block block; };
    // The blocks from the helpers are patched below, since an initialiser cannot set one sample of
    // a Block.
    Case cases[] = {
        { "one NaN sample", blockWithPeak (0.5f) },
        { "one infinite sample", blockWithPeak (0.5f) },
        { "a block of both kinds", constantBlock (-inf) },
    };
    cases[0].block[3] = nan;
    cases[1].block[60] = inf;
    cases[2].block[1] = nan;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Levels levels (48000.0f);
        const auto feed = [&levels] (const Block& block) { accumulatePeaks (1, &levels, block.data()); };
        // Ten blocks of 0.5 first give the rms a value to fall from.
        for (int b = 0; b < 10; ++b)
            feed (constantBlock (0.5f));
        const auto rmsBefore = levels.rms.load();

        feed (c.block);
        EXPECT_TRUE (std::isfinite (levels.rms.load()));
        EXPECT_TRUE (std::isfinite (levels.peak.load()));
        EXPECT_LT (levels.rms.load(), rmsBefore) << "the block counted as silence";

        // The followers return to the signal; the maximum may keep what it saw until a reset.
        for (int b = 0; b < 1000; ++b)
            feed (constantBlock (0.5f));
        EXPECT_NEAR (levels.rms.load(), 0.5f, 1.0e-3f);
        EXPECT_NEAR (levels.peak.load(), 0.5f, 1.0e-3f);
        levels.resetMaxPeak();
        feed (constantBlock (0.5f));
        EXPECT_EQ (levels.maxPeak.load(), 0.5f);
    }
}

// The audio thread keeps metering blocks of peak 0.5 while the message thread puts a larger
// earlier maximum in place and resets it: a reset may never be undone by a block that read the
// maximum before it.
TEST_F (LevelsTest, ResetIsNeverLostToABlockInProgress)
{
    std::atomic<bool> done { false };
    const auto block = blockWithPeak (0.5f);
    // Meters the same 0.5-peak block in a loop until done is set.
    std::thread audio ([&] {
        while (! done.load())
            accumulatePeaks (1, &levels, block.data());
    });

    int lost = 0;
    for (int i = 0; i < 20000; ++i)
    {
        // The 1.0 stands for an earlier maximum that a block which read it before the reset could
        // write back.
        levels.maxPeak.store (1.0f);
        std::this_thread::yield();
        levels.resetMaxPeak();

        // Bounded: the audio thread meters a block in well under a microsecond.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        float value = 0.0f;
        // Spins until a block writes a non-zero maximum. After a reset that must be exactly this
        // block's 0.5; a 1.0 means the reset was undone.
        while ((value = levels.maxPeak.load()) == 0.0f && std::chrono::steady_clock::now() < deadline)
        {
        }
        // A value still at 0 after the deadline counts as lost as well.
        if (value != 0.5f)
            ++lost;
    }

    // The thread reads the fixture's levels and must be joined before the test ends, since
    // destroying a joinable std::thread terminates the program.
    done.store (true);
    audio.join();
    EXPECT_EQ (lost, 0);
}

TEST_F (LevelsTest, EachChannelFoldsIntoItsOwnRecord)
{
    // With no channels, the null pointers are never read.
    accumulatePeaks (0, nullptr, nullptr); // zero channels touch nothing

    DynArray<Levels> records (3, 48000.0f);
    // Channel c's samples start at c * 64 and alternate ±0.25 (c + 1), so each channel's peak is
    // 0.25 (c + 1).
    std::vector<Float> samples (3 * blockSize);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < blockSize; ++i)
            samples[(size_t) (c * blockSize + i)] = (i % 2 == 0 ? 1.0f : -1.0f) * 0.25f * (float) (c + 1);

    FlagListener third (records[2].changed);
    // Only two channels are passed, so the third record and its listener stay untouched.
    accumulatePeaks (2, records.data(), samples.data());

    EXPECT_EQ (records[0].peak.load(), 0.25f);
    EXPECT_EQ (records[1].peak.load(), 0.5f);
    EXPECT_EQ (records[2].peak.load(), 0.0f) << "beyond the count";
    EXPECT_FALSE (third.poll());
    // Starting from silence, one block moves the mean square 0.01333 of the way to 0.25, so the
    // rms is sqrt (0.01333) × 0.5 ≈ 0.0577.
    EXPECT_NEAR (records[1].rms.load(), std::sqrt (640.0f / 48000.0f) * 0.5f, 1e-6f);
}

TEST_F (LevelsTest, MeteringNeverAllocates)
{
    DynArray<Levels> records (8, 48000.0f);
    std::vector<std::unique_ptr<FlagListener>> listeners;
    for (auto& r : records)
        listeners.push_back (std::make_unique<FlagListener> (r.changed));

    std::vector<Float> samples (8 * blockSize, 0.75f);
    // The listeners are created beforehand, so notifying them happens inside the checked call.
    EXPECT_NO_ALLOCATION (accumulatePeaks (8, records.data(), samples.data()));
    EXPECT_NO_ALLOCATION (records[3].resetMaxPeak());
    EXPECT_TRUE (listeners[3]->poll());
}

TEST (LevelToDecibels, ShowsSilenceAsMinusInfinityBelowTwoToTheMinus19)
{
    constexpr auto minusInfinity = -std::numeric_limits<float>::infinity();
    struct Case { float level; float decibels; };
    // A level of 0.5 gives 20 log10 0.5 = -6.02 dB. 1.9073486e-6 is the lowest level still given a
    // finite value; the next float below it, zero, negatives and NaN all read as minus infinity.
    const Case cases[] = {
        { 1.0f, 0.0f },
        { 0.5f, -6.0206f },
        { 2.0f, 6.0206f },
        { 1.0f / 1024.0f, -60.206f },
        { 1.9073486e-6f, -114.3914f },
        { std::nextafter (1.9073486e-6f, 0.0f), minusInfinity },
        { 0.0f, minusInfinity },
        { -0.5f, minusInfinity },
        { std::numeric_limits<float>::quiet_NaN(), minusInfinity },
    };

    for (const auto& c : cases)
    {
        // Infinite expectations are compared exactly, since the difference of two infinities is
        // NaN and EXPECT_NEAR would fail.
        if (std::isinf (c.decibels))
            EXPECT_EQ (levelToDecibels (c.level), c.decibels) << c.level;
        else
            EXPECT_NEAR (levelToDecibels (c.level), c.decibels, 1e-3f) << c.level;
    }
}

} // namespace
} // namespace tep
