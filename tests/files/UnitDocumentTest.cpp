/*
 * Tests the preset snapshots kept by UnitDocument: writing and clearing them with undo and redo,
 * reading them from hand-made trees, following a replaced state tree, and recalling them through
 * RecallScope, including from a second thread. The fixture builds a UnitHost around an UndoManager
 * and registers a CountingListener that tallies notifications. Small helpers flatten a Preset into
 * ids or values and build PARAM or DATA elements. The test thread plays the message thread, while
 * recalls run either inline inside a scope or on a separate std::thread.
 */
#include <gtest/gtest.h>

#include "UnitHost.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

#include <thread>

namespace tep
{
namespace
{

using common::UnitDocument;

// Counts each presetsChanged call and keeps the written indices in call order, so tests can check
// both how often and which slot was written.
class CountingListener : public UnitDocument::Listener
{
public:
    void presetsChanged() override { ++changes; }
    void presetWritten (int n) override { written.push_back (n); }

    int changes = 0;
    std::vector<int> written;
};

// Returns the first matching parameter value, or -1 when the id is absent; no test stores -1, so
// it cannot be mistaken for a real value.
float valueOf (const UnitDocument::Preset& preset, const juce::Identifier& id)
{
    for (const auto& [entryId, value] : preset.parameters)
        if (entryId == id)
            return value;
    return -1.0f;
}

// Parameter ids come before data ids, so an expected list such as {"on","gain","mix","colour"}
// checks the order within each group and also which entries are data.
std::vector<juce::String> idsOf (const UnitDocument::Preset& preset)
{
    std::vector<juce::String> result;
    for (const auto& entry : preset.parameters)
        result.push_back (entry.first.toString());
    for (const auto& entry : preset.data)
        result.push_back (entry.first.toString());
    return result;
}

std::vector<juce::String> childNames (const juce::ValueTree& tree)
{
    std::vector<juce::String> result;
    for (const auto& child : tree)
        result.push_back (child.getType().toString());
    return result;
}

// Builds an element carrying "id" and "value" properties; the tests pass string values so they can
// check how readPreset converts them.
juce::ValueTree entry (const juce::Identifier& type, const juce::String& id, const juce::var& value)
{
    juce::ValueTree tree (type);
    tree.setProperty ("id", id, nullptr);
    tree.setProperty ("value", value, nullptr);
    return tree;
}

class UnitDocumentTest : public ::testing::Test
{
protected:
    // The listener is added before each test body and removed after it, so every test starts its
    // counts at zero.
    void SetUp() override { host.document.addListener (&listener); }
    void TearDown() override { host.document.removeListener (&listener); }

    // Declared before host because members are built in declaration order, and host is constructed
    // with this manager's address.
    juce::UndoManager undoManager;
    test::UnitHost host { &undoManager };
    UnitDocument& document = host.document;
    CountingListener listener;
};

TEST_F (UnitDocumentTest, StartsWithAnEmptyPresetsElementAndNoUserSnapshots)
{
    const auto presets = document.state.getChildWithName ("presets");
    ASSERT_TRUE (presets.isValid());
    EXPECT_EQ (presets.getNumChildren(), 0);
    for (int n = 0; n < UnitDocument::numPresets; ++n)
        EXPECT_FALSE (document.hasPreset (n));
    // A fresh document has created no undo step, not even for adding the presets element.
    EXPECT_FALSE (undoManager.canUndo());
}

TEST_F (UnitDocumentTest, WrittenSnapshotsFollowTheTreeThroughUndoAndRedo)
{
    host.setPlain ("gain", 8.0f);
    host.setPlain ("on", 1.0f);
    document.writePreset (3);

    // Undo descriptions number the slots from one, so slot 3 reads as "Preset 4".
    EXPECT_EQ (undoManager.getUndoDescription(), "write Preset 4");
    EXPECT_EQ (listener.written, std::vector<int> { 3 });
    ASSERT_TRUE (document.hasPreset (3));
    // Stored: the switch first, then the others in order, then the data; nothing excluded.
    EXPECT_EQ (idsOf (*document.getUserPreset (3)), (std::vector<juce::String> { "on", "gain", "mix", "colour" }));
    EXPECT_FLOAT_EQ (valueOf (*document.getUserPreset (3), "gain"), 8.0f);

    const auto element = document.getPresetsTree().getChildWithName ("preset_3");
    // The slot is stored as an element named preset_3, with one child per entry in the same order
    // that idsOf reports.
    EXPECT_EQ (childNames (element), (std::vector<juce::String> { "PARAM", "PARAM", "PARAM", "DATA" }));
    EXPECT_FALSE (element.getChild (0).hasProperty (ids::locked));

    // Overwriting keeps one element; undo brings back the previous record.
    host.setPlain ("gain", 2.0f);
    // Three undoable writes follow, so the three undos below reverse the rewrite of slot 3, then
    // the write of slot 0, then the first write of slot 3.
    document.writePreset (0);
    document.writePreset (3);
    EXPECT_EQ (childNames (document.getPresetsTree()), (std::vector<juce::String> { "preset_0", "preset_3" }));
    EXPECT_FLOAT_EQ (valueOf (*document.getUserPreset (3), "gain"), 2.0f);

    undoManager.undo();
    EXPECT_FLOAT_EQ (valueOf (*document.getUserPreset (3), "gain"), 8.0f);
    undoManager.undo();
    EXPECT_FALSE (document.hasPreset (0));
    undoManager.undo();
    EXPECT_FALSE (document.hasPreset (3));
    EXPECT_EQ (document.getPresetsTree().getNumChildren(), 0);

    // Redo reapplies only the first write, so gain is back to 8.
    undoManager.redo();
    ASSERT_TRUE (document.hasPreset (3));
    EXPECT_FLOAT_EQ (valueOf (*document.getUserPreset (3), "gain"), 8.0f);

    document.clearPreset (3);
    EXPECT_EQ (undoManager.getUndoDescription(), "clear Preset 4");
    EXPECT_FALSE (document.hasPreset (3));
    undoManager.undo();
    EXPECT_TRUE (document.hasPreset (3));
    // Nine snapshot changes happened in this test; the bound only requires more than six
    // notifications.
    EXPECT_GT (listener.changes, 6);
}

TEST_F (UnitDocumentTest, LockedAndExcludedEntriesNeverEnterASnapshot)
{
    // Locking the host's gain node keeps gain out of the snapshot, while the other entries are
    // still stored.
    host.node ("gain").setProperty (ids::locked, true, nullptr);
    document.writePreset (1);
    EXPECT_EQ (idsOf (*document.getUserPreset (1)), (std::vector<juce::String> { "on", "mix", "colour" }));

    // Read from a hand-made element: unknown ids, other element types and excluded ids are dropped,
    // a text "locked" counts, the switch moves to the front and values come back as floats.
    juce::ValueTree tree ("preset_0");
    tree.appendChild (entry (ids::PARAM, "mix", "0.25"), nullptr);
    tree.appendChild (entry (ids::PARAM, "preset", "3.0"), nullptr);
    tree.appendChild (entry (ids::PARAM, "nonsense", "1.0"), nullptr);
    tree.appendChild (entry (ids::DATA, "editorAspectRatio", "2.0"), nullptr);
    tree.appendChild (entry (ids::PARAM, "gain", "7.0").setProperty (ids::locked, "1", nullptr), nullptr);
    tree.appendChild (entry ("OTHER", "gain", "7.0"), nullptr);
    // An entry with an empty id is dropped as well; the expected list below shows every dropped
    // entry.
    tree.appendChild (entry (ids::PARAM, "", "1.0"), nullptr);
    tree.appendChild (entry (ids::PARAM, "on", "1.0"), nullptr);
    tree.appendChild (entry (ids::DATA, "colour", "blue"), nullptr);

    const auto preset = UnitDocument::readPreset (document, tree);
    EXPECT_EQ (idsOf (preset), (std::vector<juce::String> { "on", "mix", "colour" }));
    EXPECT_FLOAT_EQ (valueOf (preset, "mix"), 0.25f);
    // Data values keep their var instead of becoming floats, so "blue" comes back as text.
    EXPECT_EQ (preset.data[0].second.toString(), "blue");
}

TEST_F (UnitDocumentTest, ReplacedStateIsMirroredAndOnlySnapshotElementsCount)
{
    document.writePreset (3);
    const auto changesBefore = listener.changes;

    // Works on a copy, so the document's current tree is untouched until replaceState adopts the
    // copy.
    auto incoming = document.state.createCopy();
    auto presets = incoming.getChildWithName ("presets");
    presets.removeAllChildren (nullptr);
    juce::ValueTree one ("preset_1");
    one.appendChild (entry (ids::PARAM, "gain", "9.5"), nullptr);
    presets.appendChild (one, nullptr);
    presets.appendChild (juce::ValueTree ("preset_9"), nullptr);
    presets.appendChild (juce::ValueTree ("something"), nullptr);

    // An empty optional means the replacement was accepted.
    ASSERT_FALSE (document.replaceState (incoming).has_value());
    EXPECT_TRUE (document.hasPreset (1));
    EXPECT_FLOAT_EQ (valueOf (*document.getUserPreset (1), "gain"), 9.5f);
    // The old snapshot 3 is not in the new patch.
    EXPECT_FALSE (document.hasPreset (3));
    // Swapping the whole tree gives exactly one notification, even though the old slot 3 vanished
    // and slot 1 appeared.
    EXPECT_EQ (listener.changes, changesBefore + 1);

    // The new element is followed; other names and deeper changes are not.
    presets.appendChild (juce::ValueTree ("preset_x"), nullptr);
    presets.getChildWithName ("preset_1").appendChild (entry (ids::PARAM, "mix", "0.1"), nullptr);
    // Neither the preset_x element nor the entry added inside preset_1 notifies, and preset_1 is
    // not re-read, so it keeps its single parameter.
    EXPECT_EQ (listener.changes, changesBefore + 1);
    EXPECT_EQ (document.getUserPreset (1)->parameters.size(), 1u);

    // The local handle shares data with the adopted tree, so removing the followed element here
    // clears slot 1 and notifies.
    presets.removeChild (presets.getChildWithName ("preset_1"), nullptr);
    EXPECT_FALSE (document.hasPreset (1));
    EXPECT_EQ (listener.changes, changesBefore + 2);

    // A tree without "presets" gets an empty one, without an undo step.
    undoManager.clearUndoHistory();
    auto bare = document.state.createCopy();
    bare.removeChild (bare.getChildWithName ("presets"), nullptr);
    ASSERT_FALSE (document.replaceState (bare).has_value());
    EXPECT_TRUE (document.state.getChildWithName ("presets").isValid());
    EXPECT_FALSE (undoManager.canUndo());
    document.writePreset (2);
    // The write shows up through the bare handle, because the document adopted that shared tree.
    EXPECT_TRUE (bare.getChildWithName ("presets").getChildWithName ("preset_2").isValid());
}

TEST_F (UnitDocumentTest, RecalledDataReachesTheDocumentOnTheMessageThread)
{
    document.setValueWithoutUndo ("colour", "blue");
    document.writePreset (2);
    document.setValueWithoutUndo ("colour", "red");

    {
        UnitDocument::RecallScope scope (document);
        // Setting the pending record inside the scope must not allocate, and the data is not
        // applied when the scope ends: colour stays red until the message loop runs.
        EXPECT_NO_ALLOCATION (scope.setPendingPreset (scope.getPreset (2)));
    }
    EXPECT_EQ (host.node ("colour")["value"].toString(), "red");
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return host.node ("colour")["value"].toString() == "blue"; }));

    // A record without data changes no data.
    document.setValueWithoutUndo ("colour", "green");
    {
        UnitDocument::RecallScope scope (document);
        // Slot 5 was never written, so the recalled record carries no data and leaves colour
        // green.
        scope.setPendingPreset (scope.getPreset (5));
    }
    // The document's poll has come and gone.
    ASSERT_TRUE (test::catchUp());
    EXPECT_EQ (host.node ("colour")["value"].toString(), "green");
}

TEST_F (UnitDocumentTest, ReplacedRecordOutlivesTheRecallThatHoldsIt)
{
    host.setPlain ("gain", 8.0f);
    document.writePreset (4);

    const UnitDocument::Preset* held = nullptr;
    {
        UnitDocument::RecallScope scope (document);
        // The reference points into the record the scope obtained; the rewrite and the clear below
        // retire records instead of freeing them while the scope is open, which gives the count of
        // two.
        held = &scope.getPreset (4);

        // The message thread rewrites and then clears the snapshot while the recall reads it.
        host.setPlain ("gain", 3.0f);
        document.writePreset (4);
        document.clearPreset (4);

        EXPECT_FLOAT_EQ (valueOf (*held, "gain"), 8.0f);
        EXPECT_EQ (document.getNumRetiredPresets(), 2u);
        scope.setPendingPreset (*held);
    }

    // Freed once no recall runs, except the pending record, whose data the poll still applies.
    document.applyPendingPresetData();
    EXPECT_EQ (document.getNumRetiredPresets(), 1u);
    EXPECT_FLOAT_EQ (valueOf (*held, "gain"), 8.0f);

    {
        UnitDocument::RecallScope scope (document);
        // Slot 4 is cleared, so this pending record replaces the held one, and after the next
        // apply nothing retired remains.
        scope.setPendingPreset (scope.getPreset (4));
    }
    document.applyPendingPresetData();
    EXPECT_EQ (document.getNumRetiredPresets(), 0u);
}

TEST_F (UnitDocumentTest, RecallsOnAnotherThreadAlwaysReadWholeRecords)
{
    // Each write stores gain and mix with gain = 10 * mix; a recall that saw a freed or half-made
    // record would find them apart.
    std::atomic<bool> done { false };
    std::atomic<int> mismatches { 0 };
    std::atomic<int> reads { 0 };

    std::thread audio ([&] {
        while (! done.load())
        {
            UnitDocument::RecallScope scope (document);
            const auto& preset = scope.getPreset (6);
            // An empty record means slot 6 was cleared or not yet written, so it is skipped rather
            // than counted.
            if (! preset.parameters.empty() && std::abs (valueOf (preset, "gain") - 10.0f * valueOf (preset, "mix")) > 1e-4f)
                ++mismatches;
            scope.setPendingPreset (preset);
            ++reads;
        }
    });

    // Runs at least 2000 writes and keeps going until the audio thread has read 1000 times, so the
    // threads overlap; for example i = 57 writes mix 0.57 and gain 5.7.
    for (int i = 0; i < 2000 || reads.load() < 1000; ++i)
    {
        const auto mix = (float) (i % 100) / 100.0f;
        host.setPlain ("mix", mix);
        host.setPlain ("gain", 10.0f * mix);
        document.writePreset (6);
        // Clearing every seventh round and applying every third round mixes retirement with
        // freeing while recalls are running.
        if (i % 7 == 0)
            document.clearPreset (6);
        if (i % 3 == 0)
            document.applyPendingPresetData();
    }

    done.store (true);
    audio.join();
    EXPECT_EQ (mismatches.load(), 0);

    document.applyPendingPresetData();
    // At most one record can stay retired: the one still pending from the audio thread's last
    // recall.
    EXPECT_LE (document.getNumRetiredPresets(), 1u);
}

} // namespace
} // namespace tep
