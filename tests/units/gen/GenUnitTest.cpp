#include <gtest/gtest.h>

#include "units/UnitInChain.h"
#include "units/gen/GenDescription.h"
#include "units/gen/GenProcessor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace tep
{
namespace
{

// A gen unit in the chain of a main processor, as the program holds it.
class GenUnitTest : public ::testing::Test
{
protected:
    common::UnitProcessorWrapper& unit() { return chain.unit(); }
    gen::Processor& genProcessor() { return dynamic_cast<gen::Processor&> (*unit().getProcessor()); }
    float plain (const juce::String& id) { return chain.plain (id); }
    // Device blocks of silence; returns the largest output sample of the last one.
    float run (int numBlocks) { return chain.run (numBlocks); }

    test::UnitInChain chain { gen::description };
};

TEST_F (GenUnitTest, InsertedThroughTheMainProcessorItRunsTheGenProcessor)
{
    ASSERT_NE (dynamic_cast<gen::Processor*> (unit().getProcessor()), nullptr);

    // A new unit is silent until a generator is switched on; then it sounds.
    EXPECT_EQ (run (10), 0.0f);
    unit().getDocument().getParameter ("active_0")->setValueNotifyingHost (1.0f);
    EXPECT_GT (run (40), 0.01f);
    EXPECT_TRUE (genProcessor().getGenerator (0).isOn());
}

// Frequency and peak of channel 0 over the last half second of 1.5 s of silent input, as the
// chain plays it.
struct Tone
{
    double hertz;
    float peak;
};

Tone measureTone (test::UnitInChain& chain)
{
    constexpr int numBlocks = 1125, lastBlocks = 375;
    std::vector<float> out;
    for (int b = 0; b < numBlocks; ++b)
    {
        chain.processBlock ([] (int, int) { return 0.0f; });
        if (b >= numBlocks - lastBlocks)
            out.insert (out.end(), chain.buffer.getReadPointer (0), chain.buffer.getReadPointer (0) + 64);
    }

    // Rising zero crossings, placed between samples by linear interpolation.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    float peak = 0.0f;
    for (size_t i = 1; i < out.size(); ++i)
    {
        peak = std::max (peak, std::abs (out[i]));
        if (out[i - 1] < 0.0f && out[i] >= 0.0f)
        {
            const auto at = (double) (i - 1) + (double) (-out[i - 1] / (out[i] - out[i - 1]));
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }
    return { crossings > 0 ? 48000.0 * crossings / (last - first) : 0.0, peak };
}

// The generator of a patch: generator 1 switched on at pitch 76 (659.26 Hz), -6 dB, all wet, not
// following the input.
const std::pair<const char*, float> patchValues[] = { { "active_0", 1.0f }, { "freq_0", 76.0f }, { "gain_0", -6.0f },
                                                      { "ratio", 1.0f },    { "drywet", 1.0f },  { "envelope_follow", 0.0f } };

void expectPatchTone (test::UnitInChain& chain)
{
    const auto tone = measureTone (chain);
    EXPECT_NEAR (tone.hertz, 659.26, 0.1);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (tone.peak), -6.0f, 0.05f);
}

TEST (GenUnitPatch, AGeneratorSwitchedOnInAPatchSoundsOnceLoaded)
{
    // Only what differs from the defaults: every parameter left out keeps its default.
    juce::String text = "<TEPTools version=\"1.0.1\" minVersion=\"0.9\"><units><TEPGen>";
    for (const auto& [id, value] : patchValues)
        text << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";
    text << "</TEPGen></units></TEPTools>";

    test::UnitInChain chain (std::vector<const ModuleDescription*> {});
    chain.processor->setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    ASSERT_EQ (chain.processor->getUnitChain().getModules().size(), 1u);
    expectPatchTone (chain);
}

TEST (GenUnitPatch, AGeneratorSwitchedOnByHandAndSavedAtOnceReloadsSounding)
{
    test::UnitInChain original (gen::description);
    for (const auto& [id, value] : patchValues)
        original.setPlain (id, value);
    expectPatchTone (original);

    // Saved before the documents' timers have copied the new values into the patch.
    juce::MemoryBlock bytes;
    original.processor->getStateInformation (bytes);

    test::UnitInChain loaded (std::vector<const ModuleDescription*> {});
    loaded.processor->setStateInformation (bytes.getData(), (int) bytes.getSize());
    expectPatchTone (loaded);
}

TEST_F (GenUnitTest, FactorySnapshotsRecall)
{
    struct Row
    {
        int numOn;
        float pitch0, follow, drywet, sineGain;
    };

    // What the program carries for the gen unit, snapshot by snapshot.
    const Row rows[] = {
        { 2, 45.0f, 0.0f, 0.5f, 0.0f },    // an octave of sines
        { 4, 48.0f, 0.0f, 0.5f, 0.0f },    // a major chord
        { 8, 36.0f, 0.0f, 0.5f, 0.0f },    // a harmonic series
        { 6, 48.0f, 0.0f, 0.6f, -120.0f }, // a detuned saw pad
        { 1, 33.0f, 0.8f, 0.6f, -12.0f },  // a following square bass
        { 8, 48.0f, 1.0f, 1.0f, -120.0f }, // noise bands following the input
        { 3, 40.0f, -0.7f, 0.5f, 0.0f },   // a ducking drone
        { 2, 69.0f, 1.0f, 1.0f, 0.0f },    // ring modulation
    };

    // Recalls land on the next block.
    chain.recallInstantly();
    std::vector<common::UnitDocument::Preset> seen;

    for (int n = 0; n < (int) std::size (rows); ++n)
    {
        SCOPED_TRACE (n);
        const auto& row = rows[(size_t) n];

        // Every parameter, within its range.
        const auto& preset = unit().getDocument().getFactoryPreset (n);
        ASSERT_EQ (preset.parameters.size(), 79u);
        for (const auto& [id, value] : preset.parameters)
        {
            const auto& range = dynamic_cast<FloatParameter&> (*unit().getDocument().getParameter (id.toString()))
                                    .getNormalisableRange();
            EXPECT_TRUE (value >= range.start && value <= range.end) << id.toString() << " = " << value;
        }
        for (const auto& other : seen)
            EXPECT_NE (other.parameters, preset.parameters);
        seen.push_back (preset);

        unit().getPresetController().loadPreset (n);
        run (4);

        EXPECT_EQ (unit().getPresetController().currentIndex.load(), n);
        EXPECT_NEAR (plain ("freq_0"), row.pitch0, 1.0e-3f);
        EXPECT_NEAR (plain ("envelope_follow"), row.follow, 1.0e-4f);
        EXPECT_NEAR (plain ("drywet"), row.drywet, 1.0e-4f);
        EXPECT_NEAR (plain ("gain_sine"), row.sineGain, 1.0e-3f);

        // The processor plays them: the generators switched on sound, with the follow amount.
        int numOn = 0;
        for (int i = 0; i < gen::numGenerators; ++i)
            numOn += genProcessor().getGenerator (i).isOn() ? 1 : 0;
        EXPECT_EQ (numOn, row.numOn);
        const auto& p = genProcessor().getGenerator (0).getRenderParameters();
        EXPECT_NEAR (p.follow, row.follow * row.follow, 1.0e-4f);
        EXPECT_EQ (p.duck, row.follow < 0.0f);
    }
}

} // namespace
} // namespace tep
