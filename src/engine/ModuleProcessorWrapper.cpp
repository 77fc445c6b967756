#include "engine/ModuleProcessorWrapper.h"

#include "engine/ModuleEditorWrapper.h"
#include "model/FloatParameter.h"
#include "model/LazyZeroAllocator.h"

namespace tep
{

ModuleProcessorWrapper::ModuleProcessorWrapper (const ModuleDescription& descriptionToCopy)
    : StaticAudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      description (descriptionToCopy)
{
}

ModuleProcessorWrapper::~ModuleProcessorWrapper()
{
    // Before the listener list and the description. A subclass whose processor refers to its
    // document deletes the processor in its own destructor, while the document still exists.
    processor.reset();
}

const juce::String ModuleProcessorWrapper::getName() const
{
    return description.name;
}

juce::AudioProcessorEditor* ModuleProcessorWrapper::createEditor()
{
    return new ModuleEditorWrapper (*this);
}

void ModuleProcessorWrapper::releaseResources()
{
    if (processor != nullptr)
        processor->releaseResources();
}

juce::AudioProcessor::BusesLayout ModuleProcessorWrapper::makeBusesLayout (int numInputs, int numOutputs)
{
    BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numInputs));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numOutputs));
    return layout;
}

void ModuleProcessorWrapper::prepareParameters (float sampleRate)
{
    blockParameters.clear();
    for (auto* parameter : getParameters())
    {
        if (auto* smoothed = dynamic_cast<SmoothedParameter*> (parameter))
            smoothed->prepare (sampleRate);

        if (auto* floatParameter = dynamic_cast<FloatParameter*> (parameter))
            blockParameters.push_back (floatParameter);
    }
}

void ModuleProcessorWrapper::prepare (float sampleRate)
{
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();

    if (sampleRate != lastSampleRate || numInputs != lastNumInputs || numOutputs != lastNumOutputs)
    {
        lastSampleRate = sampleRate;
        lastNumInputs = numInputs;
        lastNumOutputs = numOutputs;

        // Listeners drop what refers to the old processor while it still exists.
        callListeners ([] (Listener& l) { l.processorWillChange(); });
        processor.reset();

        if (! description.isBusesLayoutSupported (makeBusesLayout (numInputs, numOutputs)))
        {
            setLayoutSupported (false);
        }
        else
        {
            {
                // Whatever the processor allocates is touched here, so that the audio thread never
                // waits for the kernel to bring in a page of it.
                const ScopedTouching touched (true);
                processor = description.createProcessor ({ sampleRate, numInputs, numOutputs }, getDocument(),
                                                         getProcessorFile());
            }

            if (processor == nullptr)
            {
                // A factory that cannot make a processor leaves the module as if it refused the layout.
                jassertfalse;
                setLayoutSupported (false);
            }
            else
            {
                prepareParameters (sampleRate);
                setLatencySamples (processor->getLatencySamples());
                processorCreated (sampleRate);

                // Set before the calls, so that a listener added from one of them is not told the
                // layout is unsupported.
                layoutSupported = true;
                callListeners ([this] (Listener& l) { l.processorChanged (processor.get()); });
            }
        }
    }

    if (processor != nullptr)
        processor->afterPrepare();
}

const juce::File& ModuleProcessorWrapper::getProcessorFile() const
{
    static const juce::File none;
    return none;
}

void ModuleProcessorWrapper::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi)
{
    if (processor == nullptr)
        return;

    for (auto* parameter : blockParameters)
        parameter->advanceBlock();

    processor->process (buffers, midi);
}

void ModuleProcessorWrapper::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    if (listeners == nullptr)
        listeners = std::make_unique<OrderedListenerList<Listener>>();

    listeners->add (listener);

    if (processor != nullptr)
        listener->processorChanged (processor.get());

    if (! layoutSupported)
        listener->layoutUnsupported();
}

void ModuleProcessorWrapper::removeListener (Listener* listener)
{
    if (listeners != nullptr)
        listeners->remove (listener);
}

void ModuleProcessorWrapper::setLayoutSupported (bool isSupported)
{
    layoutSupported = isSupported;

    if (! isSupported)
        callListeners ([] (Listener& l) { l.layoutUnsupported(); });
}

} // namespace tep
