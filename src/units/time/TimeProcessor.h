#pragma once

#include "engine/DryWetMixer.h"
#include "engine/ModuleProcessor.h"
#include "units/time/Delay.h"

namespace tep
{

class Document;

namespace time
{

// The time unit's audio side: the Delay's wet path crossfaded with the dry input by "mix". Made
// for one sample rate and channel count (inputs and outputs alike) and replaced when either
// changes; every replacement starts from a silent tape.
class Processor : public ModuleProcessor, public Delay
{
public:
    // Throws std::bad_alloc when the tape cannot be had (the factory then makes no processor),
    // std::invalid_argument when the document is not a time unit's. Message thread.
    Processor (ProcessorSettings settings, Document& document);
    ~Processor() override;

    // Audio thread; never allocates or locks. MIDI is ignored.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;
    // Called when the unit's bypass is switched off: the next block rewinds the tape.
    void reset() override { requestRewind(); }

private:
    DryWetMixer mixer;
    // Made once, so that a block builds no function object.
    DryWetMixer::WetProcess wet;
};

} // namespace time
} // namespace tep
