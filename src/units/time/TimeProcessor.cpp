#include "units/time/TimeProcessor.h"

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

} // namespace tep::time
