#pragma once

#include <atomic>

#include "model/OrderedListenerList.h"
#include "model/SmoothedParameter.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tep
{

class MappedDocument;
class MappingTarget;
class MidiControl;

// The layer of a parameter that ties it to its "PARAM" node in a document's state and to what it
// is mapped to: the lock, a MIDI control, an automation slot and a MIDI learn in progress. Until a
// mapped document binds it, it is a plain value holder. Message thread only.
class MappableParameter : public SmoothedParameter,
                          private juce::ValueTree::Listener,
                          private juce::Value::Listener
{
public:
    // Told when the lock, the mappings or the learn state may have changed.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void parameterChanged() = 0;
    };

    // Gives a control the parameter menu (lock and MIDI mapping) on a right-click; defined with
    // the controls (ui/ParameterMenu.h).
    class MouseListener;

    // A MIDI learn in progress. The parameter only keeps the pointer, so that controls can show
    // that it waits for MIDI.
    class AssignmentLearner
    {
    public:
        virtual ~AssignmentLearner() = default;
    };

    // Detaches the automation slot and the MIDI control, which point back to this parameter.
    ~MappableParameter() override;

    // The framework's own listeners stay reachable beside ours.
    using juce::AudioProcessorParameter::addListener;
    using juce::AudioProcessorParameter::removeListener;

    // Calls the listener once at once, so that it shows the current state, then adds it unless it
    // is already there. Null is ignored.
    void addListener (Listener* listener);
    // Safe while the listeners are being called.
    void removeListener (Listener* listener);

    // Calls parameterChanged on every listener.
    void callListeners();

    // Null ends the learn.
    void setAssignmentLearner (AssignmentLearner* learner);
    AssignmentLearner* getAssignmentLearner() const noexcept { return assignmentLearner; }

    // Asks the document's listeners to learn a MIDI control for this parameter. Needs a binding.
    void learnMidi();

    // Locks or unlocks the parameter in a new undo transaction named "locking " or "unlocking "
    // followed by the long name. Undo restores the lock.
    void setLocked (bool shouldBeLocked);

    // Begins a new transaction of the undo manager, after the document's pending parameter values
    // reached its tree (they belong to the transaction that was open). Nothing without an undo
    // manager.
    void beginNewTransaction (const juce::String& name);

    // Removes the "midi" (or "automation") property through the undo manager, optionally in a new
    // transaction named after the parameter. The document then detaches the target.
    void removeMidiMapping (bool newTransaction);
    void removeAutomation (bool newTransaction);

    // The long name of the parameter the node names in its document (this one, once bound).
    juce::String getMappingDisplayName() const;

    // The name followed by its owner in brackets: the document's display name, or the type of the
    // state in its chain, numbered when the chain holds several of that type.
    juce::String getLongName() const;

    // Removes both mappings (automation first) through the undo manager, unlocks the parameter and
    // moves it to its default in one change gesture.
    void reset();

    // Called by the mapped document when it installs a state: the parameter takes the node, whose
    // "locked" it follows through the undo manager.
    void bind (const juce::ValueTree& paramNode, juce::UndoManager* undoManagerToUse, MappedDocument* owner);

    // Detaches the automation slot and the MIDI control; the node keeps its mapping properties.
    // The audio thread cannot reach the parameter through them any more once this returns.
    void detachTargets();

    // Set by the targets themselves when they attach and detach.
    void setMidiControl (MidiControl* control) noexcept { midiControl = control; }
    void setAutomationTarget (MappingTarget* target) noexcept { automationTarget = target; }

    MidiControl* getMidiControl() const noexcept { return midiControl; }
    MappingTarget* getAutomationTarget() const noexcept { return automationTarget; }

    const juce::ValueTree& getNode() const noexcept { return node; }
    MappedDocument* getDocument() const noexcept { return document; }
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }

    // Undoable once bound; the controls listen to it.
    juce::Value& getLockedValue() noexcept { return locked; }
    // Any thread: a copy of the lock that the audio thread can read without touching the tree.
    bool isLocked() const noexcept { return lockedFlag.load(); }

protected:
    MappableParameter (const juce::Identifier& id, const juce::String& name,
                       juce::NormalisableRange<float> range, float defaultValue, float smoothingSeconds);

private:
    void removeMappingProperty (const juce::Identifier& property, const char* transactionName, bool newTransaction);

    // Keep lockedFlag equal to the lock: at once for edits of the node (undo included), and for a
    // lock set while unbound.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueChanged (juce::Value&) override;
    void updateLockedFlag() { lockedFlag.store ((bool) locked.getValue()); }

    juce::ValueTree node;
    MappedDocument* document = nullptr;
    juce::UndoManager* undoManager = nullptr;
    OrderedListenerList<Listener> listeners;
    // The automation slot, through its mapping-target base.
    MappingTarget* automationTarget = nullptr;
    MidiControl* midiControl = nullptr;
    AssignmentLearner* assignmentLearner = nullptr;
    juce::Value locked { juce::var (false) };
    std::atomic<bool> lockedFlag { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MappableParameter)
};

} // namespace tep
