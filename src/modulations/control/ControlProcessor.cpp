/*
 * Gives each connection of a control source its own Instance. On every evaluation the instance
 * reads five settings through readers bound to the document, turns them into the inputs of its
 * ControlState and steps it once. The processor itself keeps only the document and the settings,
 * whose sample rate sizes each new instance's ring.
 */
#include "modulations/control/ControlProcessor.h"

#include "modulations/SourceReaders.h"
#include "modulations/control/ControlDescription.h"

namespace tep::control
{

Processor::Processor (ProcessorSettings settingsToUse, Document& documentToUse)
    : document (documentToUse),
      settings (settingsToUse)
{
}

std::unique_ptr<ModulationSource::Instance> Processor::createInstance (ModulationSource::ParameterLink& link)
{
    // The sample rate, not the caller's evaluation rate, sizes the ring; stepControl caps any
    // longer delay at the ring's length.
    return std::make_unique<Instance> (link, document, settings.sampleRate);
}

//==============================================================================
Processor::Instance::Instance (ModulationSource::ParameterLink& linkToUse, Document& document, float sampleRate)
    : ModulationSource::Instance (linkToUse),
      amp (makeSourceReader (document, ids::amp)),
      delay (makeSourceReader (document, ids::delay)),
      smooth (makeSourceReader (document, ids::smooth)),
      skew (makeSourceReader (document, ids::skew)),
      loop (makeSourceReader (document, ids::loop)),
      state (maxDelayEvaluations (sampleRate))
{
}

void Processor::Instance::setActive (bool active)
{
    for (auto* reader : { &amp, &delay, &smooth, &skew, &loop })
        reader->setActive (active);
}

float Processor::Instance::getNextValue (float rate)
{
    // One statement per read: the order of the reads is the order of the upstream evaluations.
    const auto value = amp.getValue (rate);
    const auto delaySeconds = delay.getValue (rate);
    const auto smoothSeconds = smooth.getValue (rate);
    const auto slant = skew.getValue (rate);
    const auto loopAmount = loop.getValue (rate);

    const auto coefficients = computeSlewCoefficients (smoothSeconds, slant, rate);
    state.stage1Coefficients = coefficients;
    // Both stages get the same coefficients, so each stage slews with the full rise and fall
    // times.
    state.stage2Coefficients = coefficients;
    // Seconds into evaluations at the caller's rate: 0.5 s at 750 evaluations per second gives
    // 375.
    state.delayEvaluations = delaySeconds * rate;
    // Halved so that a value in -1..1 gives the -0.5..0.5 this instance returns.
    state.halfValue = value * 0.5f;
    state.loopGain = computeLoopGain (loopAmount);

    return stepControl (state);
}

std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&)
{
    // The file argument is not used.
    return std::make_unique<Processor> (settings, document);
}

} // namespace tep::control
