#pragma once

#include "engine/AudioProcessor.h"
#include "engine/CopyOnWriteList.h"
#include "engine/Globals.h"
#include "engine/GraphDocument.h"
#include "engine/ModuleProcessorWrapper.h"
#include "model/OrderedListenerList.h"

#include <memory>
#include <optional>
#include <vector>

namespace tep::common
{

// One ordered chain of module wrappers that follows a list node of the patch tree through its
// graph document: the unit chain ("units") and the modulation chain ("modulations") derive from
// it and create, remove and move their modules as the document tells them.
//
// The message thread edits the list of modules by copy and publication; the audio thread
// borrows it once per block. A module that leaves the chain is destroyed on the message thread,
// when the last list that held it is released.
class ModuleGraphProcessor : public StaticAudioProcessor
{
public:
    // Told on the message thread, before the chain's list changes.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // The module is not in the chain's list yet.
        virtual void moduleAdded (int index, ModuleProcessorWrapper* module) = 0;
        // The module is still in the chain's list.
        virtual void moduleRemoved (int index) = 0;
        // To is an index of the list without the moved module.
        virtual void moduleMoved (int from, int to) = 0;
    };

    using ModuleList = std::vector<std::shared_ptr<ModuleProcessorWrapper>>;

    // The document follows a node of the given type and hands its edits to the delegate (the
    // derived chain, which need not be fully built yet: nothing is called during construction).
    ModuleGraphProcessor (Globals& globals, ModulationSources& sources, const juce::Identifier& stateType,
                          GraphDocument::Modules::Delegate& delegate);
    ~ModuleGraphProcessor() override;

    const juce::String getName() const override { return "Graph"; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void releaseResources() override {}

    GraphDocument& getDocument() override { return document; }

    // Adds the listener once, in order; null is ignored.
    virtual void addListener (Listener* listener);
    void removeListener (Listener* listener);
    using StaticAudioProcessor::addListener;
    using StaticAudioProcessor::removeListener;

    // The channel count of the chain's first output bus, or 0 without one.
    int getNumChainChannels() const;

    // Gives the module the chain's sample rate and block size and one input and one output bus of
    // the usual channel set for the count, then prepares it. Does nothing while the chain has not
    // been prepared itself (no sample rate or block size). Message thread.
    void prepareModule (ModuleProcessorWrapper& module, int numChannels);

    // A copy of the current list, safe to read while the audio thread runs. Message thread.
    ModuleList getModules();

    // Copies the parameter values of the module at index into its node (see Delegate::flushModuleState).
    void flushModuleParameterValues (int index);

protected:
    // The module at index adopts the state, outside the list's lock (the lock is not recursive, and
    // a listener told of the state change may read the chain); noModule names a missing index.
    std::optional<juce::String> setModuleState (int index, juce::ValueTree state, const juce::String& noModule);

    // For a module about to leave the list: its parameters lose their MIDI controls and automation
    // slots now, while the module is whole. Left to the parameters' destructors, the audio thread
    // could still move a parameter that is half destroyed.
    static void detachMappingTargets (ModuleProcessorWrapper& module);

    // Tells the listeners, then moves the module in the list the audio thread reads; returns the
    // new list.
    ModuleList moveModuleInList (int from, int to);

    // For a module the listeners were just told of (moduleAdded at index): prepares it and puts it
    // at index (clamped) in the list the audio thread reads; returns the new list. Should memory
    // run out, the listeners are told moduleRemoved (index), nothing is published and the
    // exception goes on.
    ModuleList addPreparedModule (int index, std::shared_ptr<ModuleProcessorWrapper> module);

    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        if (listeners != nullptr)
            listeners->call (callback);
    }

    Globals& globals;
    GraphDocument document;
    // Made on first use.
    std::unique_ptr<OrderedListenerList<Listener>> listeners;
    // Last, so that the modules go before the document and the listeners.
    CopyOnWriteList<ModuleList> modules;
};

} // namespace tep::common
