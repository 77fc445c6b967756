#pragma once

#include <gtest/gtest.h>

#include "engine/ModulatedParameter.h"
#include "engine/ModuleDescription.h"
#include "engine/ModuleProcessor.h"
#include "engine/ModuleProcessorWrapper.h"
#include "model/FloatParameter.h"
#include "model/ModuleDocument.h"
#include "model/SmoothedParameter.h"
#include "support/Noise.h"
#include "support/ParameterHost.h"

#include <functional>
#include <memory>
#include <optional>

namespace tep::test
{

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

// One parameter of a layout as a test expects it; values plain.
struct ParameterRow
{
    juce::String id, name, description;
    float start, end, interval, skew, defaultValue, smoothing;
    std::optional<float> origin;
    bool symmetricSkew = false;
};

// Checks the parameter's identifier, name, description, range, default, smoothing and origin
// against the row.
inline void expectParameter (const FloatParameter& p, const ParameterRow& row)
{
    EXPECT_EQ (p.getParameterID(), row.id);
    EXPECT_EQ (p.getName (100), row.name) << row.id;
    EXPECT_EQ (p.getDescription(), row.description) << row.id;

    const auto& range = p.getNormalisableRange();
    EXPECT_EQ (range.start, row.start) << row.id;
    EXPECT_EQ (range.end, row.end) << row.id;
    EXPECT_EQ (range.interval, row.interval) << row.id;
    EXPECT_FLOAT_EQ (range.skew, row.skew) << row.id;
    EXPECT_EQ (range.symmetricSkew, row.symmetricSkew) << row.id;
    EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), row.defaultValue) << row.id;
    EXPECT_FLOAT_EQ (p.getSmoothingSeconds(), row.smoothing) << row.id;
    EXPECT_EQ (p.getOrigin(), row.origin) << row.id;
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
        bool closesLoop (ModulationSource&, const Document*) override { return false; }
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

        auto made = description.createProcessor ({ sampleRate, numChannels, numChannels }, document, patchFolder);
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
    // Handed to the factory, as the file manager's folder is: a processor may keep the reference.
    juce::File patchFolder;
    juce::UndoManager undoManager;
    NoSources sources;
    ModuleDocument document;
    std::unique_ptr<ProcessorType> processor;
    IOBuffers<Float, 64> block;
    juce::MidiBuffer midi;
};

// A snapshot recall over eight blocks that switches a voice on, its switch's ramp started first as
// the unit wrapper starts it: the switch is on from the first block, the two linked parameters
// that jump are at their targets at once, and the linked level starts from its minimum (below
// levelBelow after the first block) and reaches its target at the end. Values plain.
struct RecallTarget
{
    juce::String id;
    float value;
};

template <typename Host>
void expectRecallSwitchingOn (Host& host, const juce::String& activeId, RecallTarget level, float levelBelow,
                              RecallTarget jump1, RecallTarget jump2)
{
    for (auto* p : host.getParameters())
        dynamic_cast<FloatParameter&> (*p).prepare (48000.0f);

    const auto plain = [&host] (const juce::String& id) {
        auto& p = host.param (id);
        return p.convertFrom0to1 (p.getValue());
    };

    const auto step = 0.125f;
    host.param (activeId).startRamp (1.0f, step);
    for (const auto& t : { level, jump1, jump2 })
        host.param (t.id).startRamp (t.value, step);
    host.advanceParameters();

    EXPECT_EQ (plain (activeId), 1.0f);
    EXPECT_FLOAT_EQ (plain (jump1.id), jump1.value);
    EXPECT_FLOAT_EQ (plain (jump2.id), jump2.value);
    EXPECT_LT (plain (level.id), levelBelow);

    for (int b = 0; b < 8; ++b)
        host.advanceParameters();
    EXPECT_FLOAT_EQ (plain (level.id), level.value);
}

} // namespace tep::test
