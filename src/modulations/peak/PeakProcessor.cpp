/*
 * Connects the peak source's ten parameters to the contour generator in two ways. currentValues
 * reads the document's plain values for previews. Each Instance reads the same ten through its own
 * readers once per evaluation and passes them through computeSettings to stepEnvelope. The
 * processor keeps only the document; each contour lives in the instance that createInstance makes
 * for one connection.
 */
#include "modulations/peak/PeakProcessor.h"

#include "modulations/SeedDevice.h"
#include "modulations/SourceReaders.h"
#include "modulations/peak/PeakDescription.h"

namespace tep::peak
{

ParameterValues currentValues (const Document& document)
{
    ParameterValues v;
    // A switch counts as on for any plain value above 0. Repeats stays a float here and is
    // truncated later by computeSettings.
    v.trigger = currentPlainValue (document, ids::trigger) > 0.0f;
    v.time = currentPlainValue (document, ids::time);
    v.slant = currentPlainValue (document, ids::slant);
    v.amplitude = currentPlainValue (document, ids::amplitude);
    v.delay = currentPlainValue (document, ids::delay);
    v.repeats = currentPlainValue (document, ids::repeats);
    v.ease = currentPlainValue (document, ids::ease);
    v.hold = currentPlainValue (document, ids::hold) > 0.0f;
    v.chance = currentPlainValue (document, ids::chance);
    v.infiniteRepeat = currentPlainValue (document, ids::infRepeat) > 0.0f;
    return v;
}

Processor::Processor (ProcessorSettings, Document& documentToUse)
    : document (documentToUse)
{
}

std::unique_ptr<ModulationSource::Instance> Processor::createInstance (ModulationSource::ParameterLink& link)
{
    // The seed is drawn once per instance and starts that instance's own EnvelopeState.
    return std::make_unique<Instance> (link, document, drawSeed());
}

//==============================================================================
Processor::Instance::Instance (ModulationSource::ParameterLink& linkToUse, Document& document, uint32_t seed)
    : ModulationSource::Instance (linkToUse),
      trigger (makeSourceReader (document, ids::trigger)),
      time (makeSourceReader (document, ids::time)),
      slant (makeSourceReader (document, ids::slant)),
      amplitude (makeSourceReader (document, ids::amplitude)),
      delay (makeSourceReader (document, ids::delay)),
      repeats (makeSourceReader (document, ids::repeats)),
      ease (makeSourceReader (document, ids::ease)),
      hold (makeSourceReader (document, ids::hold)),
      chance (makeSourceReader (document, ids::chance)),
      infRepeat (makeSourceReader (document, ids::infRepeat)),
      state (seed)
{
}

void Processor::Instance::setActive (bool active)
{
    // All ten readers are switched together, so none keeps reading while the others stop.
    for (auto* reader : { &trigger, &time, &slant, &amplitude, &delay, &repeats, &ease, &hold, &chance, &infRepeat })
        reader->setActive (active);
}

float Processor::Instance::getNextValue (float rate)
{
    // One statement per read: the order of the reads is the order of the upstream evaluations.
    ParameterValues v;
    v.trigger = trigger.getBoolValue (rate);
    v.time = time.getValue (rate);
    v.slant = slant.getValue (rate);
    v.amplitude = amplitude.getValue (rate);
    v.delay = delay.getValue (rate);
    v.repeats = repeats.getValue (rate);
    v.ease = ease.getValue (rate);
    v.hold = hold.getBoolValue (rate);
    v.chance = chance.getValue (rate);
    v.infiniteRepeat = infRepeat.getBoolValue (rate);

    // A floor of 1 step per rise and fall, against 2 for a preview. The settings are derived
    // afresh on every step, so a modulated parameter takes effect at the next step.
    return stepEnvelope (state, computeSettings (v, rate, 1.0f));
}

std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&)
{
    // The file argument is unused.
    return std::make_unique<Processor> (settings, document);
}

} // namespace tep::peak
