#pragma once

#include "model/ModulatedDocument.h"

#include <atomic>

namespace tep
{

// The document of one unit or modulation source. It owns the module's lock: the root's "locked",
// edited with undo and mirrored into a flag that any thread can read without the tree.
class ModuleDocument : public ModulatedDocument,
                       public Document::Listener,
                       public juce::Value::Listener
{
public:
    ModuleDocument (juce::AudioProcessor& processor,
                    ModulationSources& sources,
                    juce::UndoManager* undoManager,
                    const juce::Identifier& stateType,
                    juce::AudioProcessorValueTreeState::ParameterLayout parameters,
                    const std::map<juce::Identifier, juce::var>& dataDefaults);
    ~ModuleDocument() override;

    // Flips the lock in one undo transaction named "lock " or "unlock " and the module's name.
    void toggleLocked (const juce::String& moduleName);

    // Any thread.
    bool isLocked() const noexcept { return locked.load(); }
    // The root's "locked"; a listener added to this value keeps following it when the state is
    // replaced. Message thread.
    juce::Value& getLockedValue() noexcept { return lockedValue; }

    // Points the lock at the current root's "locked" and mirrors it.
    virtual void bindLocked();
    virtual void lockedChanged (juce::Value& value);

    void stateReplaced (Document&) override;
    void valueChanged (juce::Value& value) override;

private:
    juce::Value lockedValue;
    std::atomic<bool> locked { false };
};

} // namespace tep
