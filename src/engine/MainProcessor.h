#pragma once

#include "engine/GainMeterAudioProcessor.h"
#include "engine/Globals.h"
#include "engine/WireViewManager.h"
#include "engine/MidiControls.h"
#include "engine/ModulationGraphProcessor.h"
#include "engine/RepackingAudioProcessor.h"
#include "engine/UnitGraphProcessor.h"
#include "files/FileManager.h"
#include "files/RecordProcessor.h"
#include "model/ModulatedDocument.h"
#include "model/ParameterListener.h"

#include <array>
#include <map>
#include <optional>

namespace tep
{
class FloatParameter;
}

namespace tep::common
{

class Automations;

inline constexpr int numAutomationSlots = 64;
inline constexpr int numSnapshots = 8;

// "automation_1" to "automation_64": the automation slots of the mappings window.
std::array<juce::Identifier, numAutomationSlots> makeAutomationIds();
// Built once, on first use.
const std::array<juce::Identifier, numAutomationSlots>& getAutomationIds();

// "preset_0" to "preset_7": the element names of the eight snapshots of a unit.
const std::array<juce::Identifier, numSnapshots>& getSnapshotKeys();

// The top-level processor: owns the patch (its document with the three global parameters and the
// four sections "modulations", "input", "output" and "units"), the undo manager, both gain
// stages, both chains, the recorder, the file manager and the MIDI control table, and runs the
// whole signal path in blocks of 64 frames.
class MainProcessor : public RepackingAudioProcessor
{
public:
    // The settings are the application's and outlive the processor. The layout and the data are
    // added to the patch document before the global parameters; the automation table is unused.
    MainProcessor (juce::PropertySet& settings,
                   juce::AudioProcessorValueTreeState::ParameterLayout layout,
                   std::map<juce::Identifier, juce::var> data,
                   Automations* automations);
    ~MainProcessor() override;

    const juce::String getName() const override { return "TEP Tools Quenda"; }
    void releaseResources() override;
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    ModulatedDocument& getDocument() override { return document; }

    // Installs a whole patch, all or nothing. The patch is first converted from its version (the
    // handle then refers to the converted copy; a patch too new or of an unreadable version is
    // refused unchanged); every section is checked before anything changes, and should a section
    // still fail while it loads, the previous patch is put back. A patch without "modulations" or
    // "units" has an empty chain; one without "input" or "output" keeps that stage's values and
    // gains a copy of it. No block is processed meanwhile. On success the undo history is
    // cleared. On failure the text names the section ("Modulations: ", "Input: ", "Output: ",
    // "Units: ") when one is at fault. A patch with more units or sources than checkPatchLimits
    // allows is refused before anything is built; one whose building runs out of memory is
    // refused with notEnoughMemoryText (std::bad_alloc never leaves). Message thread.
    std::optional<juce::String> setState (juce::ValueTree& newState) override;

    // The checks of setState that need no module built: conversion, the limits and the validation
    // of every section on copies. Nothing of the running patch changes. Message thread.
    std::optional<juce::String> checkPatch (juce::ValueTree& patch);

    void preparePacked (float sampleRate) override;
    void processPacked (IOBuffers<Float, 64> block, juce::MidiBuffer& blockMidi) override;

    Globals& getGlobals() noexcept { return globals; }
    ModulationGraphProcessor& getModulationChain() noexcept { return modulationChain; }
    UnitGraphProcessor& getUnitChain() noexcept { return unitChain; }
    GainMeterAudioProcessor& getInputStage() noexcept { return inputStage; }
    GainMeterAudioProcessor& getOutputStage() noexcept { return outputStage; }
    RecordProcessor& getRecorder() noexcept { return recorder; }
    FileManager& getFileManager() noexcept { return fileManager; }
    MidiControls& getMidiControls() noexcept { return midiControls; }
    WireViewManager& getWireViewManager() noexcept { return wireViewManager; }
    // The application's settings, given at construction.
    juce::PropertySet& getSettings() noexcept { return settings; }

    // Moves every unlocked, non-meta parameter of every unlocked unit and then of every unlocked
    // modulation source by the random amount, over the morph time. Message thread.
    void randomizeAll();

    // Copies the current values of every parameter of the patch into its node now, rather than
    // on the documents' timers: before an undo, so that a value still on its way lands in the
    // transaction it belongs to; before a save (getState), so that the file holds it. Nothing
    // while an undo or redo runs. Message thread.
    void flushAllParameterValues() override;

    // Ends a section's failure text.
    static juce::String supportRequest();

    static const juce::Identifier stateType;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout addGlobalParameters (
        juce::AudioProcessorValueTreeState::ParameterLayout layout);

    FloatParameter& findGlobal (const char* id);
    std::map<juce::String, std::function<void (float)>> makeGlobalCallbacks();

    // The sections in loading order, with the processor each belongs to.
    struct Section
    {
        AudioProcessor& processor;
        const char* prefix;
        bool missingMeansEmpty; // a chain; a gain stage keeps its values instead
    };
    std::array<Section, 4> getSections();

    // Each section and the patch document tried on copies: the first refusal, nothing changed.
    std::optional<juce::String> checkState (const juce::ValueTree& newState);
    // The loading itself; a failure may leave a mixture, which the caller undoes.
    std::optional<juce::String> installState (juce::ValueTree& newState);
    // Installs the patch that ran before a failed load (a copy, which it may change).
    void restoreState (juce::ValueTree& previous);
    // Unwired modulation connections of the section's documents, as one text; empty when none.
    juce::String describeDroppedConnections (AudioProcessor& section);
    juce::PropertySet& settings;
    Globals globals;
    ModulatedDocument document;
    ModulationGraphProcessor modulationChain;
    FileManager fileManager;
    GainMeterAudioProcessor inputStage;
    GainMeterAudioProcessor outputStage;
    RecordProcessor recorder;
    UnitGraphProcessor unitChain;
    MidiControls midiControls;
    WireViewManager wireViewManager;
    ParameterListener globalListener;

    FloatParameter& morphTimeParameter;
    FloatParameter& randomAmountParameter;
    FloatParameter& randomizeParameter;

    // The recorder's view of the output channels; made in preparePacked.
    DynArray<const Float*> recordChannels;
    int32_t holdStep = 0;
};

// Gives the processor the first child of the patch tree with the type of its current state; when
// the patch has none, a copy of the current state is appended to the patch and given instead. The
// child is then the processor's live state. The failure text ends with the support request.
std::optional<juce::String> loadPatchSection (juce::ValueTree& patch, AudioProcessor& processor);

} // namespace tep::common
