#include "engine/MainProcessor.h"

#include "engine/ModuleRegistry.h"
#include "files/DocumentVersionController.h"
#include "files/PatchFile.h"
#include "model/BoolParameter.h"
#include "model/FiniteGuard.h"
#include "model/FloatParameter.h"
#include "model/ValueTraits.h"

#include <algorithm>
#include <new>

namespace tep::common
{

namespace
{
const char* const supportAddress = "support@olutep.example";

// Stops the framework's player from calling the processor until the scope ends; the player
// outputs silence meanwhile. Taking the callback lock waits for a block in progress.
class ScopedSuspension
{
public:
    explicit ScopedSuspension (juce::AudioProcessor& p) : processor (p), wasSuspended (p.isSuspended())
    {
        processor.suspendProcessing (true);
    }

    ~ScopedSuspension() { processor.suspendProcessing (wasSuspended); }

    ScopedSuspension (const ScopedSuspension&) = delete;
    ScopedSuspension& operator= (const ScopedSuspension&) = delete;

private:
    juce::AudioProcessor& processor;
    const bool wasSuspended;
};

// Error texts of the parts often end in a full stop already; the request adds its own.
juce::String withoutFinalStop (const juce::String& text)
{
    return text.endsWithChar ('.') ? text.dropLastCharacters (1) : text;
}

const Float silentBlock[64] {};
} // namespace

//==============================================================================
std::array<juce::Identifier, numAutomationSlots> makeAutomationIds()
{
    std::array<juce::Identifier, numAutomationSlots> ids;
    for (int i = 0; i < numAutomationSlots; ++i)
        ids[(size_t) i] = juce::Identifier ("automation_" + juce::String (i + 1));
    return ids;
}

const std::array<juce::Identifier, numAutomationSlots>& getAutomationIds()
{
    static const auto ids = makeAutomationIds();
    return ids;
}

const std::array<juce::Identifier, numSnapshots>& getSnapshotKeys()
{
    static const auto keys = [] {
        std::array<juce::Identifier, numSnapshots> k;
        for (int i = 0; i < numSnapshots; ++i)
            k[(size_t) i] = juce::Identifier ("preset_" + juce::String (i));
        return k;
    }();
    return keys;
}

//==============================================================================
const juce::Identifier MainProcessor::stateType { "TEPTools" };

juce::String MainProcessor::supportRequest()
{
    return ". Please report to <" + juce::String (supportAddress) + "> including the loaded file.";
}

juce::AudioProcessorValueTreeState::ParameterLayout MainProcessor::addGlobalParameters (
    juce::AudioProcessorValueTreeState::ParameterLayout layout)
{
    layout.add (std::make_unique<TimeTrait<FloatParameter>> (
        "morph_time", "Morph time", "Transition time on snapshot recall or when randomizing",
        juce::NormalisableRange<float> (0.0f, 60.0f, 0.0f, 0.25f), 1.0f, 0.01f));
    layout.add (std::make_unique<PercentTrait<FloatParameter>> (
        "random_amount", "Random amount", "Maximum parameter travel when randomized", 1.0f, 0.0f, 1.0f,
        juce::Range<float> (0.0f, 1.0f), std::nullopt, std::initializer_list<float> {}));
    layout.add (std::make_unique<BoolParameter> (
        "randomize", "Randomize", "Randomize all parameters by *Random amount* from the current position", false, 1.0f));
    return layout;
}

MainProcessor::MainProcessor (juce::PropertySet& settingsToUse,
                              juce::AudioProcessorValueTreeState::ParameterLayout layout,
                              std::map<juce::Identifier, juce::var> data,
                              Automations*)
    : RepackingAudioProcessor (BusesProperties()
                                   .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                   .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      settings (settingsToUse),
      // The chain is built next; the document only keeps the reference until a connection needs it.
      document (*this, modulationChain, &globals.undoManager, stateType, addGlobalParameters (std::move (layout)), data),
      modulationChain (globals),
      fileManager (settings, *this),
      inputStage ("input", globals, modulationChain),
      outputStage ("output", globals, modulationChain),
      recorder (fileManager),
      unitChain (globals, modulationChain, fileManager),
      midiControls (globals.undoManager, unitChain, modulationChain,
                    juce::Array<MappedDocument*> { &inputStage.getDocument(), &outputStage.getDocument(), &document }),
      globalListener (document, makeGlobalCallbacks()),
      morphTimeParameter (findGlobal ("morph_time")),
      randomAmountParameter (findGlobal ("random_amount")),
      randomizeParameter (findGlobal ("randomize"))
{
    document.setGlobals (globals);
    registerModuleTypes();

    // The tree has no sections yet: loading it grafts the current state of every section onto it.
    auto state = getState();
    setState (state);

    fileManager.setInitialState (getState());
}

MainProcessor::~MainProcessor() = default;

FloatParameter& MainProcessor::findGlobal (const char* id)
{
    return dynamic_cast<FloatParameter&> (*document.getParameter (id));
}

std::map<juce::String, std::function<void (float)>> MainProcessor::makeGlobalCallbacks()
{
    return {
        { "morph_time", [this] (float seconds) { globals.morphTime.store (seconds); } },
        { "random_amount", [this] (float amount) { globals.randomAmount.store (amount); } },
        { "randomize",
          [this] (float value) {
              if (value != 0.0f)
                  randomizeAll();
          } },
    };
}

void MainProcessor::releaseResources()
{
    inputStage.releaseResources();
    outputStage.releaseResources();
}

void MainProcessor::randomizeAll()
{
    const auto amount = globals.randomAmount.load();
    const auto seconds = globals.morphTime.load();

    const auto randomize = [amount, seconds] (FloatParameter* parameter) {
        if (parameter != nullptr && ! parameter->isLocked() && ! parameter->isMetaParameter())
            parameter->randomize (amount, seconds);
    };

    for (const auto& module : unitChain.getModules())
        if (auto* unit = dynamic_cast<UnitProcessorWrapper*> (module.get()); unit != nullptr && ! unit->getDocument().isLocked())
            for (auto* parameter : unit->getPresetParameters())
                randomize (parameter);

    for (const auto& module : modulationChain.getModules())
        if (auto* source = dynamic_cast<ModulationSource*> (module.get()); source != nullptr && ! source->getDocument().isLocked())
            for (auto* parameter : source->getFloatParameters())
                randomize (parameter);
}

//==============================================================================
std::optional<juce::String> loadPatchSection (juce::ValueTree& patch, AudioProcessor& processor)
{
    const auto type = processor.getState().getType();
    auto child = patch.getChildWithName (type);

    if (! child.isValid())
    {
        // A patch without the section keeps the section as it is, and from now on carries it.
        child = processor.getState().createCopy();
        patch.appendChild (child, nullptr);
    }

    auto section = child;
    if (auto refusal = processor.setState (section))
        return withoutFinalStop (*refusal) + MainProcessor::supportRequest();

    // A processor handed its own live tree adopts a copy: the patch must hold what it adopted.
    const auto adopted = processor.getDocument().state;
    if (adopted != child)
    {
        const auto index = patch.indexOf (child);
        patch.removeChild (index, nullptr);
        patch.addChild (adopted, index, nullptr);
    }

    return std::nullopt;
}

std::array<MainProcessor::Section, 4> MainProcessor::getSections()
{
    return { { { modulationChain, "Modulations: ", true },
               { inputStage, "Input: ", false },
               { outputStage, "Output: ", false },
               { unitChain, "Units: ", true } } };
}

juce::String MainProcessor::describeDroppedConnections (AudioProcessor& section)
{
    juce::StringArray texts;
    const auto collect = [&texts] (Document& d) {
        texts.addArray (d.getRefusedEntries());
        if (auto* modulated = dynamic_cast<ModulatedDocument*> (&d))
            texts.addArray (modulated->getDroppedConnections());
    };

    collect (section.getDocument());

    if (auto* chain = dynamic_cast<ModuleGraphProcessor*> (&section))
        for (const auto& module : chain->getModules())
            collect (module->getDocument());

    return texts.joinIntoString (" ");
}

void MainProcessor::flushAllParameterValues()
{
    document.flushParameterValues();
    inputStage.getDocument().flushParameterValues();
    outputStage.getDocument().flushParameterValues();

    for (auto* chain : { static_cast<ModuleGraphProcessor*> (&modulationChain), static_cast<ModuleGraphProcessor*> (&unitChain) })
        for (const auto& module : chain->getModules())
            module->getDocument().flushParameterValues();
}

std::optional<juce::String> MainProcessor::checkState (const juce::ValueTree& newState)
{
    for (auto& section : getSections())
    {
        auto& sectionDocument = section.processor.getDocument();
        const auto child = newState.getChildWithName (sectionDocument.state.getType());
        if (! child.isValid())
            continue;

        auto copy = child.createCopy();
        if (auto refusal = sectionDocument.validateState (copy))
            return section.prefix + withoutFinalStop (*refusal) + supportRequest();
    }

    auto copy = newState.createCopy();
    return document.validateState (copy);
}

std::optional<juce::String> MainProcessor::installState (juce::ValueTree& newState)
{
    for (auto& section : getSections())
    {
        // A patch without a chain has none of its modules: kept, the previous patch's would be
        // saved into the next file. A missing gain stage keeps its values (see loadPatchSection).
        const auto type = section.processor.getDocument().state.getType();
        if (section.missingMeansEmpty && newState.isValid() && ! newState.getChildWithName (type).isValid())
            newState.appendChild (juce::ValueTree (type), nullptr);

        if (auto failure = loadPatchSection (newState, section.processor))
            return section.prefix + *failure;

        // A connection to a source the patch does not have would silently lose its modulation.
        if (const auto dropped = describeDroppedConnections (section.processor); dropped.isNotEmpty())
            return section.prefix + withoutFinalStop (dropped) + supportRequest();
    }

    if (auto failure = document.replaceState (newState))
        return failure;

    if (const auto refused = describeDroppedConnections (*this); refused.isNotEmpty())
        return withoutFinalStop (refused) + supportRequest();

    return std::nullopt;
}

std::optional<juce::String> MainProcessor::checkPatch (juce::ValueTree& patch)
{
    if (auto refusal = DocumentVersionController::convert (patch))
        return refusal;

    if (auto refusal = checkPatchLimits (patch))
        return refusal;

    return checkState (patch);
}

std::optional<juce::String> MainProcessor::setState (juce::ValueTree& newState)
{
    const ScopedSuspension suspension (*this);
    juce::ValueTree previous;

    // Running out of memory is a refusal like any other: the program goes on with the patch it had.
    try
    {
        // Older patches are brought to the current format; the handle then refers to the converted copy.
        if (auto refusal = DocumentVersionController::convert (newState))
            return refusal;

        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));

        // Most faults show on copies, before anything changes; the undo history then stays valid.
        // A patch asking for more modules than the program can hold is refused before any is built.
        if (auto refusal = checkPatchLimits (newState))
            return refusal;
        if (auto refusal = checkState (newState))
            return refusal;

        flushAllParameterValues();
        previous = document.state.createCopy();
    }
    catch (const std::bad_alloc&)
    {
        return juce::String (notEnoughMemoryText);
    }

    std::optional<juce::String> failure;
    try
    {
        failure = installState (newState);
    }
    catch (const std::bad_alloc&)
    {
        failure = juce::String (notEnoughMemoryText);
    }

    // Some sections may hold the new patch already: the whole previous patch goes back.
    if (failure.has_value())
        restoreState (previous);

    // After a load, and after a failed one that had to put the previous patch back, the history
    // refers to trees that have left the patch.
    globals.undoManager.clearUndoHistory();
    return failure;
}

void MainProcessor::restoreState (juce::ValueTree& previous)
{
    try
    {
        installState (previous);
        return;
    }
    catch (const std::bad_alloc&)
    {
    }

    // The new patch's modules were gone before the previous ones were built, so this can hardly
    // happen; should it, the chains are emptied rather than left out of step with their trees.
    try
    {
        for (const auto* section : { "modulations", "units" })
            previous.getChildWithName (section).removeAllChildren (nullptr);
        installState (previous);
    }
    catch (const std::bad_alloc&)
    {
    }
}

//==============================================================================
void MainProcessor::preparePacked (float sampleRate)
{
    constexpr int blockSize = 64;
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();

    morphTimeParameter.prepare (sampleRate);
    randomAmountParameter.prepare (sampleRate);
    randomizeParameter.prepare (sampleRate);

    inputStage.setPlayConfigDetails (numInputs, numInputs, sampleRate, blockSize);
    inputStage.prepare (sampleRate);

    modulationChain.setPlayConfigDetails (numInputs, numInputs, sampleRate, blockSize);
    modulationChain.prepare (sampleRate);

    unitChain.setPlayConfigDetails (numInputs, numOutputs, sampleRate, blockSize);
    unitChain.prepare (sampleRate);

    outputStage.setPlayConfigDetails (numOutputs, numOutputs, sampleRate, blockSize);
    outputStage.prepare (sampleRate);

    recorder.setPlayConfigDetails (numOutputs, numOutputs, sampleRate, blockSize);
    recorder.prepare (sampleRate);

    DynArray<const Float*> channels (recorder.getPreparedNumChannels());
    std::swap (recordChannels, channels);

    holdStep = MidiControls::holdStepFor (sampleRate);
}

// Every mapped control may echo in the same block (after a load, each newly attached one does).
static_assert (MidiControls::numControls <= RepackingAudioProcessor::blockMidiCapacity);

void MainProcessor::processPacked (IOBuffers<Float, 64> block, juce::MidiBuffer& blockMidi)
{
    constexpr int blockSize = 64;

    morphTimeParameter.advanceBlock();
    randomAmountParameter.advanceBlock();
    randomizeParameter.advanceBlock();

    const auto numInputs = block.inputs.numChannels;
    const auto numOutputs = block.outputs.numChannels;

    // The device's samples, once, before anything meters, records or processes them.
    for (int c = 0; c < numInputs; ++c)
        makeSane (block.inputs[c], blockSize);

    // Inputs and outputs share the storage: the outputs beyond the inputs still hold an older block.
    for (int c = numInputs; c < numOutputs; ++c)
        std::fill_n (block.outputs[c], blockSize, Float());

    midiControls.handleIncoming (blockMidi);

    const auto inputView = IOBuffers<Float, 64>::view (block.all.samples, numInputs, numInputs);
    const auto outputView = IOBuffers<Float, 64>::view (block.all.samples, numOutputs, numOutputs);

    inputStage.process (inputView, blockMidi);
    modulationChain.process (inputView, blockMidi);
    unitChain.process (block, blockMidi);
    outputStage.process (outputView, blockMidi);

    for (int c = 0; c < recordChannels.size(); ++c)
        recordChannels[c] = c < numOutputs ? block.outputs[c] : silentBlock;

    // Counts only the frames the writer took, so the shown length matches the file.
    recorder.recordBlock (recordChannels.data());

    // Incoming messages are not passed on: what leaves the block is the echo of mapped parameters.
    blockMidi.clear();
    midiControls.collectEchoes (blockMidi, holdStep);
}

} // namespace tep::common
