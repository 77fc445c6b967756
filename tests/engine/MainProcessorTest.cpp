/*
 * Exercises MainProcessor end to end: the fixture builds one with no extra parameters, prepares it
 * for a channel and block configuration, and pushes device callbacks through processBlock with a
 * reused audio buffer and MIDI buffer. Tests cover the initial patch and its sections, latency and
 * channel repetition, MIDI routing, mapping, learning and echoes, randomizing, the recorder, and
 * setState with the ways it refuses a patch. The unit and modulation description lists are global.
 * SetUp saves them and TearDown restores them after the processor is destroyed, so tests may push
 * descriptions that live only on their own stack. MidiProbeProcessor is a test unit that logs
 * where each MIDI message reaches it.
 */
#include <gtest/gtest.h>

#include "app/Editor.h"
#include "app/Processor.h"
#include "engine/MainProcessor.h"
#include "engine/ModulationTestSupport.h"
#include "engine/ModuleRegistry.h"
#include "files/FileTestSupport.h"
#include "model/FastMath.h"
#include "model/FloatParameter.h"
#include "support/AllocationGuard.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace tep
{
namespace
{

using common::MainProcessor;
using common::UnitProcessorWrapper;

// Where and when the test unit saw MIDI messages: (block number, position, first byte).
struct MidiProbe
{
    // block is the number of calls the unit had before this one, position the sample offset inside
    // that block, status the message's first byte.
    struct Event
    {
        int block;
        int position;
        int status;
    };

    std::vector<Event> events;
    // Incremented after every call, processed or bypassed, so it counts every block the unit was
    // handed.
    int blocks = 0;
};

class MidiProbeProcessor : public ModuleProcessor
{
public:
    explicit MidiProbeProcessor (MidiProbe& p) : probe (p) {}

    // Both paths record, so the probe sees the MIDI whichever way the wrapper runs the unit.
    void process (IOBuffers<Float, 64>, juce::MidiBuffer& midi) override { record (midi); }
    void processBypassed (IOBuffers<Float, 64>, juce::MidiBuffer& midi) override { record (midi); }

private:
    void record (const juce::MidiBuffer& midi)
    {
        for (const auto event : midi)
            probe.events.push_back ({ probe.blocks, event.samplePosition, (int) event.data[0] });
        ++probe.blocks;
    }

    MidiProbe& probe;
};

// Registers a unit type named TEPTestMidi with a single float parameter in 0 to 1 (default 0.5);
// every processor it creates writes into the given probe.
ModuleDescription makeMidiProbeDescription (MidiProbe& probe)
{
    ModuleDescription d;
    d.id = "TEPTestMidi";
    d.name = "Test Midi";
    d.makeParameters = [] {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<FloatParameter> ("level", "Level", "Level", juce::NormalisableRange<float> (0.0f, 1.0f),
                                                      0.5f, 0.0f));
        return layout;
    };
    // The probe is captured by reference, so the description and every processor made from it must
    // not outlive the probe; the tests keep both on their stack.
    d.createProcessor = [&probe] (ProcessorSettings, Document&, const juce::File&) {
        return std::make_unique<MidiProbeProcessor> (probe);
    };
    return d;
}

class MainProcessorTest : public ::testing::Test
{
protected:
    // Saves the global description lists before the processor exists, so TearDown can drop any
    // description a test pushed.
    void SetUp() override
    {
        savedUnits = common::getUnitDescriptions();
        savedSources = common::getModulationDescriptions();
        // An empty layout and an empty map: the processor has only its own global parameters.
        processor = std::make_unique<MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                     std::map<juce::Identifier, juce::var>(), nullptr);
    }

    void TearDown() override
    {
        // The processor goes first, while the descriptions its modules were made from still exist;
        // restoring the lists afterwards removes pointers to descriptions that lived on a test's
        // stack.
        processor.reset();
        common::getUnitDescriptions() = savedUnits;
        common::getModulationDescriptions() = savedSources;
    }

    // Sets the bus layout and then prepares. The buffer has as many channels as the wider side,
    // because processBlock works in place, and the MIDI buffer is reserved up front so that adding
    // events does not allocate.
    void prepare (int numInputs, int numOutputs, int blockSize, double sampleRate = 48000.0)
    {
        processor->setPlayConfigDetails (numInputs, numOutputs, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        buffer.setSize (std::max (numInputs, numOutputs), blockSize);
        midi.ensureSize (16384);
    }

    // One device callback of n frames with the given messages (at their positions).
    void run (int numFrames, std::initializer_list<std::pair<juce::MidiMessage, int>> messages = {})
    {
        // avoidReallocating keeps the storage when the size changes; with keepExistingContent
        // false the samples are whatever the last callback left behind.
        buffer.setSize (buffer.getNumChannels(), numFrames, false, false, true);
        midi.clear();
        for (const auto& [message, position] : messages)
            midi.addEvent (message, position);
        processor->processBlock (buffer, midi);
    }

    // Looks up one of the processor's own parameters; the reference dynamic_cast throws
    // std::bad_cast if it is not a FloatParameter.
    FloatParameter& global (const char* id)
    {
        return dynamic_cast<FloatParameter&> (*processor->getDocument().getParameter (id));
    }

    // Maps the normalised value back into the parameter's range, so morph_time at its default
    // reads 1.0 here.
    float plain (const char* id) { return global (id).convertFrom0to1 (global (id).getValue()); }

    // Writes the mapping key onto the parameter's node without undo. Keys give the channel, a
    // slash, then the kind, as in 1/cc:7, 2/note:61 or 3/pitch.
    void mapMidi (const char* id, const juce::String& key)
    {
        Document::findChildWithId (processor->getDocument().state, id).setProperty (ids::midi, key, nullptr);
    }

    // Indexes the unit chain's current module list; throws std::bad_cast if that module is no
    // UnitProcessorWrapper.
    UnitProcessorWrapper& unit (int index)
    {
        return dynamic_cast<UnitProcessorWrapper&> (*processor->getUnitChain().getModules()[(size_t) index]);
    }

    // Inserts at -1 with empty state through the chain's document, not its processor list; the
    // chain builds the module from that change using the registered description of the type.
    void insertUnit (const juce::Identifier& type)
    {
        processor->getUnitChain().getDocument().getModules().insertModule (-1, type, {});
    }

    // Child types in document order, used to check the order of the patch's sections.
    static std::vector<juce::String> childTypes (const juce::ValueTree& tree)
    {
        std::vector<juce::String> types;
        for (const auto& child : tree)
            types.push_back (child.getType().toString());
        return types;
    }

    std::vector<const ModuleDescription*> savedUnits, savedSources;
    juce::PropertySet settings;
    std::unique_ptr<MainProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

//==============================================================================
TEST_F (MainProcessorTest, ConstructionLeavesTheInitialPatch)
{
    EXPECT_EQ (processor->getName(), "TEP Tools Quenda");

    // getState hands out the patch tree itself. ValueTree equality compares the shared object, so
    // the section checks below pass only for the very same trees, not for equal copies.
    const auto state = processor->getState();
    EXPECT_EQ (state.getType().toString(), "TEPTools");
    // Installed through the loading road, the patch carries the current version.
    EXPECT_EQ (state["version"].toString(), "1.0.1");
    EXPECT_EQ (state["minVersion"].toString(), "0.9");
    // Three global parameter nodes come first, then the four sections in a fixed order.
    EXPECT_EQ (childTypes (state),
               (std::vector<juce::String> { "PARAM", "PARAM", "PARAM", "modulations", "input", "output", "units" }));
    EXPECT_EQ (state.getChildWithName ("modulations").getNumChildren(), 0);
    EXPECT_EQ (state.getChildWithName ("units").getNumChildren(), 0);

    // The sections are the live states of the sub-processors, not copies.
    EXPECT_EQ (state.getChildWithName ("modulations"), processor->getModulationChain().getDocument().state);
    EXPECT_EQ (state.getChildWithName ("input"), processor->getInputStage().getDocument().state);
    EXPECT_EQ (state.getChildWithName ("output"), processor->getOutputStage().getDocument().state);
    EXPECT_EQ (state.getChildWithName ("units"), processor->getUnitChain().getDocument().state);

    EXPECT_FLOAT_EQ (plain ("morph_time"), 1.0f);
    EXPECT_FLOAT_EQ (plain ("random_amount"), 1.0f);
    EXPECT_FLOAT_EQ (plain ("randomize"), 0.0f);
    EXPECT_FLOAT_EQ (processor->getGlobals().morphTime.load(), 1.0f);
    EXPECT_FLOAT_EQ (processor->getGlobals().randomAmount.load(), 1.0f);

    // The file manager's initial state matches the fresh patch, and building it left no undo step
    // behind.
    EXPECT_TRUE (processor->getFileManager().getInitialState().isEquivalentTo (state));
    EXPECT_FALSE (processor->getGlobals().undoManager.canUndo());

    std::vector<juce::String> units;
    for (const auto* d : common::getUnitDescriptions())
        units.push_back (d->id.toString());
    // The built-in units, in registry order.
    EXPECT_EQ (units, (std::vector<juce::String> { "TEPPlay", "TEPGen", "TEPComb", "TEPBand", "TEPPitch", "TEPTime", "TEPGain", "TEPViz" }));

    // The application's processor makes the main editor.
    app::Processor appProcessor (settings, {}, {}, nullptr);
    EXPECT_TRUE (appProcessor.hasEditor());
    const std::unique_ptr<juce::AudioProcessorEditor> editor (appProcessor.createEditor());
    EXPECT_NE (dynamic_cast<app::Editor*> (editor.get()), nullptr);
}

// setValueNotifyingHost alone is enough for the atomics in Globals to follow; no block is
// processed.
TEST_F (MainProcessorTest, GlobalParametersFeedTheGlobals)
{
    // Set to a plain 5 through the parameter's range; the globals hold plain values, so reading it
    // back allows for the round trip.
    global ("morph_time").setValueNotifyingHost (global ("morph_time").convertTo0to1 (5.0f));
    // Set as a normalised 0.25 and read back as 0.25, so this parameter's plain value equals its
    // normalised one.
    global ("random_amount").setValueNotifyingHost (0.25f);

    EXPECT_NEAR (processor->getGlobals().morphTime.load(), 5.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (processor->getGlobals().randomAmount.load(), 0.25f);
}

TEST_F (MainProcessorTest, IdentifierTables)
{
    // 64 automation ids numbered from 1, and 8 snapshot keys numbered from 0.
    const auto& automation = common::getAutomationIds();
    ASSERT_EQ (automation.size(), 64u);
    EXPECT_EQ (automation.front().toString(), "automation_1");
    EXPECT_EQ (automation.back().toString(), "automation_64");

    const auto& snapshots = common::getSnapshotKeys();
    ASSERT_EQ (snapshots.size(), 8u);
    EXPECT_EQ (snapshots.front().toString(), "preset_0");
    EXPECT_EQ (snapshots.back().toString(), "preset_7");
}

//==============================================================================
TEST_F (MainProcessorTest, LatencyFollowsTheDeviceBlockSizeAndTheOutputLagsByIt)
{
    // Block sizes that are multiples of 64 need no latency; the others lag by a whole number of
    // their own blocks, e.g. 40 frames lag by two blocks, 80 frames.
    const std::vector<std::pair<int, int>> cases { { 64, 0 }, { 128, 0 }, { 32, 32 }, { 48, 48 }, { 40, 80 }, { 100, 100 }, { 65, 65 } };

    for (const auto& [blockSize, latency] : cases)
    {
        SCOPED_TRACE ("block size " + std::to_string (blockSize));
        prepare (2, 2, blockSize);
        EXPECT_EQ (processor->getLatencySamples(), latency);

        // Input frame n carries a value of its own; once the gain stages have faded in, output
        // frame n is input frame n - latency.
        const auto inputAt = [] (int n) { return 0.25f + 0.5f * (float) (n % 997) / 997.0f; };
        int frame = 0;
        int checked = 0;
        for (int callback = 0; callback < 40; ++callback)
        {
            // Keeps the storage; every input sample is rewritten below.
            buffer.setSize (2, blockSize, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < blockSize; ++k)
                    buffer.setSample (c, k, inputAt (frame + k));

            midi.clear();
            processor->processBlock (buffer, midi);

            for (int k = 0; k < blockSize; ++k)
            {
                const auto n = frame + k;
                // Skips the lag itself and the 64-frame fade-in that follows it, e.g. frames 0 to
                // 143 for blocks of 40.
                if (n < latency + 64)
                    continue;
                // Only channel 1 is checked; both input channels carry the same values.
                EXPECT_NEAR (buffer.getSample (1, k), inputAt (n - latency), 1.0e-4f) << "frame " << n;
                ++checked;
            }
            frame += blockSize;
        }
        // Fails the case if every frame was skipped.
        EXPECT_GT (checked, 0);
    }
}

// With a lag of two 40-frame callbacks and the 64-frame fade after it, frames up to 144 fall in
// callbacks 0 to 3; from callback 4 (frame 160) on, every frame must be non-zero.
TEST_F (MainProcessorTest, OutputNeverFallsSilentAfterStartWithBlocksOfForty)
{
    prepare (1, 1, 40);
    ASSERT_EQ (processor->getLatencySamples(), 80);

    for (int callback = 0; callback < 200; ++callback)
    {
        buffer.setSize (1, 40, false, false, true);
        // A constant 0.5 on the only channel.
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 40);
        midi.clear();
        processor->processBlock (buffer, midi);

        // The first two callbacks are the latency; the gain stages fade in over the first block.
        if (callback < 4)
            continue;
        for (int k = 0; k < 40; ++k)
            ASSERT_NE (buffer.getSample (0, k), 0.0f) << "callback " << callback << " frame " << k;
    }
}

// With 2 inputs and 5 outputs, output channel c carries input c modulo 2: 0.5, -0.25, 0.5, -0.25,
// 0.5. Only the last of four callbacks is checked, well past the fade-in.
TEST_F (MainProcessorTest, OutputChannelsBeyondTheInputsRepeatTheInputs)
{
    prepare (2, 5, 64);

    for (int callback = 0; callback < 4; ++callback)
    {
        buffer.setSize (5, 64, false, false, true);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 64);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), -0.25f, 64);
        // What the device left in the channels that are outputs only must not come back.
        for (int c = 2; c < 5; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.75f, 64);
        midi.clear();
        processor->processBlock (buffer, midi);
    }

    // Output channels 2 to 4 repeat inputs 0 and 1 in turn, not the 0.75 left in them.
    const float expected[] { 0.5f, -0.25f, 0.5f, -0.25f, 0.5f };
    for (int c = 0; c < 5; ++c)
        for (int k = 0; k < 64; ++k)
            ASSERT_NEAR (buffer.getSample (c, k), expected[c], 1.0e-5f) << "channel " << c;
}

//==============================================================================
TEST_F (MainProcessorTest, MidiReachesItsBlockAtItsOffsetAndMovesTheMappedParameter)
{
    MidiProbe probe;
    const auto probeType = makeMidiProbeDescription (probe);
    // The probe's description lives on this stack; TearDown takes it out of the registry again.
    common::getUnitDescriptions().push_back (&probeType);

    prepare (2, 2, 128);
    insertUnit ("TEPTestMidi");
    ASSERT_EQ (processor->getUnitChain().getModules().size(), 1u);
    // CC 7 on channel 1 now drives random_amount.
    mapMidi ("random_amount", "1/cc:7");

    // Past the unit's start-up fade, during which it processes each block twice.
    for (int callback = 0; callback < 20; ++callback)
        run (128);
    probe.events.clear();

    // Frame 100 of this callback lies in its second block, 36 frames in.
    run (128, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100 } });
    ASSERT_EQ (probe.events.size(), 1u);
    // The event arrived in the last block the unit saw, so it was not held over to a later one.
    EXPECT_EQ (probe.events[0].block, probe.blocks - 1);
    EXPECT_EQ (probe.events[0].position, 36);
    // Note-on on channel 1.
    EXPECT_EQ (probe.events[0].status, 0x90);

    // With callbacks of 32 frames, frame 10 of the third callback (stream frame 74 from here)
    // belongs to the second block, which runs once the fourth callback completes it.
    prepare (2, 2, 32);
    run (32);
    run (32);
    run (32, { { juce::MidiMessage::controllerEvent (1, 7, 64), 10 } });
    // After the third callback the second internal block is still incomplete, so the parameter
    // keeps its default of 1.
    EXPECT_FLOAT_EQ (global ("random_amount").getValue(), 1.0f);
    run (32);
    // The fourth callback completes the block; CC value 64 becomes 64/127 normalised.
    EXPECT_FLOAT_EQ (global ("random_amount").getValue(), 64.0f / 127.0f);
}

// Three mappings of different kinds: note 60 on channel 1 for a float parameter, note 61 on
// channel 2 for a switch, and the pitch wheel on channel 3.
TEST_F (MainProcessorTest, MidiInputValues)
{
    prepare (2, 2, 64);
    mapMidi ("random_amount", "1/note:60");
    mapMidi ("randomize", "2/note:61");
    mapMidi ("morph_time", "3/pitch");

    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        const char* id;
        float before; // normalised, set first
        float expected;
    };

    // Velocity maps to velocity/127, and any non-zero velocity turns the switch fully on; a
    // note-on with velocity 0 and a note-off both give 0. Pitch wheel data is LSB then MSB: 0x7F
    // 0x7F is 16383, giving 1.0, and 0x00 0x40 is 8192, giving 8192/16383. Every other message
    // leaves the parameter at its starting value.
    const std::vector<Case> cases {
        { "velocity on a float parameter", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64), "random_amount", 0.0f, 64.0f / 127.0f },
        { "velocity on a switch", juce::MidiMessage::noteOn (2, 61, (juce::uint8) 64), "randomize", 0.0f, 1.0f },
        { "note on with velocity 0", juce::MidiMessage (0x90, 60, 0), "random_amount", 0.5f, 0.0f },
        { "note off", juce::MidiMessage::noteOff (1, 60, (juce::uint8) 90), "random_amount", 0.5f, 0.0f },
        { "pitch wheel at the top", juce::MidiMessage (0xE2, 0x7F, 0x7F), "morph_time", 0.0f, 1.0f },
        { "pitch wheel centred", juce::MidiMessage (0xE2, 0x00, 0x40), "morph_time", 0.0f, 8192.0f / 16383.0f },
        { "note on another channel", juce::MidiMessage::noteOn (2, 60, (juce::uint8) 64), "random_amount", 0.5f, 0.5f },
        { "aftertouch", juce::MidiMessage::aftertouchChange (1, 60, 64), "random_amount", 0.5f, 0.5f },
        { "channel pressure", juce::MidiMessage::channelPressureChange (1, 64), "random_amount", 0.5f, 0.5f },
        { "program change", juce::MidiMessage::programChange (1, 60), "random_amount", 0.5f, 0.5f },
        { "system exclusive", juce::MidiMessage::createSysExMessage ("\x3c\x40", 2), "random_amount", 0.5f, 0.5f },
        { "clock", juce::MidiMessage::midiClock(), "random_amount", 0.5f, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case sets its starting value first; where the message must move the parameter, the
        // start differs from the expected result.
        global (c.id).setValue (c.before);
        // Offset 5 within one 64-frame block, which runs within this callback.
        run (64, { { c.message, 5 } });
        EXPECT_FLOAT_EQ (global (c.id).getValue(), c.expected);
    }
}

TEST_F (MainProcessorTest, MidiLearnCapturesTheMessageInsteadOfMovingTheParameter)
{
    prepare (2, 2, 64);
    mapMidi ("random_amount", "1/cc:7");
    // While a learner waits, an incoming controller is captured for it instead of being acted on.
    processor->getMidiControls().learnRequested (&global ("morph_time"));
    ASSERT_NE (processor->getMidiControls().getLearner(), nullptr);

    run (64, { { juce::MidiMessage::controllerEvent (1, 7, 10), 0 } });

    // getCCControl takes a zero-based channel, so (0, 7) is CC 7 on channel 1; random_amount,
    // already mapped to it, keeps its default of 1.
    EXPECT_EQ (processor->getMidiControls().getLearner()->getCapturedControl(), &processor->getMidiControls().getCCControl (0, 7));
    EXPECT_FLOAT_EQ (global ("random_amount").getValue(), 1.0f);
}

TEST_F (MainProcessorTest, EchoOfAMovedControllerWaitsOutItsHold)
{
    constexpr double sampleRate = 48000.0;
    prepare (2, 2, 64, sampleRate);
    mapMidi ("random_amount", "1/cc:7");

    // Collects the values of CC 7 on channel 1 that processBlock left in the MIDI buffer as
    // output.
    const auto echoes = [this] {
        std::vector<int> values;
        for (const auto event : midi)
        {
            const auto message = event.getMessage();
            if (message.isController() && message.getControllerNumber() == 7 && message.getChannel() == 1)
                values.push_back (message.getControllerValue());
        }
        return values;
    };

    // A newly mapped controller is told the current value.
    run (64);
    // random_amount defaults to 1.0, sent as 127.
    EXPECT_EQ (echoes(), (std::vector<int> { 127 }));

    // The controller moves the parameter: no echo back to it, also of changes made meanwhile.
    run (64, { { juce::MidiMessage::controllerEvent (1, 7, 10), 3 } });
    EXPECT_TRUE (echoes().empty());
    // Changed from outside while the hold is running; this value is never echoed.
    global ("random_amount").setValueNotifyingHost (0.5f);

    // Half a second of blocks: 375 at 48 kHz, plus the one the hold ends in.
    const int holdBlocks = (int) std::ceil (0.5 * sampleRate / 64.0) + 1;
    for (int b = 0; b < holdBlocks; ++b)
    {
        run (64);
        ASSERT_TRUE (echoes().empty()) << "block " << b;
    }

    // After the hold a new value is echoed: 0.25 × 127 = 31.75 is sent as 32.
    global ("random_amount").setValueNotifyingHost (0.25f);
    run (64);
    EXPECT_EQ (echoes(), (std::vector<int> { 32 }));
}

//==============================================================================
TEST_F (MainProcessorTest, RandomizeSkipsLockedModulesAndParameters)
{
    // A test modulation source registered for this test only.
    test::SourceProbe sourceProbe;
    const auto sourceType = test::makeTestSourceDescription (sourceProbe);
    common::getModulationDescriptions().push_back (&sourceType);

    prepare (2, 2, 64);
    insertUnit (comb::description.id);
    insertUnit (comb::description.id);
    for (int i = 0; i < 2; ++i)
        processor->getModulationChain().getDocument().getModules().insertModule (-1, sourceType.id, {});
    ASSERT_EQ (processor->getUnitChain().getModules().size(), 2u);
    ASSERT_EQ (processor->getModulationChain().getModules().size(), 2u);

    // Unit 0 and source 0 locked as a whole; in unit 1 the damping is locked.
    unit (0).getDocument().state.setProperty (ids::locked, true, nullptr);
    Document::findChildWithId (unit (1).getDocument().state, comb::ids::damping.toString()).setProperty (ids::locked, true, nullptr);
    const auto sources = processor->getModulationChain().getModules();
    sources[0]->getDocument().state.setProperty (ids::locked, true, nullptr);

    // Normalised values of all of a unit's parameters in getAllParameters order, so before and
    // after can be compared index by index.
    const auto values = [this] (int index) {
        std::vector<float> v;
        for (auto* p : unit (index).getAllParameters())
            v.push_back (p->getValue());
        return v;
    };
    // The level parameter of the source at the given index.
    const auto level = [&sources] (int index) { return sources[(size_t) index]->getDocument().getParameter ("level")->getValue(); };

    const auto before0 = values (0);
    const auto before1 = values (1);
    const auto levelBefore0 = level (0);
    const auto levelBefore1 = level (1);

    // Jumps land on the next block.
    global ("morph_time").setValueNotifyingHost (0.0f);
    // Raising the switch asks for one randomization; four blocks leave room for it to be applied.
    global ("randomize").setValueNotifyingHost (1.0f);
    for (int b = 0; b < 4; ++b)
        run (64);

    EXPECT_EQ (values (0), before0);
    EXPECT_EQ (level (0), levelBefore0);
    // Source 1 is not locked, so it must move.
    EXPECT_NE (level (1), levelBefore1);

    const auto after1 = values (1);
    const auto& parameters1 = unit (1).getAllParameters();
    const auto& nonPreset = unit (1).getNonPresetIds();
    int moved = 0;
    for (size_t i = 0; i < parameters1.size(); ++i)
    {
        const auto* p = parameters1[i];
        // Locked parameters, meta parameters and ids the unit keeps out of presets are excluded
        // and must not change; every other parameter that changed is counted.
        const bool excluded = p->isLocked() || p->isMetaParameter()
                              || std::find (nonPreset.begin(), nonPreset.end(), juce::Identifier (p->getParameterID())) != nonPreset.end();
        if (excluded)
            EXPECT_EQ (after1[i], before1[i]) << p->getParameterID();
        else if (after1[i] != before1[i])
            ++moved;
    }
    // More than ten changed parameters are required, not all of them.
    EXPECT_GT (moved, 10);

    // Switching it off again changes nothing.
    const auto settled1 = values (1);
    const auto settledLevel1 = level (1);
    // Lowering the switch must not randomize again.
    global ("randomize").setValueNotifyingHost (0.0f);
    run (64);
    EXPECT_EQ (values (1), settled1);
    EXPECT_EQ (level (1), settledLevel1);
}

//==============================================================================
TEST_F (MainProcessorTest, NewReturnsToTheInitialState)
{
    // A copy, so later comparisons stand apart from anything this test does to the live trees.
    const auto initialCopy = processor->getFileManager().getInitialState().createCopy();

    insertUnit (comb::description.id);
    insertUnit (band::description.id);
    global ("random_amount").setValueNotifyingHost (0.3f);
    mapMidi ("morph_time", "1/cc:1");
    processor->getInputStage().getDocument().getParameter ("gain")->setValueNotifyingHost (0.2f);

    auto fresh = processor->getFileManager().getInitialState().createCopy();
    // setState returns an optional error; empty means the patch loaded.
    EXPECT_FALSE (processor->setState (fresh).has_value());

    EXPECT_TRUE (processor->getState().isEquivalentTo (initialCopy));
    EXPECT_TRUE (processor->getFileManager().getInitialState().isEquivalentTo (initialCopy));
    EXPECT_TRUE (processor->getUnitChain().getModules().empty());
    EXPECT_FLOAT_EQ (processor->getGlobals().randomAmount.load(), 1.0f);
    // The earlier mapping is gone with the state: CC 1 on channel 1 drives nothing.
    EXPECT_EQ (processor->getMidiControls().getCCControl (0, 1).getParameter(), nullptr);

    // The kept initial state never becomes the live patch: editing the patch leaves it alone.
    insertUnit (comb::description.id);
    EXPECT_TRUE (processor->getFileManager().getInitialState().isEquivalentTo (initialCopy));
}

//==============================================================================
TEST_F (MainProcessorTest, RecorderCountsOnlyTheBlocksItWrote)
{
    test::TemporaryFolder folder;
    processor->getFileManager().setRecordingDirectory (folder.get());
    prepare (2, 2, 64);

    auto& recorder = processor->getRecorder();
    // startRecording returns an optional error; empty means it started.
    ASSERT_FALSE (recorder.startRecording().has_value());

    for (int b = 0; b < 10; ++b)
        run (64);
    // 10 blocks × 64 = 640 frames.
    EXPECT_EQ (recorder.getRecordedSamples(), 640);

    // The message thread holds the recorder while it opens or closes a file: those blocks are lost
    // to the file and must not count.
    {
        // The callbacks below run on this same thread while it holds the lock, so the recorder can
        // only skip them, not wait.
        const juce::SpinLock::ScopedLockType busy (recorder.getWriteLock());
        run (64);
        run (64);
    }
    EXPECT_EQ (recorder.getRecordedSamples(), 640);

    run (64);
    // 640 + 64 = 704: counting resumes with the first block that took the lock.
    EXPECT_EQ (recorder.getRecordedSamples(), 704);
    recorder.stopRecording();
}

TEST_F (MainProcessorTest, RecordsTheOutputSampleExact)
{
    test::TemporaryFolder folder;
    processor->getFileManager().setRecordingDirectory (folder.get());
    prepare (2, 2, 64);

    // Past the gain stages' fade-in, so that 0 dB passes the signal unchanged.
    for (int b = 0; b < 10; ++b)
        run (64);

    auto& recorder = processor->getRecorder();
    ASSERT_FALSE (recorder.startRecording().has_value());

    // A signal of distinct, exactly representable values.
    const auto signal = [] (int channel, int frame) { return (float) ((frame * 7 + channel * 3) % 2001 - 1000) / 1024.0f; };
    constexpr int numBlocks = 400;
    std::vector<std::vector<float>> outputs (2);
    for (int b = 0; b < numBlocks; ++b)
    {
        buffer.setSize (2, 64, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 64; ++k)
                buffer.setSample (c, k, signal (c, b * 64 + k));
        midi.clear();
        processor->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            outputs[(size_t) c].insert (outputs[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 64);
    }

    recorder.stopRecording();
    const auto file = recorder.getRecordings().getLast().file;
    // 400 × 64 = 25600 frames, none lost.
    EXPECT_EQ (recorder.getRecordedSamples(), numBlocks * 64);
    EXPECT_EQ (recorder.getRecordings().getLast().lostFrames, 0);

    juce::WavAudioFormat format;
    // The reader owns the stream once opened; the true flag has the stream deleted if opening
    // fails.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (reader, nullptr);
    // The file keeps the device rate and float samples, so no conversion can alter the values.
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    ASSERT_EQ (reader->lengthInSamples, numBlocks * 64);

    juce::AudioBuffer<float> recorded (2, numBlocks * 64);
    // Reads all frames from the start of the file into both channels.
    reader->read (&recorded, 0, numBlocks * 64, 0, true, true);
    for (int c = 0; c < 2; ++c)
        for (int frame = 0; frame < numBlocks * 64; ++frame)
        {
            // Compared with what processBlock returned and with the input itself, showing that the
            // output passes the signal unchanged at 0 dB.
            ASSERT_EQ (recorded.getSample (c, frame), outputs[(size_t) c][(size_t) frame]) << "channel " << c << " frame " << frame;
            ASSERT_EQ (recorded.getSample (c, frame), signal (c, frame)) << "channel " << c << " frame " << frame;
        }
}

//==============================================================================
class MainProcessorStateTest : public MainProcessorTest
{
protected:
    void SetUp() override
    {
        MainProcessorTest::SetUp();

        // The patch before each load: a band unit with its mix at 0.3, the input gain at -6 dB
        // and the random amount at 0.4.
        insertUnit (band::description.id);
        unitParameter (0, "mix").setValueNotifyingHost (0.3f);
        setPlain (processor->getInputStage().getDocument(), "gain", -6.0f);
        global ("random_amount").setValueNotifyingHost (0.4f);
        // These edits left undo steps behind; a successful load is expected to clear them.
        ASSERT_TRUE (processor->getGlobals().undoManager.canUndo());
    }

    juce::AudioProcessorParameter& unitParameter (int index, const char* id)
    {
        return *unit (index).getDocument().getParameter (id);
    }

    // Sets a plain value through the parameter's range, e.g. -6 for the gain.
    static void setPlain (Document& document, const char* id, float value)
    {
        auto* p = document.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    static float getPlain (Document& document, const char* id)
    {
        auto* p = document.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    // A patch unlike the current one in every section: two comb units, the input gain at
    // -12 dB and the random amount at 0.7.
    juce::ValueTree makeOtherPatch()
    {
        // Copied from the live patch, so the version properties and every section are present and
        // only the named changes differ.
        auto patch = processor->getState().createCopy();
        auto units = patch.getChildWithName ("units");
        // Two bare comb nodes with no entries of their own.
        units.removeAllChildren (nullptr);
        units.appendChild (juce::ValueTree (comb::description.id), nullptr);
        units.appendChild (juce::ValueTree (comb::description.id), nullptr);

        // Values in the patch are plain: gain -12, random_amount 0.7.
        Document::findChildWithId (patch.getChildWithName ("input"), "gain").setProperty ("value", -12.0f, nullptr);
        Document::findChildWithId (patch, "random_amount").setProperty ("value", 0.7f, nullptr);
        return patch;
    }

    // The patch is still the one SetUp made, with its sections grafted.
    void expectPreviousPatch()
    {
        const auto modules = processor->getUnitChain().getModules();
        ASSERT_EQ (modules.size(), 1u);
        EXPECT_EQ (modules[0]->getDescription().id, band::description.id);
        EXPECT_NEAR (unitParameter (0, "mix").getValue(), 0.3f, 1.0e-6f);
        EXPECT_NEAR (getPlain (processor->getInputStage().getDocument(), "gain"), -6.0f, 1.0e-3f);
        EXPECT_NEAR (global ("random_amount").getValue(), 0.4f, 1.0e-6f);

        const auto state = processor->getState();
        // The section handles must still be the processors' live states, not trees from the
        // refused patch.
        EXPECT_EQ (state.getChildWithName ("input"), processor->getInputStage().getDocument().state);
        EXPECT_EQ (state.getChildWithName ("units"), processor->getUnitChain().getDocument().state);
    }

    // An undo step that leaves the patch as it was.
    void makeUndoableEdit()
    {
        auto& undoManager = processor->getGlobals().undoManager;
        auto node = Document::findChildWithId (processor->getDocument().state, "morph_time");
        // The two property changes cancel out, yet they form a transaction that canUndo reports.
        undoManager.beginNewTransaction ("locking ");
        node.setProperty (ids::locked, true, &undoManager);
        node.setProperty (ids::locked, false, &undoManager);
    }

    juce::String load (juce::ValueTree patch)
    {
        // Turns the optional error into a string, empty on success.
        return processor->setState (patch).value_or (juce::String());
    }
};

TEST_F (MainProcessorStateTest, APatchLoadsWholeAndClearsTheUndoHistory)
{
    EXPECT_EQ (load (makeOtherPatch()), "");

    const auto modules = processor->getUnitChain().getModules();
    ASSERT_EQ (modules.size(), 2u);
    EXPECT_EQ (modules[1]->getDescription().id, comb::description.id);
    EXPECT_NEAR (getPlain (processor->getInputStage().getDocument(), "gain"), -12.0f, 1.0e-3f);
    EXPECT_NEAR (global ("random_amount").getValue(), 0.7f, 1.0e-6f);
    EXPECT_NEAR (processor->getGlobals().randomAmount.load(), 0.7f, 1.0e-6f);

    // A load clears the history in both directions.
    EXPECT_FALSE (processor->getGlobals().undoManager.canUndo());
    EXPECT_FALSE (processor->getGlobals().undoManager.canRedo());

    // Edits of a section show in the patch at once.
    unitParameter (1, "drywet").setValueNotifyingHost (0.9f);
    // Writes unit 1's parameter values into its state before the node is read.
    processor->getUnitChain().flushModuleParameterValues (1);
    const auto node = Document::findChildWithId (processor->getState().getChildWithName ("units").getChild (1), "drywet");
    EXPECT_NEAR ((float) node.getProperty ("value"), 0.9f, 1.0e-6f);
}

TEST_F (MainProcessorStateTest, AMissingChainIsEmptyAndAMissingStageKeepsItsValues)
{
    test::SourceProbe sourceProbe;
    const auto sourceType = test::makeTestSourceDescription (sourceProbe);
    common::getModulationDescriptions().push_back (&sourceType);

    struct Case
    {
        const char* missing;
        size_t units, sources;
        float inputGain, outputGain;
    };

    // The other patch has two combs, no source, -12 dB in and 0 dB out; the one before it a
    // band, a source, -6 dB in and -3 dB out.
    const Case cases[] {
        { "units", 0, 0, -12.0f, 0.0f },
        { "modulations", 2, 0, -12.0f, 0.0f },
        { "input", 2, 0, -6.0f, 0.0f },
        { "output", 2, 0, -12.0f, -3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.missing);

        // The patch before, with its source.
        EXPECT_EQ (load (processor->getFileManager().getInitialState().createCopy()), "");
        insertUnit (band::description.id);
        processor->getModulationChain().getDocument().getModules().insertModule (-1, sourceType.id, {});
        setPlain (processor->getInputStage().getDocument(), "gain", -6.0f);
        setPlain (processor->getOutputStage().getDocument(), "gain", -3.0f);
        ASSERT_EQ (processor->getModulationChain().getModules().size(), 1u);

        auto other = makeOtherPatch();
        // The other patch gets no sources and 0 dB out, so each section differs from the patch
        // before.
        other.getChildWithName ("modulations").removeAllChildren (nullptr);
        Document::findChildWithId (other.getChildWithName ("output"), "gain").setProperty ("value", 0.0f, nullptr);

        // Only the named section is removed.
        other.removeChild (other.getChildWithName (c.missing), nullptr);
        EXPECT_EQ (load (other), "");

        EXPECT_EQ (processor->getUnitChain().getModules().size(), c.units);
        EXPECT_EQ (processor->getModulationChain().getModules().size(), c.sources);
        EXPECT_NEAR (getPlain (processor->getInputStage().getDocument(), "gain"), c.inputGain, 1.0e-3f);
        EXPECT_NEAR (getPlain (processor->getOutputStage().getDocument(), "gain"), c.outputGain, 1.0e-3f);

        // The patch holds every section, each the live state of its processor.
        const auto state = processor->getState();
        EXPECT_EQ (state.getChildWithName ("units"), processor->getUnitChain().getDocument().state);
        EXPECT_EQ (state.getChildWithName ("modulations"), processor->getModulationChain().getDocument().state);
        EXPECT_EQ (state.getChildWithName ("input"), processor->getInputStage().getDocument().state);
        EXPECT_EQ (state.getChildWithName ("output"), processor->getOutputStage().getDocument().state);
    }
}

TEST_F (MainProcessorStateTest, PatchesAreConvertedFirstAndRefusedWholeWhenTooNewOrUnreadable)
{
    struct Case
    {
        const char* version;
        const char* minVersion;
        juce::String error; // empty: loads
    };

    // Older patches, and newer ones whose minVersion does not exceed the current version, load. A
    // minVersion above it refuses the patch, giving the patch's version in three parts (1.2 as
    // 1.2.0); a suffixed or empty version is unreadable.
    const Case cases[] {
        { "0.8", "0.5", "" },
        { "2.0", "0.9", "" },
        { "1.0.1", "1.0.1", "" },
        { "1.2", "1.1", "This patch was created with a newer version 1.2.0 and is not readable with this version 1.0.1. "
                        "Upgrade this application to open it." },
        { "1.0.2", "1.0.2", "This patch was created with a newer version 1.0.2 and is not readable with this version 1.0.1. "
                            "Upgrade this application to open it." },
        { "1.0.1-beta", "0.9", "This patch has an unreadable version \"1.0.1-beta\"." },
        { "", "0.9", "This patch has an unreadable version \"\"." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.version) + " / " + c.minVersion);
        // An undo step before each load shows whether a refusal came before anything changed.
        makeUndoableEdit();
        auto patch = makeOtherPatch();
        patch.setProperty ("version", c.version, nullptr);
        patch.setProperty ("minVersion", c.minVersion, nullptr);
        // A second handle to the same tree, so a version stamped on the tree passed in would show
        // through it.
        const auto given = patch;

        EXPECT_EQ (load (patch), c.error);

        if (c.error.isEmpty())
        {
            EXPECT_EQ (processor->getUnitChain().getModules().size(), 2u);
            // A loaded patch carries the current version and minVersion.
            EXPECT_EQ (processor->getState()["version"].toString(), "1.0.1");
            EXPECT_EQ (processor->getState()["minVersion"].toString(), "0.9");
            EXPECT_EQ (given["version"].toString(), c.version) << "the caller's tree is not stamped";

            // Back to the patch each case starts from.
            EXPECT_EQ (load (processor->getFileManager().getInitialState().createCopy()), "");
            insertUnit (band::description.id);
            unitParameter (0, "mix").setValueNotifyingHost (0.3f);
            setPlain (processor->getInputStage().getDocument(), "gain", -6.0f);
            global ("random_amount").setValueNotifyingHost (0.4f);
        }
        else
        {
            EXPECT_EQ (patch, given);
            EXPECT_EQ (patch["version"].toString(), c.version);
            expectPreviousPatch();
            EXPECT_TRUE (processor->getGlobals().undoManager.canUndo()) << "refused before anything changed";
            EXPECT_FALSE (processor->isSuspended());
        }
    }
}

TEST_F (MainProcessorStateTest, ARefusedSectionLoadsNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> spoil;
        const char* prefix;
        const char* cause;
        bool undoKept;
    };

    // Returns a handle into the patch, so changes made through it change the patch.
    const auto sectionOf = [] (juce::ValueTree& patch, const char* type) { return patch.getChildWithName (type); };

    test::SourceProbe sourceProbe;
    const auto sourceType = test::makeTestSourceDescription (sourceProbe);
    common::getModulationDescriptions().push_back (&sourceType);
    // A comb unit with one entry of its own.
    const auto addComb = [&] (juce::ValueTree& patch, const juce::ValueTree& entry) {
        juce::ValueTree comb (comb::description.id);
        comb.appendChild (entry, nullptr);
        sectionOf (patch, "units").appendChild (comb, nullptr);
    };
    // A damping entry of 0.5 carrying one modulation with scale 0.5 from the given source, which
    // may be any var, number or not.
    const auto dampingModulatedBy = [] (const juce::var& source) {
        juce::ValueTree damping (ids::PARAM, { { "id", "damping" }, { "value", 0.5f } });
        damping.appendChild (juce::ValueTree (ids::MODULATION, { { "source", source }, { "scale", 0.5f } }), nullptr);
        return damping;
    };

    // prefix names the section the error comes from and cause is a piece of its message; undoKept
    // tells whether the refusal came before anything changed. Wrong kinds in input or output and
    // an unknown unit type keep the history; the faults found while units or modulations load, a
    // duplicated input parameter and a bad global value clear it.
    const std::vector<Case> cases {
        { "an input entry of the wrong kind",
          [&] (juce::ValueTree& patch) {
              auto input = sectionOf (patch, "input");
              input.removeChild (Document::findChildWithId (input, "gain"), nullptr);
              // The gain node is replaced by a DATA node with the same id.
              input.appendChild (juce::ValueTree (ids::DATA, { { "id", "gain" }, { "value", 0 } }), nullptr);
          },
          "Input: ", "identifier gain should be a PARAM but is a DATA", true },
        { "an output entry of the wrong kind",
          [&] (juce::ValueTree& patch) {
              auto output = sectionOf (patch, "output");
              // The same fault as for the input, with the wrong node appended before the right one
              // is removed.
              output.appendChild (juce::ValueTree (ids::DATA, { { "id", "gain" }, { "value", 0 } }), nullptr);
              output.removeChild (Document::findChildWithId (output, "gain"), nullptr);
          },
          "Output: ", "identifier gain should be a PARAM but is a DATA", true },
        { "a unit type nobody registered",
          [&] (juce::ValueTree& patch) { sectionOf (patch, "units").appendChild (juce::ValueTree ("TEPNothing"), nullptr); },
          "Units: ", "module not found: TEPNothing", true },
        { "a unit entry of the wrong kind, found only while the unit loads",
          [&] (juce::ValueTree& patch) { addComb (patch, juce::ValueTree (ids::DATA, { { "id", "damping" }, { "value", 0 } })); },
          "Units: ", "identifier damping should be a PARAM but is a DATA", false },
        { "a modulation from a source the patch does not have",
          [&] (juce::ValueTree& patch) { addComb (patch, dampingModulatedBy (7)); },
          "Units: ", "by source 7 was dropped", false },
        { "a modulation from a source that is no number",
          [&] (juce::ValueTree& patch) { addComb (patch, dampingModulatedBy ("abc")); },
          "Units: ", "by source abc was dropped", false },
        { "a unit value that is no number",
          [&] (juce::ValueTree& patch) { addComb (patch, juce::ValueTree (ids::PARAM, { { "id", "damping" }, { "value", "nan" } })); },
          "Units: ", "The value nan of ", false },
        { "an input parameter given twice",
          [&] (juce::ValueTree& patch) {
              sectionOf (patch, "input").appendChild (juce::ValueTree (ids::PARAM, { { "id", "gain" }, { "value", 3.0f } }), nullptr);
          },
          "Input: ", "appears more than once", false },
        { "a global value that is no number",
          [&] (juce::ValueTree& patch) { Document::findChildWithId (patch, "morph_time").setProperty ("value", "nan", nullptr); },
          "The value nan of ", "not a finite number", false },
        { "two sources that drive each other's level",
          [&] (juce::ValueTree& patch) {
              // Source 0's level is modulated by source 1 and source 1's by source 0; the loop is
              // reported on the modulation from source 0.
              for (int id = 0; id < 2; ++id)
              {
                  juce::ValueTree level (ids::PARAM, { { "id", "level" }, { "value", 0.5f } });
                  level.appendChild (juce::ValueTree (ids::MODULATION, { { "source", 1 - id }, { "scale", 1.0 } }), nullptr);
                  // Each source carries its id as a property, which the modulations refer to.
                  juce::ValueTree source (sourceType.id, { { "id", id } });
                  source.appendChild (level, nullptr);
                  sectionOf (patch, "modulations").appendChild (source, nullptr);
              }
          },
          "Modulations: ", "by source 0 was dropped: it would close a modulation loop", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        makeUndoableEdit();
        auto patch = makeOtherPatch();
        c.spoil (patch);

        const auto error = load (patch);
        // Every message starts with its section prefix, holds the cause, ends with the request to
        // report, and has no doubled full stop where parts were joined.
        EXPECT_TRUE (error.startsWith (c.prefix)) << error;
        EXPECT_TRUE (error.contains (c.cause)) << error;
        EXPECT_TRUE (error.endsWith (". Please report to <support@olutep.example> including the loaded file.")) << error;
        EXPECT_FALSE (error.contains ("..")) << error;

        // Whatever the fault, the patch before is still in place and the processor is not left
        // suspended.
        expectPreviousPatch();
        EXPECT_FALSE (processor->isSuspended());

        // Refused before anything changed, the history still applies; put back, it no longer does.
        EXPECT_EQ (processor->getGlobals().undoManager.canUndo(), c.undoKept);
    }
}

TEST_F (MainProcessorStateTest, AWrongPatchTagIsRefusedUnprefixed)
{
    // A root not typed as a patch is refused with no section prefix and before any change, so the
    // history stays.
    auto patch = makeOtherPatch();
    juce::ValueTree other ("Other");
    // The same properties and children as a valid patch; only the root's type differs.
    other.copyPropertiesAndChildrenFrom (patch, nullptr);

    const auto error = load (other);
    EXPECT_TRUE (error.startsWith ("wrong tag: Other")) << error;
    expectPreviousPatch();
    EXPECT_TRUE (processor->getGlobals().undoManager.canUndo());
}

// After a load every mapped control echoes its parameter in the first block: with all 4112
// mapped, the block's MIDI must still take them without growing on the audio thread.
TEST_F (MainProcessorTest, EveryMidiControlCanEchoInTheSameBlockWithoutAllocating)
{
    // Builds numControls float parameters, echo_0 onwards, maps each to a different control, then
    // checks that one block sends an echo for every control without allocating.
    const auto idOf = [] (int i) { return "echo_" + juce::String (i); };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (int i = 0; i < common::MidiControls::numControls; ++i)
        layout.add (std::make_unique<FloatParameter> (idOf (i), "Echo", "", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
                                                      0.0f));
    // The old processor is destroyed before the one with the extra layout is built.
    processor.reset();
    processor = std::make_unique<MainProcessor> (settings, std::move (layout), std::map<juce::Identifier, juce::var>(),
                                                 nullptr);

    juce::StringArray keys;
    // Collects every control's key in forEachControl order; echo_i gets the i-th key.
    processor->getMidiControls().forEachControl ([&] (MidiControl& control) { keys.add (control.getKey()); });
    for (auto child : processor->getDocument().state)
        if (const auto id = child[Document::idProperty].toString(); id.startsWith ("echo_"))
            child.setProperty (ids::midi, keys[id.substring (5).getIntValue()], nullptr);

    int attached = 0;
    processor->getMidiControls().forEachTarget ([&] (MappableParameter&) { ++attached; });
    // Every mapping took: one attached parameter per control.
    ASSERT_EQ (attached, common::MidiControls::numControls);

    prepare (2, 2, 64);
    // The device's own buffer takes them on as well.
    midi.ensureSize (65536);
    // The first block after the mappings sends every echo at once.
    EXPECT_NO_ALLOCATION (run (64));
    EXPECT_EQ (midi.getNumEvents(), common::MidiControls::numControls);
}

// The audio thread feeds a controller mapped to a unit's parameter while the unit is removed and
// brought back again and again. Run under the sanitizers: nothing may reach the parameter while
// the unit is being destroyed.
TEST_F (MainProcessorTest, AUnitRemovedWhileItsControllerArrivesIsLeftAlone)
{
    insertUnit (comb::description.id);
    // CC 1 on channel 1 drives the unit's damping.
    Document::findChildWithId (unit (0).getDocument().state, "damping").setProperty (ids::midi, "1/cc:1", nullptr);
    prepare (2, 2, 64);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // Each block carries eight CC 1 messages at offsets 0 to 56, with values cycling through 0 to
    // 127.
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer messages;
        for (int k = 0; ! stop.load(); ++k)
        {
            block.clear();
            messages.clear();
            for (int i = 0; i < 8; ++i)
                messages.addEvent (juce::MidiMessage::controllerEvent (1, 1, (k + i) % 128), i * 8);
            processor->processBlock (block, messages);
            ++blocks;
        }
    });

    auto& modules = processor->getUnitChain().getDocument().getModules();
    auto& undoManager = processor->getGlobals().undoManager;
    for (int round = 0; round < 30; ++round)
    {
        // At least two blocks pass between changes, so controllers arrive while the unit is
        // present and around its removal.
        const auto before = blocks.load();
        while (blocks.load() < before + 2)
            std::this_thread::yield();

        // Removal goes through the document; undo brings the unit back and with it the damping's
        // mapping.
        modules.removeModule (0);
        undoManager.undo();
    }

    stop = true;
    audio.join();

    // After 30 rounds of removal and undo the unit is back, still mapped to the same control.
    ASSERT_EQ (processor->getUnitChain().getModules().size(), 1u);
    auto* damping = dynamic_cast<FloatParameter*> (unit (0).getDocument().getParameter ("damping"));
    ASSERT_NE (damping, nullptr);
    EXPECT_EQ (damping->getMidiControl(), &processor->getMidiControls().getCCControl (0, 1));
}

// Records whether the processor was suspended whenever it was told of the load.
class SuspensionProbe : public juce::AudioProcessorListener,
                        public common::ModuleGraphProcessor::Listener
{
public:
    // Every notification from the processor or the unit chain appends isSuspended() as it stands
    // at that moment; parameter changes and moves record nothing.
    explicit SuspensionProbe (juce::AudioProcessor& p) : processor (p) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { seen.push_back (processor.isSuspended()); }
    void moduleAdded (int, ModuleProcessorWrapper*) override { seen.push_back (processor.isSuspended()); }
    void moduleRemoved (int) override { seen.push_back (processor.isSuspended()); }
    void moduleMoved (int, int) override {}

    juce::AudioProcessor& processor;
    std::vector<bool> seen;
};

TEST_F (MainProcessorStateTest, NoBlockIsProcessedWhileAPatchLoads)
{
    SuspensionProbe probe (*processor);
    processor->addListener (&probe);
    auto& chain = processor->getUnitChain();
    // The cast picks the chain's Listener base, since the probe is also an AudioProcessorListener.
    chain.addListener (static_cast<common::ModuleGraphProcessor::Listener*> (&probe));

    EXPECT_EQ (load (makeOtherPatch()), "");

    chain.removeListener (static_cast<common::ModuleGraphProcessor::Listener*> (&probe));
    processor->removeListener (&probe);

    // Told of the load, one unit removed and two added.
    ASSERT_GE (probe.seen.size(), 4u);
    // Every notification came while suspended, and the suspension was lifted once the load
    // finished.
    for (const auto suspended : probe.seen)
        EXPECT_TRUE (suspended);
    EXPECT_FALSE (processor->isSuspended());
}

//==============================================================================
TEST_F (MainProcessorTest, DeviceCallbacksAllocateNothingAfterPreparation)
{
    insertUnit (comb::description.id);
    insertUnit (band::description.id);
    ASSERT_EQ (processor->getUnitChain().getModules().size(), 2u);
    mapMidi ("random_amount", "1/cc:7");

    // Block sizes that are not multiples of 64, more outputs than inputs and the reverse, 16
    // channels, and a layout with no inputs.
    const std::vector<std::tuple<int, int, int>> configurations {
        { 1, 1, 37 }, { 2, 2, 100 }, { 2, 5, 129 }, { 7, 3, 61 }, { 16, 16, 255 }, { 0, 4, 17 },
    };

    // A fixed seed, so the input noise is the same on every run.
    juce::Random random (7);
    for (const auto& [numInputs, numOutputs, blockSize] : configurations)
    {
        SCOPED_TRACE (std::to_string (numInputs) + " in, " + std::to_string (numOutputs) + " out, blocks of "
                      + std::to_string (blockSize));
        prepare (numInputs, numOutputs, blockSize);

        for (int callback = 0; callback < 30; ++callback)
        {
            // Only the input channels are filled; the remaining channels keep whatever the last
            // callback left.
            buffer.setSize (std::max (numInputs, numOutputs), blockSize, false, false, true);
            for (int c = 0; c < numInputs; ++c)
                for (int k = 0; k < blockSize; ++k)
                    buffer.setSample (c, k, random.nextFloat() * 2.0f - 1.0f);

            midi.clear();
            // One CC per callback at a position inside the block; callback × 4 stays within 0 to
            // 116 over 30 callbacks.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, callback * 4), callback % blockSize);
            EXPECT_NO_ALLOCATION (processor->processBlock (buffer, midi));
        }

        // Every output must still be finite after 30 callbacks of random input.
        for (int c = 0; c < numOutputs; ++c)
            for (int k = 0; k < blockSize; ++k)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, k)));
    }
}

} // namespace
} // namespace tep
