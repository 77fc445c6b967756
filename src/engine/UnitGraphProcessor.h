#pragma once

#include "engine/ModuleGraphProcessor.h"
#include "engine/UnitProcessorWrapper.h"
#include "files/FileManager.h"

#include <functional>
#include <memory>
#include <span>

namespace tep::common
{

// The unit chain: the units of the patch, following its "units" node, that the signal passes
// through in order between the input and the output gain stages.
//
// Once per block the block's input channels are folded into the chain's channels (chain channel c
// of N takes every input i of I with i mod N == c mod I: more inputs are summed, fewer repeat
// cyclically, none give silence); then every unit processes the output channels in place, each
// reading what the one before it wrote. Everything runs on the message thread except process.
class UnitGraphProcessor : public ModuleGraphProcessor,
                           public GraphDocument::Modules::Delegate
{
public:
    // The globals, the sources and the file manager are handed to every unit and must outlive
    // the chain.
    UnitGraphProcessor (Globals& globals, ModulationSources& sources, FileManager& fileManager);
    ~UnitGraphProcessor() override;

    // Calls use with the current units, in order, while no edit can change the list (the unit row,
    // editor/UnitGraphEditor, builds its panels so). Message thread; use must not edit the chain.
    void withUnits (const std::function<void (std::span<std::shared_ptr<UnitProcessorWrapper>>)>& use);

    FileManager& getFileManager() noexcept { return fileManager; }

    // The new unit is prepared before the audio thread can reach it; the id is ignored.
    UnitProcessorWrapper* createModule (int index, const ModuleDescription* description, std::optional<int> id) override;
    // The unit is destroyed here, on the message thread, once the audio thread has let go of it.
    void removeModule (int index) override;
    void flushModuleState (int index) override { flushModuleParameterValues (index); }
    void moveModule (int from, int to) override;
    const ModuleDescription* findModuleDescription (const juce::Identifier& type) override;
    std::optional<juce::String> attachModuleState (int index, juce::ValueTree state) override;

    // Prepares every unit with the chain's output channel count for inputs and outputs.
    void prepare (float sampleRate) override;
    // Audio thread; never allocates, locks or waits.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;

private:
    ModulationSources& sources;
    FileManager& fileManager;
    // The routed inputs, one channel per chain channel; empty until prepared.
    IOBuffers<Float, 64> scratch;
};

} // namespace tep::common
