#pragma once

#include "WindowRig.h"
#include "model/ModulatedParameter.h"
#include "engine/ModuleRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace app::test
{

// Writes a patch as the program saves it: one unit and one source of every type, a connection
// from the first source to the pitch unit's window, values spread over their ranges, and a sound
// file for the play unit.
inline void writeRichPatch (const juce::File& file)
{
    juce::PropertySet settings;
    Processor processor (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                         std::map<juce::Identifier, juce::var>(), nullptr);

    auto& units = processor.getUnitChain().getDocument().getModules();
    for (const auto* type : tep::common::getUnitDescriptions())
        units.insertModule (-1, type->id, {});

    auto& sources = processor.getModulationChain().getDocument().getModules();
    for (const auto* type : tep::common::getModulationDescriptions())
        sources.insertModule (-1, type->id, {});

    const auto modules = processor.getUnitChain().getModules();
    ASSERT_EQ (modules[0]->getDescription().id.toString(), "TEPPlay");
    ASSERT_EQ (modules[4]->getDescription().id.toString(), "TEPPitch");
    auto& pitchUnit = modules[4]->getDocument();
    auto& window = dynamic_cast<tep::ModulatedParameter&> (*pitchUnit.getParameter ("window"));
    auto& agitation = dynamic_cast<tep::ModulationSource&> (*processor.getModulationChain().getModules()[0]);
    ASSERT_TRUE (tep::connectModulation (window.connections, agitation, window, false, false));

    // Spread over the ranges; a unit's snapshot selection ("preset") and switches keep their defaults.
    int count = 0;
    for (const auto& module : modules)
        for (auto* parameter : module->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged != nullptr && ranged->getNormalisableRange().interval == 0.0f)
                ranged->setValueNotifyingHost (0.05f + 0.9f * (float) ((++count * 37) % 100) / 100.0f);
    window.setValueNotifyingHost (window.convertTo0to1 (0.1f));

    // The play unit names a one-second file beside the patch, with no span kept for its view.
    juce::AudioBuffer<float> sine (2, 48000);
    for (int c = 0; c < sine.getNumChannels(); ++c)
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (c, i, 0.5f * std::sin (0.06f * (float) i));
    const auto sample = file.getSiblingFile ("rich.wav");
    sample.deleteFile();
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (sample), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (sine, 0, sine.getNumSamples()));
    }
    modules[0]->getDocument().getValueById ("source").setValue (sample.getFullPathName());

    auto& files = processor.getFileManager();
    files.getDialogs().showError = [] (const juce::String&, const juce::String&) {};
    processor.flushAllParameterValues();
    ASSERT_TRUE (files.saveStateToFile (file));
}

// Lets the message thread finish what a load left to it (the editors' first layouts and their
// asynchronous updates, the polls), writes every parameter's value into the patch as the
// documents' timers and a save do, then expects the patch unmodified with nothing to undo.
inline void expectClean (Processor& processor, const char* when)
{
    EXPECT_TRUE (tep::test::catchUp()) << when;
    processor.flushAllParameterValues();
    EXPECT_TRUE (tep::test::catchUp()) << when;
    auto& undoManager = processor.getGlobals().undoManager;
    EXPECT_FALSE (processor.getDocument().isModified()) << when;

    // Nothing was lost on the way: the patch's connection to the pitch unit's window is there.
    auto& window = dynamic_cast<tep::ModulatedParameter&> (*processor.getUnitChain().getModules()[4]->getDocument().getParameter ("window"));
    EXPECT_EQ (window.connections.getNode().getNumChildren(), 1) << when;
    EXPECT_FALSE (undoManager.canUndo()) << when << ": \"" << undoManager.getUndoDescription() << "\"";
}

} // namespace app::test
