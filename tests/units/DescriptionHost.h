#pragma once

#include <gtest/gtest.h>

#include "engine/ModuleDescription.h"
#include "engine/ModuleProcessor.h"
#include "engine/ModuleProcessorWrapper.h"
#include "model/FloatParameter.h"
#include "model/ModulatedParameter.h"
#include "model/ModuleDocument.h"
#include "model/SmoothedParameter.h"
#include "support/ParameterHost.h"

#include <functional>
#include <memory>

namespace tep::test
{

// Repeatable noise in -1 .. 1, different for every channel and sample.
inline float noise (int channel, int sample)
{
    auto x = (uint32_t) (channel * 7919 + sample * 104729 + 12345);
    x = x * 1664525u + 1013904223u;
    x ^= x >> 15;
    x *= 2654435769u;
    return (float) (x >> 8) / 8388608.0f - 1.0f;
}

// Checks that the description accepts as many outputs as inputs, at least one, and nothing else.
inline void expectMatchingMainChannels (const ModuleDescription& description)
{
    struct Layout
    {
        int inputs, outputs;
        bool supported;
    };

    const Layout layouts[] = { { 1, 1, true },   { 2, 2, true },  { 4, 4, true },  { 16, 16, true },
                               { 0, 0, false },  { 2, 1, false }, { 1, 2, false }, { 0, 2, false } };
    for (const auto& l : layouts)
        EXPECT_EQ (description.isBusesLayoutSupported (ModuleProcessorWrapper::makeBusesLayout (l.inputs, l.outputs)),
                   l.supported)
            << description.id.toString() << ": " << l.inputs << " in, " << l.outputs << " out";
}

// A unit's document built from its type's description, with a processor made by the description's
// factory and driven block by block as the unit's wrapper drives it: parameters prepared for the
// rate, every float parameter advanced once before each block. ProcessorType is the class the
// factory makes (the test fails when it makes another).
template <typename ProcessorType = ModuleProcessor>
class DescriptionHost : public ParameterHost
{
public:
    class NoSources : public ModulationSources
    {
    public:
        ModulationSource* findSourceById (int) override { return nullptr; }
    };

    explicit DescriptionHost (const ModuleDescription& descriptionToUse)
        : description (descriptionToUse),
          document (*this, sources, &undoManager, description.id, description.makeParameters(), description.makeData())
    {
    }

    FloatParameter& param (const juce::String& id) { return *dynamic_cast<FloatParameter*> (document.getParameter (id)); }
    ModulatedParameter& modulated (const juce::String& id) { return dynamic_cast<ModulatedParameter&> (param (id)); }

    // Takes effect at the next block.
    void set (const juce::String& id, float plain)
    {
        auto& p = param (id);
        p.setValue (p.convertTo0to1 (plain));
    }

    // Makes a processor for the rate and channel count (as many inputs as outputs); null when the
    // factory made none or one of another class.
    ProcessorType* make (float sampleRate, int numChannels)
    {
        processor.reset();
        for (auto* p : getParameters())
            if (auto* smoothed = dynamic_cast<SmoothedParameter*> (p))
                smoothed->prepare (sampleRate);

        auto made = description.createProcessor ({ sampleRate, numChannels, numChannels }, document, juce::File());
        if (dynamic_cast<ProcessorType*> (made.get()) != nullptr)
            processor.reset (dynamic_cast<ProcessorType*> (made.release()));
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

    // One block through the whole processor; the input is input (channel, sample).
    void render (const std::function<float (int, int)>& input)
    {
        fill (input);
        advanceParameters();
        processor->process (block, midi);
    }

    // One block of the wet signal alone, for processors that run a dry/wet mixer.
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

    const ModuleDescription& description;
    juce::UndoManager undoManager;
    NoSources sources;
    ModuleDocument document;
    std::unique_ptr<ProcessorType> processor;
    IOBuffers<Float, 64> block;
    juce::MidiBuffer midi;
};

// A snapshot recall over eight blocks that switches a voice on (its switch ramped first, as the
// snapshot controller orders it): the voice's gain fades up from below -60 dB to gainTarget while
// its two other linked parameters jump to their targets at once. Plain values.
template <typename Host>
void expectRecallSwitchingAVoiceOn (Host& host, const juce::String& activeId, const juce::String& gainId, float gainTarget,
                                    const juce::String& jumpId1, float jumpTarget1, const juce::String& jumpId2,
                                    float jumpTarget2)
{
    for (auto* p : host.getParameters())
        dynamic_cast<FloatParameter&> (*p).prepare (48000.0f);

    auto& active = host.param (activeId);
    auto& gain = host.param (gainId);
    auto& jump1 = host.param (jumpId1);
    auto& jump2 = host.param (jumpId2);
    const auto plain = [] (FloatParameter& p) { return p.convertFrom0to1 (p.getValue()); };

    const auto step = 0.125f;
    active.startRamp (1.0f, step);
    gain.startRamp (gainTarget, step);
    jump1.startRamp (jumpTarget1, step);
    jump2.startRamp (jumpTarget2, step);
    host.advanceParameters();

    EXPECT_EQ (plain (active), 1.0f) << activeId;
    EXPECT_FLOAT_EQ (plain (jump1), jumpTarget1) << jumpId1;
    EXPECT_FLOAT_EQ (plain (jump2), jumpTarget2) << jumpId2;
    EXPECT_LT (plain (gain), -60.0f) << gainId;

    for (int b = 0; b < 8; ++b)
        host.advanceParameters();
    EXPECT_FLOAT_EQ (plain (gain), gainTarget) << gainId;
}

} // namespace tep::test
