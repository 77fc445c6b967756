#pragma once

#include "model/MappedDocument.h"
#include "model/ModulationSources.h"
#include "model/OrderedListenerList.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tep
{

class ModulationSource;

// A mapped document whose parameters can be modulated: it knows where to find modulation
// sources by number and rebuilds the connections of its parameters when it is built and after
// every accepted state replacement.
//
// A connection is a "MODULATION" child of a parameter's "PARAM" node: "source" (the source's id)
// and "scale" (the depth). A connection whose source cannot be found, or which would close a
// modulation loop, is not wired to anything: its node stays in the tree untouched, and the
// document keeps a text about it for the user.
class ModulatedDocument : public MappedDocument
{
public:
    // What a connection hands to its parameter.
    struct Connection
    {
        juce::ValueTree node;
        juce::UndoManager* undoManager = nullptr;
    };

    // Turns the "MODULATION" children of one "PARAM" node into calls of its listeners (in
    // practice the parameter that holds it). Only additions and removals of children are its
    // business; the links follow "scale" themselves. Message thread only.
    //
    // The indices it passes count only the wired children (those whose source was found when
    // they arrived), so that they stay the indices of the parameter's links. With every source
    // present they are the children's own indices.
    class Connections : public juce::ValueTree::Listener
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void connectionAdded (ModulationSource& source, Connection connection, int index) = 0;
            virtual void connectionRemoved (int index) = 0;
        };

        // Unbound: no node, nothing to enumerate.
        Connections() = default;
        // Starts listening to the node. Sources that cannot be found are reported to the document
        // (which may be null).
        Connections (const juce::ValueTree& paramNode, juce::UndoManager* undoManager, ModulationSources* sources,
                     ModulatedDocument* reportTo);
        ~Connections() override;

        // The target stops listening to its node and takes over the other's node and listeners.
        Connections& operator= (Connections&& other) noexcept;
        Connections (const Connections&) = delete;
        Connections& operator= (const Connections&) = delete;

        void addListener (Listener* listener);
        void removeListener (Listener* listener);

        // Calls the function for every wired child in order, with its index. Reports every child
        // whose source cannot be found.
        void forEach (const std::function<void (int, ModulationSource&, Connection)>& function);

        const juce::ValueTree& getNode() const noexcept { return node; }
        juce::UndoManager* getUndoManager() const noexcept { return undoManager; }

        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int formerIndex) override;
        void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

    private:
        // The source the child names, or null (with a report when asked) when there is none or
        // the connection would close a loop.
        ModulationSource* resolve (const juce::ValueTree& child, bool report) const;
        int wiredIndex (int childIndex) const;

        juce::ValueTree node;
        juce::UndoManager* undoManager = nullptr;
        ModulationSources* sources = nullptr;
        ModulatedDocument* document = nullptr;
        std::unique_ptr<OrderedListenerList<Listener>> listeners;
        // One entry per child of node: whether it reached the listeners as a connection.
        std::vector<bool> wired;
    };

    // A parameter whose links follow the connections of its "PARAM" node (engine/ModulatedParameter).
    // Message thread.
    class ConnectedParameter
    {
    public:
        virtual ~ConnectedParameter() = default;
        // Drops the links of the current connections, binds the fresh ones and connects every child.
        virtual void replaceConnections (Connections&& fresh) = 0;
    };

    ModulatedDocument (juce::AudioProcessor& processor,
                       ModulationSources& sources,
                       juce::UndoManager* undoManager,
                       const juce::Identifier& stateType,
                       juce::AudioProcessorValueTreeState::ParameterLayout parameters,
                       const std::map<juce::Identifier, juce::var>& dataDefaults);

    std::optional<juce::String> replaceState (juce::ValueTree& newState) override;
    // Also gives a connection whose "scale" is not a finite number the scale of the current
    // connection to the same source, or 1 when there is none, and reports it.
    std::optional<juce::String> validateState (juce::ValueTree& newState) override;

    // The source number a "source" property names: a whole number from 0 up, as a number or as
    // digits. Anything else ("abc", "", -1, 2.5, a number beyond the int range) names no source.
    static std::optional<int> readSourceId (const juce::var& source);

    // Rebinds every modulated parameter to its node in the current state and re-creates its
    // links. Starts a new list of dropped connections.
    void rebuildConnections();

    ModulationSources& getSources() const noexcept { return sources; }

    // Texts about the connections that could not be wired since the state was last rebuilt
    // (unknown or invalid source ids, loops), for the user's error message after a patch load.
    const juce::StringArray& getDroppedConnections() const noexcept { return droppedConnections; }
    void clearDroppedConnections() { droppedConnections.clear(); }
    void reportDroppedConnection (const juce::String& text) { droppedConnections.add (text); }

private:
    ModulationSources& sources;
    juce::StringArray droppedConnections;
};

} // namespace tep
