#pragma once

#include "engine/Buffers.h"
#include "engine/ModulatedValueReader.h"
#include "engine/ModulationSource.h"
#include "modulations/agitation/AgitationGenerator.h"

namespace tep
{
class Document;
}

namespace tep::agitation
{

// Readers of the parameters that drive one generator, in the order in which their upstream
// sources are evaluated. Made on the message thread; read and switched on the audio thread.
struct ParameterReaders
{
    // Binds the readers to the agitation document's parameters.
    explicit ParameterReaders (Document& document);

    ModulatedValueReader freq;
    ModulatedValueReader amp;
    ModulatedValueReader ease;
    ModulatedValueReader periodicity;
    ModulatedValueReader slant;
    ModulatedValueReader jitter;
    ModulatedValueReader run; // a switch
    // The set's activation, as last passed to the readers.
    bool active = true;
};

// Switches the seven readers in their order when the request differs from the set's flag. Audio
// thread; never allocates.
void setParametersActive (ParameterReaders& readers, bool active);

// The constants of one evaluation, read through the readers (each evaluating its upstream sources)
// at `rate` evaluations per second. Audio thread; never allocates.
GeneratorConstants computeConstants (ParameterReaders& readers, float rate);

// The document's current plain values (no smoothing, no modulation), with run always on. Any
// thread; reads atomics only.
ParameterValues currentValues (const Document& document);

// The constants from the document's current plain values (no smoothing, no modulation), with run
// always on: for seeding and for previews. Any thread; reads atomics only.
GeneratorConstants computeConstantsFromValues (const Document& document, float rate);

// The agitation source's processor. With "Polyadic" on, each instance runs a generator of its
// own; with it off, every instance returns the output of the processor's shared generator, which
// process steps once per block while some instance used it in the previous block.
//
// Made and destroyed on the message thread; process and the instances' evaluations run on the
// audio thread, the fields below are touched there only once made.
class Processor : public ModulationProcessor
{
public:
    // One connection's generator.
    class Instance : public ModulationSource::Instance
    {
    public:
        // Message thread: binds the readers to the processor's document and seeds the generator.
        Instance (ModulationSource::ParameterLink& link, Processor& processor, uint32_t seed);

        // Switches the own readers and the "Polyadic" reader.
        void setActive (bool active) override;
        // Audio thread: the connection's value, -0.5..0.5. Never allocates.
        float getNextValue (float rate) override;

        Processor& processor;
        ParameterReaders ownReaders;
        ModulatedValueReader multiplicity;
        Generator ownGenerator;
    };

    // Message thread. Seeds the shared generator from the seed device.
    Processor (ProcessorSettings settings, Document& document);

    // Audio thread, once per block before the units read values: steps the shared generator when
    // an instance used it in the previous block, else freezes it and switches its readers off.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;

    // Message thread: a new instance with a generator seeded from the seed device.
    std::unique_ptr<ModulationSource::Instance> createInstance (ModulationSource::ParameterLink& link) override;

    Document& document;
    // Evaluations per second: the sample rate / 64.
    const float evaluationRate;
    ParameterReaders sharedReaders;
    Generator sharedGenerator;
    float sharedOutput = 0.0f;
    // Set by an instance that returned the shared output since the last block.
    bool used = false;
};

} // namespace tep::agitation
