/*
 * Ties a SmoothedParameter to its PARAM node in a mapped document and to its mappings. bind moves
 * the tree listener to the new node and points the lock Value at the node's "locked" property
 * through the undo manager. Two callbacks keep the atomic lockedFlag equal to the lock:
 * valueChanged for the Value, and valueTreePropertyChanged for direct edits of the node, which
 * also flushes the document's pending value for this parameter. Edits that change the lock or
 * remove a mapping flush pending values before they open a transaction.
 */
#include "model/MappableParameter.h"

#include "model/FastMath.h"
#include "model/FloatParameter.h"
#include "model/MappedDocument.h"
#include "model/MidiControl.h"

namespace tep
{

MappableParameter::MappableParameter (const juce::Identifier& id, const juce::String& name,
                                      juce::NormalisableRange<float> range, float defaultValue,
                                      float smoothingSeconds)
    : SmoothedParameter (id, name, std::move (range), defaultValue, smoothingSeconds)
{
    // Listening from construction keeps lockedFlag in step with a lock set while unbound, when
    // locked still holds its own var.
    locked.addListener (this);
}

MappableParameter::~MappableParameter()
{
    // Weak references held elsewhere read null from here on, while the rest of teardown runs.
    masterReference.clear();
    locked.removeListener (this);
    node.removeListener (this);
    // The targets keep a pointer to this parameter; detaching them ends that before the object is
    // gone.
    detachTargets();
}

void MappableParameter::detachTargets()
{
    if (automationTarget != nullptr)
        automationTarget->detach();

    if (midiControl != nullptr)
        midiControl->detach();
}

void MappableParameter::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    listener->parameterChanged();
    listeners.add (listener);
}

void MappableParameter::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void MappableParameter::callListeners()
{
    listeners.call ([] (Listener& l) { l.parameterChanged(); });
}

void MappableParameter::setAssignmentLearner (AssignmentLearner* learner)
{
    assignmentLearner = learner;
    callListeners();
}

void MappableParameter::learnMidi()
{
    if (document == nullptr)
        return;

    // A null pointer is passed on when the parameter under this id is not a FloatParameter.
    const auto id = node.getProperty (Document::idProperty).toString();
    document->notifyLearnRequested (dynamic_cast<FloatParameter*> (document->getParameter (id)));
}

void MappableParameter::setLocked (bool shouldBeLocked)
{
    // The transaction opens before the assignment, so the new lock lands in a step of its own that
    // undo reverses alone.
    beginNewTransaction ((shouldBeLocked ? "locking " : "unlocking ") + getLongName());
    locked = shouldBeLocked;
}

void MappableParameter::beginNewTransaction (const juce::String& name)
{
    // Values still pending are written into the transaction that was open, so undoing the new one
    // leaves them standing.
    if (document != nullptr)
        document->flushParameterValues();

    if (undoManager != nullptr)
        undoManager->beginNewTransaction (name);
}

void MappableParameter::removeMidiMapping (bool newTransaction)
{
    removeMappingProperty (ids::midi, "remove midi mapping for '%1'", newTransaction);
}

void MappableParameter::removeAutomation (bool newTransaction)
{
    removeMappingProperty (ids::automation, "remove automation for '%1'", newTransaction);
}

void MappableParameter::removeMappingProperty (const juce::Identifier& property, const char* transactionName,
                                               bool newTransaction)
{
    if (newTransaction)
        beginNewTransaction (juce::translate (transactionName).replace ("%1", getMappingDisplayName()));

    // Unbound, the node is invalid and nothing is removed, although a transaction may already have
    // begun.
    if (node.isValid())
        node.removeProperty (property, undoManager);
}

juce::String MappableParameter::getMappingDisplayName() const
{
    if (document != nullptr)
    {
        const auto id = node.getProperty (Document::idProperty).toString();
        // The node's id may name a different parameter of the document; its long name is used, and
        // this parameter's own otherwise.
        if (auto* named = dynamic_cast<MappableParameter*> (document->getParameter (id)))
            return named->getLongName();
    }

    return getLongName();
}

juce::String MappableParameter::getLongName() const
{
    juce::String owner;

    if (document != nullptr)
        owner = document->getName();

    if (owner.isEmpty())
    {
        // For example, in a chain of DELAY, FILTER, DELAY with this state the second DELAY, count
        // is 2 and rank 2, giving "DELAY 2"; a lone DELAY gives "DELAY"; a chain with fewer than
        // two children gives no owner and only the name.
        const auto state = node.getParent();
        const auto chain = state.getParent();

        if (chain.getNumChildren() >= 2)
        {
            int count = 0;
            int rank = 0;
            for (const auto& sibling : chain)
            {
                if (sibling.getType() != state.getType())
                    continue;

                ++count;
                if (sibling == state)
                    rank = count;
            }

            owner = state.getType().toString();
            if (count > 1)
                owner << " " << rank;
        }
    }

    const auto name = getName (256);
    return owner.isEmpty() ? name : name + " (" + owner + ")";
}

void MappableParameter::reset()
{
    if (node.isValid())
        node.removeProperty (ids::automation, undoManager);

    // Removing the automation may have re-bound the parameter.
    if (node.isValid())
        node.removeProperty (ids::midi, undoManager);

    locked = false;
    // juce::Value listeners are called asynchronously, so the flag is copied here at once rather
    // than waiting for valueChanged.
    updateLockedFlag();

    const auto target = getDefaultValue();
    // The gesture wraps the change and its notification, so the move to the default is seen as one
    // edit.
    beginChangeGesture();
    setValue (target);
    sendValueChangedMessageToListeners (target);
    endChangeGesture();
}

void MappableParameter::bind (const juce::ValueTree& paramNode, juce::UndoManager* undoManagerToUse,
                              MappedDocument* owner)
{
    // Leaving the old node first stops its callbacks; assigning alone would not.
    node.removeListener (this);
    node = paramNode;
    node.addListener (this);
    undoManager = undoManagerToUse;
    document = owner;
    // The Value is built to update synchronously and writes through the undo manager, so lock
    // edits are undoable.
    locked.referTo (node.getPropertyAsValue (ids::locked, undoManager, true));
    updateLockedFlag();
}

void MappableParameter::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != node)
        return;

    // Read straight from the tree, so undo of a lock reaches the audio thread before the Value's
    // asynchronous callback.
    if (property == ids::locked)
        lockedFlag.store ((bool) tree.getProperty (ids::locked));

    // The node's own listeners hear of a change before the document's value-tree state, which
    // then reads the value back from the node: the value must be there by then, or a value not
    // yet copied in (a drag that ended a moment ago) would jump back.
    if (document != nullptr && property != Document::valueProperty && property != Document::idProperty)
        document->flushParameterValue (node.getProperty (Document::idProperty).toString());
}

void MappableParameter::valueChanged (juce::Value&)
{
    updateLockedFlag();
}

} // namespace tep
