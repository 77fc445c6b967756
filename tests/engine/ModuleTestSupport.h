#pragma once

#include "engine/ModuleDescription.h"
#include "engine/ModuleProcessor.h"
#include "engine/ModuleProcessorWrapper.h"
#include "model/Document.h"
#include "model/FloatParameter.h"

#include <memory>
#include <vector>

namespace tep::test
{

// What the test module's factory and processors did, shared with the test.
struct ModuleProbe
{
    int creations = 0;
    int deletions = 0;
    int afterPrepares = 0;
    int releases = 0;
    int latency = 0;
    int maxOutputs = 64; // layouts with more outputs are refused
    ProcessorSettings lastSettings;
    // Deletions seen when the latest processor was made: the old one must be gone by then.
    int deletionsAtLastCreation = -1;
    std::vector<juce::AudioProcessor::BusesLayout> askedLayouts;
};

// Multiplies its outputs by the smoothed value of "gain" (0 to 2, default 1, not smoothed).
class GainModuleProcessor : public ModuleProcessor
{
public:
    GainModuleProcessor (ModuleProbe& probeToUse, ProcessorSettings settings, Document& document)
        : probe (probeToUse), gain (dynamic_cast<FloatParameter&> (*document.getParameter ("gain")))
    {
        probe.deletionsAtLastCreation = probe.deletions;
        ++probe.creations;
        probe.lastSettings = settings;
    }

    ~GainModuleProcessor() override { ++probe.deletions; }

    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&) override
    {
        const auto g = gain.convertFrom0to1 (gain.getSmoothedValue());
        for (int c = 0; c < buffers.outputs.numChannels; ++c)
            for (int k = 0; k < 64; ++k)
                buffers.outputs[c][k] *= g;
    }

    void afterPrepare() override { ++probe.afterPrepares; }
    void releaseResources() override { ++probe.releases; }
    int32_t getLatencySamples() override { return probe.latency; }

private:
    ModuleProbe& probe;
    FloatParameter& gain;
};

inline ModuleDescription makeGainModuleDescription (ModuleProbe& probe)
{
    ModuleDescription d;
    d.id = "TEPTestGain";
    d.name = "Test Gain";
    d.description = "Multiplies the signal";
    d.makeParameters = [] {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<FloatParameter> ("gain", "Gain", "Signal gain", juce::NormalisableRange<float> (0.0f, 2.0f),
                                                      1.0f, 0.0f));
        return layout;
    };
    d.makeData = [] { return std::map<juce::Identifier, juce::var> { { "colour", "red" } }; };
    d.isBusesLayoutSupported = [&probe] (const juce::AudioProcessor::BusesLayout& layout) {
        probe.askedLayouts.push_back (layout);
        return layout.getMainOutputChannels() <= probe.maxOutputs;
    };
    d.createProcessor = [&probe] (ProcessorSettings settings, Document& document, const juce::File&) {
        return std::make_unique<GainModuleProcessor> (probe, settings, document);
    };
    return d;
}

// The smallest wrapper: it only adds the document.
class TestModuleWrapper : public ModuleProcessorWrapper
{
public:
    explicit TestModuleWrapper (const ModuleDescription& d)
        : ModuleProcessorWrapper (d),
          document (*this, nullptr, description.id, description.makeParameters(), description.makeData())
    {
    }

    // The processor refers to the document: it goes while the document still exists.
    ~TestModuleWrapper() override { processor.reset(); }

    Document& getDocument() override { return document; }

    // Sets the channel counts as a parent does before preparing.
    void configure (int numInputs, int numOutputs, float sampleRate)
    {
        setPlayConfigDetails (numInputs, numOutputs, sampleRate, 64);
        prepare (sampleRate);
    }

    Document document;
};

} // namespace tep::test
