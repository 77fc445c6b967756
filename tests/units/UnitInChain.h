#pragma once

#include <gtest/gtest.h>

#include "engine/MainProcessor.h"
#include "engine/ModuleRegistry.h"
#include "engine/UnitProcessorWrapper.h"
#include "model/FloatParameter.h"

#include <functional>
#include <memory>
#include <vector>

namespace tep::test
{

// One unit of a type alone in the chain of a main processor, as the program holds it: stereo at
// 48 kHz, device blocks of 64 frames. The module registries are restored when it goes.
class UnitInChain
{
public:
    explicit UnitInChain (const ModuleDescription& description) : UnitInChain (std::vector { &description }) {}

    // Units of these types in this order; none for an empty chain.
    explicit UnitInChain (const std::vector<const ModuleDescription*>& descriptions)
        : savedUnits (common::getUnitDescriptions()), savedSources (common::getModulationDescriptions())
    {
        processor = std::make_unique<common::MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                              std::map<juce::Identifier, juce::var>(), nullptr);
        for (const auto* description : descriptions)
            processor->getUnitChain().getDocument().getModules().insertModule (-1, description->id, {});
        processor->setPlayConfigDetails (2, 2, 48000.0, 64);
        processor->prepareToPlay (48000.0, 64);
        buffer.setSize (2, 64);
    }

    ~UnitInChain()
    {
        processor.reset();
        common::getUnitDescriptions() = savedUnits;
        common::getModulationDescriptions() = savedSources;
    }

    common::UnitProcessorWrapper& unit (int index = 0)
    {
        return dynamic_cast<common::UnitProcessorWrapper&> (*processor->getUnitChain().getModules().at ((size_t) index));
    }

    // The unit's parameter's set value, plain.
    float plain (const juce::String& id)
    {
        auto& p = dynamic_cast<FloatParameter&> (*unit().getDocument().getParameter (id));
        return p.convertFrom0to1 (p.getValue());
    }

    // Sets a parameter of the unit at index from a value in its own range, as a control would.
    void setPlain (const juce::String& id, float value, int index = 0)
    {
        auto& p = dynamic_cast<FloatParameter&> (*unit (index).getDocument().getParameter (id));
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Snapshot recalls land on the next block.
    void recallInstantly()
    {
        processor->getDocument().getParameter ("morph_time")->setValueNotifyingHost (0.0f);
    }

    // Device blocks of a steady input on both channels; returns the largest output sample of the
    // last one, which stays in buffer.
    float run (int numBlocks, float input = 0.0f)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), input, 64);
            midi.clear();
            processor->processBlock (buffer, midi);
        }
        return std::max (buffer.getMagnitude (0, 0, 64), buffer.getMagnitude (1, 0, 64));
    }

    // One device block; the input is input (channel, frame of the block). The output stays in
    // buffer.
    void processBlock (const std::function<float (int, int)>& input)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (c, i, input (c, i));
        midi.clear();
        processor->processBlock (buffer, midi);
    }

    std::vector<const ModuleDescription*> savedUnits, savedSources;
    juce::PropertySet settings;
    std::unique_ptr<common::MainProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

} // namespace tep::test
