/*
 * Tests a chain of units whose list follows the module children of its document, through edits,
 * undo and redo, state loads and audio processing. The fixture registers an affine test unit type
 * in the global description registry for each test and removes it afterwards. Edits go through the
 * document's module list and the shared undo manager. Each test then checks the chain's list
 * against the tree, listener events, or the numbers a block produces. The probe is shared by every
 * processor of that type: it records the thread each one is destroyed on and can hold a block open
 * inside its first unit.
 */
#include <gtest/gtest.h>

#include "support/TestProcessor.h"
#include "engine/ModuleRegistry.h"
#include "engine/UnitGraphProcessor.h"
#include "support/AllocationGuard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tep
{
namespace
{

using common::GraphDocument;
using common::ModuleGraphProcessor;
using common::UnitGraphProcessor;
using common::UnitProcessorWrapper;

// Finds no modulation source for any id.
class NoSources : public ModulationSources
{
public:
    ModulationSource* findSourceById (int) override { return nullptr; }
};

// One probe serves every processor made from the fixture's description, because the creation
// lambda captures it by reference.
struct UnitProbe
{
    std::mutex mutex;
    // Guarded by the mutex, since a processor may be destroyed on a thread other than the test's.
    std::vector<std::thread::id> deletionThreads;
    // While set, a block waits in its first unit until it is cleared; inBlock tells it arrived.
    std::atomic<bool> holdBlock { false };
    std::atomic<bool> inBlock { false };
};

// out = out * gain + offset, so that the order of units shows in the result.
class AffineProcessor : public ModuleProcessor
{
public:
    // The dynamic_cast to a reference throws std::bad_cast if either id names a parameter that is
    // not a FloatParameter.
    AffineProcessor (UnitProbe& p, Document& document)
        : probe (p),
          gain (dynamic_cast<FloatParameter&> (*document.getParameter ("gain"))),
          offset (dynamic_cast<FloatParameter&> (*document.getParameter ("offset")))
    {
    }

    // Records the destroying thread, which the destruction test compares with the test thread.
    ~AffineProcessor() override
    {
        const std::lock_guard lock (probe.mutex);
        probe.deletionThreads.push_back (std::this_thread::get_id());
    }

    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&) override
    {
        // Busy-waits with yield while holdBlock stays set; inBlock is raised first, so the test
        // knows the audio thread has entered the block.
        if (probe.holdBlock.load())
        {
            probe.inBlock = true;
            while (probe.holdBlock.load())
                std::this_thread::yield();
        }

        // Smoothed normalised values are converted to plain units: a gain of 0.3 normalised is 3
        // on its 0 to 10 range.
        const auto g = gain.convertFrom0to1 (gain.getSmoothedValue());
        const auto o = offset.convertFrom0to1 (offset.getSmoothedValue());
        // Applied in place to every output channel: input 1 with gain 2 and offset 1 becomes 3.
        for (int c = 0; c < buffers.outputs.numChannels; ++c)
            for (int k = 0; k < 64; ++k)
                buffers.outputs[c][k] = buffers.outputs[c][k] * g + o;
    }

private:
    UnitProbe& probe;
    FloatParameter& gain;
    FloatParameter& offset;
};

// Processors made from this description keep a reference to the probe, so the probe must outlive
// every one of them.
ModuleDescription makeAffineUnitDescription (UnitProbe& probe)
{
    ModuleDescription d;
    d.id = "TEPTestUnit";
    d.name = "Test Unit";
    d.makeParameters = [] {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<FloatParameter> ("gain", "Gain", "Level", juce::NormalisableRange<float> (0.0f, 10.0f),
                                                      1.0f, 0.0f));
        layout.add (std::make_unique<FloatParameter> ("offset", "Offset", "Added", juce::NormalisableRange<float> (-10.0f, 10.0f),
                                                      0.0f, 0.0f));
        return layout;
    };
    // The settings and file arguments are ignored.
    d.createProcessor = [&probe] (ProcessorSettings, Document& document, const juce::File&) {
        return std::make_unique<AffineProcessor> (probe, document);
    };
    return d;
}

// What a chain listener hears, with what the new unit looked like at that moment.
class RecordingListener : public ModuleGraphProcessor::Listener
{
public:
    // Keeps the chain so each event can record the list size at the moment of the callback.
    explicit RecordingListener (UnitGraphProcessor& c) : chain (c) {}

    void moduleAdded (int index, ModuleProcessorWrapper* module) override
    {
        // The running-insert test expects "added 0 unprepared of 1": listeners hear of a new unit
        // before it is prepared and before it appears in the chain's list.
        events.push_back ("added " + std::to_string (index) + (module->getProcessor() == nullptr ? " unprepared" : " prepared")
                          + " of " + std::to_string (chain.getModules().size()));
        lastAdded = module;
    }

    void moduleRemoved (int index) override
    {
        // The size is read during the callback; "removed 0 of 2" shows the removed unit is still
        // listed when listeners are told.
        events.push_back ("removed " + std::to_string (index) + " of " + std::to_string (chain.getModules().size()));
    }

    void moduleMoved (int from, int to) override
    {
        events.push_back ("moved " + std::to_string (from) + " " + std::to_string (to));
    }

    UnitGraphProcessor& chain;
    std::vector<std::string> events;
    ModuleProcessorWrapper* lastAdded = nullptr;
};

class UnitGraphProcessorTest : public ::testing::Test
{
protected:
    // insertModule and findModuleDescription resolve "TEPTestUnit" through this global registry,
    // so it must be undone in TearDown or later tests would see a dangling entry.
    void SetUp() override { common::getUnitDescriptions().push_back (&unitType); }

    void TearDown() override
    {
        // Destroys the chain and its units first, so no unit outlives the test's description and
        // probe.
        chain.reset();
        auto& registry = common::getUnitDescriptions();
        registry.erase (std::remove (registry.begin(), registry.end(), &unitType), registry.end());
    }

    // The chain document's state, whose children are the unit nodes in chain order.
    juce::ValueTree tree() { return chain->getDocument().state; }

    // static_cast assumes every listed module is a UnitProcessorWrapper; the index is not checked.
    UnitProcessorWrapper& unit (int index) { return static_cast<UnitProcessorWrapper&> (*chain->getModules()[(size_t) index]); }

    FloatParameter& param (int index, const juce::String& id)
    {
        return dynamic_cast<FloatParameter&> (*unit (index).getDocument().getParameter (id));
    }

    void setPlain (int index, const juce::String& id, float value)
    {
        auto& p = param (index, id);
        // Converts a plain value to the 0 to 1 range: gain 3 on 0 to 10 is 0.3.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float plain (int index, const juce::String& id)
    {
        auto& p = param (index, id);
        // Reads the current value, not the smoothed one, back in plain units.
        return p.convertFrom0to1 (p.getValue());
    }

    // The gains of the units in chain order, which tell the units apart in these tests.
    std::vector<float> gains()
    {
        std::vector<float> result;
        for (int i = 0; i < (int) chain->getModules().size(); ++i)
            result.push_back (plain (i, "gain"));
        return result;
    }

    void appendUnit (float gain, float offset = 0.0f)
    {
        // Index -1 appends. Each call adds undo steps, so tests clear the history after building
        // their chain.
        modules.insertModule (-1, unitType.id, {});
        const auto last = (int) chain->getModules().size() - 1;
        setPlain (last, "gain", gain);
        setPlain (last, "offset", offset);
    }

    void expectChainMirrorsTree()
    {
        const auto list = chain->getModules();
        // ASSERT stops this helper on a size mismatch before the loop indexes past the tree.
        ASSERT_EQ ((int) list.size(), tree().getNumChildren());
        for (int i = 0; i < (int) list.size(); ++i)
            EXPECT_EQ (list[(size_t) i]->getDocument().state, tree().getChild (i)) << "unit " << i;
    }

    void configure (int numInputs, int numOutputs)
    {
        // 48 kHz with 64-sample blocks, which fixes the 960-sample fade length checked below.
        chain->setPlayConfigDetails (numInputs, numOutputs, 48000.0, 64);
        chain->prepare (48000.0f);
    }

    // One block: input channel i carries 2^i; channels that are only outputs carry a value that
    // must not reach the result.
    IOBuffers<Float, 64> processBlock (int numInputs, int numOutputs)
    {
        IOBuffers<Float, 64> block (numInputs, numOutputs);
        for (int c = 0; c < block.all.numChannels; ++c)
            std::fill_n (block.all[c], 64, c < numInputs ? (Float) (1 << c) : 100.0f);

        // Processing must not allocate on the audio path.
        EXPECT_NO_ALLOCATION (chain->process (block, midi));
        return block;
    }

    // The output channels of one block, each checked to be constant.
    std::vector<Float> runBlock (int numInputs, int numOutputs)
    {
        const auto block = processBlock (numInputs, numOutputs);
        std::vector<Float> result;
        for (int c = 0; c < numOutputs; ++c)
        {
            // A channel that is not constant means a fade or smoothing is still running.
            EXPECT_TRUE (std::all_of (block.outputs[c], block.outputs[c] + 64, [&] (Float s) { return s == block.outputs[c][0]; }))
                << "channel " << c;
            result.push_back (block.outputs[c][0]);
        }
        return result;
    }

    // Past the fade-in of newly prepared units (20 ms).
    void settle (int numInputs, int numOutputs)
    {
        // 16 blocks of 64 are 1024 samples, more than the 960 of a 20 ms fade at 48 kHz.
        for (int b = 0; b < 16; ++b)
            processBlock (numInputs, numOutputs);
    }

    // Members are initialised in declaration order, so the probe and description exist before the
    // chain, and the chain exists before modules binds to its document.
    UnitProbe probe;
    ModuleDescription unitType = makeAffineUnitDescription (probe);
    Globals globals;
    NoSources sources;
    // The file manager only supplies the current patch file here.
    juce::PropertySet settings;
    test::TestProcessor patch { nullptr };
    common::FileManager fileManager { settings, patch };
    juce::MidiBuffer midi;
    std::unique_ptr<UnitGraphProcessor> chain = std::make_unique<UnitGraphProcessor> (globals, sources, fileManager);
    // Refers into the chain's document; it is only valid while chain is alive.
    GraphDocument::Modules& modules = chain->getDocument().getModules();
    juce::UndoManager& undoManager = globals.undoManager;
};

TEST_F (UnitGraphProcessorTest, EditsAreSingleNamedStepsThatTheChainFollowsThroughUndoAndRedo)
{
    appendUnit (1.0f);
    appendUnit (2.0f);
    undoManager.clearUndoHistory();

    // Inserting at 1 puts the new unit between the gains 1 and 2.
    modules.insertModule (1, unitType.id, {});
    EXPECT_EQ (undoManager.getUndoDescription(), "insert module TEPTestUnit");
    undoManager.undo();
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_EQ (gains(), (std::vector { 1.0f, 2.0f }));
    undoManager.redo();
    // The redone unit starts at its default gain, so it is set to 3 to tell it apart.
    setPlain (1, "gain", 3.0f);
    // Parameter values reach the tree on a timer.
    unit (1).getDocument().flushParameterValues();
    EXPECT_EQ (gains(), (std::vector { 1.0f, 3.0f, 2.0f }));
    expectChainMirrorsTree();

    undoManager.clearUndoHistory();
    // The weak pointer expires as soon as removeModule returns only if nothing else still owns the
    // unit.
    std::weak_ptr<ModuleProcessorWrapper> removed = chain->getModules()[1];
    modules.removeModule (1);
    EXPECT_TRUE (removed.expired()) << "the unit goes with its removal";
    EXPECT_EQ (undoManager.getUndoDescription(), "remove module TEPTestUnit");
    EXPECT_EQ (gains(), (std::vector { 1.0f, 2.0f }));
    expectChainMirrorsTree();

    // One step brings the unit back with its state.
    undoManager.undo();
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_EQ (gains(), (std::vector { 1.0f, 3.0f, 2.0f }));
    expectChainMirrorsTree();
    undoManager.redo();
    EXPECT_EQ (gains(), (std::vector { 1.0f, 2.0f }));

    undoManager.clearUndoHistory();
    modules.moveModule (1, 1);
    // In a two-unit chain, index 5 lands on the last place, which is 1, the unit's current place.
    modules.moveModule (1, 5); // beyond the last: already there
    EXPECT_FALSE (undoManager.canUndo()) << "a move to the same place is no step";

    // Moving 0 to 1 swaps the two units, giving gains 2 then 1.
    modules.moveModule (0, 1);
    EXPECT_EQ (undoManager.getUndoDescription(), "move module TEPTestUnit");
    EXPECT_EQ (gains(), (std::vector { 2.0f, 1.0f }));
    expectChainMirrorsTree();
    undoManager.undo();
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_EQ (gains(), (std::vector { 1.0f, 2.0f }));
    expectChainMirrorsTree();
}

TEST_F (UnitGraphProcessorTest, RemovalKeepsAValueChangedJustBeforeForItsUndo)
{
    appendUnit (1.0f);
    appendUnit (2.0f);
    undoManager.beginNewTransaction ("move slider");
    // No message loop runs: the value has not reached the tree on its own yet.
    setPlain (1, "gain", 5.0f);

    // Undo brings back 5, not 2, so the removal must write the pending value into the node it
    // keeps.
    modules.removeModule (1);
    EXPECT_EQ (undoManager.getUndoDescription(), "remove module TEPTestUnit");
    undoManager.undo();
    EXPECT_EQ (gains(), (std::vector { 1.0f, 5.0f }));
}

TEST_F (UnitGraphProcessorTest, UnknownTypesAreRefusedAndLeaveTheChainAsItWas)
{
    appendUnit (2.0f);
    appendUnit (3.0f);
    const auto before = chain->getModules();
    // Parameter values reach the tree on a timer.
    for (const auto& u : before)
        u->getDocument().flushParameterValues();
    undoManager.clearUndoHistory();
    const auto treeBefore = tree().createCopy();

    EXPECT_EQ (chain->findModuleDescription ("TEPTestUnit"), &unitType);
    EXPECT_EQ (chain->findModuleDescription ("TEPNope"), nullptr);

    // An unknown id adds nothing and records no undo step.
    modules.insertModule (0, "TEPNope", {});
    EXPECT_FALSE (undoManager.canUndo());

    auto loaded = tree().createCopy();
    loaded.appendChild (juce::ValueTree ("TEPNope"), nullptr);
    // One unknown child makes the whole load fail with a message, and nothing is replaced.
    EXPECT_EQ (chain->setState (loaded), std::optional<juce::String> ("module not found: TEPNope"));

    EXPECT_EQ (chain->getModules(), before);
    EXPECT_TRUE (tree().isEquivalentTo (treeBefore));
    expectChainMirrorsTree();

    // The same state without the stranger replaces every unit by one made from its node.
    loaded.removeChild (2, nullptr);
    // This unflushed 7 must not survive: the loaded node's gain of 2 wins, because every unit is
    // rebuilt from its node.
    setPlain (0, "gain", 7.0f);
    EXPECT_EQ (chain->setState (loaded), std::nullopt);
    const auto after = chain->getModules();
    ASSERT_EQ (after.size(), 2u);
    EXPECT_TRUE (after[0] != before[0] && after[1] != before[1]);
    EXPECT_EQ (gains(), (std::vector { 2.0f, 3.0f }));
    expectChainMirrorsTree();
}

// Chain channel c of N takes every input i of I with i mod N == c mod I. Input i carries 2^i, so
// each sum names the inputs in it.
TEST_F (UnitGraphProcessorTest, InputsAreFoldedIntoTheChainChannels)
{
    struct Case
    {
        int numInputs, numOutputs;
        std::vector<Float> outputs;
    };
    // Traced for 3 to 2: channel 0 takes inputs 0 and 2 (1 + 4), channel 1 takes input 1 (2). For
    // 2 to 3, channel 2 takes input 0, since 2 mod 2 is 0. With 0 inputs the 100 on output-only
    // channels must not leak.
    const Case cases[] = {
        { 3, 2, { 1 + 4, 2 } },  //
        { 1, 2, { 1, 1 } },      //
        { 2, 1, { 1 + 2 } },     //
        { 0, 2, { 0, 0 } },      //
        { 2, 3, { 1, 2, 1 } },   //
        { 2, 2, { 1, 2 } },
    };

    // Without units the outputs carry the routed inputs; a unit receives them.
    for (const auto withUnit : { false, true })
    {
        if (withUnit)
            appendUnit (10.0f, 0.5f);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (c.numInputs) + " to " + std::to_string (c.numOutputs) + (withUnit ? " with a unit" : ""));
            configure (c.numInputs, c.numOutputs);
            settle (c.numInputs, c.numOutputs);

            auto expected = c.outputs;
            if (withUnit)
            {
                for (auto& e : expected)
                    e = e * 10.0f + 0.5f;
                // Each configure resizes the unit to the chain's output count on both sides.
                EXPECT_EQ (unit (0).getTotalNumInputChannels(), c.numOutputs);
                EXPECT_EQ (unit (0).getTotalNumOutputChannels(), c.numOutputs);
            }

            EXPECT_EQ (runBlock (c.numInputs, c.numOutputs), expected);
        }
    }
}

TEST_F (UnitGraphProcessorTest, UnitsProcessInSeriesInChainOrder)
{
    appendUnit (2.0f);
    appendUnit (1.0f, 1.0f);
    appendUnit (3.0f, -0.5f);
    configure (2, 2);
    settle (2, 2);

    // ((x * 2) + 1) * 3 - 0.5
    EXPECT_EQ (runBlock (2, 2), (std::vector<Float> { 8.5f, 14.5f }));

    // The first unit to the end: ((x + 1) * 3 - 0.5) * 2.
    modules.moveModule (0, 2);
    EXPECT_EQ (gains(), (std::vector { 1.0f, 3.0f, 2.0f }));
    // Inputs 1 and 2 give ((1 + 1) * 3 - 0.5) * 2 = 11 and 17. Units already prepared take effect
    // in the next block with no fade, as runBlock requires constant output.
    EXPECT_EQ (runBlock (2, 2), (std::vector<Float> { 11.0f, 17.0f }));

    undoManager.undo();
    EXPECT_EQ (runBlock (2, 2), (std::vector<Float> { 8.5f, 14.5f }));

    modules.removeModule (1);
    // Removing the gain 1, offset 1 unit leaves 1 * 2 * 3 - 0.5 = 5.5 and 11.5.
    EXPECT_EQ (runBlock (2, 2), (std::vector<Float> { 5.5f, 11.5f }));
}

// A unit inserted while the chain runs is prepared before the audio thread sees it, after the
// listeners heard of it, and fades in from the dry signal over 20 ms.
TEST_F (UnitGraphProcessorTest, AUnitInsertedWhileRunningIsPreparedAndFadesIn)
{
    // Gain 1 and offset 1 turn input 1 into 2.
    appendUnit (1.0f, 1.0f);
    configure (1, 1);
    settle (1, 1);
    ASSERT_EQ (runBlock (1, 1), (std::vector<Float> { 2.0f }));

    RecordingListener listener (*chain);
    chain->addListener (&listener);

    modules.insertModule (0, unitType.id, {});
    // Even though listeners heard of it unprepared, it has a processor with the chain's channels
    // and rate by the time insertModule returns.
    EXPECT_EQ (listener.events, (std::vector<std::string> { "added 0 unprepared of 1" }));
    ASSERT_EQ (listener.lastAdded, &unit (0));
    EXPECT_NE (unit (0).getProcessor(), nullptr);
    EXPECT_EQ (unit (0).getTotalNumOutputChannels(), 1);
    EXPECT_EQ (unit (0).getSampleRate(), 48000.0);
    setPlain (0, "gain", 2.0f);

    // Input 1 through the new unit (gain 2, fading from dry) and then the old one (+1).
    constexpr int rampLength = 960;
    for (int b = 0; b < rampLength / 64 + 2; ++b)
    {
        IOBuffers<Float, 64> block (1, 1);
        std::fill_n (block.all[0], 64, 1.0f);
        EXPECT_NO_ALLOCATION (chain->process (block, midi));

        for (int k = 0; k < 64; ++k)
        {
            const auto j = b * 64 + k;
            // The new unit gives dry * 1 + (1 - dry) * 2 = 2 - dry and the old one adds 1. At
            // sample 0, dry = 1 - 2 / 960, so the output is about 2.002; from sample 958 on it is
            // 3.
            const auto dry = std::clamp (1.0f - (float) (j + 2) / (float) rampLength, 0.0f, 1.0f);
            ASSERT_NEAR (block.all[0][k], 3.0f - dry, 2e-5f) << "sample " << j;
        }
    }

    modules.removeModule (0);
    EXPECT_EQ (listener.events.back(), "removed 0 of 2");
    chain->removeListener (&listener);
    // The listener is removed first, so this block adds no event.
    EXPECT_EQ (runBlock (1, 1), (std::vector<Float> { 2.0f }));
}

// Units come and go while another thread runs the chain: the audio thread never waits for long
// and never destroys a unit.
TEST_F (UnitGraphProcessorTest, UnitsAreDestroyedOnTheMessageThreadWhileAudioRuns)
{
    // Configured before the unit is added, so every inserted unit is prepared as it joins.
    configure (2, 2);
    appendUnit (1.0f);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        IOBuffers<Float, 64> block (2, 2);
        juce::MidiBuffer audioMidi;
        while (running)
        {
            chain->process (block, audioMidi);
            ++blocks;
        }
    });

    // Each round inserts and removes one unit, leaving one, so at least 40 units are destroyed;
    // undo and redo add more.
    for (int round = 0; round < 40; ++round)
    {
        modules.insertModule (round % 2, unitType.id, {});
        modules.moveModule (0, 1);
        modules.removeModule (round % 2);
        if (round % 5 == 0)
        {
            undoManager.undo();
            undoManager.redo();
        }
    }

    // At least 100 blocks must have run, so the audio thread really ran the chain during the test.
    while (blocks < 100)
        std::this_thread::yield();
    running = false;
    audio.join();

    const std::lock_guard lock (probe.mutex);
    EXPECT_GE (probe.deletionThreads.size(), 40u);
    // Every destruction, including of units the audio thread had in hand, must happen on the test
    // thread.
    for (const auto& id : probe.deletionThreads)
        EXPECT_EQ (id, std::this_thread::get_id());
}

TEST_F (UnitGraphProcessorTest, ReadingTheUnitsNeverWaitsForABlockInProgress)
{
    configure (2, 2);
    appendUnit (1.0f);

    // Set before the thread starts, so the first block stops inside the first unit until released.
    probe.holdBlock = true;
    std::thread audio ([&] {
        IOBuffers<Float, 64> block (2, 2);
        juce::MidiBuffer audioMidi;
        chain->process (block, audioMidi);
    });
    while (! probe.inBlock.load())
        std::this_thread::yield();

    // The block holds the list: a reader that published would wait for it to end.
    auto read = std::async (std::launch::async, [this] { return chain->getModules().size(); });
    // A two-second limit turns a blocked reader into a failure rather than a hang.
    const auto answered = read.wait_for (std::chrono::seconds (2)) == std::future_status::ready;

    // Released and joined before the checks, so a failing assertion never leaves the audio thread
    // spinning.
    probe.holdBlock = false;
    audio.join();
    EXPECT_TRUE (answered);
    EXPECT_EQ (read.get(), 1u);
}

} // namespace
} // namespace tep
