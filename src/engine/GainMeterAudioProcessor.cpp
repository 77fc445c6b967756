/*
 * Builds a gain stage. The description supplies one "gain" parameter and factories for the
 * processor and editor. The processor ramps its outputs toward the gain read once per block and
 * passes the output samples to level records. The wrapper owns the document the processor reads
 * and destroys the processor before it.
 */
#include "engine/GainMeterAudioProcessor.h"

#include "engine/GainMeterModuleEditor.h"

#include "model/ModulatedParameter.h"
#include "model/ValueTraits.h"
#include "resources/Resources.h"

#include <algorithm>
#include <cmath>

namespace tep::common
{

namespace
{
constexpr int blockSize = 64;

ModulatedParameter& gainParameter (ModulatedDocument& document)
{
    // A parameter that is not a ModulatedParameter makes this reference cast throw std::bad_cast.
    return dynamic_cast<ModulatedParameter&> (*document.getParameter ("gain"));
}
} // namespace

GainMeterModuleProcessor::GainMeterModuleProcessor (ModulatedDocument& documentToUse, ProcessorSettings settingsToUse)
    : document (documentToUse),
      settings (settingsToUse),
      levels (std::max (settingsToUse.numInputs, 0), settingsToUse.sampleRate),
      gainReader (gainParameter (documentToUse))
{
}

float GainMeterModuleProcessor::decibelsToGain (float decibels) noexcept
{
    // Example: -6 dB gives about 0.501 and 0 dB gives 1. -120 dB gives about 1e-6, below
    // silenceGain, so it returns 0.
    const auto g = std::exp2 (decibels * 0.1660964f);
    return g < silenceGain ? 0.0f : g;
}

void GainMeterModuleProcessor::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&)
{
    // Returns before reading the parameter, so the gain ramp resumes unchanged at the next block
    // with inputs.
    if (buffers.inputs.numChannels <= 0)
        return;

    // The reader is told the block rate, e.g. 48000 / 64 = 750 per second.
    const auto target = decibelsToGain (gainReader.getValue (settings.sampleRate / (float) blockSize));
    // Example: from 0 toward 1 the step is 1/64. Sample k gets (k+1)/64, so the last sample
    // reaches the target and the first is already one step on.
    gainStep = (target - currentGain) / (float) blockSize;

    // In place on the outputs: inputs and outputs share storage, so each output channel holds what
    // came in.
    for (int c = 0; c < buffers.outputs.numChannels; ++c)
    {
        auto* x = buffers.outputs[c];
        for (int k = 0; k < blockSize; ++k)
            x[k] *= currentGain + (float) (k + 1) * gainStep;
    }

    // Equals the target up to rounding, so the next block's ramp starts where this one ended.
    currentGain += (float) blockSize * gainStep;

    // Only channels that went through the gain are metered.
    const auto metered = std::min ({ levels.size(), buffers.inputs.numChannels, buffers.outputs.numChannels });
    // The output storage is passed whole, its channels laid out one after another at 64-frame
    // strides.
    accumulatePeaks (metered, levels.data(), buffers.outputs.samples);
}

void GainMeterModuleProcessor::releaseResources()
{
    // Every record is reset, including any that were never metered.
    for (auto& level : levels)
        level.resetToSilence();
}

ModuleDescription GainMeterAudioProcessor::makeDescription (const juce::Identifier& identifier)
{
    ModuleDescription d;
    d.id = identifier;
    d.name = "Gain";
    d.icon = Resources::gainStageIcon;
    d.makeParameters = [] {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<GainTrait<ModulatedFloatParameter>> (
            "gain", "Gain", "Gain", juce::NormalisableRange<float> (-120.0f, 6.0f, 0.0f, 4.0f), 0.0f, 0.02f, 0.0f));
        return layout;
    };
    // Any bus layout is accepted.
    d.isBusesLayoutSupported = [] (const juce::AudioProcessor::BusesLayout&) { return true; };
    d.createProcessor = [] (ProcessorSettings settings, Document& document, const juce::File&) -> std::unique_ptr<ModuleProcessor> {
        // A document that is not a ModulatedDocument makes this reference cast throw
        // std::bad_cast.
        return std::make_unique<GainMeterModuleProcessor> (dynamic_cast<ModulatedDocument&> (document), settings);
    };
    d.editorAspectRatio = 1.0f;
    // Square editor, from zero size up to 5000 by 5000.
    d.editorMinimumBounds = { 0, 0, 0, 0 };
    d.editorMaximumBounds = { 0, 0, 5000, 5000 };
    d.createEditor = [] (ModuleProcessor& processor, const ChannelInfos& channelInfos) -> std::unique_ptr<juce::Component> {
        return std::make_unique<GainMeterModuleEditor> (dynamic_cast<GainMeterModuleProcessor&> (processor), channelInfos);
    };
    return d;
}

// The base is initialised first with the description, so description.makeParameters is available
// when the document member is built.
GainMeterAudioProcessor::GainMeterAudioProcessor (const juce::Identifier& identifier, Globals& globals,
                                                  ModulationSources& sources)
    : ModuleProcessorWrapper (makeDescription (identifier)),
      document (*this, sources, &globals.undoManager, identifier, description.makeParameters(), description.makeData())
{
    document.setGlobals (globals);
}

GainMeterAudioProcessor::~GainMeterAudioProcessor()
{
    // The processor's reader and reference belong to the document, which goes before the base.
    processor.reset();
}

} // namespace tep::common
