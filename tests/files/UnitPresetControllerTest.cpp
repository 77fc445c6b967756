#include <gtest/gtest.h>

#include "UnitHost.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

namespace tep
{
namespace
{

using common::UnitDocument;

class UnitPresetControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Snapshot 0: gain 8, mix 0.2; snapshot 1: gain 1, mix 0.2.
        host.setPlain ("gain", 8.0f);
        host.setPlain ("mix", 0.2f);
        host.document.writePreset (0);
        host.setPlain ("gain", 1.0f);
        host.document.writePreset (1);
        host.setPlain ("gain", 5.0f);
        host.setPlain ("mix", 0.5f);
        // Nothing was recalled yet, so these were no interruptions.
        ASSERT_EQ (controller.currentIndex.load(), -1);
    }

    juce::UndoManager undoManager;
    test::UnitHost host { &undoManager };
    common::UnitPresetController& controller = host.controller;
    test::NotifierProbe probe { controller };
};

TEST_F (UnitPresetControllerTest, RecallMorphsUnlockedParametersAndCountsTheRamps)
{
    // A property change of a node makes the parameter take the node's value: bring it up to date.
    host.document.flushParameterValues();
    host.node ("mix").setProperty (ids::locked, true, &undoManager);
    probe.poll();

    EXPECT_NO_ALLOCATION (controller.recall (1, 0.25f));
    EXPECT_EQ (controller.currentIndex.load(), 0);
    EXPECT_EQ (controller.lastRecalledIndex.load(), 0);
    EXPECT_EQ (controller.activeRamps.load(), 1); // mix is locked
    EXPECT_TRUE (probe.poll());

    EXPECT_NO_ALLOCATION (host.advanceBlocks (3));
    EXPECT_EQ (controller.activeRamps.load(), 1);
    EXPECT_FALSE (probe.poll());
    host.advanceBlocks (1);
    EXPECT_EQ (controller.activeRamps.load(), 0);
    EXPECT_TRUE (probe.poll());
    EXPECT_FLOAT_EQ (host.plain ("gain"), 8.0f);
    EXPECT_FLOAT_EQ (host.plain ("mix"), 0.5f);

    // The same number again does nothing; 0 never recalls.
    host.setPlain ("gain", 5.0f);
    controller.recall (1, 0.25f);
    controller.recall (0, 0.25f);
    EXPECT_EQ (controller.activeRamps.load(), 0);
    EXPECT_FLOAT_EQ (host.plain ("gain"), 5.0f);
}

TEST_F (UnitPresetControllerTest, LoadRecallsAgainEvenWhenCurrent)
{
    controller.recall (2, 1.0f);
    host.advanceBlocks (1);
    host.setPlain ("gain", 4.0f);

    controller.loadPreset (1);
    EXPECT_EQ (undoManager.getUndoDescription(), "load Preset 2");
    EXPECT_EQ (controller.lastRecalledIndex.load(), -1);
    EXPECT_FLOAT_EQ (host.plain ("preset"), 2.0f);

    // What the wrapper reads next block: the number last recalled, now recalled again.
    controller.recall ((int) host.plain ("preset"), 1.0f);
    EXPECT_EQ (controller.activeRamps.load(), 1);
    host.advanceBlocks (1);
    EXPECT_FLOAT_EQ (host.plain ("gain"), 1.0f);

    undoManager.undo();
    EXPECT_FLOAT_EQ (host.plain ("preset"), 0.0f);
}

TEST_F (UnitPresetControllerTest, MovingARecalledParameterLeavesTheSnapshotOnce)
{
    controller.loadPreset (1);
    controller.recall ((int) host.plain ("preset"), 0.5f);
    host.advanceBlocks (2);
    probe.poll();

    host.setPlain ("mix", 0.9f);
    EXPECT_EQ (controller.currentIndex.load(), -1);
    EXPECT_EQ (controller.lastRecalledIndex.load(), 1);
    EXPECT_FLOAT_EQ (host.plain ("preset"), 0.0f);
    EXPECT_TRUE (probe.poll());
    // The tree follows on the message thread.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] {
        host.document.flushParameterValues();
        return (float) host.node ("preset")["value"] == 0.0f;
    }));

    probe.poll();
    host.setPlain ("mix", 0.3f);
    EXPECT_FALSE (probe.poll());

    // Parameters that snapshots never hold do not count as moving away.
    controller.recall (1, 1.0f);
    host.advanceBlocks (1);
    host.setPlain ("bypass", 1.0f);
    EXPECT_EQ (controller.currentIndex.load(), 0);
}

TEST_F (UnitPresetControllerTest, RecallWithoutDistanceStartsNoMorph)
{
    host.setPlain ("gain", 8.0f);
    host.setPlain ("mix", 0.2f);
    probe.poll();

    controller.recall (1, 0.1f);
    EXPECT_EQ (controller.activeRamps.load(), 0);
    EXPECT_EQ (controller.currentIndex.load(), 0);
    EXPECT_TRUE (probe.poll());
}

TEST_F (UnitPresetControllerTest, SecondRecallReplacesRunningMorphs)
{
    controller.recall (1, 0.1f);
    host.advanceBlocks (2);
    ASSERT_EQ (controller.activeRamps.load(), 2);

    controller.recall (2, 0.1f);
    EXPECT_EQ (controller.currentIndex.load(), 1);
    EXPECT_EQ (controller.activeRamps.load(), 2);

    host.advanceBlocks (10);
    EXPECT_EQ (controller.activeRamps.load(), 0);
    EXPECT_FLOAT_EQ (host.plain ("gain"), 1.0f);

    // A morph stopped by a change while it runs ends at the next block, where the change put it.
    controller.recall (1, 0.1f);
    ASSERT_EQ (controller.activeRamps.load(), 1);
    host.setPlain ("gain", 3.0f);
    host.advanceBlocks (1);
    EXPECT_EQ (controller.activeRamps.load(), 0);
    EXPECT_FLOAT_EQ (host.plain ("gain"), 3.0f);
}

TEST_F (UnitPresetControllerTest, RecallOfWhatTheValuesHoldStopsTheEarlierMorph)
{
    // The values are snapshot 2's; snapshot 1 is recalled with a long morph, which has hardly moved
    // them when snapshot 2 is recalled a block later.
    host.setPlain ("gain", 1.0f);
    host.setPlain ("mix", 0.2f);
    constexpr float slowStep = 1.0e-4f;

    controller.recall (1, slowStep);
    host.advanceBlocks (1);
    ASSERT_EQ (controller.activeRamps.load(), 1);
    ASSERT_NEAR (host.plain ("gain"), 1.0f, 1.0e-4f);

    EXPECT_NO_ALLOCATION (controller.recall (2, slowStep));
    EXPECT_EQ (controller.currentIndex.load(), 1);
    EXPECT_EQ (controller.activeRamps.load(), 0);

    host.advanceBlocks (2 * (int) (1.0f / slowStep));
    EXPECT_FLOAT_EQ (host.plain ("gain"), 1.0f);
    EXPECT_FLOAT_EQ (host.plain ("mix"), 0.2f);
    EXPECT_EQ (controller.currentIndex.load(), 1);
}

TEST_F (UnitPresetControllerTest, InstallingAStateIsNoInterruption)
{
    controller.recall (1, 1.0f);
    host.advanceBlocks (1);

    auto incoming = host.document.state.createCopy();
    Document::findChildWithId (incoming, "gain").setProperty ("value", 2.0, nullptr);
    ASSERT_FALSE (host.document.replaceState (incoming).has_value());
    EXPECT_FLOAT_EQ (host.plain ("gain"), 2.0f);
    EXPECT_EQ (controller.currentIndex.load(), 0);

    // Afterwards the controller listens again.
    host.setPlain ("gain", 6.0f);
    controller.recall (2, 1.0f);
    host.setPlain ("gain", 7.0f);
    EXPECT_EQ (controller.currentIndex.load(), -1);
}

TEST_F (UnitPresetControllerTest, ClearLeavesNoSnapshotCurrentInOneStep)
{
    controller.loadPreset (1);
    controller.recall ((int) host.plain ("preset"), 1.0f);
    host.advanceBlocks (1);

    controller.clearPreset (1);
    EXPECT_EQ (undoManager.getUndoDescription(), "clear Preset 2");
    EXPECT_EQ (controller.currentIndex.load(), -1);
    EXPECT_FLOAT_EQ (host.plain ("preset"), 0.0f);
    EXPECT_FALSE (host.document.hasPreset (1));

    undoManager.undo();
    EXPECT_TRUE (host.document.hasPreset (1));
    EXPECT_FLOAT_EQ (host.plain ("preset"), 2.0f);
}

} // namespace
} // namespace tep
