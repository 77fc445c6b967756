#pragma once

#include "engine/Globals.h"
#include "engine/ModulatedValueReader.h"
#include "engine/ModuleDescription.h"
#include "engine/ModuleProcessor.h"
#include "engine/ModuleProcessorWrapper.h"
#include "model/DynArray.h"
#include "model/ModulatedDocument.h"
#include "ui/Levels.h"

namespace tep::common
{

// The signal processing of a gain stage: one gain for all channels, read once per block from the
// modulated "gain" parameter and reached by a linear ramp across the block, then one level record
// per input channel fed with what leaves the stage.
class GainMeterModuleProcessor : public ModuleProcessor
{
public:
    GainMeterModuleProcessor (ModulatedDocument& document, ProcessorSettings settings);

    // Audio thread; never allocates or locks. A block without input channels is left as it is.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;
    // The device stopped (any thread, no block running): the meters fall to silence rather than
    // stay at the last block's levels.
    void releaseResources() override;

    // The meters' records, one per input channel; the panel's meters read them.
    DynArray<Levels>& getLevels() noexcept { return levels; }
    ModulatedDocument& getDocument() const noexcept { return document; }
    const ProcessorSettings& getSettings() const noexcept { return settings; }

    // 2^(dB * 0.1660964), i.e. 10^(dB / 20); 0 below silenceGain.
    static float decibelsToGain (float decibels) noexcept;

    // 2^-19, about -114.4 dB: smaller gains are silence.
    static constexpr float silenceGain = 1.9073486e-6f;

private:
    ModulatedDocument& document;
    const ProcessorSettings settings;
    DynArray<Levels> levels;
    ModulatedValueReader gainReader;
    // Linear. A new processor starts silent, so every re-creation fades in over its first block.
    float currentGain = 0.0f;
    float gainStep = 0.0f;
};

// The input or output gain stage of a patch: a module wrapper whose module is made from a
// description built here, with one modulatable "gain" in decibels and level meters.
class GainMeterAudioProcessor : public ModuleProcessorWrapper
{
public:
    // The identifier is "input" or "output": the module's tag and the document's root type.
    GainMeterAudioProcessor (const juce::Identifier& identifier, Globals& globals, ModulationSources& sources);
    ~GainMeterAudioProcessor() override;

    ModulatedDocument& getDocument() override { return document; }

    static ModuleDescription makeDescription (const juce::Identifier& identifier);

private:
    ModulatedDocument document;
};

} // namespace tep::common
