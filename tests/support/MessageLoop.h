#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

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

// Delivers the messages posted so far, and those their handlers post in turn, a few rounds deep:
// asynchronous updates (command states, listeners) land as the program would show them moments
// later. Each round waits for a marker posted behind what is queued; only timers due within the
// few milliseconds this takes fire meanwhile.
inline void deliverPendingMessages (int rounds = 4)
{
    for (int round = 0; round < rounds; ++round)
    {
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        while (! *reached)
            runMessageLoop (1);
    }
}

} // namespace tep::test
