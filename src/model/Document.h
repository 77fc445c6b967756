#pragma once

#include "model/Nocopy.h"
#include "model/OrderedListenerList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <optional>

namespace tep
{

struct Globals;

// The whole state of one processor: a value-tree state whose tree holds one "PARAM" child per
// parameter and one "DATA" child per other value, edited through the processor's undo manager.
// Message thread only.
class Document : public juce::AudioProcessorValueTreeState,
                 public juce::ChangeListener,
                 private Nocopy
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void stateAboutToBeReplaced (Document&) {}
        virtual void stateReplaced (Document&) {}
        virtual void modifiedChanged (bool isModified) {}
    };

    // A juce::Value on the "value" of the entry with the given id that stays connected when the
    // document's tree is replaced. Setting it goes through the undo manager.
    class ValueSource : public juce::Value::ValueSource,
                        public Document::Listener,
                        private juce::Value::Listener
    {
    public:
        ValueSource (Document&, const juce::String& id);
        ~ValueSource() override;

        juce::var getValue() const override;
        void setValue (const juce::var& newValue) override;

        void stateReplaced (Document&) override;

    private:
        void valueChanged (juce::Value&) override;

        // Weak so that a value outliving its document does not touch a dead object.
        juce::WeakReference<Document> document;
        juce::String id;
        juce::Value value;
    };

    Document (juce::AudioProcessor& processor,
              juce::UndoManager* undoManager,
              const juce::Identifier& stateType,
              juce::AudioProcessorValueTreeState::ParameterLayout parameters,
              const std::map<juce::Identifier, juce::var>& dataDefaults);
    ~Document() override;

    // Adopts the incoming tree itself (not a copy) after validating it; the undo history is kept.
    // Each parameter keeps the plain value the tree gives it, so that the tree is written again
    // as it was read. Returns the refusal text, or nothing on success.
    virtual std::optional<juce::String> replaceState (juce::ValueTree& newState);

    // Normalises the incoming tree to this document's entries: missing entries are copied over
    // from the current state, unknown ones and repeated ids (after the first) are dropped, and a
    // parameter value that is not a finite number is replaced by the current one. Returns the
    // refusal text, if any.
    virtual std::optional<juce::String> validateState (juce::ValueTree& newState);

    // Texts about what the last validation dropped or did not take (repeated ids, values that are
    // not finite numbers), for the user's error message after a patch load.
    const juce::StringArray& getRefusedEntries() const noexcept { return refusedEntries; }

    // Parameter values reach the tree on a timer: this copies them in now, so that a reader of the
    // tree sees the parameters' current values. Does nothing while an undo or redo runs (the
    // undo manager would refuse the edits).
    void flushParameterValues();

    // Copies the value of one parameter into its "PARAM" child now, when it differs: through the
    // undo manager, or without undo while an undo or redo runs. The value-tree state reads a
    // parameter's value back from its child whenever any property of the child changes (a lock,
    // a mapping), which would throw a value away that had not reached the tree yet. Unknown ids
    // are ignored.
    void flushParameterValue (const juce::String& id);

    // The process-wide globals (undo manager, morph time, random amount), which the controls bound
    // to the document's parameters use. Set by whoever builds the document; it must outlive the
    // document. getGlobals throws std::logic_error while none is set.
    void setGlobals (Globals& globalsToUse) noexcept { globals = &globalsToUse; }
    Globals& getGlobals() const;
    bool hasGlobals() const noexcept { return globals != nullptr; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Adds the listener once and brings it up to date at once, also when it was already there.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void setModified (bool isModified);
    bool isModified() const noexcept { return modified; }

    juce::Value getValueById (const juce::String& id);
    void setValueWithoutUndo (const juce::String& id, const juce::var& newValue);

    // The first child of the tree whose "id" is the given text, or an invalid tree.
    static juce::ValueTree findChildWithId (const juce::ValueTree& tree, const juce::String& id);

    // Removes the listed children of the parent, without undo. They must be listed in the parent's
    // order: the cost is then one pass over the children, where removing each would search for it.
    static void removeChildrenInOrder (juce::ValueTree& parent, const juce::Array<juce::ValueTree>& children);

    // The value-tree state's own property names of a state entry.
    static const juce::Identifier idProperty;
    static const juce::Identifier valueProperty;

protected:
    void reportRefusedEntry (const juce::String& text) { refusedEntries.add (text); }
    // The parameter's name for texts to the user, or the id when there is no such parameter.
    juce::String nameOfEntry (const juce::String& id) const;

private:
    OrderedListenerList<Listener> listeners;
    Globals* globals = nullptr;
    bool modified = false;
    juce::StringArray refusedEntries;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Document)
};

} // namespace tep
