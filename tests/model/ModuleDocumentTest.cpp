/*
 * Checks the lock flag of a module document through a host wired to an undo manager. The document
 * starts unlocked with no undo step, and each toggle records one named undoable step that flips
 * both isLocked and the locked property of the state tree. Replacing the state adopts the incoming
 * tree's lock, or unlocked when that tree has no such property.
 */
#include <gtest/gtest.h>

#include "model/FastMath.h"
#include "MappedHost.h"

namespace tep
{
namespace
{

class ModuleDocumentTest : public ::testing::Test
{
protected:
    juce::UndoManager undoManager;
    // The host gets the fixture's undo manager, so document edits are recorded there and the tests
    // can undo and redo them; undoManager is declared first so that it exists before the host is
    // built.
    test::MappedHost host { &undoManager };
    ModuleDocument& document = host.document;
};

TEST_F (ModuleDocumentTest, StartsUnlockedWithoutAnUndoStep)
{
    EXPECT_TRUE (document.state[ids::locked].isBool());
    EXPECT_FALSE ((bool) document.state[ids::locked]);
    EXPECT_FALSE (document.isLocked());
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_FALSE (document.isModified());
}

TEST_F (ModuleDocumentTest, ToggleLockedIsOneUndoableStepMirroredInTheFlag)
{
    document.toggleLocked ("band 1");
    EXPECT_TRUE (document.isLocked());
    EXPECT_TRUE ((bool) document.state[ids::locked]);
    EXPECT_EQ (undoManager.getUndoDescription(), "lock band 1");

    undoManager.undo();
    EXPECT_FALSE (document.isLocked());
    EXPECT_FALSE (undoManager.canUndo());

    undoManager.redo();
    EXPECT_TRUE (document.isLocked());

    document.toggleLocked ("band 1");
    EXPECT_FALSE (document.isLocked());
    EXPECT_EQ (undoManager.getUndoDescription(), "unlock band 1");
}

TEST_F (ModuleDocumentTest, ReplacementTakesTheIncomingLock)
{
    auto locked = document.state.createCopy();
    locked.setProperty (ids::locked, true, nullptr);
    ASSERT_FALSE (document.replaceState (locked).has_value());
    EXPECT_TRUE (document.isLocked());

    // The lock now edits the new root.
    document.toggleLocked ("band 1");
    // The tree handed to replaceState now reads false, so the toggle edited that very tree: the
    // document holds it rather than a copy of it.
    EXPECT_FALSE ((bool) locked[ids::locked]);
    EXPECT_FALSE (document.isLocked());
    undoManager.undo();
    EXPECT_TRUE (document.isLocked());

    auto without = document.state.createCopy();
    without.removeProperty (ids::locked, nullptr);
    ASSERT_FALSE (document.replaceState (without).has_value());
    // Without the property the result is unlocked, even though the root being replaced was locked.
    EXPECT_FALSE (document.isLocked());
}

} // namespace
} // namespace tep
