#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tep::test
{

// Runs the message loop for the given time so that timers and async callbacks fire.
inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until the condition holds or the time runs out; returns the condition.
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        runMessageLoop (5);
    }
    return true;
}

} // namespace tep::test
