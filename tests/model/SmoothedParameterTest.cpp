/*
 * Tests the block-rate smoothing of a parameter through ProbeParameter inside a parameter host.
 * prepare derives blocks per second, the number of smoothing blocks and the coefficient c = 1 / (1
 * + seconds × blocks per second). A change gesture switches the coefficient in use to c; after the
 * gesture ends, a hold counted in blocks keeps smoothing until the coefficient returns to 1.
 * Outside gestures the smoothed value therefore equals the value. Each block moves two one-pole
 * stages in series; jumpTo restarts both stages for one block, and audio-thread changes reach
 * parameter listeners once per notifier poll.
 */
#include <gtest/gtest.h>

#include "model/AtomicOptionalFloat.h"
#include "model/ProbeParameter.h"
#include "support/MessageLoop.h"
#include "support/ParameterHost.h"

#include <cmath>
#include <limits>
#include <random>

namespace tep
{
namespace
{

class SmoothedParameterTest : public ::testing::Test
{
protected:
    void advance (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            p.advanceBlock();
    }

    test::ParameterHost host;
    // The host owns the parameter; p refers to it and stays valid for the host's lifetime.
    test::ProbeParameter& p = host.add (std::make_unique<test::ProbeParameter> (0.01f));
};

// One block of the two stages with coefficient c, from the given states towards v.
std::pair<float, float> stages (float s1, float s2, float v, float c)
{
    // The first stage moves a fraction c toward v, the second a fraction c toward the first's new
    // state; with c = 1 both land on v in one block.
    s1 += (v - s1) * c;
    s2 += (s1 - s2) * c;
    return { s1, s2 };
}

} // namespace

TEST (SmoothedParameterPrepare, DerivesBlockRateSmoothingBlocksAndCoefficient)
{
    struct Case { float sampleRate; float seconds; float blocksPerSecond; int smoothingBlocks; float coefficient; };
    const Case cases[] = {
        { 48000.0f, 0.01f, 750.0f, 7, 1.0f / 8.5f },
        { 44100.0f, 0.05f, 689.0625f, 34, 1.0f / (1.0f + 0.05f * 689.0625f) },
        { 96000.0f, 0.0f, 1500.0f, 0, 1.0f },
    };
    for (const auto& c : cases)
    {
        test::ProbeParameter p (c.seconds);
        p.prepare (c.sampleRate);
        EXPECT_EQ (p.getBlocksPerSecond(), c.blocksPerSecond) << c.sampleRate;
        EXPECT_EQ (p.smoothingBlocks.load(), c.smoothingBlocks) << c.sampleRate;
        EXPECT_EQ (p.coefficient.load(), c.coefficient) << c.sampleRate;
        EXPECT_EQ (p.currentCoefficient.load(), 1.0f) << "prepare leaves the coefficient in use alone";
    }
}

TEST_F (SmoothedParameterTest, GestureSmoothsAndTheHoldEndsItAtBlock112)
{
    p.prepare (48000.0f);
    const auto c = 1.0f / 8.5f;

    p.beginChangeGesture();
    EXPECT_EQ (p.currentCoefficient.load(), c);
    p.setValue (0.75f);
    p.advanceBlock();
    // Both stages start from the default 0.25 and step toward 0.75.
    auto expected = stages (0.25f, 0.25f, 0.75f, c);
    EXPECT_EQ (p.getSmoothedValue(), expected.second);
    advance (30);
    EXPECT_EQ (p.currentCoefficient.load(), c) << "the countdown below zero has no effect during a gesture";

    p.endChangeGesture();
    // The hold counts down one per block: the coefficient stays c through 111 blocks and returns
    // to 1 on the 112th.
    EXPECT_EQ (p.holdBlocks.load(), 112);
    advance (111);
    EXPECT_EQ (p.currentCoefficient.load(), c);
    EXPECT_LT (p.getSmoothedValue(), 0.75f);

    p.advanceBlock();
    EXPECT_EQ (p.currentCoefficient.load(), 1.0f);
    // With c = 1 both stages take the value in that very block.
    EXPECT_EQ (p.getSmoothedValue(), 0.75f) << "lands exactly on the value";

    advance (1000);
    EXPECT_EQ (p.currentCoefficient.load(), 1.0f);
    EXPECT_EQ (p.getSmoothedValue(), 0.75f);
}

TEST_F (SmoothedParameterTest, BeforePrepareAGestureDoesNotSmooth)
{
    p.beginChangeGesture();
    EXPECT_EQ (p.currentCoefficient.load(), 1.0f);
    p.setValue (0.8f);
    p.advanceBlock();
    EXPECT_EQ (p.getSmoothedValue(), 0.8f);
    p.endChangeGesture();
    // Before prepare the coefficient stays 1, so values land at once, and the hold is 16 blocks.
    EXPECT_EQ (p.holdBlocks.load(), 16);
}

TEST_F (SmoothedParameterTest, SecondGestureDuringTheHoldKeepsSmoothingUntilItEnds)
{
    p.prepare (48000.0f);
    p.beginChangeGesture();
    p.endChangeGesture();
    advance (100);

    p.beginChangeGesture();
    // The new gesture zeroes the 12 blocks left of the first hold, so that countdown cannot end
    // the smoothing mid-gesture.
    EXPECT_EQ (p.holdBlocks.load(), 0);
    advance (200);
    EXPECT_EQ (p.currentCoefficient.load(), 1.0f / 8.5f);

    p.endChangeGesture();
    // The hold restarts at its full length from this end.
    advance (111);
    EXPECT_EQ (p.currentCoefficient.load(), 1.0f / 8.5f);
    p.advanceBlock();
    EXPECT_EQ (p.currentCoefficient.load(), 1.0f);
}

TEST_F (SmoothedParameterTest, WithoutGestureTheSmoothedValueIsExactlyTheValue)
{
    p.prepare (48000.0f);
    // A fixed seed keeps the 2000 values reproducible; each one must land in the block it was set.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const auto v = unit (random);
        p.setValue (v);
        p.advanceBlock();
        ASSERT_EQ (p.getSmoothedValue(), v) << "block " << i;
    }
}

TEST_F (SmoothedParameterTest, PendingJumpSkipsTheGlideForOneBlock)
{
    p.prepare (48000.0f);
    const auto c = 1.0f / 8.5f;
    p.beginChangeGesture();

    // Posted with the same value as the new value: that block lands on it.
    p.setValue (0.9f);
    // jumpTo posts a start value that only the next block takes.
    p.jumpTo (0.9f);
    p.advanceBlock();
    EXPECT_EQ (p.getSmoothedValue(), 0.9f);

    // Posted with another value: both stages restart from it and glide on; taken only once.
    p.setValue (0.2f);
    p.jumpTo (0.6f);
    p.advanceBlock();
    // Both stages start at the posted 0.6 and glide toward 0.2.
    auto expected = stages (0.6f, 0.6f, 0.2f, c);
    EXPECT_EQ (p.getSmoothedValue(), expected.second);
    p.advanceBlock();
    expected = stages (expected.first, expected.second, 0.2f, c);
    EXPECT_EQ (p.getSmoothedValue(), expected.second);
    p.endChangeGesture();
}

TEST_F (SmoothedParameterTest, AudioThreadChangesReachParameterListenersOncePerPoll)
{
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } counter;
    p.addListener (&counter);

    p.prepare (48000.0f);
    p.startRamp (80.0f, std::numeric_limits<float>::infinity());
    advance (5);
    // The listener is reached through a notifier poll on the message thread, not from advanceBlock
    // itself.
    p.notifier.notify();

    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return ! counter.values.empty(); }));
    // Later polls of the notifier bring nothing more.
    ASSERT_TRUE (test::runTimersOnce (Notifier::PooledTimerListener<30>::periodMs));
    ASSERT_TRUE (test::runTimersOnce (Notifier::PooledTimerListener<30>::periodMs));
    ASSERT_EQ (counter.values.size(), 1u);
    // The plain 80 of the 0 to 100 range arrives normalised as 0.8, and only once.
    EXPECT_EQ (counter.values[0], 0.8f);
    p.removeListener (&counter);
}

TEST (AtomicOptionalFloat, TakesValueAndPresenceTogether)
{
    AtomicOptionalFloat slot;
    // A fresh slot is empty.
    EXPECT_FALSE (slot.take().has_value());

    // −0 compares equal to 0, so the sign is checked separately; infinity must also survive the
    // round trip.
    for (const auto v : { 0.0f, -0.0f, 1.0f, -3.5f, std::numeric_limits<float>::infinity() })
    {
        slot.store (v);
        const auto taken = slot.take();
        ASSERT_TRUE (taken.has_value()) << v;
        EXPECT_EQ (std::signbit (*taken), std::signbit (v));
        EXPECT_EQ (*taken, v);
        EXPECT_FALSE (slot.load().has_value()) << "taking empties it";
    }
}

} // namespace tep
