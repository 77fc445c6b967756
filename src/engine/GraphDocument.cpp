#include "engine/GraphDocument.h"

#include "engine/ModuleProcessorWrapper.h"

namespace tep::common
{

GraphDocument::GraphDocument (juce::AudioProcessor& processorToUse,
                              ModulationSources& sourcesToUse,
                              juce::UndoManager* undoManagerToUse,
                              const juce::Identifier& stateType,
                              Modules::Delegate& delegate)
    : ModulatedDocument (processorToUse, sourcesToUse, undoManagerToUse, stateType, {}, {}),
      modules (*this, delegate)
{
}

GraphDocument::~GraphDocument() = default;

std::optional<juce::String> GraphDocument::validateState (juce::ValueTree& newState)
{
    // Checked before the base normalises the tree, so that a refused tree is left as it came.
    for (const auto& child : newState)
        if (modules.delegate->findModuleDescription (child.getType()) == nullptr)
            return "module not found: " + child.getType().toString();

    if (auto refusal = modules.delegate->checkModules (newState))
        return refusal;

    return ModulatedDocument::validateState (newState);
}

std::optional<int> GraphDocument::idOfNode (const juce::ValueTree& node)
{
    if (! node.hasProperty (Document::idProperty))
        return std::nullopt;

    return (int) node.getProperty (Document::idProperty);
}

std::optional<juce::String> GraphDocument::replaceState (juce::ValueTree& newState)
{
    // The old tree is emptied below; when it is the incoming tree too, every module would be lost.
    auto incoming = newState == modules.tree ? newState.createCopy() : newState;

    if (auto refusal = ModulatedDocument::replaceState (incoming))
        return refusal;

    newState = incoming;

    // The chain loses its modules through the child-removed callback, the last one first.
    auto old = modules.tree;
    for (auto i = old.getNumChildren(); --i >= 0;)
        old.removeChild (i, nullptr);

    modules.follow (state);

    for (auto i = 0; i < state.getNumChildren(); ++i)
        if (auto refusal = modules.createFromNode (state.getChild (i), i))
            return refusal;

    for (auto i = 0; i < state.getNumChildren(); ++i)
        if (auto refusal = modules.delegate->attachModuleState (i, state.getChild (i)))
            return refusal;

    return std::nullopt;
}

//==============================================================================
GraphDocument::Modules::Modules (GraphDocument& owner, Delegate& delegateToUse)
    : document (owner), tree (owner.state), delegate (&delegateToUse)
{
    tree.addListener (this);
}

GraphDocument::Modules::~Modules()
{
    tree.removeListener (this);
}

void GraphDocument::Modules::follow (const juce::ValueTree& newTree)
{
    tree.removeListener (this);
    tree = newTree;
    tree.addListener (this);
}

void GraphDocument::Modules::beginTransaction (const juce::String& name)
{
    if (document.undoManager != nullptr)
        document.undoManager->beginNewTransaction (name);
}

void GraphDocument::Modules::insertModule (int index, const juce::Identifier& type, std::optional<int> id)
{
    // A node the chain cannot create a module for would leave the chain out of step with the tree.
    if (delegate->findModuleDescription (type) == nullptr)
        return;

    juce::ValueTree node (type);
    if (id.has_value())
        node.setProperty (Document::idProperty, *id, nullptr);

    beginTransaction ("insert module " + type.toString());
    tree.addChild (node, index, document.undoManager);
}

void GraphDocument::Modules::removeModule (int index)
{
    if (! juce::isPositiveAndBelow (index, tree.getNumChildren()))
        return;

    // Before the transaction: the values belong to the edits that made them.
    delegate->flushModuleState (index);
    beginTransaction ("remove module " + tree.getChild (index).getType().toString());
    tree.removeChild (index, document.undoManager);
}

void GraphDocument::Modules::moveModule (int from, int to)
{
    const auto numChildren = tree.getNumChildren();
    if (! juce::isPositiveAndBelow (from, numChildren))
        return;

    // Clamped first: the framework would otherwise record a step for moving the last child to itself.
    if (! juce::isPositiveAndBelow (to, numChildren))
        to = numChildren - 1;

    if (from == to)
        return;

    beginTransaction ("move module " + tree.getChild (from).getType().toString());
    tree.moveChild (from, to, document.undoManager);
}

std::optional<juce::String> GraphDocument::Modules::createFromNode (juce::ValueTree node, int index)
{
    const auto* description = delegate->findModuleDescription (node.getType());
    if (description == nullptr)
        return "module not found: " + node.getType().toString();

    const auto id = idOfNode (node);
    auto* module = delegate->createModule (index, description, id);

    // A node with children is a stored module (loaded, or brought back by undo or redo): it keeps
    // them. A bare one gets the module's defaults, but its own properties (its "id") win.
    if (module != nullptr && node.getNumChildren() == 0)
    {
        juce::NamedValueSet own;
        for (auto i = 0; i < node.getNumProperties(); ++i)
        {
            const auto name = node.getPropertyName (i);
            own.set (name, node.getProperty (name));
        }

        // getState also clears the module document's modified flag.
        node.copyPropertiesAndChildrenFrom (module->getState(), nullptr);

        for (const auto& property : own)
            node.setProperty (property.name, property.value, nullptr);
    }

    return std::nullopt;
}

void GraphDocument::Modules::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != tree)
        return;

    const auto index = parent.indexOf (child);

    // Without a module for this node, attaching would hand it to the module of another node.
    if (! createFromNode (child, index).has_value())
        delegate->attachModuleState (index, child);
}

void GraphDocument::Modules::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int index)
{
    if (parent == tree)
        delegate->removeModule (index);
}

void GraphDocument::Modules::valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex)
{
    if (parent == tree)
        delegate->moveModule (oldIndex, newIndex);
}

} // namespace tep::common
