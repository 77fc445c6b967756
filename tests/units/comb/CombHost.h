#pragma once

#include "model/FloatParameter.h"
#include "model/ModulatedParameter.h"
#include "model/ModuleDocument.h"
#include "model/SmoothedParameter.h"
#include "support/ParameterHost.h"
#include "units/comb/CombDescription.h"
#include "units/comb/CombProcessor.h"

#include <functional>
#include <memory>

namespace tep::test
{

// A comb unit's document as its wrapper holds it, with a processor made by the description's
// factory and driven block by block as the wrapper drives it.
class CombHost : public ParameterHost
{
public:
    class NoSources : public ModulationSources
    {
    public:
        ModulationSource* findSourceById (int) override { return nullptr; }
    };

    CombHost()
        : document (*this, sources, &undoManager, comb::description.id, comb::description.makeParameters(),
                    comb::description.makeData())
    {
    }

    FloatParameter& param (const juce::String& id) { return *dynamic_cast<FloatParameter*> (document.getParameter (id)); }

    // Takes effect at the next block.
    void set (const juce::String& id, float plain)
    {
        auto& p = param (id);
        p.setValue (p.convertTo0to1 (plain));
    }

    // Makes a processor for the rate and channel count (as many inputs as outputs).
    comb::Processor* make (float sampleRate, int numChannels)
    {
        processor.reset();
        for (auto* p : getParameters())
            if (auto* smoothed = dynamic_cast<SmoothedParameter*> (p))
                smoothed->prepare (sampleRate);

        auto made = comb::description.createProcessor ({ sampleRate, numChannels, numChannels }, document, juce::File());
        processor.reset (dynamic_cast<comb::Processor*> (made.release()));
        block = IOBuffers<Float, 64> (numChannels, numChannels);
        return processor.get();
    }

    // Advances every parameter by a block, as the wrapper does before each block.
    void advanceParameters()
    {
        for (auto* p : getParameters())
            if (auto* f = dynamic_cast<FloatParameter*> (p))
                f->advanceBlock();
    }

    // One block through the whole processor (mixer included); the input is input (channel, sample).
    void render (const std::function<float (int, int)>& input)
    {
        fill (input);
        advanceParameters();
        processor->process (block, midi);
    }

    // One block of the wet signal alone.
    void renderWet (const std::function<float (int, int)>& input)
    {
        fill (input);
        advanceParameters();
        processor->processWet (block);
    }

    float out (int channel, int sample) const { return block.outputs[channel][sample]; }

    void fill (const std::function<float (int, int)>& input)
    {
        for (int c = 0; c < block.inputs.numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                block.inputs[c][i] = input (c, i);
    }

    static float silence (int, int) { return 0.0f; }

    juce::UndoManager undoManager;
    NoSources sources;
    ModuleDocument document;
    std::unique_ptr<comb::Processor> processor;
    IOBuffers<Float, 64> block;
    juce::MidiBuffer midi;
};

} // namespace tep::test
