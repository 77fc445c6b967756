#pragma once

#include "engine/AudioProcessor.h"
#include "engine/ModuleDescription.h"
#include "engine/ModuleProcessor.h"
#include "model/Nocopy.h"
#include "model/OrderedListenerList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tep
{

class FloatParameter;

// The long-lived host of one module (unit, modulation source or gain stage) that the chains see.
// It owns the module's current processor and makes a new one whenever the sample rate or a channel
// count changes, telling its listeners before and after. Subclasses own the module's document.
class ModuleProcessorWrapper : public StaticAudioProcessor,
                               private Nocopy
{
public:
    // Called on the message thread from prepare, addListener and setLayoutSupported.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // The current processor is about to be deleted: drop everything that refers to it.
        virtual void processorWillChange() {}
        virtual void processorChanged (ModuleProcessor* newProcessor) {}
        // The module refused the channel configuration; there is no processor.
        virtual void layoutUnsupported() {}
    };

    explicit ModuleProcessorWrapper (const ModuleDescription& descriptionToCopy);
    ~ModuleProcessorWrapper() override;

    const juce::String getName() const override;
    // The panels are built by the editor layer (ModuleEditorWrapper and its kinds).
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void releaseResources() override;
    // The wrapper takes any layout its parent gives; whether the module can run it is asked in prepare.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    // Message thread, never while process runs. The parent sets the bus layout first.
    void prepare (float sampleRate) override;
    // Audio thread: never allocates or locks. Without a processor the block passes unchanged.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;

    // Adds the listener once and brings it up to date at once, also when it was already there.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void setLayoutSupported (bool isSupported);
    bool isLayoutSupported() const noexcept { return layoutSupported; }

    ModuleProcessor* getProcessor() const noexcept { return processor.get(); }
    const ModuleDescription& getDescription() const noexcept { return description; }

    // One input bus and one output bus with the framework's usual channel sets for the counts.
    static BusesLayout makeBusesLayout (int numInputs, int numOutputs);

protected:
    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        if (listeners != nullptr)
            listeners->call (callback);
    }

    // Prepares the wrapper's parameters for the rate and collects those that process advances.
    void prepareParameters (float sampleRate);

    // The file handed to the module's factory; an empty one by default. It lives at least as long
    // as the wrapper, so a processor may keep the reference.
    virtual const juce::File& getProcessorFile() const;
    // In prepare, after a new processor was made and its latency set, before the listeners hear of it.
    virtual void processorCreated (float sampleRate) { juce::ignoreUnused (sampleRate); }

    ModuleDescription description;
    // Made on first use: most wrappers never get a listener while no editor is shown.
    std::unique_ptr<OrderedListenerList<Listener>> listeners;
    bool layoutSupported = true;
    float lastSampleRate = 0.0f;
    int32_t lastNumInputs = 0;
    int32_t lastNumOutputs = 0;
    // The parameters advanced per block, in the framework's order, so process needs no casts.
    std::vector<FloatParameter*> blockParameters;
    std::unique_ptr<ModuleProcessor> processor;
};

} // namespace tep
