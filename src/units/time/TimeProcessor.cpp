/*
 * Wires the time processor. The Delay base is built from the settings and document, and a
 * DryWetMixer is driven by "mix". The wet callback forwards each block to processWet, and process
 * hands every block to the mixer together with that callback.
 */
#include "units/time/TimeProcessor.h"

#include "units/ProcessorFactory.h"
#include "units/time/TimeDescription.h"

namespace tep::time
{

Processor::Processor (ProcessorSettings settings, Document& document)
    : Delay (settings, document),
      mixer (settings.sampleRate, settings.numInputs, settings.numOutputs, document, ids::mix),
      wet ([this] (IOBuffers<Float, 64>& block) { processWet (block); })
{
}

Processor::~Processor() = default;

void Processor::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&)
{
    mixer.process (buffers, wet);
}

std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&)
{
    return createUnitProcessor<Processor> (settings, document);
}

} // namespace tep::time
