/*
 * Tests FloatParameter, mostly through test::ProbeParameter, which exposes the ramp step, the
 * touched flag, the one-shot pending start, target and step, and counters of will-change calls.
 * The advanceBlock calls drive the parameter along smoothstep ramps, exponential approaches and
 * randomize ramps, while a RecordingRampListener collects started, interrupted and ended events to
 * be compared in order. Randomize reads the global seed, so makeNextDraw solves for a seed that
 * makes the next draw a chosen fraction. Further tests check that the audio path does not
 * allocate, and cover step counts, snap values and conversion between text and values.
 */
#include <gtest/gtest.h>

#include "model/ProbeParameter.h"
#include "model/RandomSeed.h"
#include "support/AllocationGuard.h"
#include "support/ParameterHost.h"

#include <cmath>
#include <functional>
#include <limits>

namespace tep
{
namespace
{

using Event = test::RecordingRampListener::Event;
using Events = std::vector<Event>;
// Event names as recorded by the listener, so expected sequences read as lists.
constexpr auto interrupted = test::RecordingRampListener::interrupted;
constexpr auto started = test::RecordingRampListener::started;
constexpr auto ended = test::RecordingRampListener::ended;

constexpr auto infinity = std::numeric_limits<float>::infinity();

// The cubic 3p² − 2p³ that the ramp is expected to follow; for example, 0.25 gives 0.15625.
float smoothstep (float p)
{
    return p * p * (3.0f - 2.0f * p);
}

// Sets the shared seed so that the next draw is the given fraction (-1 to 1) of full scale.
void makeNextDraw (float fraction)
{
    // Inverse of the LCG multiplier modulo 2^32, by Newton's iteration.
    uint32_t inverse = 1664525u;
    // Newton's step x ← x(2 − ax) doubles the number of correct low bits. An odd number squared is
    // 1 mod 8, so starting from a itself gives 3 bits, and five passes give 96, more than the 32
    // needed.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 1664525u * inverse;

    // The fraction is scaled by 2^31 as a signed value and then read as unsigned: 0.5 gives
    // 1073741824, and -0.3 gives -644245094, which is 3650722202.
    const auto wanted = (uint32_t) (int32_t) std::lround ((double) fraction * 2147483648.0);
    // Solves seed · 1664525 + 1013904223 = wanted for the seed, using the inverse; the assertion
    // confirms it.
    randomSeed.store ((wanted - 1013904223u) * inverse);
    ASSERT_EQ (nextRandom (randomSeed.load()), wanted);
}

class FloatParameterRamp : public ::testing::Test
{
protected:
    FloatParameterRamp()
    {
        // Once prepared at 48 kHz, the parameter has a block rate, which ramp times are converted
        // with (0.1 s is 75 blocks, as in the randomize test).
        p.prepare (48000.0f);
        p.setRampListener (&listener);
    }

    void advance (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            p.advanceBlock();
    }

    test::ProbeParameter p;
    test::RecordingRampListener listener;
};

} // namespace

TEST_F (FloatParameterRamp, FollowsTheSmoothstepAndEndsExactlyOnTheTarget)
{
    // From 0.25 to 0.75 in four blocks.
    p.startRamp (75.0f, 0.25f);
    EXPECT_EQ (listener.take(), (Events { started }));
    EXPECT_EQ (p.willChangeCalls, 1);
    EXPECT_EQ (p.lastWillChange, 75.0f);

    for (const auto position : { 0.25f, 0.5f, 0.75f })
    {
        p.advanceBlock();
        EXPECT_FLOAT_EQ (p.getValue(), 0.25f + 0.5f * smoothstep (position)) << position;
        EXPECT_TRUE (listener.take().empty());
    }
    p.advanceBlock();
    EXPECT_EQ (p.getValue(), 0.75f);
    EXPECT_EQ (listener.take(), (Events { ended }));

    advance (10);
    EXPECT_EQ (p.getValue(), 0.75f);
    EXPECT_TRUE (listener.take().empty());
}

TEST_F (FloatParameterRamp, InfiniteStepLandsOnTheTargetAtTheNextBlock)
{
    // A ramp time of zero turns into an infinite step per block.
    const auto step = 1.0f / (0.0f * p.getBlocksPerSecond());
    ASSERT_EQ (step, infinity);
    p.startRamp (33.3f, step);
    p.advanceBlock();
    EXPECT_EQ (p.getValue(), p.convertTo0to1 (33.3f));
    EXPECT_EQ (listener.take(), (Events { started, ended }));
}

TEST_F (FloatParameterRamp, OutsideChangeEndsTheRampWhereTheValueWasSet)
{
    p.startRamp (100.0f, 0.1f);
    advance (2);
    // The first outside change during a ramp reports interrupted and the second reports nothing;
    // the ramp then ends at the next block on the value set, 0.5, not on the target.
    p.setValue (0.4f);
    p.setValue (0.5f);
    EXPECT_EQ (listener.take(), (Events { started, interrupted })) << "only the first change interrupts";

    p.advanceBlock();
    EXPECT_EQ (p.getValue(), 0.5f);
    EXPECT_EQ (listener.take(), (Events { ended }));
    advance (20);
    EXPECT_EQ (p.getValue(), 0.5f);
    EXPECT_TRUE (listener.take().empty());
}

TEST_F (FloatParameterRamp, SettingTheSameValueEndsTheRampWithoutInterrupting)
{
    p.startRamp (100.0f, 0.1f);
    p.advanceBlock();
    const auto reached = p.getValue();
    // Setting the value the ramp has reached gives no interruption, but the ramp still ends there
    // at the next block.
    p.setValue (reached);
    p.advanceBlock();
    EXPECT_EQ (p.getValue(), reached);
    EXPECT_EQ (listener.take(), (Events { started, ended }));
}

TEST_F (FloatParameterRamp, NewRampReplacesTheRunningOneFromWhereItIs)
{
    p.startRamp (100.0f, 0.25f);
    p.advanceBlock();
    const auto reached = p.getValue();

    // Starting over a running ramp ends it first (ended, then started), and the new ramp starts
    // from the reached value: halfway, it reads reached − reached · smoothstep(0.5), that is, half
    // of reached.
    p.startRamp (0.0f, 0.5f);
    EXPECT_EQ (listener.take(), (Events { started, ended, started }));
    p.advanceBlock();
    EXPECT_FLOAT_EQ (p.getValue(), reached - reached * smoothstep (0.5f));
    p.advanceBlock();
    EXPECT_EQ (p.getValue(), 0.0f);
    EXPECT_EQ (listener.take(), (Events { ended }));
}

TEST_F (FloatParameterRamp, TargetWithinThresholdOrNoStepStartsNothingButConsumesOneShots)
{
    struct Case { const char* what; float plainTarget; float step; };
    // 25.0005 normalises to 0.250005, within 0.00001 of the current 0.25. Zero and negative steps
    // also start nothing, make no will-change call and leave touched clear.
    const Case cases[] = {
        { "same value", 25.0f, 0.1f },
        { "within 0.00001", 25.0005f, 0.1f },
        { "zero step", 80.0f, 0.0f },
        { "negative step", 80.0f, -0.1f },
    };
    for (const auto& c : cases)
    {
        p.setValue (0.25f);
        listener.take();
        p.startRamp (c.plainTarget, c.step);
        EXPECT_TRUE (listener.take().empty()) << c.what;
        EXPECT_EQ (p.rampStep.load(), 0.0f) << c.what;
        EXPECT_EQ (p.willChangeCalls, 0) << c.what;
        EXPECT_FALSE (p.touched.load()) << c.what;
    }

    // The one-shot start 0.5 and target 0.500001 are within the threshold, so no ramp starts, yet
    // all three one-shots are used up.
    p.pendingStart.store (0.5f);
    p.pendingTarget.store (0.500001f);
    p.pendingStep.store (0.1f);
    p.startRamp (90.0f, 0.1f);
    EXPECT_TRUE (listener.take().empty());
    EXPECT_FALSE (p.pendingStart.load().has_value());
    EXPECT_FALSE (p.pendingTarget.load().has_value());
    EXPECT_FALSE (p.pendingStep.load().has_value());

    // touched was cleared: the next outside change interrupts again.
    p.setValue (0.3f);
    EXPECT_EQ (listener.take(), (Events { interrupted }));
}

// Recalling a snapshot right after another: the second's targets are the values themselves, yet
// the first's ramps must not carry on.
TEST_F (FloatParameterRamp, TargetWithinThresholdEndsARunningRampThere)
{
    struct Case { const char* what; float step; float plainTarget; bool ends; };
    const Case cases[] = {
        { "the value itself", 0.001f, 25.0f, true },
        { "within 0.00001", infinity, 25.0005f, true },
        { "no step", 0.0f, 25.0f, false },
        { "not a number", 0.001f, std::numeric_limits<float>::quiet_NaN(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        p.setValue (0.25f);
        // With a step of 0.001, one block moves the ramp to position 0.001, where the smoothstep
        // is about 3e-6, so the value is still within 5e-6 of 0.25.
        p.startRamp (80.0f, 0.001f);
        advance (1);
        ASSERT_NEAR (p.getValue(), 0.25f, 5.0e-6f);
        listener.take();

        // A target at or within the threshold of the current value stops the running ramp there
        // with ended. A zero step or a NaN target changes nothing and leaves the old ramp running,
        // so the loop zeroes rampStep itself before the next case.
        p.startRamp (c.plainTarget, c.step);
        EXPECT_EQ (listener.take(), c.ends ? Events { ended } : Events {});
        EXPECT_EQ (p.rampStep.load() == 0.0f, c.ends);
        EXPECT_FALSE (p.touched.load());
        if (! c.ends)
        {
            p.rampStep.store (0.0f);
            continue;
        }

        EXPECT_EQ (p.getValue(), p.convertTo0to1 (c.plainTarget));
        advance (2000);
        EXPECT_EQ (p.getValue(), p.convertTo0to1 (c.plainTarget));
        EXPECT_TRUE (listener.take().empty());
    }
}

TEST_F (FloatParameterRamp, OneShotOverridesReplaceStartTargetAndStep)
{
    // The one-shots replace the start, target and step given to startRamp, so the value lands on 0
    // after one block; the will-change call still reports the plain 60 passed in.
    p.pendingStart.store (1.0f);
    p.pendingTarget.store (0.0f);
    p.pendingStep.store (infinity);
    p.startRamp (60.0f, 0.001f);
    EXPECT_EQ (p.lastWillChange, 60.0f) << "the ramp tells the plain target it was given";
    p.advanceBlock();
    EXPECT_EQ (p.getValue(), 0.0f);
    EXPECT_EQ (listener.take(), (Events { started, ended }));

    // Consumed: the next ramp uses its own arguments.
    p.startRamp (60.0f, 0.5f);
    advance (2);
    EXPECT_EQ (p.getValue(), 0.6f);
}

TEST_F (FloatParameterRamp, NullListenerPutsBackTheDummy)
{
    // With null the parameter goes back to its internal do-nothing listener, so the recording
    // listener hears none of these events.
    p.setRampListener (nullptr);
    p.startRamp (100.0f, infinity);
    p.advanceBlock();
    p.setValue (0.1f);
    EXPECT_TRUE (listener.take().empty());
}

TEST_F (FloatParameterRamp, ApproachMovesByItsRateAndNeverLeavesZeroToOne)
{
    // Each block the approach moves by its rate times the remaining distance: 0.25 + 0.1 · (0.85 −
    // 0.25) = 0.31.
    p.setApproach (0.85f, 0.1f);
    p.advanceBlock();
    EXPECT_FLOAT_EQ (p.getValue(), 0.25f + 0.6f * 0.1f);

    struct Case { float target; float rate; };
    // Targets outside 0 to 1, rates above 1 and infinities must still keep the value within 0 to 1
    // on every block.
    const Case cases[] = { { 2.0f, 0.5f }, { -1.0f, 0.9f }, { 0.5f, 3.0f }, { 0.9f, 100.0f },
                           { infinity, 0.1f }, { -infinity, 0.1f }, { 0.3f, infinity },
                           { 0.25f, infinity } };
    for (const auto& c : cases)
    {
        p.setValue (0.25f);
        p.setApproach (c.target, c.rate);
        for (int i = 0; i < 50; ++i)
        {
            p.advanceBlock();
            ASSERT_GE (p.getValue(), 0.0f) << c.target << " " << c.rate;
            ASSERT_LE (p.getValue(), 1.0f) << c.target << " " << c.rate;
        }
    }

    // A running ramp takes precedence; ending the approach leaves the value alone.
    p.setValue (0.5f);
    p.setApproach (1.0f, 0.5f);
    // With both an approach and a ramp set, the ramp drives the value down; once the approach is
    // ended the ramp finishes exactly on 0.
    p.startRamp (0.0f, 0.25f);
    p.advanceBlock();
    EXPECT_LT (p.getValue(), 0.5f);
    p.endApproach();
    advance (10);
    EXPECT_EQ (p.getValue(), 0.0f);
}

TEST_F (FloatParameterRamp, RandomizeReflectsOnceAndSnapsToTheRange)
{
    // The target is start + amount · draw, reflected once at an edge: 0.9 + 0.3 gives 0.8, 0.1 −
    // 0.3 gives 0.2, 0.5 + 0.5 · 0.5 gives 0.75, and 0.5 − 1 gives 0.5. With an interval of 10,
    // 0.63 is plain 63, which snaps to 60, or 0.6.
    struct Case { const char* what; float interval; float start; float draw; float amount; float target; };
    const Case cases[] = {
        { "reflects at the top", 0.0f, 0.9f, 0.3f, 1.0f, 0.8f },
        { "reflects at the bottom", 0.0f, 0.1f, -0.3f, 1.0f, 0.2f },
        { "scaled by the amount", 0.0f, 0.5f, 0.5f, 0.5f, 0.75f },
        { "full downward draw", 0.0f, 0.5f, -1.0f, 1.0f, 0.5f },
        { "snaps to the step", 10.0f, 0.5f, 0.13f, 1.0f, 0.6f },
    };
    for (const auto& c : cases)
    {
        FloatParameter q ("q", "Q", {}, { 0.0f, 100.0f, c.interval }, 25.0f, 0.0f);
        q.prepare (48000.0f);
        q.setValue (c.start);
        makeNextDraw (c.draw);
        const auto seed = randomSeed.load();

        q.randomize (c.amount, 0.0f);
        // Randomize advances the seed by exactly one LCG step.
        EXPECT_EQ (randomSeed.load(), nextRandom (seed)) << c.what << ": one draw";
        q.advanceBlock();
        EXPECT_NEAR (q.getValue(), c.target, 1.0e-6f) << c.what;
    }
}

TEST_F (FloatParameterRamp, RandomizeRampsOverTheGivenTimeAndTellsTheListener)
{
    makeNextDraw (0.5f);
    // Randomize reports interrupted before started. Over 0.1 s the ramp is still below 0.75 after
    // 70 blocks and has landed by block 80.
    p.randomize (1.0f, 0.1f); // 75 blocks at 48 kHz
    EXPECT_EQ (listener.take(), (Events { interrupted, started }));

    advance (70);
    EXPECT_LT (p.getValue(), 0.75f);
    advance (10);
    EXPECT_NEAR (p.getValue(), 0.75f, 1.0e-6f);
    EXPECT_EQ (listener.take(), (Events { ended }));

    // Not prepared: lands at the next block whatever the time.
    test::ProbeParameter unprepared;
    makeNextDraw (0.5f);
    unprepared.randomize (1.0f, 10.0f);
    unprepared.advanceBlock();
    EXPECT_NEAR (unprepared.getValue(), 0.75f, 1.0e-6f);
}

TEST_F (FloatParameterRamp, RandomizeWithoutAmountStartsNoRampButInterruptsAndClearsTouched)
{
    p.setValue (0.4f);
    listener.take();
    ASSERT_TRUE (p.touched.load());

    // With no amount, randomize still reports interrupted and clears touched, but starts no ramp
    // and makes no will-change call, so the value stays at 0.4.
    p.randomize (0.0f, 0.5f);
    EXPECT_EQ (listener.take(), (Events { interrupted }));
    EXPECT_EQ (p.rampStep.load(), 0.0f);
    EXPECT_FALSE (p.touched.load());
    EXPECT_EQ (p.willChangeCalls, 0);
    advance (5);
    EXPECT_EQ (p.getValue(), 0.4f);
}

TEST (FloatParameterAudioPath, BlocksRampsAndSettersDoNotAllocate)
{
    test::ParameterHost host;
    auto& p = host.add (std::make_unique<test::ProbeParameter>());
    test::RecordingRampListener listener;
    p.setRampListener (&listener);
    p.prepare (48000.0f);
    p.beginChangeGesture();
    p.endChangeGesture();

    EXPECT_NO_ALLOCATION ({
        p.startRamp (90.0f, 0.01f);
        for (int i = 0; i < 50; ++i)
            p.advanceBlock();
        p.setValue (0.2f);
        p.jumpTo (0.2f);
        p.setApproach (0.7f, 0.05f);
        for (int i = 0; i < 200; ++i)
            p.advanceBlock();
        p.startRamp (10.0f, infinity);
        p.advanceBlock();
    });
    // The infinite-step ramp toward plain 10 lands on 0.1. The events come from the 90 ramp
    // (started), the setValue during it (interrupted), its end at the next block (ended) and the
    // last ramp (started, ended); jumpTo and the approach add none.
    EXPECT_EQ (p.getValue(), 0.1f);
    EXPECT_EQ (listener.take(), (Events { started, interrupted, ended, started, ended }));

    EXPECT_NO_ALLOCATION ({
        p.randomize (0.5f, 0.01f);
        for (int i = 0; i < 20; ++i)
            p.advanceBlock();
    });
}

TEST (FloatParameter, NumStepsCountTheIntervalsOfTheRange)
{
    struct Case { juce::NormalisableRange<float> range; int steps; };
    // Steps are (end − start) / interval + 1, truncated: 10 / 0.5 + 1 = 21, and 2 / 0.3 + 1 is
    // about 7.67, giving 7. An interval of 0 gives the largest int.
    const Case cases[] = {
        { { 0.0f, 1.0f, 1.0f }, 2 },
        { { 0.0f, 1.0f, 0.0f }, 2147483647 },
        { { 0.0f, 10.0f, 0.5f }, 21 },
        { { -1.0f, 1.0f, 0.3f }, 7 }, // truncated
    };
    for (const auto& c : cases)
    {
        FloatParameter p ("p", "P", {}, c.range, 0.0f, 0.0f);
        EXPECT_EQ (p.getNumSteps(), c.steps) << c.range.interval;
    }
}

TEST (FloatParameter, SnapValuesHoldTheOriginOnce)
{
    // The origin 0 is added to the snap values, which are passed as -1 and 1.
    FloatParameter withOrigin ("a", "A", {}, { -1.0f, 1.0f }, 0.0f, 0.0f, FloatParameter::numberText,
                               FloatParameter::leadingNumber, 0.0f, { -1.0f, 1.0f });
    EXPECT_EQ (withOrigin.getOrigin(), std::optional<float> (0.0f));
    EXPECT_EQ (withOrigin.getSnapValues(), (std::set<float> { -1.0f, 0.0f, 1.0f }));

    FloatParameter originListed ("b", "B", {}, { -1.0f, 1.0f }, 0.0f, 0.0f, FloatParameter::numberText,
                                 FloatParameter::leadingNumber, 1.0f, { -1.0f, 1.0f, 1.0f });
    EXPECT_EQ (originListed.getSnapValues(), (std::set<float> { -1.0f, 1.0f }));

    FloatParameter plain ("c", "C", {}, { -1.0f, 1.0f }, 0.0f, 0.0f);
    EXPECT_FALSE (plain.getOrigin().has_value());
    EXPECT_TRUE (plain.getSnapValues().empty());
}

TEST (FloatParameter, TextsGoThroughTheStoredFunctionsOnSnappedPlainValues)
{
    std::vector<float> seen;
    FloatParameter p ("p", "P", {}, { 0.0f, 10.0f, 0.5f }, 0.0f, 0.0f,
                      [&] (float v) { seen.push_back (v); return juce::String ("a text much longer than the limit"); },
                      [] (const juce::String& t) { return t.length() == 1 ? 3.3f : 42.0f; });

    // The text function receives the plain value after snapping: 0.33 is plain 3.3, which snaps to
    // 3.5. Its text comes back in full, not cut to the length given.
    EXPECT_EQ (p.getText (0.33f, 4), "a text much longer than the limit");
    EXPECT_EQ (seen, (std::vector<float> { 3.5f }));
    // The one-character text parses to 3.3, which snaps to 3.5 and normalises to 0.35; any other
    // text parses to 42, which clamps to 10 and normalises to 1.0.
    EXPECT_EQ (p.getValueForText ("x"), 0.35f) << "snapped to the interval";
    EXPECT_EQ (p.getValueForText ("out of range"), 1.0f) << "clamped to the range";

    // A text function that finds no number (an infinity times 0, say) leaves the value as it is.
    FloatParameter noNumber ("n", "N", {}, { 0.0f, 10.0f }, 4.0f, 0.0f, FloatParameter::numberText,
                             [] (const juce::String&) { return std::numeric_limits<float>::quiet_NaN(); });
    // The value is the default 4 on a 0 to 10 range, so a NaN from the parser leaves 0.4.
    EXPECT_EQ (noNumber.getValueForText ("x"), 0.4f);

    // Built with empty functions: calling an empty std::function throws std::bad_function_call in
    // every text path.
    FloatParameter empty ("e", "E", {}, { 0.0f, 1.0f }, 0.0f, 0.0f, {}, {});
    EXPECT_THROW (empty.getText (0.5f, 10), std::bad_function_call);
    EXPECT_THROW (empty.getValueForText ("1"), std::bad_function_call);
    EXPECT_THROW (empty.valueToText (0.5f), std::bad_function_call);
    EXPECT_THROW (empty.textToValue ("1"), std::bad_function_call);
}

TEST (FloatParameter, ValueTextIsThePlainNumber)
{
    test::ProbeParameter p;
    EXPECT_EQ (p.getText (0.5f, 2), "50");
    // 0.123456 is plain 12.3456, shown with two decimals as 12.35; " 12.5e1 dB" parses to 125 and
    // clamps to 1, and "-" gives 0.
    EXPECT_EQ (p.getText (0.123456f, 2), "12.35");
    EXPECT_EQ (p.getValueForText ("75"), 0.75f);
    EXPECT_EQ (p.getValueForText (" 12.5e1 dB"), 1.0f);
    EXPECT_EQ (p.getValueForText ("-"), 0.0f);
    EXPECT_EQ (p.getDefaultValue(), 0.25f);
    EXPECT_EQ (p.getValue(), 0.25f);
    EXPECT_EQ (p.getSmoothedValue(), 0.25f);
    EXPECT_EQ (p.getParameterID(), "probe");
    EXPECT_EQ (p.getDescription(), "A parameter under test");
}

} // namespace tep
