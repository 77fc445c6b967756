#pragma once

#include "model/ModulatedDocument.h"

#include <optional>

namespace tep
{
struct ModuleDescription;
class ModuleProcessorWrapper;
} // namespace tep

namespace tep::common
{

// The document of a chain: its state root is the chain's list node ("units", "modulations") with
// one child per module, named by the module's type tag, in chain order. It has no parameters and
// no data values. Message thread only.
class GraphDocument : public ModulatedDocument
{
public:
    // Follows the list node and turns every child added, removed or reordered (by an edit, an undo,
    // a redo or a state replacement) into calls of the chain, so that the chain always holds one
    // module per child in the same order. The editor changes the chain only through its edits.
    class Modules : public juce::ValueTree::Listener
    {
    public:
        // The chain.
        class Delegate
        {
        public:
            virtual ~Delegate() = default;

            // The id is the modulation source's number; units have none.
            virtual ModuleProcessorWrapper* createModule (int index, const ModuleDescription* description,
                                                          std::optional<int> id) = 0;
            virtual void removeModule (int index) = 0;
            virtual void moveModule (int from, int to) = 0;
            // The registered description whose id is the type, or null.
            virtual const ModuleDescription* findModuleDescription (const juce::Identifier& type) = 0;
            // Makes the module at index adopt the node as its state; returns its refusal, if any.
            virtual std::optional<juce::String> attachModuleState (int index, juce::ValueTree node) = 0;
            // The refusal of an incoming list node the chain cannot hold as a whole, before any
            // module is built; nothing by default.
            virtual std::optional<juce::String> checkModules (const juce::ValueTree& list) { return std::nullopt; }
            // Copies the module's parameter values into its node now: they reach the tree on a timer,
            // and a removal must take the current values into the undo history.
            virtual void flushModuleState (int index) {}
        };

        Modules (GraphDocument& owner, Delegate& delegateToUse);
        ~Modules() override;

        // Each edit is one undo transaction named after the edit and the module's type. An edit that
        // would change nothing opens no transaction and leaves no undo step.

        // A new module of a registered type at index (-1 or beyond the last appends). A type that
        // no description has is ignored.
        void insertModule (int index, const juce::Identifier& type, std::optional<int> id);
        void removeModule (int index);
        // To beyond the last child (or negative) means the last position.
        void moveModule (int from, int to);

        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
        void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

    private:
        friend class GraphDocument;

        // Creates the module for the node at index; a node without children gets the module's
        // default state, keeping its own properties.
        std::optional<juce::String> createFromNode (juce::ValueTree node, int index);
        void follow (const juce::ValueTree& newTree);
        void beginTransaction (const juce::String& name);

        GraphDocument& document;
        juce::ValueTree tree;
        Delegate* delegate;
    };

    GraphDocument (juce::AudioProcessor& processor,
                   ModulationSources& sources,
                   juce::UndoManager* undoManager,
                   const juce::Identifier& stateType,
                   Modules::Delegate& delegate);
    ~GraphDocument() override;

    // Refuses a tree naming a type that no description has ("module not found: " and the type),
    // or one the chain's checkModules refuses, before anything changes.
    std::optional<juce::String> validateState (juce::ValueTree& newState) override;

    // The number a module node carries as its "id" (modulation sources have one), read as the
    // chain reads it; nothing when the node has none.
    static std::optional<int> idOfNode (const juce::ValueTree& node);

    // Removes every module of the current tree (the last first), then creates and attaches one
    // module per child of the new tree, in order. Handed the live tree itself, it adopts a copy
    // of it (and points newState at that copy), since emptying the old tree would empty it too.
    std::optional<juce::String> replaceState (juce::ValueTree& newState) override;

    Modules& getModules() noexcept { return modules; }

private:
    Modules modules;
};

} // namespace tep::common
