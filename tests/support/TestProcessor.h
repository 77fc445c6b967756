/*
 * A stereo-in, stereo-out engine processor whose document holds two float parameters and two data
 * values, for tests of the document and the engine. process does no work but stores each block it
 * receives in lastBlock, so a test can inspect what the engine passed. setPlain and getPlain
 * convert between a parameter's own range and its normalised 0 to 1 value.
 */
#pragma once

#include "engine/AudioProcessor.h"
#include "model/Document.h"

namespace tep::test
{

// A small engine processor with a document: parameters "gain" (0 to 10, default 5) and "mix"
// (0 to 1, default 0.5), data "count" (3) and "name" ("init"), state type "TestState".
class TestProcessor : public StaticAudioProcessor
{
public:
    explicit TestProcessor (juce::UndoManager* undoManagerToUse)
        : StaticAudioProcessor (BusesProperties()
                                    .withInput ("in", juce::AudioChannelSet::stereo())
                                    .withOutput ("out", juce::AudioChannelSet::stereo())),
          document (*this, undoManagerToUse, "TestState", makeLayout(), { { "count", 3 }, { "name", "init" } })
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // Both ranges are linear and unstepped, so a plain value maps as (plain - start) / length:
        // gain 2.5 becomes 0.25, and mix 0.5 stays 0.5.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                                 juce::NormalisableRange<float> (0.0f, 10.0f), 5.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix", 1 }, "Mix",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        return layout;
    }

    Document& getDocument() override { return document; }

    const juce::String getName() const override { return "Test"; }
    void releaseResources() override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void prepare (float) override {}
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&) override { lastBlock = buffers; }

    // Sets a parameter from a value in its own range, as a control would.
    void setPlain (const juce::String& id, float plain)
    {
        // The id must name one of the document's parameters, because the returned pointer is used
        // as it is.
        auto* p = document.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    float getPlain (const juce::String& id) const
    {
        auto* p = document.getParameter (id);
        // This is the inverse of setPlain: a normalised 0.25 on gain reads back as 2.5.
        return p->convertFrom0to1 (p->getValue());
    }

    Document document;
    IOBuffers<Float, 64> lastBlock;
};

} // namespace tep::test
