#pragma once

#include "model/FloatParameter.h"
#include "model/ModuleDocument.h"
#include "support/ParameterHost.h"
#include "ui/ResponsiveDesign.h"
#include "units/viz/VizDescription.h"
#include "units/viz/VizProcessor.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tep::test
{

// A viz unit's document as its wrapper holds it, with a processor made by the description's
// factory and driven block by block.
class VizHost : public ParameterHost
{
public:
    class NoSources : public ModulationSources
    {
    public:
        ModulationSource* findSourceById (int) override { return nullptr; }
        bool closesLoop (ModulationSource&, const Document*) override { return false; }
    };

    // A view of the spectrum engine: attaching it starts the engine's thread and its feed.
    class CountingRenderer : public SpectrumsProcessor::Renderer
    {
    public:
        void render() override { renders.fetch_add (1); }
        std::atomic<int> renders { 0 };
    };

    // A signal given by channel and absolute sample index.
    using Signal = std::function<float (int channel, int64_t index)>;

    VizHost()
        : document (*this, sources, &undoManager, viz::description.id, viz::createParameterLayout(),
                    viz::createDefaultData())
    {
    }

    ~VizHost() override { processor.reset(); }

    FloatParameter& param (const juce::String& id) { return *dynamic_cast<FloatParameter*> (document.getParameter (id)); }

    // Sets a plain value as a control does; the spectrum engine hears of it on the message thread
    // (or at its flush).
    void set (const juce::String& id, float plain)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    void setData (const juce::String& id, const juce::var& value) { document.setValueWithoutUndo (id, value); }

    // Makes a processor for the rate and channel count (as many inputs as outputs).
    viz::Processor& make (float sampleRate, int numChannels)
    {
        processor.reset();
        auto made = viz::description.createProcessor ({ sampleRate, numChannels, numChannels }, document, juce::File());
        processor.reset (dynamic_cast<viz::Processor*> (made.release()));
        block = IOBuffers<Float, 64> (numChannels, numChannels);
        next = 0;
        return *processor;
    }

    // Runs blocks of the signal through the processor; the block holds the last one's output.
    void render (int numBlocks, const Signal& signal)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < block.inputs.numChannels; ++c)
                for (int i = 0; i < 64; ++i)
                    block.inputs[c][i] = signal (c, next + i);
            next += 64;
            processor->process (block, midi);
        }
    }

    float out (int channel, int sample) const { return block.outputs[channel][sample]; }
    float display (int channel, int sample) const { return processor->displayBlock[channel][sample]; }

    juce::UndoManager undoManager;
    NoSources sources;
    ModuleDocument document;
    std::unique_ptr<viz::Processor> processor;
    IOBuffers<Float, 64> block;
    juce::MidiBuffer midi;
    int64_t next = 0;
};

// A unit panel that counts the wheel events handed up to it.
class WheelCountingPanel : public ResponsiveDesign::ContainerComponent
{
public:
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

} // namespace tep::test
