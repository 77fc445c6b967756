#include "engine/AudioProcessor.h"

#include "engine/XmlText.h"
#include "model/Document.h"

#include <cstring>
#include <new>

namespace tep
{

juce::ValueTree AudioProcessor::getState()
{
    // A save must not miss a change made in the last moments before it.
    flushAllParameterValues();
    auto& document = getDocument();
    document.setModified (false);
    return document.state;
}

void AudioProcessor::flushAllParameterValues()
{
    getDocument().flushParameterValues();
}

std::optional<juce::String> AudioProcessor::setState (juce::ValueTree& newState)
{
    return getDocument().replaceState (newState);
}

void AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = getState().createCopy().createXml())
        common::writeXmlText (*xml, destData);
}

void AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    // A negative size reads up to the first zero byte.
    const auto numBytes = sizeInBytes >= 0 ? (size_t) sizeInBytes : std::strlen (static_cast<const char*> (data));

    // Bytes too many to read in the memory there is leave the state as it was, like bytes that are
    // no state at all.
    try
    {
        if (const auto xml = common::readXmlText (data, numBytes))
        {
            auto tree = juce::ValueTree::fromXml (*xml);
            setState (tree);
        }
    }
    catch (const std::bad_alloc&)
    {
    }
}

//==============================================================================
void DynamicAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    prepare (maximumExpectedSamplesPerBlock, (float) sampleRate);
}

IODynBuffers<Float> DynamicAudioProcessor::wrap (juce::AudioBuffer<float>& buffer) const noexcept
{
    return { buffer.getArrayOfWritePointers(), getTotalNumInputChannels(), getTotalNumOutputChannels(), buffer.getNumSamples() };
}

void DynamicAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.setNotClear();
    process (wrap (buffer), midi);
}

void DynamicAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBypassed (wrap (buffer), midi);
}

} // namespace tep
