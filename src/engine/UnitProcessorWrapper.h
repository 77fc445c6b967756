#pragma once

#include "engine/Globals.h"
#include "engine/ModulatedValueReader.h"
#include "engine/ModuleProcessorWrapper.h"
#include "files/FileManager.h"
#include "files/UnitDocument.h"
#include "files/UnitPresetController.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tep
{
class ModulatedParameter;
class ModulatedFloatParameter;
} // namespace tep

namespace tep::common
{

// One unit of the unit chain, whatever its signal processing. Besides the type's parameters it has
// "bypass" (a click-free crossfade to the dry input, and a reset of the processing when released),
// "randomize" (moves the unit's parameters on each switch-on) and "preset" (recalls one of the
// eight snapshots by morphing every parameter to its stored value). It owns the unit's document
// with its snapshots and the controller that follows the recalls for the interface.
class UnitProcessorWrapper : public ModuleProcessorWrapper
{
public:
    // The crossfade of the bypass switch and of a unit that starts while the chain runs.
    struct BypassFade
    {
        BypassFade (float sampleRate, int numInputs, int numOutputs);

        int32_t rampLength;
        bool bypassed = true;
        // 1: only the dry signal, 0: only the processed one.
        float dryAmount = 1.0f;
        // Change of dryAmount per sample; 0 while no fade runs.
        float step = 0.0f;
        // Where the processor works while a fade needs the dry signal as well.
        IOBuffers<Float, 64> dry;
    };

    static constexpr float bypassFadeSeconds = 0.02f;

    // Message thread. The globals, the file manager and the sources must outlive the unit.
    UnitProcessorWrapper (const ModuleDescription& type, Globals& globals, const FileManager& fileManager,
                          ModulationSources& sources);
    ~UnitProcessorWrapper() override;

    UnitDocument& getDocument() override { return document; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;

    // Audio thread; never allocates, locks or waits. The input is made sane first (saneSample);
    // without a processor the block then passes unchanged.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;
    // The unit does its own bypass, so a bypassed block is processed like any other.
    void processBypassed (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;

    UnitPresetController& getPresetController() noexcept { return presetController; }
    // What snapshots and the randomisation leave alone: the type's list and the unit's own ids.
    const std::vector<juce::Identifier>& getNonPresetIds() const noexcept { return nonPresetIds; }
    // Every float parameter, in the framework's order, and those that snapshots hold.
    const std::vector<FloatParameter*>& getAllParameters() const noexcept { return allParameters; }
    const std::vector<FloatParameter*>& getPresetParameters() const noexcept { return presetParameters; }

    // The type's description with the unit's own parameters and data added.
    static ModuleDescription makeUnitDescription (const ModuleDescription& type);

protected:
    // The file manager's default folder: the current patch's folder (empty while there is none).
    const juce::File& getProcessorFile() const override;
    void processorCreated (float sampleRate) override;

private:
    template <typename Parameter>
    Parameter& findParameter (const juce::String& id);

    void randomizeParameters() noexcept;
    void processFading (IOBuffers<Float, 64>& buffers, juce::MidiBuffer& midi) noexcept;

    Globals& globals;
    const FileManager& fileManager;
    const std::vector<juce::Identifier> nonPresetIds;
    UnitDocument document;
    ModulatedFloatParameter& presetParameter;
    std::unique_ptr<ModulatedValueReader> bypassReader, presetReader, randomizeReader;
    std::vector<FloatParameter*> allParameters;
    std::vector<FloatParameter*> presetParameters;
    bool lastBypass = false;
    std::unique_ptr<BypassFade> bypassFade;
    UnitPresetController presetController;
    bool lastRandomize = false;
    float blockRate = 0.0f;
};

} // namespace tep::common
