/*
 * Keeps the root's "locked" property, which defaults to false, reachable as a juce::Value that
 * writes through the undo manager, and mirrors it into an atomic flag. The Value points at one
 * tree's property, so it is re-pointed on every stateReplaced.
 */
#include "model/ModuleDocument.h"

#include "model/FastMath.h"

namespace tep
{

ModuleDocument::ModuleDocument (juce::AudioProcessor& processorToUse,
                                ModulationSources& sourcesToUse,
                                juce::UndoManager* undoManagerToUse,
                                const juce::Identifier& stateType,
                                juce::AudioProcessorValueTreeState::ParameterLayout parameters,
                                const std::map<juce::Identifier, juce::var>& dataDefaults)
    : ModulatedDocument (processorToUse, sourcesToUse, undoManagerToUse, stateType, std::move (parameters),
                         dataDefaults)
{
    // A missing "locked" is filled in outside the undo history.
    if (! state.hasProperty (ids::locked))
        state.setProperty (ids::locked, false, nullptr);

    // The immediate stateReplaced binds the lock.
    addListener (static_cast<Document::Listener*> (this));
}

ModuleDocument::~ModuleDocument()
{
    // Both listeners go before the Value is detached, so detaching calls into none of them.
    removeListener (static_cast<Document::Listener*> (this));
    lockedValue.removeListener (this);
    lockedValue.referTo (juce::Value());
}

void ModuleDocument::toggleLocked (const juce::String& moduleName)
{
    const auto wasLocked = (bool) lockedValue.getValue();

    if (undoManager != nullptr)
        undoManager->beginNewTransaction ((wasLocked ? "unlock " : "lock ") + moduleName);

    // The write goes through the undo manager given to getPropertyAsValue, so it lands in the
    // transaction begun above.
    lockedValue = ! wasLocked;
}

void ModuleDocument::bindLocked()
{
    // Removing first keeps the listener from being added twice across rebinds; the explicit
    // lockedChanged mirrors the new tree's value at once.
    lockedValue.removeListener (this);
    lockedValue.referTo (state.getPropertyAsValue (ids::locked, undoManager, true));
    lockedValue.addListener (this);
    lockedChanged (lockedValue);
}

void ModuleDocument::lockedChanged (juce::Value& value)
{
    locked.store ((bool) value.getValue());
}

void ModuleDocument::stateReplaced (Document&)
{
    bindLocked();
}

void ModuleDocument::valueChanged (juce::Value& value)
{
    lockedChanged (value);
}

} // namespace tep
