/*
 * Forwards parameter changes from an AudioProcessorValueTreeState to per-id callbacks, either at
 * once on the reporting thread or, in the async variant, later on the message thread. Each id in
 * the callback map is registered as a listener, and stopListening undoes this only once; both
 * destructors call it first. The async variant keeps one atomic word per id. Post overwrites any
 * undelivered value in that word, and flush takes each word with a single exchange, so only the
 * newest value per id is delivered.
 */
#include "model/ParameterListener.h"

#include <bit>

namespace tep
{

ParameterListener::ParameterListener (juce::AudioProcessorValueTreeState& stateToUse, Callbacks callbacksToUse)
    : state (stateToUse), callbacks (std::move (callbacksToUse))
{
    for (const auto& [id, callback] : callbacks)
    {
        state.addParameterListener (id, this);

        // An id that names no parameter stays registered but gets no initial call.
        if (callback != nullptr && state.getParameter (id) != nullptr)
            callback (getCurrentValue (id));
    }
}

ParameterListener::~ParameterListener()
{
    stopListening();
}

void ParameterListener::stopListening()
{
    // A second call does nothing, because a subclass destructor may already have unregistered.
    if (! listening)
        return;

    listening = false;
    for (const auto& entry : callbacks)
        state.removeParameterListener (entry.first, this);
}

float ParameterListener::getCurrentValue (const juce::String& parameterID) const
{
    if (auto* parameter = state.getParameter (parameterID))
        return parameter->convertFrom0to1 (parameter->getValue());

    return 0.0f;
}

void ParameterListener::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (const auto found = callbacks.find (parameterID); found != callbacks.end() && found->second != nullptr)
        found->second (newValue);
}

//==============================================================================
AsyncParameterListener::AsyncParameterListener (juce::AudioProcessorValueTreeState& stateToUse, Callbacks callbacksToUse)
    : ParameterListener (stateToUse, std::move (callbacksToUse))
{
    // Every word exists before any change can arrive; post drops ids that are missing from the
    // map.
    for (const auto& entry : callbacks)
        pending.try_emplace (entry.first, 0);
}

AsyncParameterListener::~AsyncParameterListener()
{
    // Unregister first so that no change can trigger an update once it has been cancelled.
    stopListening();
    cancelPendingUpdate();
}

void AsyncParameterListener::parameterChanged (const juce::String& parameterID, float newValue)
{
    post (parameterID, newValue);
}

void AsyncParameterListener::triggerUpdate (const juce::String& parameterID)
{
    post (parameterID, getCurrentValue (parameterID));
}

void AsyncParameterListener::post (const juce::String& parameterID, float newValue)
{
    const auto found = pending.find (parameterID);
    if (found == pending.end())
        return;

    // For example, 0.5f (bits 0x3F000000) is stored as 0x13F000000; the presence bit tells 0.0f,
    // whose bits are all zero, apart from an empty word.
    found->second.store (presentBit | std::bit_cast<uint32_t> (newValue));
    triggerAsyncUpdate();
}

void AsyncParameterListener::flush()
{
    for (auto& [id, word] : pending)
    {
        const auto taken = word.exchange (0);
        if ((taken & presentBit) == 0)
            continue;

        if (const auto found = callbacks.find (id); found != callbacks.end() && found->second != nullptr)
            found->second (std::bit_cast<float> ((uint32_t) taken));
    }
}

void AsyncParameterListener::handleAsyncUpdate()
{
    flush();
}

} // namespace tep
