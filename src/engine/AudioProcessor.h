#pragma once

#include "engine/Buffers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace tep
{

class Document;

class AudioProcessorBase : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;
};

// A processor of the engine: its state lives in a Document, and the framework's questions get
// the answers every processor of the program shares.
class AudioProcessor : public AudioProcessorBase
{
public:
    using AudioProcessorBase::AudioProcessorBase;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    // The state as XML text (see common::writeXmlText), and back. Bytes that are not XML change nothing.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    virtual Document& getDocument() = 0;

    // Clears the document's modified flag and returns its live tree (shared, not copied), with
    // every parameter value flushed into it first (flushAllParameterValues).
    virtual juce::ValueTree getState();

    // Copies the current values of the parameters this processor's state holds into their nodes
    // now rather than on the documents' timers: here the document's own; a processor whose state
    // holds other documents' trees flushes those too. Message thread.
    virtual void flushAllParameterValues();

    // Hands the tree to the document, which adopts it. Returns the refusal text, if any.
    virtual std::optional<juce::String> setState (juce::ValueTree& newState);
};

// Driven by its parent in blocks of 64 frames; the framework's own entry points do nothing.
class StaticAudioProcessor : public AudioProcessor
{
public:
    using AudioProcessor::AudioProcessor;

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    virtual void prepare (float sampleRate) = 0;
    virtual void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) = 0;
    virtual void processBypassed (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) {}
};

// Driven by the framework with device-sized blocks, which it hands on as views.
class DynamicAudioProcessor : public AudioProcessor
{
public:
    using AudioProcessor::AudioProcessor;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    virtual void prepare (int blockSize, float sampleRate) = 0;
    virtual void process (IODynBuffers<Float> buffers, juce::MidiBuffer& midi) = 0;
    virtual void processBypassed (IODynBuffers<Float> buffers, juce::MidiBuffer& midi) {}

private:
    IODynBuffers<Float> wrap (juce::AudioBuffer<float>& buffer) const noexcept;
};

} // namespace tep
