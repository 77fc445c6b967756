/*
 * A processor that does no audio work and owns the parameters handed to it, so that tests can
 * drive parameters through the framework's processor-owned path. add takes ownership and returns a
 * reference typed as the caller's parameter class.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tep::test
{

// A do-nothing processor that owns parameters, so that they have an index and a processor as
// the framework expects when gestures begin and end.
class ParameterHost : public juce::AudioProcessor
{
public:
    template <typename Parameter>
    Parameter& add (std::unique_ptr<Parameter> parameter)
    {
        // The reference is taken before release, because the pointer is empty afterwards.
        // addParameter then owns the object, so the reference stays valid while the host lives.
        auto& result = *parameter;
        addParameter (parameter.release());
        return result;
    }

    const juce::String getName() const override { return "host"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // One program, numbered 0, and no state is saved or restored.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

} // namespace tep::test
