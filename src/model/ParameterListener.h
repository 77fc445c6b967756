#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

namespace tep
{

// Calls a function of the new value (in the parameter's own range) whenever one of the given
// parameters changes, on the thread that reports the change. Every function is called once at
// construction with the parameter's current value.
class ParameterListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    using Callbacks = std::map<juce::String, std::function<void (float)>>;

    ParameterListener (juce::AudioProcessorValueTreeState& state, Callbacks callbacks);
    ~ParameterListener() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

protected:
    // The parameter's current value in its own range (0 for an id that names no parameter).
    float getCurrentValue (const juce::String& parameterID) const;

    // Stops listening to the state; safe to call more than once.
    void stopListening();

    juce::AudioProcessorValueTreeState& state;
    Callbacks callbacks;

private:
    bool listening = true;

    JUCE_DECLARE_NON_COPYABLE (ParameterListener)
};

// The same, delivered later on the message thread: per parameter only the newest value since the
// last delivery is passed on, in ascending order of the ids.
class AsyncParameterListener : public ParameterListener, private juce::AsyncUpdater
{
public:
    AsyncParameterListener (juce::AudioProcessorValueTreeState& state, Callbacks callbacks);
    ~AsyncParameterListener() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Delivers every pending value now, on the calling thread.
    virtual void flush();

    // Queues the parameter's current value as if it had just changed.
    void triggerUpdate (const juce::String& parameterID);

private:
    void handleAsyncUpdate() override;
    void post (const juce::String& parameterID, float newValue);

    // A pending value: the float's bits in the low half and a presence bit above them, so that it
    // is published and taken with single atomic operations.
    static constexpr uint64_t presentBit = uint64_t (1) << 32;

    // One word per callback id, made at construction so that reporting a change never changes
    // the map while the message thread walks it.
    std::map<juce::String, std::atomic<uint64_t>> pending;
};

} // namespace tep
