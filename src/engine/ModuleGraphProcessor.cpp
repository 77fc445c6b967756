/*
 * Keeps the chain's ordered list of module wrappers and the steps that change it. A module is
 * prepared with the chain's own sample rate and block size before it joins the list. Each edit
 * takes a writable copy with beginWrite and publishes it with endWrite, or drops it with
 * cancelWrite when an exception interrupts the edit, so the audio thread only ever sees a whole
 * list. Lookups by index work on a copy from getModules, which keeps the module alive for the
 * call.
 */
#include "engine/ModuleGraphProcessor.h"

#include <algorithm>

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
    document.setGlobals (globals);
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
    // Output bus 0; a stereo chain gives 2.
    return getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;
}

void ModuleGraphProcessor::prepareModule (ModuleProcessorWrapper& module, int numChannels)
{
    const auto sampleRate = getSampleRate();
    const auto blockSize = getBlockSize();

    // A zero rate or block size means the chain has not been prepared itself, so the module is
    // left unprepared.
    if (sampleRate == 0.0 || blockSize == 0)
        return;

    // Same count in and out, as modules process in place.
    module.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    module.prepare ((float) sampleRate);
}

ModuleGraphProcessor::ModuleList ModuleGraphProcessor::getModules()
{
    return modules.read();
}

ModuleGraphProcessor::ModuleList ModuleGraphProcessor::addPreparedModule (int index, std::shared_ptr<ModuleProcessorWrapper> module)
{
    try
    {
        // Done before the writable copy is taken, so the preparation runs outside the list's lock.
        prepareModule (*module, getNumChainChannels());

        auto& list = modules.beginWrite();
        ModuleList placed;
        try
        {
            // Clamped: index 7 on a list of 3 appends at position 3, and -1 inserts at the front.
            list.insert (list.begin() + std::clamp (index, 0, (int) list.size()), std::move (module));
            placed = list;
        }
        catch (...)
        {
            // Drops the unpublished copy, so the audio thread keeps the old list; the rethrow
            // reaches the outer handler.
            modules.cancelWrite();
            throw;
        }

        modules.endWrite();
        return placed;
    }
    catch (...)
    {
        // A panel made for a module that never joins the chain would outlive it.
        callListeners ([index] (Listener& l) { l.moduleRemoved (index); });
        throw;
    }
}

std::optional<juce::String> ModuleGraphProcessor::setModuleState (int index, juce::ValueTree state,
                                                                   const juce::String& noModule)
{
    // The copy keeps the module alive while setState runs outside the list's lock.
    const auto current = getModules();
    if (! juce::isPositiveAndBelow (index, (int) current.size()))
        return noModule + juce::String (index);

    return current[(size_t) index]->setState (state);
}

void ModuleGraphProcessor::detachMappingTargets (ModuleProcessorWrapper& module)
{
    // Only a MappedDocument has mapping targets; other documents need nothing here.
    if (auto* mapped = dynamic_cast<MappedDocument*> (&module.getDocument()))
        mapped->detachMappingTargets();
}

ModuleGraphProcessor::ModuleList ModuleGraphProcessor::moveModuleInList (int from, int to)
{
    // Told with the caller's indices before the list changes.
    callListeners ([from, to] (Listener& l) { l.moduleMoved (from, to); });

    auto& list = modules.beginWrite();
    if (juce::isPositiveAndBelow (from, (int) list.size()))
    {
        auto module = std::move (list[(size_t) from]);
        list.erase (list.begin() + from);
        // For [A, B, C], from 0 and to 2: erasing gives [B, C], inserting gives [B, C, A]. An
        // out-of-range from keeps the order, yet a copy is still published.
        list.insert (list.begin() + std::clamp (to, 0, (int) list.size()), std::move (module));
    }
    auto moved = list;
    modules.endWrite();
    return moved;
}

void ModuleGraphProcessor::flushModuleParameterValues (int index)
{
    // An out-of-range index does nothing.
    const auto list = getModules();
    if (juce::isPositiveAndBelow (index, (int) list.size()))
        list[(size_t) index]->getDocument().flushParameterValues();
}

} // namespace tep::common
