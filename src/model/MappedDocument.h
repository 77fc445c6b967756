#pragma once

#include "model/Document.h"

#include <juce_core/juce_core.h>

namespace tep
{

class FloatParameter;

// A document whose parameters can be mapped. It binds every "PARAM" node of its state to its
// mappable parameter (node, undo manager, lock), publishes every MIDI mapping ("midi") and
// automation assignment ("automation") as the tree changes, forwards MIDI learn requests and
// keeps a display name. Message thread only, except the name.
class MappedDocument : public Document
{
public:
    // Observer of the mappings. Listeners remove themselves before they go.
    class Listener
    {
    public:
        virtual void learnRequested (FloatParameter*) {}
        virtual void midiMappingRemoved (FloatParameter*) {}
        virtual void midiMappingChanged (FloatParameter*, const juce::String& key) {}
        virtual void automationRemoved (FloatParameter*) {}
        virtual void automationChanged (FloatParameter*, int slot) {}
        virtual void nameChanged() {}

    protected:
        ~Listener() = default;
    };

    ~MappedDocument() override;

    using Document::addListener;
    using Document::removeListener;

    // Adds the listener once, then tells it alone every current mapping. Null is ignored.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Gives every "PARAM" child its parameter's binding; a child without "locked" gets false,
    // without undo.
    void bindParameters();

    // Tells every listener, also when the name is the same.
    void setName (const juce::String& newName);
    // Any thread.
    juce::String getName() const;

    // Detaches the MIDI control and automation slot of every mappable parameter, keeping the
    // mappings in the state: for a module that leaves its chain, before anything can destroy it.
    void detachMappingTargets();

    // Calls learnRequested on every listener; parameters ask for their own learn through it.
    void notifyLearnRequested (FloatParameter* parameter);

    // Tells the targets the node's current "midi" (or "automation") mapping. Nodes whose parameter
    // is not a float parameter are skipped.
    void notifyMidiMapping (const juce::ValueTree& node, OrderedListenerList<Listener>& targets);
    void notifyAutomationMapping (const juce::ValueTree& node, OrderedListenerList<Listener>& targets);

    std::optional<juce::String> replaceState (juce::ValueTree& newState) override;

protected:
    MappedDocument (juce::AudioProcessor& processor,
                    juce::UndoManager* undoManager,
                    const juce::Identifier& stateType,
                    juce::AudioProcessorValueTreeState::ParameterLayout parameters,
                    const std::map<juce::Identifier, juce::var>& dataDefaults);

private:
    // Follows the current state root and publishes mapping changes of its direct children.
    class ValueTreeListener : public juce::ValueTree::Listener,
                              public Document::Listener
    {
    public:
        explicit ValueTreeListener (MappedDocument& owner) : document (owner) {}
        ~ValueTreeListener() override;

        void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
        void stateReplaced (Document&) override;

        void start();

    private:
        MappedDocument& document;
        juce::ValueTree tree;
    };

    FloatParameter* findFloatParameter (const juce::ValueTree& node) const;
    void replay (OrderedListenerList<Listener>& targets);

    OrderedListenerList<Listener> mappedListeners;
    ValueTreeListener valueTreeListener { *this };
    juce::String name;
    // Guards name against readers on other threads.
    mutable juce::SpinLock nameLock;
};

} // namespace tep
