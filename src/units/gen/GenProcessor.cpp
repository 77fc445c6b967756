/*
 * Runs the gen unit's audio. The mixer blends the dry input with a wet signal that it asks for
 * through the wet callback, 64 samples at a time. processWet copies the input, clears the outputs
 * and collects the generators whose prepare reports them sounding. It then runs their envelope
 * followers together, then their oscillator renders together, and lets each one write its result
 * into the block. The calls for each generator come in the order prepare, beginRender, shapeGains,
 * finishRender.
 */
#include "units/gen/GenProcessor.h"

#include "units/ProcessorFactory.h"
#include "units/gen/GenDescription.h"

#include <algorithm>

namespace tep::gen
{

Processor::Processor (ProcessorSettings settings, Document& documentToUse)
    : document (documentToUse),
      mixer (settings.sampleRate, settings.numInputs, settings.numOutputs, documentToUse, ids::drywet),
      inputCopy (std::max (settings.numInputs, 0)),
      generators (makeGenerators (settings, documentToUse, std::make_index_sequence<numGenerators>())),
      wet ([this] (IOBuffers<Float, 64>& block) { processWet (block); })
{
}

Processor::~Processor() = default;

void Processor::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&)
{
    mixer.process (buffers, wet);
}

void Processor::processWet (IOBuffers<Float, 64>& block) noexcept
{
    // Only as many channels are copied as both the block and the copy hold.
    const auto numInputs = std::min ((int) block.inputs.numChannels, inputCopy.size());
    for (int c = 0; c < numInputs; ++c)
        std::copy_n (block.inputs[c], 64, inputCopy[c].data());

    // Every output starts at silence, so a block with no sounding generator stays silent.
    for (int c = 0; c < block.outputs.numChannels; ++c)
        std::fill_n (block.outputs[c], 64, 0.0f);

    std::array<int, numGenerators> sounding;
    int numSounding = 0;
    // The sounding generators are packed into the first numSounding slots. Their position k, not
    // their generator index, is what beginRender receives.
    for (int i = 0; i < numGenerators; ++i)
        if (generators[(size_t) i].prepare())
            sounding[(size_t) numSounding++] = i;

    // Each step for every sounding generator before the next, so that the followers and the
    // oscillators run side by side.
    std::array<EnvelopeFollower::Job, numGenerators> follows;
    for (int k = 0; k < numSounding; ++k)
        follows[(size_t) k] = generators[(size_t) sounding[(size_t) k]].beginRender (k, numSounding, inputCopy.data(), numInputs);
    EnvelopeFollower::processAll (follows.data(), numSounding);

    std::array<RenderJob, numGenerators> renders;
    for (int k = 0; k < numSounding; ++k)
        renders[(size_t) k] = generators[(size_t) sounding[(size_t) k]].shapeGains();
    renderAll (renders.data(), numSounding);

    for (int k = 0; k < numSounding; ++k)
        generators[(size_t) sounding[(size_t) k]].finishRender (block);
}

std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&)
{
    return createUnitProcessor<Processor> (settings, document);
}

} // namespace tep::gen
