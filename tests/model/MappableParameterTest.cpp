/*
 * Tests how a mapped parameter ties its value to a document node, using a fixture host that
 * provides the "gain" parameter and that parameter's ValueTree node. The tests cover listener
 * registration, handing learn requests to the document's listeners, and naming the undo
 * transactions for removals. Reset must clear the mapping, automation and lock inside one host
 * gesture and one undoable transaction. The lock flag read by the audio thread must follow edits
 * at once, including undo, redo and state replacement, without waiting on a message loop. Long
 * names are built from the parameter's owner in a chain of units.
 */
#include <gtest/gtest.h>

#include "model/FastMath.h"
#include "support/ParameterHost.h"
#include "MappedHost.h"

#include <memory>
#include <vector>

namespace tep
{
namespace
{

// Counts every change notification, including the call that the parameter makes as soon as a
// listener is added.
struct CountingListener : MappableParameter::Listener
{
    void parameterChanged() override { ++calls; }
    int calls = 0;
};

// Records each parameter that a learn request is raised for, in order.
struct LearnRecorder : MappedDocument::Listener
{
    void learnRequested (FloatParameter* p) override { requested.push_back (p); }
    std::vector<FloatParameter*> requested;
};

// Members are initialised in declaration order. The undo manager therefore exists before the host
// receives its address, and the host exists before the parameter and node are taken from it.
class MappableParameterTest : public ::testing::Test
{
protected:
    juce::UndoManager undoManager;
    test::MappedHost host { &undoManager };
    FloatParameter& gain = host.param ("gain");
    juce::ValueTree gainNode = host.node ("gain");
};

TEST_F (MappableParameterTest, ListenerIsCalledOnceWhenAddedAndKeptOnce)
{
    CountingListener listener;
    gain.addListener (&listener);
    EXPECT_EQ (listener.calls, 1);

    // Adding the same listener a second time notifies it again. The next change shows that it is
    // still held only once.
    gain.addListener (&listener);
    EXPECT_EQ (listener.calls, 2);

    struct Learner : MappableParameter::AssignmentLearner
    {
    } learner;
    gain.setAssignmentLearner (&learner);
    EXPECT_EQ (gain.getAssignmentLearner(), &learner);
    // A single change gives exactly one more call; a duplicate entry would have made the count 4.
    EXPECT_EQ (listener.calls, 3) << "one entry, called once";

    gain.removeListener (&listener);
    gain.setAssignmentLearner (nullptr);
    EXPECT_EQ (listener.calls, 3);

    // Passing a null listener must go through without failing the test.
    gain.addListener (static_cast<MappableParameter::Listener*> (nullptr));
}

TEST_F (MappableParameterTest, LearnMidiAsksTheDocumentsListenersForThisParameter)
{
    LearnRecorder recorder;
    host.document.addListener (&recorder);

    gain.learnMidi();

    EXPECT_EQ (recorder.requested, (std::vector<FloatParameter*> { &gain }));
    host.document.removeListener (&recorder);
}

TEST_F (MappableParameterTest, RemovingAMappingNamesItsTransactionAfterTheParameter)
{
    // These properties are set without an undo manager, so only the removals below enter the undo
    // history.
    gainNode.setProperty (ids::midi, "1/cc:7", nullptr);
    gainNode.setProperty (ids::automation, 3, nullptr);

    gain.removeMidiMapping (true);
    EXPECT_FALSE (gainNode.hasProperty (ids::midi));
    EXPECT_EQ (undoManager.getUndoDescription(), "remove midi mapping for 'Gain'");

    // After the document is named, the transaction name uses the long name, which now includes the
    // document's name.
    host.document.setName ("EQ 1");
    gain.removeAutomation (true);
    EXPECT_FALSE (gainNode.hasProperty (ids::automation));
    EXPECT_EQ (undoManager.getUndoDescription(), "remove automation for 'Gain (EQ 1)'");

    // The two undos reverse the two removals in order, which brings back both properties.
    EXPECT_TRUE (undoManager.undo());
    EXPECT_TRUE (undoManager.undo());
    EXPECT_EQ (gainNode[ids::midi].toString(), "1/cc:7");
    EXPECT_EQ ((int) gainNode[ids::automation], 3);
}

TEST_F (MappableParameterTest, TransactionIsBegunOnlyWhenAsked)
{
    // Begun even when there is nothing to remove.
    gain.removeMidiMapping (true);
    EXPECT_EQ (undoManager.getCurrentTransactionName(), "remove midi mapping for 'Gain'");

    undoManager.beginNewTransaction ("earlier");
    host.node ("mix").setProperty (ids::midi, "1/cc:1", &undoManager);
    gainNode.setProperty (ids::midi, "1/cc:7", nullptr);

    // With false, no transaction is begun, so the removal joins the "earlier" transaction. One
    // undo then reverses both this removal and the edit to "mix".
    gain.removeMidiMapping (false);
    EXPECT_EQ (undoManager.getUndoDescription(), "earlier");
    EXPECT_TRUE (undoManager.undo());
    EXPECT_EQ (gainNode[ids::midi].toString(), "1/cc:7");
    EXPECT_FALSE (host.node ("mix").hasProperty (ids::midi));
}

TEST_F (MappableParameterTest, ResetUnmapsUnlocksAndMovesToTheDefaultInOneGesture)
{
    gainNode.setProperty (ids::midi, "1/cc:7", nullptr);
    gainNode.setProperty (ids::automation, 3, nullptr);
    gainNode.setProperty (ids::locked, true, nullptr);
    gain.setValueNotifyingHost (0.9f);
    // As the value-tree state's timer would: a property change on the node makes it read "value".
    host.document.flushParameterValues();
    // Clearing the history means that only what reset records can be undone afterwards.
    undoManager.clearUndoHistory();

    struct PropertyRecorder : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override
        {
            // Changes to the value property are skipped, so only the changes made by the mapping
            // and the lock are recorded.
            if (p != Document::valueProperty)
                events.push_back (p.toString());
        }
        std::vector<juce::String> events;
    } properties;
    gainNode.addListener (&properties);

    struct GestureRecorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override { events.push_back ("value " + juce::String (v)); }
        void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }
        std::vector<juce::String> events;
    } gestures;
    gain.addListener (&gestures);

    undoManager.beginNewTransaction ("reset");
    gain.reset();

    // The properties are removed in this order, and the value change is reported between the start
    // and end of one gesture.
    EXPECT_EQ (properties.events, (std::vector<juce::String> { "automation", "midi", "locked" }));
    EXPECT_EQ (gestures.events, (std::vector<juce::String> { "begin", "value 0.5", "end" }));
    EXPECT_EQ (gain.getValue(), 0.5f);
    EXPECT_FALSE (gain.isLocked());

    gain.removeListener (&gestures);
    gainNode.removeListener (&properties);

    EXPECT_EQ (undoManager.getUndoDescription(), "reset");
    EXPECT_TRUE (undoManager.undo());
    // With nothing left to undo after one undo, the reset was recorded as a single transaction.
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_EQ (gainNode[ids::midi].toString(), "1/cc:7");
    EXPECT_EQ ((int) gainNode[ids::automation], 3);
    EXPECT_TRUE (gain.isLocked());
}

TEST_F (MappableParameterTest, LockCopyForTheAudioThreadFollowsEveryEditAtOnce)
{
    // No message loop runs here: the copy must not wait for an asynchronous value notification.
    undoManager.beginNewTransaction ("lock");
    gain.getLockedValue() = true;
    EXPECT_TRUE (gain.isLocked());

    EXPECT_TRUE (undoManager.undo());
    EXPECT_FALSE (gain.isLocked());
    EXPECT_TRUE (undoManager.redo());
    EXPECT_TRUE (gain.isLocked());

    auto replacement = host.document.state.createCopy();
    // The lock is cleared only in the copy, so the parameter can change only through replaceState.
    replacement.getChildWithProperty (Document::idProperty, "gain").setProperty (ids::locked, false, nullptr);
    // The test requires replaceState to return no value before checking that the lock copy
    // followed the replaced state.
    ASSERT_FALSE (host.document.replaceState (replacement).has_value());
    EXPECT_FALSE (gain.isLocked());
}

// A parameter with no document accepts the mapping calls. Reset still returns it to its default of
// 0.25 and unlocks it, and both names fall back to the parameter's own name.
TEST (MappableParameterUnbound, WorksAsAValueHolder)
{
    test::ParameterHost host;
    auto& p = host.add (std::make_unique<FloatParameter> ("p", "Pitch", "", juce::NormalisableRange<float> (0.0f, 1.0f),
                                                          0.25f, 0.01f));
    p.setValueNotifyingHost (1.0f);
    p.getLockedValue() = true;

    p.removeMidiMapping (true);
    p.learnMidi();
    p.reset();

    EXPECT_EQ (p.getValue(), 0.25f);
    EXPECT_FALSE (p.isLocked());
    EXPECT_EQ (p.getLongName(), "Pitch");
    EXPECT_EQ (p.getMappingDisplayName(), "Pitch");
}

// The long name tells units of a chain apart by type, and by number within a type.
TEST (MappableParameterLongName, NamesTheOwnerInItsChain)
{
    // When only one unit is in the chain, no owner is added to the name. Units of different types
    // are named by type. Units of the same type are numbered by their position within that type,
    // so the third unit in band, delay, band becomes "band 2".
    struct Case
    {
        std::vector<const char*> chain;
        int unit;
        const char* expected;
    };
    const Case cases[] = {
        { { "band" }, 0, "Gain" },
        { { "band", "delay" }, 0, "Gain (band)" },
        { { "band", "delay" }, 1, "Gain (delay)" },
        { { "band", "band" }, 0, "Gain (band 1)" },
        { { "band", "band" }, 1, "Gain (band 2)" },
        { { "band", "delay", "band" }, 2, "Gain (band 2)" },
    };

    juce::UndoManager undoManager;
    for (const auto& c : cases)
    {
        juce::ValueTree chain ("units");
        std::vector<std::unique_ptr<test::MappedHost>> hosts;
        for (auto* type : c.chain)
        {
            hosts.push_back (std::make_unique<test::MappedHost> (&undoManager, type));
            chain.appendChild (hosts.back()->document.state, nullptr);
        }

        auto& gain = hosts[(size_t) c.unit]->param ("gain");
        EXPECT_EQ (gain.getLongName(), c.expected) << c.expected;
        EXPECT_EQ (gain.getMappingDisplayName(), c.expected) << c.expected;
    }

    // A display name wins over the chain; outside a chain there is no owner.
    test::MappedHost named (&undoManager);
    test::MappedHost other (&undoManager);
    juce::ValueTree chain ("units");
    chain.appendChild (named.document.state, nullptr);
    chain.appendChild (other.document.state, nullptr);
    named.document.setName ("Sweep");
    EXPECT_EQ (named.param ("mix").getLongName(), "Mix (Sweep)");

    // A host that was never added to a chain shows just the parameter's name.
    test::MappedHost alone (&undoManager);
    EXPECT_EQ (alone.param ("mix").getLongName(), "Mix");
}

} // namespace
} // namespace tep
