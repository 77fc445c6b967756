#pragma once

#include <gtest/gtest.h>

#include "engine/MainProcessor.h"
#include "engine/ModuleRegistry.h"
#include "engine/UnitProcessorWrapper.h"
#include "model/FloatParameter.h"

#include <memory>
#include <vector>

namespace tep::test
{

// One unit of the given type in the chain of a main processor, as the program holds it: stereo at
// 48 kHz, device blocks of 64 frames. The registries are restored afterwards.
class UnitInChain : public ::testing::Test
{
protected:
    explicit UnitInChain (const juce::Identifier& typeToInsert) : type (typeToInsert) {}

    void SetUp() override
    {
        savedUnits = common::getUnitDescriptions();
        savedSources = common::getModulationDescriptions();
        processor = std::make_unique<common::MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                              std::map<juce::Identifier, juce::var>(), nullptr);
        processor->getUnitChain().getDocument().getModules().insertModule (-1, type, {});
        processor->setPlayConfigDetails (2, 2, 48000.0, 64);
        beforePrepare();
        processor->prepareToPlay (48000.0, 64);
        buffer.setSize (2, 64);
    }

    void TearDown() override
    {
        processor.reset();
        common::getUnitDescriptions() = savedUnits;
        common::getModulationDescriptions() = savedSources;
    }

    // Called just before the processor is prepared, that is before the unit's processor is made.
    virtual void beforePrepare() {}

    common::UnitProcessorWrapper& unit()
    {
        return dynamic_cast<common::UnitProcessorWrapper&> (*processor->getUnitChain().getModules().at (0));
    }

    float plain (const juce::String& id)
    {
        auto& p = dynamic_cast<FloatParameter&> (*unit().getDocument().getParameter (id));
        return p.convertFrom0to1 (p.getValue());
    }

    // Device blocks of a steady 0.5 on both channels.
    void run (int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 64);
            midi.clear();
            processor->processBlock (buffer, midi);
        }
    }

    // Recalls land on the next block.
    void recallAtOnce() { processor->getDocument().getParameter ("morph_time")->setValueNotifyingHost (0.0f); }

    const juce::Identifier type;
    std::vector<const ModuleDescription*> savedUnits, savedSources;
    juce::PropertySet settings;
    std::unique_ptr<common::MainProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

} // namespace tep::test
