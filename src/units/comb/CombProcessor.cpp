/*
 * Runs the comb unit's audio. The dry/wet mixer calls processWet for the wet part, which saves the
 * input, clears the outputs, collects the filters with positive gain and hands them with the saved
 * input to the lanes.
 */
#include "units/comb/CombProcessor.h"

#include "units/ProcessorFactory.h"
#include "units/comb/CombDescription.h"

#include <algorithm>

namespace tep::comb
{

// Members are built in declaration order, so the mixer and the wet callback come after the filters
// and lanes. Scratch holds one buffer per input channel, and none for a negative count.
Processor::Processor (ProcessorSettings settings, Document& documentToUse)
    : document (documentToUse),
      scratch (std::max (settings.numInputs, 0)),
      filters (makeFilters (settings, documentToUse, std::make_index_sequence<numFilters>())),
      mixer (settings.sampleRate, settings.numInputs, settings.numOutputs, documentToUse, ids::drywet),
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
    // Inputs and outputs may share memory: keep the input before the outputs are cleared. The
    // mixer has already screened it: no sample that is no finite number reaches the filters.
    const auto numInputs = std::min ((int) block.inputs.numChannels, scratch.size());
    for (int c = 0; c < numInputs; ++c)
        std::copy_n (block.inputs[c], 64, scratch[c].data());

    for (int c = 0; c < block.outputs.numChannels; ++c)
        std::fill_n (block.outputs[c], 64, 0.0f);

    // This is filled from the front in filter order. A filter whose gain is 0 or below is left out
    // for this block.
    std::array<CombLanes::Sounding, numFilters> sounding;
    int numSounding = 0;

    for (auto& filter : filters)
    {
        const auto p = readFilterParameters (filter);
        if (p.gain > 0.0f)
            sounding[(size_t) numSounding++] = { &filter.getChannels(), p };
    }

    lanes.process (sounding.data(), numSounding, scratch.data(), block);
}

std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&)
{
    return createUnitProcessor<Processor> (settings, document);
}

} // namespace tep::comb
