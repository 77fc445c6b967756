/*
 * Wraps one module type as a unit of the chain. makeUnitDescription adds the bypass, randomize and
 * preset parameters and the editor data to the type's description. The constructor builds the
 * unit's document from that description, then lists the float parameters and the subset left after
 * the non-preset ids. processorCreated remakes the crossfade and the three parameter readers for a
 * new processor, and process reaches them only once a processor exists. Each block, process
 * sanitises the input, follows the three switches and runs the processor plain, bypassed or
 * through processFading, which carries the fade from block to block in BypassFade.
 */
#include "engine/UnitProcessorWrapper.h"

#include "editor/UnitEditorWrapper.h"
#include "model/FiniteGuard.h"
#include "model/ModulatedParameter.h"

#include <algorithm>
#include <stdexcept>

namespace tep::common
{

namespace
{
const juce::String bypassId { "bypass" };
const juce::String randomizeId { "randomize" };
const juce::String presetId { "preset" };
const juce::Identifier editorAspectRatioId { "editorAspectRatio" };
const juce::Identifier editorMaximizedId { "editorMaximized" };

// The type's own ids come first and the unit's five follow, so the unit's switches, preset
// selector and editor data fall outside presetParameters and outside what randomizeParameters
// moves.
std::vector<juce::Identifier> makeNonPresetIds (const ModuleDescription& type)
{
    auto ids = type.nonPresetIds;
    for (const auto* id : { "bypass", "editorAspectRatio", "editorMaximized", "preset", "randomize" })
        ids.emplace_back (id);
    return ids;
}

std::vector<FloatParameter*> floatParameters (juce::AudioProcessor& processor)
{
    std::vector<FloatParameter*> result;
    for (auto* parameter : processor.getParameters())
        if (auto* floatParameter = dynamic_cast<FloatParameter*> (parameter))
            result.push_back (floatParameter);
    return result;
}

std::vector<FloatParameter*> withoutIds (const std::vector<FloatParameter*>& parameters,
                                         const std::vector<juce::Identifier>& ids)
{
    std::vector<FloatParameter*> result;
    for (auto* parameter : parameters)
        if (std::find (ids.begin(), ids.end(), juce::Identifier (parameter->getParameterID())) == ids.end())
            result.push_back (parameter);
    return result;
}
} // namespace

// The ramp is counted in samples and is at least 1, which keeps the step division in process
// finite: at 48000 Hz, 0.02 s gives 960 samples, and a rate below 50 Hz would truncate to 0 and
// gets 1 instead.
UnitProcessorWrapper::BypassFade::BypassFade (float sampleRate, int numInputs, int numOutputs)
    : rampLength (std::max (1, (int32_t) (sampleRate * bypassFadeSeconds))),
      dry (numInputs, numOutputs)
{
}

ModuleDescription UnitProcessorWrapper::makeUnitDescription (const ModuleDescription& type)
{
    auto unit = type;

    unit.makeParameters = [makeTypeParameters = type.makeParameters] {
        auto layout = makeTypeParameters != nullptr ? makeTypeParameters()
                                                    : juce::AudioProcessorValueTreeState::ParameterLayout();
        layout.add (std::make_unique<ModulatedBoolParameter> (bypassId, "Bypass",
                                                              "Pass audio through this module unaffected", false, 1.0f));
        layout.add (std::make_unique<ModulatedBoolParameter> (
            randomizeId, "Randomize",
            "Randomize this module's parameters by *Random amount* from the current position", false, 1.0f));
        // Steps of 1 from 0 to 8: 0 stands for no preset and 1 to 8 for the eight snapshots.
        layout.add (std::make_unique<ModulatedFloatParameter> (
            presetId, "Preset",
            "When this parameter moves to a new value, the corresponding preset is loaded. A value of 0 means no preset loaded",
            juce::NormalisableRange<float> (0.0f, 8.0f, 1.0f, 1.0f), 0.0f, 0.0f));
        return layout;
    };

    unit.makeData = [makeTypeData = type.makeData, aspectRatio = type.editorAspectRatio] {
        auto data = makeTypeData != nullptr ? makeTypeData() : std::map<juce::Identifier, juce::var>();
        // emplace keeps what the type gave already.
        data.emplace (editorAspectRatioId, (double) aspectRatio);
        data.emplace (editorMaximizedId, false);
        return data;
    };

    return unit;
}

template <typename Parameter>
Parameter& UnitProcessorWrapper::findParameter (const juce::String& id)
{
    // A missing id, or a parameter of another class, throws; the constructor and processorCreated
    // ask only for ids that makeUnitDescription adds.
    auto* parameter = dynamic_cast<Parameter*> (document.getParameter (id));
    if (parameter == nullptr)
        throw std::logic_error ("unit parameter missing: " + id.toStdString());
    return *parameter;
}

// Members are built in declaration order, which this list follows: nonPresetIds before the
// document that takes them, the document before the three parameter members after it, and the
// preset controller, which takes the document, last.
UnitProcessorWrapper::UnitProcessorWrapper (const ModuleDescription& type, Globals& globalsToUse,
                                            const FileManager& fileManagerToUse, ModulationSources& sources)
    : ModuleProcessorWrapper (makeUnitDescription (type)),
      globals (globalsToUse),
      fileManager (fileManagerToUse),
      nonPresetIds (makeNonPresetIds (type)),
      // The document reads the type's factory snapshots and starts its polling itself.
      document (*this, sources, &globalsToUse.undoManager, description.id, description.makeParameters(),
                description.makeData(), nonPresetIds),
      presetParameter (findParameter<ModulatedFloatParameter> (presetId)),
      allParameters (floatParameters (*this)),
      presetParameters (withoutIds (allParameters, nonPresetIds)),
      presetController (*this, document)
{
    document.setGlobals (globalsToUse);
}

UnitProcessorWrapper::~UnitProcessorWrapper()
{
    // The processor reads the document; the members go after it in reverse order.
    processor.reset();
}

juce::AudioProcessorParameter* UnitProcessorWrapper::getBypassParameter() const
{
    return document.getParameter (bypassId);
}

juce::AudioProcessorEditor* UnitProcessorWrapper::createEditor()
{
    return new UnitEditorWrapper (*this);
}

const juce::File& UnitProcessorWrapper::getProcessorFile() const
{
    return fileManager.getDefaultFolder();
}

void UnitProcessorWrapper::processorCreated (float sampleRate)
{
    // A new processor starts fully dry and fades in once the bypass reads off.
    bypassFade = std::make_unique<BypassFade> (sampleRate, getTotalNumInputChannels(), getTotalNumOutputChannels());
    // The readers advance once per block, so they count in blocks per second: with blocks of 64
    // samples, 48000 Hz gives 750.
    blockRate = sampleRate / (float) SmoothedParameter::blockSize;

    // The old readers are destroyed before the new ones are built, so two readers of one parameter
    // never exist at the same time.
    bypassReader.reset();
    presetReader.reset();
    randomizeReader.reset();
    bypassReader = std::make_unique<ModulatedValueReader> (findParameter<ModulatedParameter> (bypassId));
    presetReader = std::make_unique<ModulatedValueReader> (presetParameter);
    randomizeReader = std::make_unique<ModulatedValueReader> (findParameter<ModulatedParameter> (randomizeId));
}

void UnitProcessorWrapper::processBypassed (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi)
{
    process (buffers, midi);
}

void UnitProcessorWrapper::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi)
{
    // Whatever the unit before this one let through, no unit takes in a sample that is no finite
    // number or one so large that its arithmetic would overflow.
    for (int c = 0; c < buffers.inputs.numChannels; ++c)
        makeSane (buffers.inputs[c], 64);

    if (processor == nullptr)
        return;

    for (auto* parameter : allParameters)
        parameter->advanceBlock();

    auto& fade = *bypassFade;

    const auto bypass = bypassReader->getBoolValue (blockRate);
    // Only an edge of the switch sets the step. Example: fully processed (0), bypass turning on
    // and a ramp of 960 give a step of 1/960; applying it at once moves dryAmount off 0, so this
    // block already goes to processFading instead of straight to the processor.
    if (bypass != fade.bypassed)
    {
        // From wherever a running fade is, so reversing one is click-free too.
        fade.step = ((bypass ? 1.0f : 0.0f) - fade.dryAmount) / (float) fade.rampLength;
        fade.dryAmount += fade.step;
    }
    fade.bypassed = bypass;

    // The processor is reset in the block where the bypass is released, the same block in which
    // the fade back to the processed signal begins.
    if (! bypass && lastBypass)
        processor->reset();
    lastBypass = bypass;

    const auto preset = presetReader->getValue (blockRate);

    const auto randomize = randomizeReader->getBoolValue (blockRate);
    if (randomize && ! lastRandomize)
        randomizeParameters();
    lastRandomize = randomize;

    // An infinite step (no morph time) lands on the next block.
    presetController.recall ((int) preset, 1.0f / (blockRate * globals.morphTime.load()));

    // The exact comparisons hold because processFading sets dryAmount to exactly 0 or 1 when a
    // fade ends.
    if (fade.dryAmount == 0.0f)
        processor->process (buffers, midi);
    else if (fade.dryAmount == 1.0f)
        processor->processBypassed (buffers, midi);
    else
        processFading (buffers, midi);
}

// Runs on the audio thread from process; locked and meta parameters keep their values, and each
// other one gets the global amount and morph time read at the switch.
void UnitProcessorWrapper::randomizeParameters() noexcept
{
    const auto amount = globals.randomAmount.load();
    const auto seconds = globals.morphTime.load();

    for (auto* parameter : presetParameters)
        if (! parameter->isLocked() && ! parameter->isMetaParameter())
            parameter->randomize (amount, seconds);
}

void UnitProcessorWrapper::processFading (IOBuffers<Float, 64>& buffers, juce::MidiBuffer& midi) noexcept
{
    constexpr int blockSize = 64;
    auto& fade = *bypassFade;

    // The whole block, inputs and outputs, goes into the copy so that the processor there sees the
    // same input; the smaller channel count bounds the copy.
    const auto numChannels = std::min (buffers.all.numChannels, fade.dry.all.numChannels);
    for (int c = 0; c < numChannels; ++c)
        std::copy_n (buffers.all[c], blockSize, fade.dry.all[c]);

    // The processed signal in the copy, the dry one in the block.
    processor->process (fade.dry, midi);
    processor->processBypassed (buffers, midi);

    // Held inside 0 to 1: a fade whose length is no multiple of the block ends inside a block,
    // and its remaining samples must not overshoot the target.
    alignas (16) float gains[blockSize];
    // The dry gain per sample continues from the block's start: with dryAmount 0 and a step of
    // 1/960, the first sample gets 1/960 and the last 64/960.
    for (int k = 0; k < blockSize; ++k)
    {
        const auto g = fade.dryAmount + (float) (k + 1) * fade.step;
        gains[k] = std::clamp (g, 0.0f, 1.0f);
    }

    const auto numOutputs = std::min (buffers.outputs.numChannels, fade.dry.outputs.numChannels);
    for (int c = 0; c < numOutputs; ++c)
    {
        auto* out = buffers.outputs[c];
        const auto* processed = fade.dry.outputs[c];
        for (int k = 0; k < blockSize; ++k)
            out[k] = processed[k] + (out[k] - processed[k]) * gains[k];
    }

    // Example: a ramp of 960 takes about 15 blocks; at 44100 Hz the ramp is 882, so the 14th block
    // passes 1 and is clamped, and the step is cleared so that process sees a fade at rest.
    fade.dryAmount += (float) blockSize * fade.step;
    if (fade.dryAmount >= 1.0f)
    {
        fade.dryAmount = 1.0f;
        fade.step = 0.0f;
    }
    else if (fade.dryAmount <= 0.0f)
    {
        fade.dryAmount = 0.0f;
        fade.step = 0.0f;
    }
}

} // namespace tep::common
