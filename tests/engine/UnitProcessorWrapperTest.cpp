/*
 * Tests the wrapper that turns one unit description into a ready unit: the parameters and data it
 * adds to the type's own, the fade-in of a new processor, bypass crossfades with a reset on
 * release, snapshot recall with morphing, and one-shot randomizing. The ScaleProcessor counts
 * creations, processed and bypassed blocks, and resets in a probe, so a test can see which half of
 * the wrapper ran. Blocks carry constant 1 on both channels, and with the default gain of 2 the
 * dry share of each sample is read from the output as 2 - sample.
 */
#include <gtest/gtest.h>

#include "support/TestProcessor.h"
#include "engine/UnitProcessorWrapper.h"
#include "model/BoolParameter.h"
#include "model/FastMath.h"
#include "support/AllocationGuard.h"

#include <algorithm>
#include <vector>

namespace tep
{
namespace
{

using common::UnitProcessorWrapper;

// Finds no source and reports no modulation loop.
class NoSources : public ModulationSources
{
public:
    ModulationSource* findSourceById (int) override { return nullptr; }
    bool closesLoop (ModulationSource&, const Document*) override { return false; }
};

struct UnitProbe
{
    int creations = 0;
    int processed = 0;
    int bypassed = 0;
    int resets = 0;
    juce::File lastFile;
    // Lets a test check which object the creation reference points at, not only its value.
    const juce::File* lastFileAddress = nullptr;
};

// Multiplies its outputs by "gain"; a bypassed block is left as it is.
class ScaleProcessor : public ModuleProcessor
{
public:
    ScaleProcessor (UnitProbe& p, Document& document, const juce::File& file)
        : probe (p), gain (dynamic_cast<FloatParameter&> (*document.getParameter ("gain")))
    {
        ++probe.creations;
        probe.lastFile = file;
        probe.lastFileAddress = &file;
    }

    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&) override
    {
        // Counted on every call, including in fade blocks where processBypassed also runs.
        ++probe.processed;
        const auto g = gain.convertFrom0to1 (gain.getSmoothedValue());
        for (int c = 0; c < buffers.outputs.numChannels; ++c)
            for (int k = 0; k < 64; ++k)
                buffers.outputs[c][k] *= g;
    }

    // Leaves the buffers untouched, so a bypassed block passes its dry input.
    void processBypassed (IOBuffers<Float, 64>, juce::MidiBuffer&) override { ++probe.bypassed; }
    void reset() override { ++probe.resets; }

private:
    UnitProbe& probe;
    FloatParameter& gain;
};

// "gain" 0 to 10 (default 2), "mix", the voice switch "on" and "region", which snapshots leave out.
ModuleDescription makeTestUnitDescription (UnitProbe& probe)
{
    ModuleDescription d;
    d.id = "TEPTestUnit";
    d.name = "Test Unit";
    d.makeParameters = [] {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<FloatParameter> ("gain", "Gain", "Level", juce::NormalisableRange<float> (0.0f, 10.0f),
                                                      2.0f, 0.0f));
        layout.add (std::make_unique<FloatParameter> ("mix", "Mix", "Balance", juce::NormalisableRange<float> (0.0f, 1.0f),
                                                      0.5f, 0.0f));
        layout.add (std::make_unique<ActiveParameter> ("on", "On", "Voice on", false, 1.0f));
        layout.add (std::make_unique<FloatParameter> ("region", "Region", "Shown range",
                                                      juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f, 0.0f));
        return layout;
    };
    // The "editorAspectRatio" entry here takes precedence over the description's 1.5, as the first
    // test checks.
    d.makeData = [] { return std::map<juce::Identifier, juce::var> { { "colour", "red" }, { "editorAspectRatio", 2.0 } }; };
    // Kept out of snapshot recall and out of the preset parameters.
    d.nonPresetIds = { "region" };
    d.editorAspectRatio = 1.5f;
    d.createProcessor = [&probe] (ProcessorSettings, Document& document, const juce::File& file) {
        return std::make_unique<ScaleProcessor> (probe, document, file);
    };
    return d;
}

class UnitProcessorWrapperTest : public ::testing::Test
{
protected:
    void configure (float sampleRate)
    {
        unit->setPlayConfigDetails (2, 2, sampleRate, 64);
        unit->prepare (sampleRate);
    }

    FloatParameter& param (const juce::String& id)
    {
        return dynamic_cast<FloatParameter&> (*unit->getDocument().getParameter (id));
    }

    float plain (const juce::String& id) { return param (id).convertFrom0to1 (param (id).getValue()); }

    void setPlain (const juce::String& id, float value)
    {
        param (id).setValueNotifyingHost (param (id).convertTo0to1 (value));
    }

    void lock (const juce::String& id)
    {
        unit->getDocument().flushParameterValues();
        // The flush writes pending values to the tree; then the locked property is set on the
        // parameter's node, and the parameter must report it.
        Document::findChildWithId (unit->getDocument().state, id).setProperty (ids::locked, true, nullptr);
        ASSERT_TRUE (param (id).isLocked());
    }

    // One block of constant input 1 on both channels, without allocating; channel 0 of the result.
    std::vector<Float> runBlock()
    {
        IOBuffers<Float, 64> block (2, 2);
        for (int c = 0; c < 2; ++c)
            std::fill_n (block.all[c], 64, 1.0f);

        EXPECT_NO_ALLOCATION (unit->process (block, midi));

        // Both channels must match, so only channel 0 is returned.
        EXPECT_TRUE (std::equal (block.all[0], block.all[0] + 64, block.all[1]));
        return { block.all[0], block.all[0] + 64 };
    }

    // The dry amount of each sample of n blocks: with input 1 and gain 2 the output is 2 - dry.
    std::vector<float> runDryAmounts (int numBlocks)
    {
        std::vector<float> amounts;
        for (int b = 0; b < numBlocks; ++b)
            for (auto sample : runBlock())
                amounts.push_back (2.0f - sample);
        return amounts;
    }

    void runBlocks (int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b)
            runBlock();
    }

    UnitProbe probe;
    Globals globals;
    // The file manager only supplies the current patch file here.
    juce::PropertySet settings;
    test::TestProcessor patch { nullptr };
    common::FileManager fileManager { settings, patch };
    NoSources sources;
    juce::MidiBuffer midi;
    std::unique_ptr<UnitProcessorWrapper> unit =
        std::make_unique<UnitProcessorWrapper> (makeTestUnitDescription (probe), globals, fileManager, sources);
};

std::vector<juce::String> idsOf (const std::vector<FloatParameter*>& parameters)
{
    std::vector<juce::String> ids;
    for (auto* p : parameters)
        ids.push_back (p->getParameterID());
    return ids;
}

TEST_F (UnitProcessorWrapperTest, AddsItsOwnParametersAndDataAfterTheTypes)
{
    using Ids = std::vector<juce::String>;
    // The wrapper's own bypass, randomize and preset come after the type's parameters, in this
    // order.
    EXPECT_EQ (idsOf (unit->getAllParameters()), (Ids { "gain", "mix", "on", "region", "bypass", "randomize", "preset" }));
    EXPECT_EQ (idsOf (unit->getPresetParameters()), (Ids { "gain", "mix", "on" }));
    EXPECT_EQ (unit->getNonPresetIds(),
               (std::vector<juce::Identifier> { "region", "bypass", "editorAspectRatio", "editorMaximized", "preset", "randomize" }));
    EXPECT_EQ (unit->getBypassParameter(), &param ("bypass"));
    EXPECT_EQ (param ("preset").getNormalisableRange().end, 8.0f);
    // Nine steps on 0 to 8 give the whole numbers 0 to 8; the recall test shows a value n recalls
    // snapshot n - 1, and 0 recalls none.
    EXPECT_EQ (param ("preset").getNumSteps(), 9);
    EXPECT_EQ (unit->getDocument().state.getType(), juce::Identifier ("TEPTestUnit"));

    // The type's own aspect ratio wins over the description's; the missing flag is added.
    EXPECT_EQ ((double) unit->getDocument().getValueById ("editorAspectRatio").getValue(), 2.0);
    EXPECT_EQ (unit->getDocument().getValueById ("editorMaximized").getValue(), juce::var (false));
    EXPECT_EQ (unit->getDocument().getValueById ("colour").getValue(), juce::var ("red"));

    // Before any processor the block passes unchanged.
    EXPECT_EQ (runBlock(), std::vector<Float> (64, 1.0f));

    const auto patch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("a patch.xml");
    fileManager.setCurrentFile (patch);
    // The processor is created on prepare, after the current file is set.
    configure (48000.0f);
    // The file manager's folder for the patch, by a reference that lives as long as the manager.
    EXPECT_EQ (probe.lastFile, fileManager.getDefaultFolder());
    EXPECT_EQ (probe.lastFileAddress, &fileManager.getDefaultFolder());
}

// A unit that starts while the chain runs fades from dry to processed over 20 ms, by the same
// amount every sample and never past the processed signal, and its processing is not reset.
TEST_F (UnitProcessorWrapperTest, NewProcessorFadesInOverTwentyMilliseconds)
{
    // 20 ms is 960 samples at 48 kHz and 882 at 44.1 kHz; numBlocks is then 17 and 15.
    for (const auto& [sampleRate, rampLength] : { std::pair { 48000.0f, 960 }, std::pair { 44100.0f, 882 } })
    {
        SCOPED_TRACE (sampleRate);
        // Resets are not cleared, so the expectation of 0 covers both rates.
        probe.processed = probe.bypassed = 0;
        configure (sampleRate);

        const auto numBlocks = rampLength / 64 + 2;
        const auto amounts = runDryAmounts (numBlocks);
        for (int j = 0; j < (int) amounts.size(); ++j)
        {
            // At sample 0 at 48 kHz the dry amount is 1 - 2 / 960, about 0.9979; it is 0 from
            // sample rampLength - 2 on, and exactly 0 from rampLength on.
            const auto expected = std::clamp (1.0f - (float) (j + 2) / (float) rampLength, 0.0f, 1.0f);
            ASSERT_NEAR (amounts[(size_t) j], expected, 2e-5f) << "sample " << j;
            if (j >= rampLength)
            {
                ASSERT_EQ (amounts[(size_t) j], 0.0f) << "sample " << j;
            }
        }

        // Both halves run in the blocks that fade, only the processing after them.
        const auto fadingBlocks = (rampLength - 1 + 63) / 64;
        EXPECT_EQ (probe.bypassed, fadingBlocks);
        EXPECT_EQ (probe.processed, numBlocks);
        EXPECT_EQ (probe.resets, 0);
    }
}

TEST_F (UnitProcessorWrapperTest, BypassFadesToDryAndBackWithAResetOnRelease)
{
    configure (48000.0f);
    // 16 blocks pass any start-up fade, so the block is fully processed at gain 2.
    runBlocks (16);
    ASSERT_EQ (runBlock(), std::vector<Float> (64, 2.0f));

    // On: towards dry over 960 samples, then the processor only sees bypassed blocks.
    setPlain ("bypass", 1.0f);
    const auto toDry = runDryAmounts (15);
    for (int j = 0; j < (int) toDry.size(); ++j)
        ASSERT_NEAR (toDry[(size_t) j], std::min ((float) (j + 2) / 960.0f, 1.0f), 2e-5f) << "sample " << j;
    EXPECT_EQ (toDry.back(), 1.0f);

    const auto processedBefore = probe.processed;
    EXPECT_EQ (runBlock(), std::vector<Float> (64, 1.0f));
    runBlocks (3);
    EXPECT_EQ (probe.processed, processedBefore);
    // Engaging bypass does not reset the processor.
    EXPECT_EQ (probe.resets, 0);

    // Off: one reset, then back towards processed.
    setPlain ("bypass", 0.0f);
    const auto toProcessed = runDryAmounts (5);
    EXPECT_EQ (probe.resets, 1);
    // The processor restarts on release, and its first sample is already one step back from dry.
    EXPECT_NEAR (toProcessed.front(), 1.0f - 2.0f / 960.0f, 2e-5f);

    // On again halfway: from where the fade is, to dry within another 960 samples.
    const auto reached = toProcessed.back();
    setPlain ("bypass", 1.0f);
    const auto reversed = runDryAmounts (16);
    for (int j = 0; j < (int) reversed.size(); ++j)
    {
        // The ramp covers the remaining distance, 1 - reached, in 960 samples rather than keeping
        // the old slope.
        const auto expected = std::min (reached + (float) (j + 2) * (1.0f - reached) / 960.0f, 1.0f);
        ASSERT_NEAR (reversed[(size_t) j], expected, 2e-5f) << "sample " << j;
        if (j >= 960)
        {
            ASSERT_EQ (reversed[(size_t) j], 1.0f) << "sample " << j;
        }
    }
    EXPECT_EQ (probe.resets, 1);
}

TEST_F (UnitProcessorWrapperTest, PresetRecallMorphsUnlockedSnapshotParametersByTheMorphTime)
{
    configure (48000.0f);
    auto& controller = unit->getPresetController();

    // Snapshot 2 as a hand-edited file could hold it, with entries that snapshots never recall.
    juce::ValueTree snapshot ("preset_2");
    // Values are in plain units: recalled gain reads 8.0 and the switch reads 1.
    for (const auto& [id, value] : { std::pair { "gain", 8.0 }, std::pair { "mix", 0.2 }, std::pair { "on", 1.0 },
                                     std::pair { "region", 0.75 }, std::pair { "bypass", 1.0 }, std::pair { "randomize", 1.0 } })
    {
        juce::ValueTree entry (ids::PARAM);
        entry.setProperty ("id", id, nullptr);
        entry.setProperty ("value", value, nullptr);
        snapshot.appendChild (entry, nullptr);
    }
    unit->getDocument().getPresetsTree().appendChild (snapshot, nullptr);
    ASSERT_TRUE (unit->getDocument().hasPreset (2));

    setPlain ("gain", 4.0f);
    setPlain ("mix", 0.9f);
    setPlain ("region", 0.1f);
    lock ("mix");
    // Morph time in seconds, read when a recall starts.
    globals.morphTime = 2.0f;

    // 0 recalls nothing.
    runBlocks (2);
    EXPECT_EQ (controller.lastRecalledIndex.load(), -1);

    // Preset value 3 recalls snapshot 2.
    setPlain ("preset", 3.0f);
    runBlock();
    EXPECT_EQ (controller.lastRecalledIndex.load(), 2);
    EXPECT_EQ (controller.currentIndex.load(), 2);
    // Mix is locked and region, bypass and randomize are never recalled, which leaves two ramps.
    EXPECT_EQ (controller.activeRamps.load(), 2) << "gain and the voice switch";

    // 2 s at 48 kHz is 1500 blocks: halfway along the smoothstep after 750.
    runBlocks (750);
    EXPECT_NEAR (plain ("gain"), 6.0f, 1e-3f);
    // 1502 blocks in all, past the 1500 of the morph, so gain lands on exactly 8.
    runBlocks (751);
    EXPECT_EQ (plain ("gain"), 8.0f);
    EXPECT_EQ (plain ("on"), 1.0f);
    EXPECT_EQ (controller.activeRamps.load(), 0);

    EXPECT_EQ (plain ("mix"), 0.9f);
    EXPECT_EQ (plain ("region"), 0.1f);
    EXPECT_EQ (plain ("bypass"), 0.0f);
    EXPECT_EQ (plain ("randomize"), 0.0f);
    // The snapshot's bypass entry of 1 was not applied.
    EXPECT_EQ (runBlock(), std::vector<Float> (64, 8.0f)) << "still processing, with the recalled gain";

    // Moving a recalled parameter leaves the snapshot; "preset" back at 3 recalls nothing more
    // until the snapshot is loaded again.
    setPlain ("gain", 5.0f);
    EXPECT_EQ (plain ("preset"), 0.0f);
    EXPECT_EQ (controller.currentIndex.load(), -1);
    setPlain ("preset", 3.0f);
    runBlocks (2);
    EXPECT_EQ (controller.activeRamps.load(), 0);
    EXPECT_EQ (plain ("gain"), 5.0f);

    globals.morphTime = 0.0f; // lands on the next block
    // Loads by index directly, without going through the preset parameter.
    controller.loadPreset (2);
    runBlocks (2);
    EXPECT_EQ (controller.currentIndex.load(), 2);
    EXPECT_EQ (plain ("gain"), 8.0f);
}

TEST_F (UnitProcessorWrapperTest, RandomizeActsOncePerSwitchOnAndSkipsLockedMetaAndOwnParameters)
{
    configure (48000.0f);
    // Full random amount, and randomized values land on the next block.
    globals.randomAmount = 1.0f;
    globals.morphTime = 0.0f;
    lock ("mix");

    // The locked mix, the voice switch, the non-preset region and the wrapper's own bypass and
    // preset must keep their values.
    const std::vector<juce::String> untouched { "mix", "on", "region", "bypass", "preset" };
    auto values = [this, &untouched] {
        std::vector<float> v;
        for (const auto& id : untouched)
            v.push_back (plain (id));
        return v;
    };
    const auto before = values();

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        const auto gain = plain ("gain");
        // Switching on randomizes once; two blocks let the new value land.
        setPlain ("randomize", 1.0f);
        runBlocks (2);
        const auto randomized = plain ("gain");
        EXPECT_NE (randomized, gain);

        // Held on: nothing more.
        runBlocks (3);
        EXPECT_EQ (plain ("gain"), randomized);

        // Switching off changes nothing; the next round's switch-on is a new edge.
        setPlain ("randomize", 0.0f);
        runBlocks (1);
        EXPECT_EQ (plain ("gain"), randomized);
    }

    EXPECT_EQ (values(), before);
}

} // namespace
} // namespace tep
