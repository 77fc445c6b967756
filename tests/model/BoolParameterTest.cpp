/*
 * Checks ActiveParameter as a voice switch linked to a level and two other settings, each a float
 * parameter prepared at 48000. A recall starts a ramp on all four with the same step, and advance
 * moves each of them one block. Switching on turns the switch on at once, fades the level in from
 * 0 and jumps the others to their targets. Switching off keeps the switch on until the ramp ends,
 * fades the level to 0 and holds the others. Ramps that do not switch leave the linked parameters
 * alone.
 */
#include <gtest/gtest.h>

#include "model/BoolParameter.h"
#include "model/ProbeParameter.h"
#include "support/AllocationGuard.h"

namespace tep
{
namespace
{

// The level's fade shape, 3p² − 2p³. After one block of step 0.125 it is 0.015625 × 2.75 ≈ 0.043,
// so a level fading in toward 0.8 reads about 0.0344.
float smoothstep (float p)
{
    return p * p * (3.0f - 2.0f * p);
}

// A voice: its switch, its level and two other settings (all 0 to 100, default 25).
class VoiceSwitch : public ::testing::Test
{
protected:
    VoiceSwitch()
    {
        for (FloatParameter* p : { (FloatParameter*) &active, (FloatParameter*) &level, (FloatParameter*) &jump1, (FloatParameter*) &jump2 })
            p->prepare (48000.0f);
        // Linking is what lets a switching ramp of active reach the other three. Without it,
        // active ramps on its own, as in UnlinkedSwitchesAndMetaFlag.
        active.setLinkedParameters (&level, &jump1, &jump2);
    }

    // What a snapshot recall does: a ramp of every parameter, the switch first.
    void recall (float on, float levelValue, float jump1Value, float jump2Value)
    {
        active.startRamp (on, step);
        level.startRamp (levelValue, step);
        jump1.startRamp (jump1Value, step);
        jump2.startRamp (jump2Value, step);
    }

    void advance()
    {
        for (FloatParameter* p : { (FloatParameter*) &active, (FloatParameter*) &level, (FloatParameter*) &jump1, (FloatParameter*) &jump2 })
            p->advanceBlock();
    }

    bool isOn() const { return active.convertFrom0to1 (active.getValue()) == 1.0f; }

    // A ramp covers 1 / 0.125 = 8 advances. The tests spend them as one advance followed by a loop
    // of seven.
    static constexpr float step = 0.125f; // eight blocks

    ActiveParameter active { "active", "Active", {}, false, 100000.0f };
    // Range 0 to 100, so a recalled 80 is the normalised value 0.8.
    test::ProbeParameter level, jump1, jump2;
};

} // namespace

TEST_F (VoiceSwitch, SwitchingOnFadesTheLevelInAndJumpsTheOthers)
{
    EXPECT_NO_ALLOCATION ({
        recall (1.0f, 80.0f, 70.0f, 10.0f);
        advance();
    });
    EXPECT_TRUE (isOn()) << "on at the first step";
    EXPECT_FLOAT_EQ (level.getValue(), 0.8f * smoothstep (step)) << "from 0, not from 0.25";
    EXPECT_EQ (jump1.getValue(), 0.7f);
    EXPECT_EQ (jump2.getValue(), 0.1f);

    for (int i = 0; i < 7; ++i)
        advance();
    EXPECT_EQ (level.getValue(), 0.8f);
    EXPECT_EQ (active.getValue(), 1.0f);
}

TEST_F (VoiceSwitch, SwitchingOffFadesTheLevelOutAndHoldsTheOthers)
{
    active.setValue (1.0f);
    level.setValue (0.8f);
    jump1.setValue (0.7f);
    jump2.setValue (0.1f);

    bool stayedOn = true;
    EXPECT_NO_ALLOCATION ({
        recall (0.0f, 60.0f, 20.0f, 90.0f);
        for (int i = 0; i < 7; ++i)
        {
            advance();
            stayedOn = stayedOn && isOn();
        }
        advance();
    });
    EXPECT_TRUE (stayedOn) << "the switch stays on until the morph ends";
    EXPECT_FALSE (isOn());
    EXPECT_EQ (level.getValue(), 0.0f) << "to 0, not to the recalled level";
    EXPECT_EQ (jump1.getValue(), 0.7f);
    EXPECT_EQ (jump2.getValue(), 0.1f);
    // The held settings are left with no ramp, so their recalled targets 0.2 and 0.9 are never
    // reached.
    EXPECT_EQ (jump1.rampStep.load(), 0.0f);
}

TEST_F (VoiceSwitch, NoOneShotsWithoutASwitchingRamp)
{
    struct Case { const char* what; float switchValue; float target; };
    const Case cases[] = {
        { "on stays on", 1.0f, 1.0f },
        { "off stays off", 0.0f, 0.0f },
        { "toward on from a value above 0", 0.5f, 1.0f },
    };
    for (const auto& c : cases)
    {
        active.setValue (c.switchValue);
        active.startRamp (c.target, step);
        // None of these three cases ramps from off to on or from on to off, so no pending start,
        // target or step reaches the linked parameters.
        EXPECT_FALSE (level.pendingStart.load().has_value()) << c.what;
        EXPECT_FALSE (level.pendingTarget.load().has_value()) << c.what;
        EXPECT_FALSE (jump1.pendingStep.load().has_value()) << c.what;
        EXPECT_FALSE (jump2.pendingStep.load().has_value()) << c.what;
    }

    // The linked parameters then ramp as usual.
    level.setValue (0.8f);
    level.startRamp (60.0f, step);
    level.advanceBlock();
    // With no switch ramp, the level fades normally from 0.8 toward 0.6. After one block it is 0.8
    // − 0.2 × 0.043 ≈ 0.7914.
    EXPECT_FLOAT_EQ (level.getValue(), 0.8f - 0.2f * smoothstep (step));
}

TEST (ActiveParameter, UnlinkedSwitchesAndMetaFlag)
{
    ActiveParameter active { "active", "Active", {}, true, 100000.0f };
    // With nothing linked, the ramp to 0 is overridden by setValue, and the ramp to 1 with step 1
    // finishes in a single advance.
    active.startRamp (0.0f, 1.0f);
    active.setValue (0.0f);
    active.startRamp (1.0f, 1.0f);
    active.advanceBlock();
    EXPECT_EQ (active.getValue(), 1.0f);

    // The switch reports itself as a meta parameter; a plain BoolParameter does not.
    EXPECT_TRUE (active.isMetaParameter());
    BoolParameter plain { "b", "B", {}, false, 1.0f };
    EXPECT_FALSE (plain.isMetaParameter());
}

} // namespace tep
