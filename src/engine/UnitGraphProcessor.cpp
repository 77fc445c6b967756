#include "engine/UnitGraphProcessor.h"

#include "editor/UnitGraphEditor.h"
#include "engine/ModuleRegistry.h"

#include <algorithm>

namespace tep::common
{

UnitGraphProcessor::UnitGraphProcessor (Globals& globalsToUse, ModulationSources& sourcesToUse,
                                        FileManager& fileManagerToUse)
    : ModuleGraphProcessor (globalsToUse, sourcesToUse, "units", *this),
      sources (sourcesToUse),
      fileManager (fileManagerToUse)
{
}

// The scratch block goes first, then the units with the base's list, on this thread.
UnitGraphProcessor::~UnitGraphProcessor() = default;

juce::AudioProcessorEditor* UnitGraphProcessor::createEditor()
{
    // Built under the writer lock so that no edit changes the list while the panels are made.
    const auto& list = modules.beginWrite();
    std::vector<std::shared_ptr<UnitProcessorWrapper>> units;
    units.reserve (list.size());
    for (const auto& module : list)
        units.push_back (std::dynamic_pointer_cast<UnitProcessorWrapper> (module));
    auto* editor = new UnitGraphEditor (*this, units);
    modules.endWrite();
    return editor;
}

UnitProcessorWrapper* UnitGraphProcessor::createModule (int index, const ModuleDescription* description,
                                                        std::optional<int>)
{
    if (description == nullptr)
        return nullptr;

    auto unit = std::make_shared<UnitProcessorWrapper> (*description, globals, fileManager, sources);

    // The editor builds the unit's panel now and gets the processor through the unit's own
    // listener when it is prepared below.
    callListeners ([&] (Listener& l) { l.moduleAdded (index, unit.get()); });

    // Prepared before the audio thread can reach it.
    addPreparedModule (index, unit);
    return unit.get();
}

void UnitGraphProcessor::removeModule (int index)
{
    {
        const auto current = getModules();
        if (! juce::isPositiveAndBelow (index, (int) current.size()))
            return;

        callListeners ([index] (Listener& l) { l.moduleRemoved (index); });
        detachMappingTargets (*current[(size_t) index]);
    }

    // No copy of the list is kept here: ending the write frees the list the audio thread may have
    // held, and with it the last owner of the unit, on this thread.
    auto& list = modules.beginWrite();
    if (juce::isPositiveAndBelow (index, (int) list.size()))
        list.erase (list.begin() + index);
    modules.endWrite();
}

void UnitGraphProcessor::moveModule (int from, int to)
{
    moveModuleInList (from, to);
}

const ModuleDescription* UnitGraphProcessor::findModuleDescription (const juce::Identifier& type)
{
    return common::findModuleDescription (getUnitDescriptions(), type);
}

std::optional<juce::String> UnitGraphProcessor::attachModuleState (int index, juce::ValueTree state)
{
    return setModuleState (index, state, "no unit at position ");
}

void UnitGraphProcessor::prepare (float)
{
    const auto numChannels = getNumChainChannels();

    scratch = {};
    scratch = IOBuffers<Float, 64> (numChannels, numChannels);

    for (const auto& unit : getModules())
        prepareModule (*unit, numChannels);
}

void UnitGraphProcessor::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi)
{
    constexpr int blockSize = 64;
    const auto numChannels = scratch.all.numChannels;
    const auto numInputs = buffers.inputs.numChannels;
    const auto numOutputs = buffers.outputs.numChannels;

    if (numChannels > 0)
    {
        // Through the scratch block, since inputs and outputs share their channels.
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::clear (scratch.all[c], blockSize);

        // With i mod N == c mod I: every input lands once, and chain channels beyond the inputs
        // repeat them cyclically.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numInputs; ++i)
                if (i % numChannels == c % numInputs)
                    juce::FloatVectorOperations::add (scratch.all[c], buffers.inputs[i], blockSize);

        for (int c = 0; c < std::min (numChannels, numOutputs); ++c)
            juce::FloatVectorOperations::copy (buffers.outputs[c], scratch.all[c], blockSize);
    }

    const CopyOnWriteList<ModuleList>::ScopedBorrow list (modules);
    if (! list)
        return;

    // In series and in place: each unit reads what the one before it wrote.
    const auto chain = IOBuffers<Float, 64>::view (buffers.outputs.samples, numOutputs, numOutputs);
    for (const auto& unit : *list)
        unit->process (chain, midi);
}

} // namespace tep::common
