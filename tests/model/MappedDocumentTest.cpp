/*
 * Tests how a module document ties its float parameters to their state nodes and tells listeners
 * about mapping changes. MappingRecorder turns each listener callback into a line of text so a
 * test can compare whole call sequences. The fixture builds a MappedHost sharing one undo manager,
 * registers the recorder in SetUp, and drains what registration itself reports so each test starts
 * from an empty record. Tests cover binding, published and ignored edits, late listeners, state
 * replacement and renaming.
 */
#include <gtest/gtest.h>

#include "model/FastMath.h"
#include "MappedHost.h"

#include <vector>

namespace tep
{
namespace
{

// Records the mapping calls it receives as text, naming parameters by id.
struct MappingRecorder : MappedDocument::Listener
{
    void learnRequested (FloatParameter* p) override { add ("learn", p); }
    void midiMappingRemoved (FloatParameter* p) override { add ("midi removed", p); }
    void midiMappingChanged (FloatParameter* p, const juce::String& key) override { add ("midi " + key, p); }
    void automationRemoved (FloatParameter* p) override { add ("automation removed", p); }
    void automationChanged (FloatParameter* p, int slot) override { add ("automation " + juce::String (slot), p); }
    void nameChanged() override { calls.push_back ("name"); }

    // Each entry reads "id: what", so the expected sequences below list parameter id first, then
    // the event.
    void add (const juce::String& what, FloatParameter* p) { calls.push_back (p->getParameterID() + ": " + what); }

    // Hands back everything recorded so far and leaves the record empty, so consecutive checks
    // only see calls made in between.
    std::vector<juce::String> take() { return std::exchange (calls, {}); }

    std::vector<juce::String> calls;
};

using Calls = std::vector<juce::String>;

class MappedDocumentTest : public ::testing::Test
{
protected:
    juce::UndoManager undoManager;
    test::MappedHost host { &undoManager };
    ModuleDocument& document = host.document;
    MappingRecorder recorder;

    void SetUp() override
    {
        document.addListener (&recorder);
        // Adding a listener reports the current mappings at once, so this drains them before any
        // test runs.
        recorder.take();
    }

    void TearDown() override { document.removeListener (&recorder); }
};

TEST_F (MappedDocumentTest, BindingGivesEveryMappableParameterAnUnlockedNodeWithoutUndo)
{
    // Both float parameters must come out bound the same way.
    for (const auto* id : { "gain", "mix" })
    {
        const auto node = host.node (id);
        ASSERT_TRUE (node.hasProperty (ids::locked)) << id;
        EXPECT_TRUE (node[ids::locked].isBool()) << id;
        // A fresh binding leaves the parameter unlocked, stored as a real bool rather than a
        // missing or numeric value.
        EXPECT_FALSE ((bool) node[ids::locked]) << id;

        auto& p = host.param (id);
        EXPECT_EQ (p.getNode(), node) << id;
        EXPECT_EQ (p.getDocument(), &document) << id;
        EXPECT_EQ (p.getUndoManager(), &undoManager) << id;
    }

    // The framework parameter cannot be mapped, so its node gets no lock property, and binding
    // leaves neither undo history nor a modified flag.
    EXPECT_FALSE (host.node ("plain").hasProperty (ids::locked));
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_FALSE (document.isModified());

    // The lock is an undoable edit of the node.
    auto& gain = host.param ("gain");
    undoManager.beginNewTransaction ("locking Gain");
    // Writing through the parameter's lock value must change the node property itself.
    gain.getLockedValue() = true;
    EXPECT_TRUE ((bool) host.node ("gain")[ids::locked]);
    EXPECT_TRUE (undoManager.undo());
    EXPECT_FALSE (gain.isLocked());
}

TEST_F (MappedDocumentTest, MappingChangesOfParamChildrenArePublished)
{
    auto gain = host.node ("gain");
    auto mix = host.node ("mix");

    // These two sets fall in the undo manager's first transaction; the "unmap" transaction below
    // holds only the undoable midi removal.
    gain.setProperty (ids::midi, "1/cc:7", &undoManager);
    mix.setProperty (ids::automation, 4, &undoManager);
    undoManager.beginNewTransaction ("unmap");
    gain.removeProperty (ids::midi, &undoManager);
    // Passing no undo manager still publishes the removal, but keeps it out of the undo history.
    mix.removeProperty (ids::automation, nullptr);
    EXPECT_EQ (recorder.take(), (Calls { "gain: midi 1/cc:7", "mix: automation 4", "gain: midi removed",
                                         "mix: automation removed" }));

    // Undo reaches the listeners the same way.
    undoManager.undo();
    // Undoing "unmap" restores only the midi key; the automation removal was never recorded, so no
    // automation call follows.
    EXPECT_EQ (recorder.take(), (Calls { "gain: midi 1/cc:7" }));
}

TEST_F (MappedDocumentTest, OtherNodesAndParametersPublishNothing)
{
    // Each edit below touches something other than a mapping property on a bound param node: a
    // child of a param node, the document root, the unmappable parameter, a PARAM node with an
    // unknown id, and the lock property.
    juce::ValueTree modulation (ids::MODULATION);
    host.node ("gain").appendChild (modulation, nullptr);
    modulation.setProperty (ids::midi, "1/cc:7", nullptr);
    modulation.setProperty (ids::automation, 1, nullptr);

    document.state.setProperty (ids::midi, "1/cc:8", nullptr);
    host.node ("plain").setProperty (ids::midi, "1/cc:9", nullptr);

    juce::ValueTree stranger (ids::PARAM, { { "id", "nobody" } });
    document.state.appendChild (stranger, nullptr);
    stranger.setProperty (ids::midi, "1/cc:10", nullptr);

    host.node ("gain").setProperty (ids::locked, true, nullptr);

    EXPECT_TRUE (recorder.calls.empty());
}

TEST_F (MappedDocumentTest, NewListenerAloneIsToldEveryCurrentMapping)
{
    host.node ("gain").setProperty (ids::midi, "1/cc:7", nullptr);
    host.node ("mix").setProperty (ids::automation, 2, nullptr);
    recorder.take();

    MappingRecorder late;
    document.addListener (&late);

    // A new listener hears every mappable parameter in order, midi state before automation, with
    // "removed" for anything unmapped; listeners already registered hear nothing.
    EXPECT_EQ (late.take(), (Calls { "gain: midi 1/cc:7", "gain: automation removed", "mix: midi removed",
                                     "mix: automation 2" }));
    EXPECT_TRUE (recorder.calls.empty());

    // Added once: later changes arrive once.
    document.addListener (&late);
    late.take();
    host.node ("gain").removeProperty (ids::midi, nullptr);
    EXPECT_EQ (late.take(), (Calls { "gain: midi removed" }));
    document.removeListener (&late);
}

TEST_F (MappedDocumentTest, ReplacementRebindsAndRepublishes)
{
    auto incoming = document.state.createCopy();
    auto incomingGain = Document::findChildWithId (incoming, "gain");
    // The incoming tree drops the lock property, to show that replacement restores it as an
    // unlocked bool.
    incomingGain.removeProperty (ids::locked, nullptr);
    incomingGain.setProperty (ids::midi, "2/note:5", nullptr);
    document.setModified (true);

    // An empty optional means the replacement was accepted.
    ASSERT_FALSE (document.replaceState (incoming).has_value());

    EXPECT_EQ (recorder.take(), (Calls { "gain: midi 2/note:5", "gain: automation removed", "mix: midi removed",
                                         "mix: automation removed" }));
    // Accepting a new tree clears the modified flag set just before.
    EXPECT_FALSE (document.isModified());
    EXPECT_EQ (host.param ("gain").getNode(), incomingGain);
    EXPECT_FALSE ((bool) incomingGain[ids::locked]);
    EXPECT_TRUE (incomingGain[ids::locked].isBool());

    // Mapping changes on the new tree are followed; on the old one they are not.
    incomingGain.setProperty (ids::midi, "2/note:6", nullptr);
    EXPECT_EQ (recorder.take(), (Calls { "gain: midi 2/note:6" }));

    // A refused tree leaves the bindings alone.
    juce::ValueTree wrong ("Other");
    // A tree of another type is refused, with a value in the optional.
    EXPECT_TRUE (document.replaceState (wrong).has_value());
    EXPECT_EQ (host.param ("gain").getNode(), incomingGain);
    EXPECT_TRUE (recorder.calls.empty());
}

TEST_F (MappedDocumentTest, SetNameAlwaysTellsTheListeners)
{
    document.setName ("Sweep");
    // Setting the same name twice still notifies twice: there is no unchanged-name check.
    document.setName ("Sweep");
    EXPECT_EQ (recorder.take(), (Calls { "name", "name" }));
    EXPECT_EQ (document.getName(), "Sweep");
}

} // namespace
} // namespace tep
