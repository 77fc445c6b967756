#include "engine/ModuleGraphProcessor.h"

namespace tep::common
{

ModuleGraphProcessor::ModuleGraphProcessor (Globals& globalsToUse, ModulationSources& sources,
                                            const juce::Identifier& stateType,
                                            GraphDocument::Modules::Delegate& delegate)
    : StaticAudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      globals (globalsToUse),
      document (*this, sources, &globals.undoManager, stateType, delegate)
{
}

ModuleGraphProcessor::~ModuleGraphProcessor() = default;

void ModuleGraphProcessor::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    if (listeners == nullptr)
        listeners = std::make_unique<OrderedListenerList<Listener>>();

    listeners->add (listener);
}

void ModuleGraphProcessor::removeListener (Listener* listener)
{
    if (listeners != nullptr)
        listeners->remove (listener);
}

int ModuleGraphProcessor::getNumChainChannels() const
{
    return getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;
}

void ModuleGraphProcessor::prepareModule (ModuleProcessorWrapper& module, int numChannels)
{
    const auto sampleRate = getSampleRate();
    const auto blockSize = getBlockSize();

    if (sampleRate == 0.0 || blockSize == 0)
        return;

    module.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    module.prepare ((float) sampleRate);
}

ModuleGraphProcessor::ModuleList ModuleGraphProcessor::getModules()
{
    // A write that changes nothing: the audio thread never sees the copy being taken.
    auto copy = modules.beginWrite();
    modules.endWrite();
    return copy;
}

void ModuleGraphProcessor::flushModuleParameterValues (int index)
{
    const auto list = getModules();
    if (juce::isPositiveAndBelow (index, (int) list.size()))
        list[(size_t) index]->getDocument().flushParameterValues();
}

} // namespace tep::common
