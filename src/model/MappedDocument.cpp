/*
 * Extends Document with bindings of its parameters and notifications about their mappings.
 * Construction and each accepted replaceState bind the PARAM children of the state to their
 * MappableParameters. A nested ValueTreeListener follows the state's root: midi and automation
 * property changes on its direct children become calls to the mapped listeners, and a replaced
 * state is replayed to them in full. A listener added later gets a replay of the current state for
 * itself alone. setName swaps the name and getName copies it under the same spin lock.
 */
#include "model/MappedDocument.h"

#include "model/FastMath.h"
#include "model/FloatParameter.h"

namespace tep
{

MappedDocument::MappedDocument (juce::AudioProcessor& processorToUse,
                                juce::UndoManager* undoManagerToUse,
                                const juce::Identifier& stateType,
                                juce::AudioProcessorValueTreeState::ParameterLayout parameters,
                                const std::map<juce::Identifier, juce::var>& dataDefaults)
    : Document (processorToUse, undoManagerToUse, stateType, std::move (parameters), dataDefaults)
{
    // The document calls stateReplaced at once, setting the listener's tree; with no mapped
    // listeners yet, that replay reaches no one.
    valueTreeListener.start();
    bindParameters();
}

MappedDocument::~MappedDocument()
{
    // The listener member is destroyed before the Document base, so it is unregistered here to
    // keep the base from calling it afterward.
    Document::removeListener (&valueTreeListener);
}

void MappedDocument::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    mappedListeners.add (listener);

    // A list holding only the new listener brings it up to date without repeating the
    // notifications to the others.
    OrderedListenerList<Listener> only;
    only.add (listener);
    replay (only);
}

void MappedDocument::removeListener (Listener* listener)
{
    mappedListeners.remove (listener);
}

void MappedDocument::bindParameters()
{
    for (auto child : state)
    {
        if (! child.hasType (ids::PARAM))
            continue;

        auto* parameter = dynamic_cast<MappableParameter*> (getParameter (child.getProperty (idProperty).toString()));
        if (parameter == nullptr)
            continue;

        // Written without the undo manager, so adding the default is no undoable step, and the
        // lock Value then refers to an existing property.
        if (! child.hasProperty (ids::locked))
            child.setProperty (ids::locked, false, nullptr);

        parameter->bind (child, undoManager, this);
    }
}

void MappedDocument::setName (const juce::String& newName)
{
    {
        // The copy is made outside the spin lock; replacement is destroyed after the lock is
        // released, so the old string is freed outside it too.
        auto replacement = newName;
        const juce::SpinLock::ScopedLockType sl (nameLock);
        std::swap (name, replacement);
    }

    // Listeners are called after the lock is released.
    mappedListeners.call ([] (Listener& l) { l.nameChanged(); });
}

juce::String MappedDocument::getName() const
{
    const juce::SpinLock::ScopedLockType sl (nameLock);
    return name;
}

void MappedDocument::detachMappingTargets()
{
    // Every parameter of the processor, bound or not.
    for (auto* parameter : processor.getParameters())
        if (auto* mappable = dynamic_cast<MappableParameter*> (parameter))
            mappable->detachTargets();
}

void MappedDocument::notifyLearnRequested (FloatParameter* parameter)
{
    mappedListeners.call ([parameter] (Listener& l) { l.learnRequested (parameter); });
}

FloatParameter* MappedDocument::findFloatParameter (const juce::ValueTree& node) const
{
    return dynamic_cast<FloatParameter*> (getParameter (node.getProperty (idProperty).toString()));
}

void MappedDocument::notifyMidiMapping (const juce::ValueTree& node, OrderedListenerList<Listener>& targets)
{
    auto* parameter = findFloatParameter (node);
    if (parameter == nullptr)
        return;

    // The key is passed as its text; with no property the mapping counts as removed.
    if (node.hasProperty (ids::midi))
    {
        const auto key = node.getProperty (ids::midi).toString();
        targets.call ([&] (Listener& l) { l.midiMappingChanged (parameter, key); });
    }
    else
    {
        targets.call ([&] (Listener& l) { l.midiMappingRemoved (parameter); });
    }
}

void MappedDocument::notifyAutomationMapping (const juce::ValueTree& node, OrderedListenerList<Listener>& targets)
{
    auto* parameter = findFloatParameter (node);
    if (parameter == nullptr)
        return;

    if (node.hasProperty (ids::automation))
    {
        const auto slot = (int) node.getProperty (ids::automation);
        targets.call ([&] (Listener& l) { l.automationChanged (parameter, slot); });
    }
    else
    {
        targets.call ([&] (Listener& l) { l.automationRemoved (parameter); });
    }
}

void MappedDocument::replay (OrderedListenerList<Listener>& targets)
{
    // The tree listener's root is the current state.
    for (const auto& child : state)
    {
        if (! child.hasType (ids::PARAM))
            continue;

        notifyMidiMapping (child, targets);
        notifyAutomationMapping (child, targets);
    }
}

std::optional<juce::String> MappedDocument::replaceState (juce::ValueTree& newState)
{
    // A refused state leaves the bindings on the current state.
    if (auto refusal = Document::replaceState (newState))
        return refusal;

    bindParameters();
    return std::nullopt;
}

//==============================================================================
MappedDocument::ValueTreeListener::~ValueTreeListener()
{
    tree.removeListener (this);
}

void MappedDocument::ValueTreeListener::start()
{
    tree.addListener (this);
    // The immediate stateReplaced moves the registration to the document's root.
    document.Document::addListener (this);
}

void MappedDocument::ValueTreeListener::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (property != ids::midi && property != ids::automation)
        return;

    // Deeper nodes (a connection, say) may carry properties of the same names: not mappings.
    if (node.getParent() != tree)
        return;

    if (property == ids::midi)
        document.notifyMidiMapping (node, document.mappedListeners);
    else
        document.notifyAutomationMapping (node, document.mappedListeners);
}

void MappedDocument::ValueTreeListener::stateReplaced (Document&)
{
    // A replaced state starts unmodified.
    document.setModified (false);
    // Assigning carries the listener registration over to the new root.
    tree = document.state;
    // Runs after the tree is moved, so the replay and later property changes come from the new
    // state.
    document.replay (document.mappedListeners);
}

} // namespace tep
