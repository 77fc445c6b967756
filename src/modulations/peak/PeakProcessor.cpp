#include "modulations/peak/PeakProcessor.h"

#include "modulations/SeedDevice.h"
#include "modulations/SourceReaders.h"
#include "modulations/peak/PeakDescription.h"

namespace tep::peak
{

Processor::Processor (ProcessorSettings, Document& documentToUse)
    : document (documentToUse)
{
}

std::unique_ptr<ModulationSource::Instance> Processor::createInstance (ModulationSource::ParameterLink& link)
{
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

    return stepEnvelope (state, computeSettings (v, rate, 1.0f));
}

} // namespace tep::peak
