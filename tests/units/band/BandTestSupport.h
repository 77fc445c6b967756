#pragma once

#include "engine/Globals.h"
#include "engine/ModulationTestSupport.h"
#include "model/BoolParameter.h"
#include "model/ModuleDocument.h"
#include "support/ParameterHost.h"
#include "units/band/BandDescription.h"
#include "units/band/BandProcessor.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace tep::test
{

// A band unit's document, built from the description's layout as the framework builds it.
class BandHost : public ParameterHost
{
public:
    FloatParameter& param (const juce::String& id) { return dynamic_cast<FloatParameter&> (*document.getParameter (id)); }

    // Sets a plain value; processors read it from their next frame on.
    void set (const juce::String& id, float plain) { setPlain (param (id), plain); }
    void setActive (int band, bool on) { set ("active_" + juce::String (band), on ? 1.0f : 0.0f); }

    Globals globals;
    SourceProbe probe;
    TestSources sources { globals, probe };
    ModuleDocument document { *this, sources, &globals.undoManager, band::description.id,
                              band::makeParameters(), band::makeData() };
};

// Blocks of a multichannel signal run through a processor, one block at a time.
class BandRunner
{
public:
    BandRunner (BandHost& host, int numChannelsIn, float sampleRateIn = 48000.0f)
        : numChannels (numChannelsIn),
          sampleRate (sampleRateIn),
          processor (ProcessorSettings { sampleRateIn, numChannelsIn, numChannelsIn }, host.document),
          block (numChannelsIn, numChannelsIn)
    {
    }

    // Runs whole blocks of the channels' signals and returns the output signals.
    std::vector<std::vector<float>> run (const std::vector<std::vector<float>>& input)
    {
        std::vector<std::vector<float>> output (input.size(), std::vector<float> (input[0].size()));
        for (size_t start = 0; start + 64 <= input[0].size(); start += 64)
        {
            for (int c = 0; c < numChannels; ++c)
                std::copy_n (input[(size_t) c].data() + start, 64, block.inputs[c]);
            processor.process (block, midi);
            for (int c = 0; c < numChannels; ++c)
                std::copy_n (block.outputs[c], 64, output[(size_t) c].data() + start);
        }
        return output;
    }

    void runSilence (int numBlocks)
    {
        for (int n = 0; n < numBlocks; ++n)
        {
            std::fill_n (block.all.samples, 64 * numChannels, 0.0f);
            processor.process (block, midi);
        }
    }

    const int numChannels;
    const float sampleRate;
    band::Processor processor;
    IOBuffers<Float, 64> block;
    juce::MidiBuffer midi;
};

inline std::vector<float> noiseSignal (size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> signal (length);
    for (auto& x : signal)
        x = uniform (random);
    return signal;
}

} // namespace tep::test
