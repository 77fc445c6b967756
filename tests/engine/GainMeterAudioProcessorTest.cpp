/*
 * Tests the gain stage: a decibel-to-factor law with a silence floor, the description made for
 * each stage identifier, and a document holding one gain parameter. They also cover what
 * processing does: a fade-in on the first block, a linear ramp across one block after each gain
 * change, smoothing during gestures, pass-through without inputs, meters read after the gain,
 * modulation, no allocation, and a fresh processor on a new sample rate. The fixture builds one
 * stage over shared globals and test sources. Each test calls configure before processing, and
 * runConstant processes one planar buffer in place and returns it as the output.
 */
#include <gtest/gtest.h>

#include "engine/GainMeterAudioProcessor.h"
#include "engine/ModulationTestSupport.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <vector>

namespace tep::common
{
namespace
{

// Every buffer holds exactly this many frames per channel; the ramp expectations below divide by
// it.
constexpr int blockSize = 64;
constexpr float sampleRate = 48000.0f;

// Reference law computed apart from the processor, e.g. -20 dB gives 10^-1 = 0.1 and 6 dB about
// 1.995.
float decibelsAsFactor (float dB)
{
    return std::pow (10.0f, dB / 20.0f);
}

struct GainMeterAudioProcessorTest : public ::testing::Test
{
    Globals globals;
    test::SourceProbe probe;
    test::TestSources sources { globals, probe };
    GainMeterAudioProcessor stage { "input", globals, sources };
    juce::MidiBuffer midi;

    // Looks the parameter up by its id in the stage's document; the reference dynamic_cast throws
    // std::bad_cast if it is of another type.
    ModulatedParameter& gain() { return dynamic_cast<ModulatedParameter&> (*stage.getDocument().getParameter ("gain")); }

    // Dereferences the current processor, so tests call it only after configure has run prepare.
    GainMeterModuleProcessor& module() { return dynamic_cast<GainMeterModuleProcessor&> (*stage.getProcessor()); }

    // The channel counts are set before prepare so that the prepared processor is built for them;
    // the tests read the processor only after this.
    void configure (int numInputs, int numOutputs)
    {
        stage.setPlayConfigDetails (numInputs, numOutputs, sampleRate, blockSize);
        stage.prepare (sampleRate);
    }

    // No gesture runs, so the smoothed value follows at the next block.
    void setDecibels (float dB) { gain().setValue (gain().convertTo0to1 (dB)); }

    // One block with every sample of channel c set to values[c].
    std::vector<Float> runConstant (const std::vector<float>& values, int numInputs, int numOutputs)
    {
        // One channel per slot, channel c starting at c * blockSize; with 0 inputs and 2 outputs
        // the buffer holds 128 samples, and each output channel is filled from values[c].
        const auto numChannels = std::max (numInputs, numOutputs);
        std::vector<Float> samples ((size_t) (numChannels * blockSize));
        for (int c = 0; c < numChannels; ++c)
            std::fill_n (samples.begin() + c * blockSize, blockSize, values[(size_t) c]);

        // The stage works in place, so the vector returned afterwards holds the outputs.
        stage.process (IOBuffers<Float, blockSize>::view (samples.data(), numInputs, numOutputs), midi);
        return samples;
    }

    std::vector<Float> runOnes (int numChannels) { return runConstant (std::vector<float> ((size_t) numChannels, 1.0f), numChannels, numChannels); }
};

TEST (GainMeterGainLaw, DecibelsBecomeFactorsAndVeryLowGainsSilence)
{
    struct Case
    {
        float dB;
        float factor;
    };
    // The two cases near -114.4 dB straddle 20 * log10 (2^-19), about -114.39 dB: the first must
    // still give a factor, the second exactly zero.
    const Case cases[] = {
        { 0.0f, 1.0f },
        { 6.0f, decibelsAsFactor (6.0f) },
        { -6.0f, decibelsAsFactor (-6.0f) },
        { -20.0f, 0.1f },
        { -60.0f, 0.001f },
        { -114.38f, decibelsAsFactor (-114.38f) }, // just above 2^-19
        { -114.4f, 0.0f },                          // just below
        { -120.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto g = GainMeterModuleProcessor::decibelsToGain (c.dB);
        // Silenced cases must be exactly zero; the others are checked to a relative tolerance of
        // 2e-5 of the expected factor.
        if (c.factor == 0.0f)
            EXPECT_EQ (g, 0.0f) << c.dB << " dB";
        else
            EXPECT_NEAR (g, c.factor, c.factor * 2.0e-5f) << c.dB << " dB";
    }

    // The lowest case that still sounds lies at or above the floor, so the floor sits between the
    // two straddling cases.
    EXPECT_GE (GainMeterModuleProcessor::decibelsToGain (-114.38f), GainMeterModuleProcessor::silenceGain);
    EXPECT_FLOAT_EQ (GainMeterModuleProcessor::silenceGain, std::exp2 (-19.0f));
}

TEST (GainMeterDescription, IsMadeForEachStageIdentifier)
{
    for (const auto& id : { juce::Identifier ("input"), juce::Identifier ("output") })
    {
        const auto d = GainMeterAudioProcessor::makeDescription (id);
        EXPECT_EQ (d.id, id);
        EXPECT_EQ (d.name, "Gain");
        EXPECT_TRUE (d.description.isEmpty());
        EXPECT_TRUE (d.makeData().empty());
        EXPECT_TRUE (d.nonPresetIds.empty());
        EXPECT_EQ (d.editorAspectRatio, 1.0f);
        EXPECT_EQ (d.editorMinimumBounds, juce::Rectangle<int> (0, 0, 0, 0));
        EXPECT_EQ (d.editorMaximumBounds, juce::Rectangle<int> (0, 0, 5000, 5000));
        EXPECT_EQ (d.outputRange.minimum, 0.0f);
        EXPECT_EQ (d.outputRange.maximum, 0.0f);
        ASSERT_TRUE (d.createProcessor);

        // Layouts with equal input and output counts, including none and seven, are accepted, and
        // so is three inputs to one output.
        for (const auto channels : { 0, 1, 2, 7 })
            EXPECT_TRUE (d.isBusesLayoutSupported (ModuleProcessorWrapper::makeBusesLayout (channels, channels)));
        EXPECT_TRUE (d.isBusesLayoutSupported (ModuleProcessorWrapper::makeBusesLayout (3, 1)));
    }
}

TEST_F (GainMeterAudioProcessorTest, DocumentHoldsOneModulatableGainInDecibels)
{
    auto& document = stage.getDocument();
    EXPECT_EQ (document.state.getType(), juce::Identifier ("input"));
    EXPECT_EQ (document.undoManager, &globals.undoManager);
    EXPECT_EQ (&document.getSources(), &sources);
    EXPECT_EQ (stage.getName(), "Gain");
    ASSERT_EQ (stage.getParameters().size(), 1);

    // The gain must be a decibel-aware modulated float, not just any parameter.
    auto* parameter = dynamic_cast<GainTrait<ModulatedFloatParameter>*> (document.getParameter ("gain"));
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->getName (100), "Gain");
    EXPECT_EQ (parameter->getDescription(), "Gain");

    // The range runs from -120 to 6 dB with skew 4 and no step; the default, origin and only snap
    // point are all 0 dB.
    const auto& range = parameter->getNormalisableRange();
    EXPECT_EQ (range.start, -120.0f);
    EXPECT_EQ (range.end, 6.0f);
    EXPECT_EQ (range.interval, 0.0f);
    EXPECT_EQ (range.skew, 4.0f);
    EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), 0.0f);
    EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), 0.0f);
    EXPECT_EQ (parameter->getSmoothingSeconds(), 0.02f);
    EXPECT_EQ (parameter->getOrigin(), std::optional<float> (0.0f));
    EXPECT_EQ (parameter->getSnapValues(), std::set<float> { 0.0f });

    // A second stage named "output" gives its state that type, so the stage's identifier names its
    // tree.
    GainMeterAudioProcessor output ("output", globals, sources);
    EXPECT_EQ (output.getDocument().state.getType(), juce::Identifier ("output"));
}

TEST_F (GainMeterAudioProcessorTest, ANewProcessorFadesInOverItsFirstBlockThenPassesUnityGain)
{
    configure (2, 2);

    const auto first = runOnes (2);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_FLOAT_EQ (first[(size_t) (c * blockSize)], 1.0f / blockSize);
        EXPECT_FLOAT_EQ (first[(size_t) (c * blockSize + 31)], 32.0f / blockSize);
        EXPECT_FLOAT_EQ (first[(size_t) (c * blockSize + blockSize - 1)], 1.0f);
    }

    // Once the fade-in is over, unity gain passes the ones bit-exactly.
    const auto second = runOnes (2);
    for (const auto sample : second)
        EXPECT_EQ (sample, 1.0f);
}

// Two blocks come first so the fade-in is over before the gain changes.
TEST_F (GainMeterAudioProcessorTest, AGainChangeIsRampedLinearlyAcrossTheNextBlock)
{
    configure (3, 3);
    runOnes (3);
    runOnes (3);

    setDecibels (-6.0f);
    const auto target = GainMeterModuleProcessor::decibelsToGain (-6.0f);
    // Sample i of the ramp is 1 + (i + 1) * step, so index 20 takes 21 steps and the last sample
    // lands on the target itself.
    const auto step = (target - 1.0f) / blockSize;

    const auto ramp = runOnes (3);
    for (int c = 0; c < 3; ++c)
    {
        const auto* x = ramp.data() + c * blockSize;
        EXPECT_FLOAT_EQ (x[0], 1.0f + step);
        EXPECT_FLOAT_EQ (x[20], 1.0f + 21.0f * step);
        EXPECT_FLOAT_EQ (x[blockSize - 1], target);
        EXPECT_NEAR (x[blockSize - 1], decibelsAsFactor (-6.0f), 1.0e-5f);
    }

    // Settled: the next block is flat at the new gain.
    const auto after = runOnes (3);
    for (const auto sample : after)
        EXPECT_FLOAT_EQ (sample, target);
}

// -120 dB is below the silence floor, so the ramp ends on exactly 0 and the next block is all
// zeros, not a tiny residue.
TEST_F (GainMeterAudioProcessorTest, TheLowestGainSilencesTheSignal)
{
    configure (2, 2);
    runOnes (2);

    setDecibels (-120.0f);
    const auto ramp = runOnes (2);
    EXPECT_EQ (ramp[blockSize - 1], 0.0f);

    for (const auto sample : runOnes (2))
        EXPECT_EQ (sample, 0.0f);
}

// Inside a gesture a jump is spread by the parameter's 0.02 s smoothing instead of one block. The
// first block therefore ends between 1 and the target. After 200 more blocks (about 0.27 s at 48
// kHz) it is within 1e-4 of the target.
TEST_F (GainMeterAudioProcessorTest, AParameterJumpIsSpreadByItsSmoothingDuringAGesture)
{
    configure (1, 1);
    runOnes (1);

    gain().beginChangeGesture();
    gain().setValueNotifyingHost (gain().convertTo0to1 (-6.0f));

    const auto firstBlock = runOnes (1);
    const auto target = decibelsAsFactor (-6.0f);
    EXPECT_LT (firstBlock[blockSize - 1], 1.0f);
    EXPECT_GT (firstBlock[blockSize - 1], target + 0.01f);

    for (int i = 0; i < 200; ++i)
        runOnes (1);
    EXPECT_NEAR (runOnes (1)[blockSize - 1], target, 1.0e-4f);
    gain().endChangeGesture();
}

// With no inputs there are no meters, and the output channels keep what they held whatever the
// gain, on every block.
TEST_F (GainMeterAudioProcessorTest, AStageWithoutInputsPassesItsBlockUnchanged)
{
    configure (0, 2);
    ASSERT_NE (stage.getProcessor(), nullptr);
    EXPECT_EQ (module().getLevels().size(), 0);

    setDecibels (-20.0f);
    for (int i = 0; i < 3; ++i)
    {
        const auto out = runConstant ({ 0.25f, -0.5f }, 0, 2);
        for (int k = 0; k < blockSize; ++k)
        {
            EXPECT_EQ (out[(size_t) k], 0.25f);
            EXPECT_EQ (out[(size_t) (blockSize + k)], -0.5f);
        }
    }
}

TEST_F (GainMeterAudioProcessorTest, MetersReadTheSignalAfterTheGain)
{
    configure (2, 2);
    auto& levels = module().getLevels();
    ASSERT_EQ (levels.size(), 2);
    // Both meter coefficients are 640 / sampleRate, about 0.0133 at 48 kHz.
    EXPECT_FLOAT_EQ (levels[0].rmsCoefficient, 640.0f / sampleRate);
    EXPECT_FLOAT_EQ (levels[0].fallCoefficient, 640.0f / sampleRate);
    EXPECT_EQ (levels[0].riseCoefficient, 1.0f);
    EXPECT_EQ (levels[0].peakFollower, 0.0f);

    test::RaiseProbe raised0 (levels[0].changed), raised1 (levels[1].changed);

    setDecibels (-20.0f);
    // Four blocks cover the fade-in, the ramp to -20 dB and two flat blocks, so the peaks read the
    // settled gain.
    for (int i = 0; i < 4; ++i)
        runConstant ({ 0.5f, -0.25f }, 2, 2);

    const auto g = GainMeterModuleProcessor::decibelsToGain (-20.0f);
    EXPECT_FLOAT_EQ (levels[0].maxPeak.load(), 0.5f * g);
    // The negative channel reports 0.25 * g, so peaks take the magnitude.
    EXPECT_FLOAT_EQ (levels[1].maxPeak.load(), 0.25f * g);
    EXPECT_FLOAT_EQ (levels[0].peak.load(), 0.5f * g);
    EXPECT_TRUE (raised0.raised());
    EXPECT_TRUE (raised1.raised());
}

// The source connects after the base gain is set, and two blocks are run so the fade-in ends
// before the sample is read.
TEST_F (GainMeterAudioProcessorTest, ReadsTheModulatedGain)
{
    auto& source = sources.add (0);
    configure (1, 1);
    setDecibels (-30.0f);
    ASSERT_TRUE (connectModulation (gain().connections, source, gain(), false, false));

    runOnes (1);
    const auto out = runOnes (1);

    // The test source sends 0.5 at scale 1, added to the normalised gain.
    const auto modulated = gain().convertFrom0to1 (std::min (gain().convertTo0to1 (-30.0f) + 0.5f, 1.0f));
    EXPECT_NEAR (out[blockSize - 1], decibelsAsFactor (modulated), 1.0e-4f);
    // More than twice the unmodulated factor, so the offset is really applied and not merely
    // within tolerance.
    EXPECT_GT (out[blockSize - 1], decibelsAsFactor (-30.0f) * 2.0f);
}

TEST_F (GainMeterAudioProcessorTest, ProcessingNeverAllocates)
{
    auto& source = sources.add (0);
    ASSERT_TRUE (connectModulation (gain().connections, source, gain(), false, false));
    configure (4, 4);

    std::vector<Float> samples ((size_t) (4 * blockSize), 0.3f);
    const auto buffers = IOBuffers<Float, blockSize>::view (samples.data(), 4, 4);
    // One block outside the guard absorbs the fresh processor's first block; inside it, the gain
    // alternates between -12 and 3 dB so every block ramps.
    stage.process (buffers, midi);

    EXPECT_NO_ALLOCATION ({
        for (int i = 0; i < 8; ++i)
        {
            setDecibels (i % 2 == 0 ? -12.0f : 3.0f);
            stage.process (buffers, midi);
        }
    });
}

// Two blocks first, so a fade-in seen later can only come from a new processor.
TEST_F (GainMeterAudioProcessorTest, ANewSampleRateMakesANewProcessorThatFadesInAgain)
{
    configure (1, 1);
    runOnes (1);
    runOnes (1);
    stage.setPlayConfigDetails (1, 1, 96000.0, blockSize);
    stage.prepare (96000.0f);
    ASSERT_NE (stage.getProcessor(), nullptr);
    EXPECT_EQ (module().getSettings().sampleRate, 96000.0f);
    // The meter coefficient is recomputed for the new rate: 640 / 96000.
    EXPECT_FLOAT_EQ (module().getLevels()[0].rmsCoefficient, 640.0f / 96000.0f);

    // The first sample is 1/64 again, so the fade-in has restarted.
    EXPECT_FLOAT_EQ (runOnes (1)[0], 1.0f / blockSize);
}

} // namespace
} // namespace tep::common
