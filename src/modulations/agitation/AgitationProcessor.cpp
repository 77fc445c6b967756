/*
 * Runs the agitation source on the audio side. The processor owns a shared generator that process
 * steps once per block, and each connection's instance either steps a generator of its own or
 * returns the shared output, chosen on every evaluation by the "Polyadic" reader. A reader set
 * turns a document's parameters into generator constants at the caller's rate, and it switches its
 * readers only when its activation changes. Instances that return the shared output mark the
 * processor used, and the next process call uses that mark to keep or freeze the shared generator.
 */
#include "modulations/agitation/AgitationProcessor.h"

#include "model/Document.h"
#include "modulations/SeedDevice.h"
#include "modulations/SourceReaders.h"
#include "modulations/agitation/AgitationDescription.h"

namespace tep::agitation
{

namespace
{
// Seeding draws with the constants of this rate, whatever the processor's own rate.
constexpr float seedingRate = 1000.0f;
} // namespace

ParameterReaders::ParameterReaders (Document& document)
    : freq (makeSourceReader (document, ids::freq)),
      amp (makeSourceReader (document, ids::amp)),
      ease (makeSourceReader (document, ids::ease)),
      periodicity (makeSourceReader (document, ids::periodicity)),
      slant (makeSourceReader (document, ids::slant)),
      jitter (makeSourceReader (document, ids::jitter)),
      run (makeSourceReader (document, ids::run))
{
}

// getNextValue calls this on every evaluation, so the early return keeps unchanged requests from
// reaching the seven readers.
void setParametersActive (ParameterReaders& r, bool active)
{
    if (active == r.active)
        return;

    r.active = active;
    for (auto* reader : { &r.freq, &r.amp, &r.ease, &r.periodicity, &r.slant, &r.jitter, &r.run })
        reader->setActive (active);
}

GeneratorConstants computeConstants (ParameterReaders& r, float rate)
{
    // One statement per read: the order of the reads is the order of the upstream evaluations.
    ParameterValues v;
    v.freq = r.freq.getValue (rate);
    v.amp = r.amp.getValue (rate);
    v.ease = r.ease.getValue (rate);
    v.periodicity = r.periodicity.getValue (rate);
    v.slant = r.slant.getValue (rate);
    v.jitter = r.jitter.getValue (rate);
    v.run = r.run.getBoolValue (rate);
    // The reads above fill the values, and the pure overload does the arithmetic, so previews and
    // the audio side share one formula.
    return computeConstants (v, rate);
}

ParameterValues currentValues (const Document& document)
{
    ParameterValues v;
    v.freq = currentPlainValue (document, ids::freq);
    v.amp = currentPlainValue (document, ids::amp);
    v.ease = currentPlainValue (document, ids::ease);
    v.periodicity = currentPlainValue (document, ids::periodicity);
    v.slant = currentPlainValue (document, ids::slant);
    v.jitter = currentPlainValue (document, ids::jitter);
    // Run is forced on, so a seeded or previewed generator is never held by the document's switch.
    v.run = true;
    return v;
}

GeneratorConstants computeConstantsFromValues (const Document& document, float rate)
{
    return computeConstants (currentValues (document), rate);
}

//==============================================================================
Processor::Processor (ProcessorSettings settings, Document& documentToUse)
    : document (documentToUse),
      evaluationRate (settings.sampleRate * 0.015625f),
      sharedReaders (documentToUse)
{
    // seedGenerator uses only the slant, cyclicity and jitter constants, so the fixed seeding rate
    // leaves the draws independent of the sample rate. The evaluation rate itself is one per 64
    // samples: 48000 Hz gives 750 evaluations per second.
    seedGenerator (sharedGenerator, drawSeed(), computeConstantsFromValues (document, seedingRate));
}

void Processor::process (IOBuffers<Float, 64>, juce::MidiBuffer&)
{
    // Read and clear: the mark comes from instances evaluated during the previous block, and
    // clearing it makes the next block collect fresh marks.
    const auto wasUsed = used;
    used = false;

    // When no instance used the shared output, the readers go off and neither the generator nor
    // sharedOutput changes. An instance that comes back therefore first gets the frozen value, and
    // stepping resumes at the next block.
    setParametersActive (sharedReaders, wasUsed);

    if (sharedReaders.active)
        sharedOutput = stepGenerator (sharedGenerator, computeConstants (sharedReaders, evaluationRate));
}

std::unique_ptr<ModulationSource::Instance> Processor::createInstance (ModulationSource::ParameterLink& link)
{
    // Every instance draws its own seed, so polyadic instances wander apart.
    return std::make_unique<Instance> (link, *this, drawSeed());
}

//==============================================================================
Processor::Instance::Instance (ModulationSource::ParameterLink& linkToUse, Processor& processorToUse, uint32_t seed)
    : ModulationSource::Instance (linkToUse),
      processor (processorToUse),
      ownReaders (processorToUse.document),
      multiplicity (makeSourceReader (processorToUse.document, ids::multiplicity))
{
    // Seeded from the document's plain values, like the shared generator.
    seedGenerator (ownGenerator, seed, computeConstantsFromValues (processor.document, seedingRate));
}

void Processor::Instance::setActive (bool active)
{
    setParametersActive (ownReaders, active);
    multiplicity.setActive (active);
}

float Processor::Instance::getNextValue (float rate)
{
    // Read on every evaluation: while Polyadic is off, the own readers are switched off and
    // ownGenerator stays frozen where it stopped.
    const auto polyadic = multiplicity.getBoolValue (rate);
    setParametersActive (ownReaders, polyadic);

    if (polyadic)
        return stepGenerator (ownGenerator, computeConstants (ownReaders, rate));

    // Consumed by the next process call, which keeps the shared generator running.
    processor.used = true;
    return processor.sharedOutput;
}

std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&)
{
    // The file argument is not used.
    return std::make_unique<Processor> (settings, document);
}

} // namespace tep::agitation
