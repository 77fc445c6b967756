#pragma once

#include "engine/ModulationSource.h"
#include "engine/ModuleGraphProcessor.h"
#include "model/ModulationSources.h"

namespace tep::common
{

// The modulation chain: the sources of the patch, following its "modulations" node, in order.
// It is also the lookup by which every modulated document finds a source by its id.
//
// A source's index always equals its position in the chain; its id never changes. Removing a
// source removes every connection made to it in the same undo step as its node, so that undo
// brings back the source and then its connections. Everything runs on the message thread except
// process, which only borrows the list.
class ModulationGraphProcessor : public ModuleGraphProcessor,
                                 public ModulationSources,
                                 public GraphDocument::Modules::Delegate
{
public:
    explicit ModulationGraphProcessor (Globals& globals);
    ~ModulationGraphProcessor() override;

    // The chain's panel column is built by the editor itself.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    // Adds the listener once, then tells it of every current source in chain order, so that it
    // starts from the chain as it is.
    void addListener (Listener* listener) override;
    using ModuleGraphProcessor::addListener;

    // Null when no source has the id.
    ModulationSource* findSourceById (int id) override;

    // Without an id, the source takes the smallest id no other source has.
    ModulationSource* createModule (int index, const ModuleDescription* description, std::optional<int> id) override;
    void removeModule (int index) override;
    void flushModuleState (int index) override { flushModuleParameterValues (index); }
    void moveModule (int from, int to) override;
    const ModuleDescription* findModuleDescription (const juce::Identifier& type) override;
    std::optional<juce::String> attachModuleState (int index, juce::ValueTree state) override;
    // Refuses two sources with the same id: a connection names its source by id.
    std::optional<juce::String> checkModules (const juce::ValueTree& list) override;

    // Prepares every source with the chain's channel count for inputs and outputs.
    void prepare (float sampleRate) override;
    // Audio thread: every source advances its parameters; no audio is changed.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;

private:
    // Gives every source of the list its position; sources whose index changes tell their
    // connected parameters.
    static void renumber (const ModuleList& list);
    static ModulationSource& sourceOf (const std::shared_ptr<ModuleProcessorWrapper>& module);
};

// Removes every connection made to the source as one undo transaction named "disconnect all
// modulations from " and the source's display name. Nothing is done while the undo manager is
// undoing or redoing, since it would refuse the edits. Message thread.
void disconnectAllModulations (ModulationSource& source);

} // namespace tep::common
