#include "engine/ModulationGraphProcessor.h"

#include "engine/ModuleRegistry.h"
#include "model/FastMath.h"
#include "model/ModulatedParameter.h"

#include <algorithm>
#include <set>

namespace tep::common
{

ModulationGraphProcessor::ModulationGraphProcessor (Globals& globalsToUse)
    : ModuleGraphProcessor (globalsToUse, *this, "modulations", *this)
{
}

ModulationGraphProcessor::~ModulationGraphProcessor()
{
    // Every source leaves as if it were removed, so that no parameter keeps a connection to it.
    for (auto current = getModules(); ! current.empty(); current = getModules())
    {
        callListeners ([] (Listener& l) { l.moduleRemoved (0); });

        auto kept = current.front();
        current.clear();
        detachMappingTargets (*kept);
        disconnectAllModulations (sourceOf (kept));

        auto& list = modules.beginWrite();
        list.erase (std::remove (list.begin(), list.end(), kept), list.end());
        modules.endWrite();
    }
}

ModulationSource& ModulationGraphProcessor::sourceOf (const std::shared_ptr<ModuleProcessorWrapper>& module)
{
    // The chain holds nothing but sources.
    return static_cast<ModulationSource&> (*module);
}

void ModulationGraphProcessor::renumber (const ModuleList& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        sourceOf (list[i]).setIndex ((int) i);
}

void ModulationGraphProcessor::addListener (Listener* listener)
{
    ModuleGraphProcessor::addListener (listener);

    if (listener == nullptr)
        return;

    const auto current = getModules();
    for (size_t i = 0; i < current.size(); ++i)
        listener->moduleAdded ((int) i, current[i].get());
}

ModulationSource* ModulationGraphProcessor::findSourceById (int id)
{
    // A connection must never be wired to a source it does not name, so there is no fallback.
    for (const auto& module : getModules())
        if (sourceOf (module).getId() == id)
            return &sourceOf (module);

    return nullptr;
}

ModulationSource* ModulationGraphProcessor::createModule (int index, const ModuleDescription* description,
                                                          std::optional<int> id)
{
    if (description == nullptr)
        return nullptr;

    const auto current = getModules();
    index = std::clamp (index, 0, (int) current.size());

    if (! id.has_value())
    {
        // Nor one that a node still to be built carries (while a patch loads).
        const auto taken = [this, &current] (int candidate) {
            return std::any_of (current.begin(), current.end(), [candidate] (const auto& module) { return sourceOf (module).getId() == candidate; })
                || std::any_of (document.state.begin(), document.state.end(),
                                [candidate] (const auto& node) { return GraphDocument::idOfNode (node) == candidate; });
        };

        int free = 0;
        while (taken (free))
            ++free;
        id = free;

        // The number is the source's for good: its node keeps it (without an undo step, like the
        // node's other properties), so that an undo of its removal or a reload of the patch brings
        // back the source that its connections name.
        auto node = document.state.getChild (index);
        if (node.hasType (description->id) && ! node.hasProperty (Document::idProperty))
            node.setProperty (Document::idProperty, free, nullptr);
    }

    auto source = std::make_shared<ModulationSource> (*description, globals, *this, *id);

    // The document's name follows the stored "name" from now on; this makes it match already.
    auto name = source->getDocument().getValueById (ids::name.toString());
    source->valueChanged (name);

    callListeners ([&] (Listener& l) { l.moduleAdded (index, source.get()); });

    // Prepared before the audio thread can reach it.
    const auto placed = addPreparedModule (index, source);

    // Outside the list's lock: the connected parameters are told of changed positions.
    renumber (placed);
    return source.get();
}

void ModulationGraphProcessor::removeModule (int index)
{
    auto current = getModules();
    if (! juce::isPositiveAndBelow (index, (int) current.size()))
        return;

    callListeners ([index] (Listener& l) { l.moduleRemoved (index); });

    auto kept = current[(size_t) index];
    current.clear();
    detachMappingTargets (*kept);

    // Called while the graph document's own removal of the node is being performed, so the
    // undo manager files that removal in this transaction too: one step, whose undo brings back
    // the source and then its connections.
    disconnectAllModulations (sourceOf (kept));

    ModuleList remaining;
    {
        auto& list = modules.beginWrite();
        list.erase (std::remove (list.begin(), list.end(), kept), list.end());
        remaining = list;
        modules.endWrite();
    }

    renumber (remaining);
    remaining.clear();

    // The last owner: the source goes here, on the message thread, out of the audio thread's reach.
    kept.reset();
}

void ModulationGraphProcessor::moveModule (int from, int to)
{
    const auto moved = moveModuleInList (from, to);

    // Every source whose position changed, the moved one first among them, tells its connected
    // parameters, so that no display keeps an old number.
    renumber (moved);
}

const ModuleDescription* ModulationGraphProcessor::findModuleDescription (const juce::Identifier& type)
{
    return common::findModuleDescription (getModulationDescriptions(), type);
}

std::optional<juce::String> ModulationGraphProcessor::attachModuleState (int index, juce::ValueTree state)
{
    // The source's connections look other sources up while it adopts the state.
    return setModuleState (index, state, "no modulation source at position ");
}

std::optional<juce::String> ModulationGraphProcessor::checkModules (const juce::ValueTree& list)
{
    // With two, a connection would drive whichever comes first and the other could never be reached.
    std::set<int> ids;
    for (const auto& node : list)
        if (const auto id = GraphDocument::idOfNode (node); id.has_value() && ! ids.insert (*id).second)
            return "two modulation sources have the id " + juce::String (*id);

    return std::nullopt;
}

void ModulationGraphProcessor::prepare (float)
{
    const auto numChannels = getNumChainChannels();
    for (const auto& module : getModules())
        prepareModule (*module, numChannels);
}

void ModulationGraphProcessor::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi)
{
    const CopyOnWriteList<ModuleList>::ScopedBorrow list (modules);
    if (! list)
        return;

    for (const auto& module : *list)
        module->process (buffers, midi);
}

//==============================================================================
void disconnectAllModulations (ModulationSource& source)
{
    auto* undoManager = source.getDocument().undoManager;

    if (undoManager != nullptr)
    {
        // A redo has already removed the connections of this step before the node; any edit now
        // would be refused, and beginning a transaction would rename the user's next one.
        if (undoManager->isPerformingUndoRedo())
            return;

        undoManager->beginNewTransaction ("disconnect all modulations from " + source.getDisplayName());
    }

    // A link whose node cannot be removed stays; it is not tried twice, so the loop ends.
    std::vector<const ModulationSource::ParameterLink*> tried;
    for (;;)
    {
        const auto& links = source.getLinks();
        const auto next = std::find_if (links.begin(), links.end(), [&tried] (const auto* link) {
            return std::find (tried.begin(), tried.end(), link) == tried.end();
        });

        if (next == links.end())
            break;

        auto* link = *next;
        tried.push_back (link);
        link->parameter->disconnect (*link, false);
    }
}

} // namespace tep::common
