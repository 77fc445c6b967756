/*
 * Tests a MIDI control table that links each channel's controllers, notes and pitch wheel to
 * parameters whose nodes carry a MIDI key. The fixture builds two module chains and three mapped
 * documents and registers a test source module type. Tests put mappings on parameter nodes through
 * the undo manager, before or after `makeTable`, and the table is expected to follow those node
 * changes. Raw bytes go in through `handle`, and the tests check which parameter moves, what
 * `collectEchoes` sends back, the learn sequence, listener notification, module removal and what
 * destroying the table leaves behind.
 */
#include <gtest/gtest.h>

#include "engine/MidiControls.h"
#include "engine/ModulationTestSupport.h"
#include "engine/ModuleRegistry.h"
#include "model/FastMath.h"
#include "model/MappedHost.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace tep
{
namespace
{

using common::Mappings;
using common::MidiControls;
using common::ModulationGraphProcessor;

// Keeps the test source type registered for the fixture's lifetime.
struct RegisteredType
{
    // Only the address is stored, so the description must outlive this object; the fixture
    // declares `sourceType` before `registered` to keep that order.
    explicit RegisteredType (const ModuleDescription& d) : description (d)
    {
        common::getModulationDescriptions().push_back (&description);
    }

    ~RegisteredType()
    {
        auto& registry = common::getModulationDescriptions();
        // Erase-remove drops every entry equal to this address, so a second registration of the
        // same description would go too.
        registry.erase (std::remove (registry.begin(), registry.end(), &description), registry.end());
    }

    const ModuleDescription& description;
};

// Turns learn callbacks into readable strings made from the parameter's long name, so tests can
// compare whole sequences.
struct LearnRecorder : MidiControls::LearnListener
{
    void learnStarted (MidiControls::Learner* l) override
    {
        events.push_back ("started " + l->getParameter().getLongName());
    }

    void learnEnded (FloatParameter* p) override { events.push_back ("ended " + p->getLongName()); }

    // Hands back everything recorded and empties the list, so each check sees only the events
    // since the previous `take`.
    std::vector<juce::String> take() { return std::exchange (events, {}); }

    std::vector<juce::String> events;
};

struct ChangeCounter : Mappings::Listener
{
    // Counts notifications only; tests reset `count` after flushing pending messages so earlier
    // ones are not counted.
    void mappingsChanged() override { ++count; }
    int count = 0;
};

// Hears the values a parameter's listeners are told.
struct ValueListener : juce::AudioProcessorParameter::Listener
{
    // Only the value is kept; the parameter index and gesture changes are ignored.
    void parameterValueChanged (int, float v) override { values.push_back (v); }
    void parameterGestureChanged (int, bool) override {}
    std::vector<float> values;
};

using Events = std::vector<juce::String>;

class MidiControlsTest : public ::testing::Test
{
protected:
    // The document names show up in parameter long names, as the "Gain (Input)" strings in the
    // learn tests show.
    MidiControlsTest()
    {
        input.document.setName ("Input");
        output.document.setName ("Output");
        patch.document.setName ("Patch");
    }

    // Kept out of the constructor so a test can create mappings first and check that the table
    // picks up what already exists.
    void makeTable()
    {
        table = std::make_unique<MidiControls> (
            undoManager, *unitChain, *modulationChain,
            juce::Array<MappedDocument*> { &input.document, &output.document, &patch.document });
    }

    void map (FloatParameter& p, const juce::String& key)
    {
        // A fresh transaction per call makes one `undo` reverse exactly one mapping, together with
        // anything the table changed in response.
        undoManager.beginNewTransaction();
        auto node = p.getNode();
        // The key is written only to the node; the table is expected to see it through the node
        // change, not through a direct call.
        node.setProperty (ids::midi, key, &undoManager);
    }

    // Gives a void var when the node has no MIDI property.
    static juce::var midiOf (FloatParameter& p) { return p.getNode()[ids::midi]; }

    std::vector<MappableParameter*> targets()
    {
        std::vector<MappableParameter*> result;
        // The vector keeps the order in which `forEachTarget` visits, and the tests compare
        // against that order.
        table->forEachTarget ([&] (MappableParameter& p) { result.push_back (&p); });
        return result;
    }

    bool handle (std::initializer_list<juce::uint8> bytes)
    {
        // Copies the list into contiguous storage so a pointer and length can be passed as a raw
        // MIDI message would be.
        const std::vector<juce::uint8> data (bytes);
        return table->handleMessage (data.data(), (int) data.size());
    }

    ModulationSource& insertSource (ModulationGraphProcessor& chain, int id)
    {
        // The new module is read from `back()`, so this relies on the insert at -1 putting it
        // last.
        chain.getDocument().getModules().insertModule (-1, sourceType.id, id);
        return static_cast<ModulationSource&> (*chain.getModules().back());
    }

    Globals globals;
    // A reference into `globals`, which is declared first so the manager exists before any member
    // that uses it.
    juce::UndoManager& undoManager = globals.undoManager;
    test::SourceProbe probe;
    // Built from `probe`, so `probe` must be declared above it.
    ModuleDescription sourceType = test::makeTestSourceDescription (probe);
    RegisteredType registered { sourceType };
    // Declared before `patch`, whose host is built on this chain.
    std::unique_ptr<ModulationGraphProcessor> modulationChain = std::make_unique<ModulationGraphProcessor> (globals);
    // The unit chain's listener interface is the chain base's: any chain stands in for it.
    std::unique_ptr<ModulationGraphProcessor> unitChain = std::make_unique<ModulationGraphProcessor> (globals);
    test::MappedHost input { &undoManager, "input" };
    test::MappedHost output { &undoManager, "output" };
    test::ModulatedHost patch { *modulationChain, &undoManager };
    // Declared last so it is destroyed first, while the chains and documents it is attached to
    // still exist.
    std::unique_ptr<MidiControls> table;
};

TEST_F (MidiControlsTest, HoldsOneControlPerPitchWheelControllerAndNoteOfEveryChannelFoundByItsKey)
{
    makeTable();

    std::vector<juce::String> keys;
    table->forEachControl ([&] (MidiControl& control) {
        keys.push_back (control.getKey());
        EXPECT_EQ (table->getControl (control.getKey()), &control) << control.getKey();
        EXPECT_EQ (control.getParameter(), nullptr);
    });

    // 16 channels × (128 controllers + 128 notes + 1 pitch wheel) = 16 × 257 = 4112, and the set
    // check shows no key repeats.
    ASSERT_EQ ((int) keys.size(), 4112);
    EXPECT_EQ (std::set<juce::String> (keys.begin(), keys.end()).size(), keys.size());
    // Channel by channel: controllers, notes, pitch wheel.
    EXPECT_EQ (keys[0], "1/cc:0");
    EXPECT_EQ (keys[127], "1/cc:127");
    // Controllers take indices 0–127 of a channel, notes 128–255 and the pitch wheel 256, so
    // channel 2 starts at 257.
    EXPECT_EQ (keys[128], "1/note:0");
    EXPECT_EQ (keys[256], "1/pitch");
    EXPECT_EQ (keys[257], "2/cc:0");
    EXPECT_EQ (keys.back(), "16/pitch");

    // The getters take zero-based channels while keys are one-based: channel 0 here is "1/…" in
    // the key.
    EXPECT_EQ (table->getControl ("1/cc:7"), &table->getCCControl (0, 7));
    EXPECT_EQ (table->getControl ("16/note:127"), &table->getNoteControl (15, 127));
    EXPECT_EQ (table->getControl ("3/pitch"), &table->getPitchControl (2));
    EXPECT_EQ (table->getCCControl (0, 7).getDescription(), "Ch: 1 / CC: 7");

    // Each of these is rejected: a missing or out-of-range channel, a leading zero, a number
    // outside 0–127, trailing or extra characters, a different case, an unknown message type and a
    // non-numeric channel.
    for (const auto* key : { "", "cc:7", "0/cc:7", "17/cc:7", "1/cc:128", "1/cc:-1", "01/cc:7", "1/cc:7 ",
                             "1/cc:", "1/note:1x", "1/Pitch", "1/pitch/", "1/aftertouch:3", "x/pitch" })
        EXPECT_EQ (table->getControl (key), nullptr) << key;
}

TEST_F (MidiControlsTest, MappingsOfTheDocumentsAttachTheirControlsAndTheNewerMappingWins)
{
    auto& a = input.param ("gain");
    auto& b = patch.param ("gain");
    map (a, "1/cc:7");

    // The table takes the mappings that exist when it is made.
    makeTable();
    auto& cc7 = table->getCCControl (0, 7);
    EXPECT_EQ (cc7.getParameter(), &a);
    EXPECT_EQ (a.getMidiControl(), &cc7);
    EXPECT_EQ (targets(), std::vector<MappableParameter*> { &a });

    // Mapping B to a key that A holds clears A's property in the same transaction, as the single
    // undo below shows.
    map (b, "1/cc:7");
    EXPECT_FALSE (a.getNode().hasProperty (ids::midi));
    EXPECT_EQ (midiOf (b), juce::var ("1/cc:7"));
    EXPECT_EQ (cc7.getParameter(), &b);
    EXPECT_EQ (a.getMidiControl(), nullptr);
    EXPECT_EQ (targets(), std::vector<MappableParameter*> { &b });

    // One step: undo gives the control back to A.
    undoManager.undo();
    EXPECT_EQ (midiOf (a), juce::var ("1/cc:7"));
    EXPECT_FALSE (b.getNode().hasProperty (ids::midi));
    EXPECT_EQ (cc7.getParameter(), &a);
    EXPECT_EQ (targets(), std::vector<MappableParameter*> { &a });

    // A new key detaches the old control first.
    map (a, "2/note:60");
    EXPECT_EQ (cc7.getParameter(), nullptr);
    EXPECT_EQ (table->getNoteControl (1, 60).getParameter(), &a);
    EXPECT_EQ (targets(), std::vector<MappableParameter*> { &a });

    // A key that names no control leaves the parameter unmapped, as its node says.
    map (a, "2/note:600");
    EXPECT_EQ (a.getMidiControl(), nullptr);
    EXPECT_EQ (table->getNoteControl (1, 60).getParameter(), nullptr);
    EXPECT_TRUE (targets().empty());

    map (a, "4/pitch");
    map (input.param ("mix"), "1/cc:1");
    EXPECT_EQ (targets(), (std::vector<MappableParameter*> { &a, &input.param ("mix") }));

    // After this call the pitch control is free again and A is gone from the target list.
    a.removeMidiMapping (true);
    EXPECT_EQ (table->getPitchControl (3).getParameter(), nullptr);
    EXPECT_EQ (targets(), std::vector<MappableParameter*> { &input.param ("mix") });

    // A replay of an existing mapping keeps it.
    input.document.addListener (static_cast<MappedDocument::Listener*> (table.get()));
    EXPECT_EQ (midiOf (input.param ("mix")), juce::var ("1/cc:1"));
    EXPECT_EQ (table->getCCControl (0, 1).getParameter(), &input.param ("mix"));
}

TEST_F (MidiControlsTest, FollowsTheDocumentsOfModulesAsTheyComeAndGo)
{
    // Mapped before the table exists, so the table must find it when it is built; the second
    // module is added after, so the table must pick it up as it arrives.
    auto& early = insertSource (*modulationChain, 0);
    map (test::TestSources::level (early), "1/cc:20");

    makeTable();
    EXPECT_EQ (table->getCCControl (0, 20).getParameter(), &test::TestSources::level (early));

    auto& unit = insertSource (*unitChain, 0);
    map (test::TestSources::level (unit), "1/cc:21");
    EXPECT_EQ (table->getCCControl (0, 21).getParameter(), &test::TestSources::level (unit));
    EXPECT_EQ (targets().size(), 2u);

    // Removing a module leaves no control attached to its parameters.
    unitChain->getDocument().getModules().removeModule (0);
    EXPECT_EQ (table->getCCControl (0, 21).getParameter(), nullptr);
    EXPECT_EQ (targets(), std::vector<MappableParameter*> { &test::TestSources::level (early) });

    // Undo brings the module back with its mapping.
    undoManager.undo();
    ASSERT_EQ (unitChain->getModules().size(), 1u);
    auto& restored = static_cast<ModulationSource&> (*unitChain->getModules()[0]);
    // The restored module is a new object, and the control points to its parameter rather than to
    // the one that was removed.
    EXPECT_EQ (table->getCCControl (0, 21).getParameter(), &test::TestSources::level (restored));

    modulationChain->getDocument().getModules().removeModule (0);
    unitChain->getDocument().getModules().removeModule (0);
    EXPECT_TRUE (targets().empty());
}

// The audio thread reaches a parameter through its control until the control is detached, so a
// module's controls must let go when the module leaves its chain: something may still hold the
// module (as the list the audio thread had did), and its parameters go only with it.
TEST_F (MidiControlsTest, AModuleThatLeavesItsChainLetsGoOfItsControlsAtOnce)
{
    makeTable();

    // Both chains get the same checks, because the table watches each one separately.
    for (auto* chain : { unitChain.get(), modulationChain.get() })
    {
        SCOPED_TRACE (chain == unitChain.get() ? "unit chain" : "modulation chain");
        auto& module = insertSource (*chain, 4);
        auto& level = test::TestSources::level (module);
        map (level, "1/cc:30");
        auto& cc30 = table->getCCControl (0, 30);
        ASSERT_EQ (cc30.getParameter(), &level);
        const auto before = level.getValue();

        // Copying the module list keeps a hold on the module, as the audio thread's list would, so
        // its parameter is still alive when the checks run.
        auto held = chain->getModules();
        chain->getDocument().getModules().removeModule (0);

        EXPECT_EQ (level.getMidiControl(), nullptr);
        EXPECT_EQ (cc30.getParameter(), nullptr);
        EXPECT_TRUE (targets().empty());
        // Still reported as handled because the cc 30 control exists; it just has nothing attached
        // to move.
        EXPECT_TRUE (handle ({ 0xb0, 30, 127 }));
        EXPECT_EQ (level.getValue(), before) << "moved through a module that left its chain";

        // The mapping belongs to the module's node: undo brings both back.
        held.clear();
        undoManager.undo();
        ASSERT_EQ (chain->getModules().size(), 1u);
        auto& restored = test::TestSources::level (static_cast<ModulationSource&> (*chain->getModules()[0]));
        EXPECT_EQ (cc30.getParameter(), &restored);

        chain->getDocument().getModules().removeModule (0);
        EXPECT_EQ (cc30.getParameter(), nullptr);
    }
}

TEST_F (MidiControlsTest, BurstsOfMappingChangesReachTheListenersOnce)
{
    makeTable();
    ChangeCounter counter;
    table->addListener (&counter);
    // Flushes anything queued by creating the table or adding the listener, so only the burst
    // below is counted.
    ASSERT_TRUE (test::deliverPendingMessages());
    counter.count = 0;

    for (int i = 0; i < 50; ++i)
        map (input.param ("mix"), "1/cc:" + juce::String (i));

    // Zero straight after fifty changes shows that notification is posted to the message loop
    // rather than sent from inside each change.
    EXPECT_EQ (counter.count, 0);
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return counter.count > 0; }));
    ASSERT_TRUE (test::deliverPendingMessages());
    // After the loop runs dry the count is still one, so the fifty changes were merged into a
    // single notification.
    EXPECT_EQ (counter.count, 1);

    table->removeListener (&counter);
}

TEST_F (MidiControlsTest, ANewLearnEndsThePreviousOneAndLateListenersAreToldAtOnce)
{
    makeTable();
    auto& a = input.param ("gain");
    auto& b = output.param ("gain");
    LearnRecorder recorder;
    table->addLearnListener (&recorder);
    // Cleared so the `canUndo` check after cancelling shows that the learn itself added no undo
    // step.
    undoManager.clearUndoHistory();

    a.learnMidi();
    ASSERT_NE (table->getLearner(), nullptr);
    EXPECT_EQ (a.getAssignmentLearner(), table->getLearner());
    EXPECT_EQ (recorder.take(), Events { "started Gain (Input)" });

    b.learnMidi();
    EXPECT_EQ (a.getAssignmentLearner(), nullptr);
    EXPECT_EQ (b.getAssignmentLearner(), table->getLearner());
    EXPECT_EQ (&table->getLearner()->getParameter(), &b);
    EXPECT_EQ (recorder.take(), Events { "started Gain (Output)" });

    // The same parameter again stays marked, by the new learner.
    auto* first = table->getLearner();
    b.learnMidi();
    EXPECT_NE (table->getLearner(), first);
    EXPECT_EQ (b.getAssignmentLearner(), table->getLearner());
    EXPECT_EQ (recorder.take(), Events { "started Gain (Output)" });

    LearnRecorder late;
    table->addLearnListener (&late);
    // Each add call replays the current start to the listener. The null add is ignored, and
    // "ended" arrives once below, so the duplicate is not stored twice.
    table->addLearnListener (&late);
    table->addLearnListener (nullptr);
    EXPECT_EQ (late.take(), (Events { "started Gain (Output)", "started Gain (Output)" }));

    // Cancelled: nothing captured, nothing assigned.
    table->finishLearning();
    EXPECT_EQ (table->getLearner(), nullptr);
    EXPECT_EQ (b.getAssignmentLearner(), nullptr);
    EXPECT_FALSE (b.getNode().hasProperty (ids::midi));
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_EQ (recorder.take(), Events { "ended Gain (Output)" });
    EXPECT_EQ (late.take(), Events { "ended Gain (Output)" });

    // With no learner running, a second finish sends no event.
    table->finishLearning();
    EXPECT_TRUE (recorder.take().empty());

    // A learn for a parameter of a module that goes ends with it.
    auto& source = insertSource (*modulationChain, 0);
    test::TestSources::level (source).learnMidi();
    ASSERT_NE (table->getLearner(), nullptr);
    recorder.take();
    modulationChain->getDocument().getModules().removeModule (0);
    EXPECT_EQ (table->getLearner(), nullptr);
    // Removing the module ends the learn and sends exactly one "ended" event.
    EXPECT_EQ (recorder.take().size(), 1u);

    table->removeLearnListener (&late);
    table->removeLearnListener (&recorder);
}

TEST_F (MidiControlsTest, ALearnCapturesTheNextMessageAndAssignsItsControlAsOneUndoStep)
{
    auto& former = input.param ("gain");
    auto& learning = patch.param ("gain");
    map (former, "1/cc:7");
    makeTable();
    LearnRecorder recorder;
    table->addLearnListener (&recorder);

    learning.learnMidi();
    auto* learner = table->getLearner();
    ASSERT_NE (learner, nullptr);
    MidiControl* received = nullptr;
    // The captured control reaches this callback through the message loop, which is why the loop
    // is run below before `received` is checked.
    learner->setCallback ([&] (MidiControl* c) { received = c; });

    const auto formerValue = former.getValue();
    const auto learningValue = learning.getValue();
    EXPECT_TRUE (handle ({ 0xb0, 7, 100 }));

    // Consumed by the learn: no parameter moves.
    auto& cc7 = table->getCCControl (0, 7);
    EXPECT_EQ (learner->getCapturedControl(), &cc7);
    EXPECT_EQ (former.getValue(), formerValue);
    EXPECT_EQ (learning.getValue(), learningValue);
    // The captured message sets no hold, since it moves no parameter.
    EXPECT_EQ (cc7.hold.load(), 0);

    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return received != nullptr; }));
    EXPECT_EQ (received, &cc7);

    table->finishLearning();
    // The assignment and the clearing of `former`'s key make up one undo step, and this text names
    // both the parameter and the control.
    EXPECT_EQ (undoManager.getUndoDescription(), "assign 'Gain (Patch)' to MIDI 'Ch: 1 / CC: 7'");
    EXPECT_EQ (midiOf (learning), juce::var ("1/cc:7"));
    EXPECT_FALSE (former.getNode().hasProperty (ids::midi));
    EXPECT_EQ (cc7.getParameter(), &learning);
    EXPECT_EQ (table->getLearner(), nullptr);
    EXPECT_EQ (learning.getAssignmentLearner(), nullptr);
    EXPECT_EQ (recorder.take(), (Events { "started Gain (Patch)", "ended Gain (Patch)" }));

    undoManager.undo();
    EXPECT_EQ (midiOf (former), juce::var ("1/cc:7"));
    EXPECT_FALSE (learning.getNode().hasProperty (ids::midi));
    EXPECT_EQ (cc7.getParameter(), &former);

    table->removeLearnListener (&recorder);
}

TEST_F (MidiControlsTest, IncomingMessagesMoveTheirMappedParameters)
{
    auto& gain = input.param ("gain");
    auto& mix = input.param ("mix");
    auto& on = patch.param ("on");
    map (gain, "1/note:60");
    map (on, "1/note:61");
    map (mix, "2/pitch");
    map (output.param ("gain"), "1/cc:7");
    makeTable();

    struct Case
    {
        const char* name;
        std::vector<juce::uint8> bytes;
        FloatParameter* parameter;
        bool hasControl;
        float expected;
    };

    const std::vector<Case> cases {
        { "note on", { 0x90, 60, 64 }, &gain, true, 64.0f / 127.0f },
        { "note on, switch", { 0x90, 61, 64 }, &on, true, 1.0f },
        { "note on, velocity 0", { 0x90, 60, 0 }, &gain, true, 0.0f },
        { "note off", { 0x80, 60, 64 }, &gain, true, 0.0f },
        { "pitch wheel top", { 0xe1, 0x7f, 0x7f }, &mix, true, 1.0f },
        { "pitch wheel centre", { 0xe1, 0x00, 0x40 }, &mix, true, 8192.0f / 16383.0f },
        { "other channel", { 0xb1, 7, 127 }, &output.param ("gain"), true, 0.25f },
        { "aftertouch", { 0xa0, 60, 64 }, &gain, false, 0.25f },
        { "channel pressure", { 0xd0, 64 }, &gain, false, 0.25f },
        { "system", { 0xf2, 1, 2 }, &gain, false, 0.25f },
    };

    for (const auto& c : cases)
    {
        // Each case starts from 0.25 so an untouched parameter can be told apart from a moved one.
        c.parameter->setValue (0.25f);
        EXPECT_EQ (table->handleMessage (c.bytes.data(), (int) c.bytes.size()), c.hasControl) << c.name;
        EXPECT_FLOAT_EQ (c.parameter->getValue(), c.expected) << c.name;
    }
}

TEST_F (MidiControlsTest, ControllerInputHoldsBackTheEchoForHalfASecondWhileTheParameterSmooths)
{
    auto& gain = input.param ("gain");
    map (gain, "1/cc:7");
    makeTable();
    gain.prepare (48000.0f);
    auto& cc7 = table->getCCControl (0, 7);
    const auto step = MidiControls::holdStepFor (48000.0);
    // The test pins the per-block hold decrement at 48 kHz to this value.
    EXPECT_EQ (step, 22369);

    juce::MidiBuffer out;
    // A newly mapped controller is sent the current value.
    table->collectEchoes (out, step);
    ASSERT_EQ (out.getNumEvents(), 1);
    EXPECT_EQ ((*out.begin()).getMessage().getControllerValue(), 64);
    out.clear();

    ValueListener heard;
    gain.addListener (&heard);

    EXPECT_TRUE (handle ({ 0xb0, 7, 100 }));
    // Controller value 100 scales to 100/127 ≈ 0.787.
    EXPECT_FLOAT_EQ (gain.getValue(), 100.0f / 127.0f);
    EXPECT_EQ (cc7.hold.load(), MappingTarget::holdAfterInput);
    gain.advanceBlock();
    EXPECT_LT (gain.getSmoothedValue(), gain.getValue()) << "glides towards the controller's value";

    // The value written directly reaches the listeners, without an echo.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return ! heard.values.empty(); }));
    EXPECT_FLOAT_EQ (heard.values.back(), 100.0f / 127.0f);
    // A value that came in from the controller is not queued to be sent back to it.
    EXPECT_EQ (cc7.pendingEcho.load(), MidiControl::noEcho);

    // Changes made elsewhere while the hold runs are not echoed either.
    gain.setValueNotifyingHost (0.25f);
    int blocks = 0;
    // The 1000-block bound stops the loop if the hold never runs out.
    while (cc7.hold.load() > 0 && blocks < 1000)
    {
        table->collectEchoes (out, step);
        ++blocks;
        EXPECT_EQ (out.getNumEvents(), 0);
    }
    EXPECT_EQ (blocks, 376); // 0.5 s of 64-sample blocks at 48 kHz

    // The hold's end stops the smoothing.
    gain.advanceBlock();
    // Once the hold has ended, the next block leaves no gap between the smoothed value and the
    // target.
    EXPECT_EQ (gain.getSmoothedValue(), gain.getValue());

    gain.setValueNotifyingHost (0.75f);
    table->collectEchoes (out, step);
    ASSERT_EQ (out.getNumEvents(), 1);
    const auto echo = (*out.begin()).getMessage();
    EXPECT_TRUE (echo.isControllerOfType (7));
    EXPECT_EQ (echo.getChannel(), 1);
    // 0.75 × 127 = 95.25, which comes out as controller value 95 in the echo.
    EXPECT_EQ (echo.getControllerValue(), 95);

    gain.removeListener (&heard);
}

// Incoming MIDI writes the value itself: it is not a user's change that takes over from a running
// snapshot morph, and no ramp listener runs on the audio thread.
TEST_F (MidiControlsTest, ControllerInputLeavesARunningMorphAlone)
{
    struct RampCounter : FloatParameter::RampListener
    {
        void rampInterrupted() override { ++interrupted; }
        void rampStarted() override { ++started; }
        void rampEnded() override { ++ended; }
        int interrupted = 0, started = 0, ended = 0;
    };

    auto& gain = input.param ("gain");
    map (gain, "1/cc:7");
    makeTable();
    gain.prepare (48000.0f);

    RampCounter ramp;
    gain.setRampListener (&ramp);
    // From 0.5 to 0.9, halfway after one block.
    gain.startRamp (9.0f, 0.5f);
    ASSERT_EQ (ramp.started, 1);

    EXPECT_TRUE (handle ({ 0xb0, 7, 0 }));
    // The controller writes 0 at once, yet the ramp listener hears no interruption.
    EXPECT_EQ (gain.getValue(), 0.0f);
    EXPECT_EQ (ramp.interrupted, 0);

    // The morph goes on from where it was.
    gain.advanceBlock();
    EXPECT_EQ (ramp.ended, 0);
    // 0.7 is the ramp's own halfway point, so the block ran the ramp and overwrote the MIDI value
    // of 0.
    EXPECT_NEAR (gain.getValue(), 0.7f, 1.0e-6f);

    // A change from the interface does take over.
    gain.setValueNotifyingHost (0.1f);
    // A host-notifying change counts as a user's change and interrupts the ramp, which then ends
    // on the next block.
    EXPECT_EQ (ramp.interrupted, 1);
    gain.advanceBlock();
    EXPECT_EQ (ramp.ended, 1);

    gain.setRampListener (nullptr);
}

TEST_F (MidiControlsTest, ThePerBlockPathNeverAllocates)
{
    map (input.param ("gain"), "1/cc:7");
    map (input.param ("mix"), "3/pitch");
    map (patch.param ("on"), "1/note:61");
    makeTable();

    juce::MidiBuffer in;
    // The batch covers controller, pitch wheel, note-on and note-off messages. It also holds one
    // message type with no control and one controller on a channel with no mapping, so every
    // branch runs inside the guard.
    in.addEvent (juce::MidiMessage::controllerEvent (1, 7, 10), 0);
    in.addEvent (juce::MidiMessage::pitchWheel (3, 9000), 3);
    in.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 90), 5);
    in.addEvent (juce::MidiMessage::noteOff (1, 61), 6);
    in.addEvent (juce::MidiMessage::aftertouchChange (1, 61, 3), 7);
    in.addEvent (juce::MidiMessage::controllerEvent (2, 1, 10), 8);

    juce::MidiBuffer out;
    // The output buffer is sized up front so writing echoes does not need to grow it.
    out.ensureSize (4096);
    const auto step = MidiControls::holdStepFor (44100.0);

    EXPECT_NO_ALLOCATION (table->handleIncoming (in); table->collectEchoes (out, step));
    // Three controls were newly attached, and each gets one initial echo; the unmapped channel 2
    // controller sends none.
    EXPECT_EQ (out.getNumEvents(), 3) << "the echoes queued when the controls were attached";
    EXPECT_FLOAT_EQ (input.param ("gain").getValue(), 10.0f / 127.0f);

    // Captured by a learn.
    patch.param ("gain").learnMidi();
    const juce::uint8 cc[] = { 0xb0, 7, 99 };
    EXPECT_NO_ALLOCATION (table->handleMessage (cc, 3));
    EXPECT_EQ (table->getLearner()->getCapturedControl(), &table->getCCControl (0, 7));
    // The captured message does not move the parameter already mapped to cc 7, which keeps its
    // earlier value of 10/127.
    EXPECT_FLOAT_EQ (input.param ("gain").getValue(), 10.0f / 127.0f);
}

TEST_F (MidiControlsTest, DestroyingTheTableLeavesEveryParameterUnmappedAndNotLearning)
{
    auto& source = insertSource (*modulationChain, 0);
    auto& level = test::TestSources::level (source);
    map (level, "1/cc:3");
    map (input.param ("gain"), "1/cc:7");
    makeTable();
    input.param ("mix").learnMidi();
    ASSERT_EQ (level.getMidiControl(), &table->getCCControl (0, 3));

    // Destroying the table must detach every control and end the running learn, leaving no
    // parameter pointing at it.
    table.reset();
    EXPECT_EQ (level.getMidiControl(), nullptr);
    EXPECT_EQ (input.param ("gain").getMidiControl(), nullptr);
    EXPECT_EQ (input.param ("mix").getAssignmentLearner(), nullptr);

    // The documents that outlive the table no longer call it.
    map (level, "1/cc:4");
    map (input.param ("gain"), "1/cc:8");
    // Renaming and remapping after destruction must not reach the table, and the parameter stays
    // unmapped.
    source.getDocument().setName ("renamed");
    EXPECT_EQ (level.getMidiControl(), nullptr);
}

} // namespace
} // namespace tep
