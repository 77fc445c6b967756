#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace tep::test
{

// Runs the message loop for the given time so that timers and async callbacks fire. A test waits
// for what it needs with the functions below instead: a fixed time is never long enough on a busy
// machine. Left for loops that feed something while they wait, under a deadline of their own.
inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Long enough for any wait of a passing test on a loaded machine: a failing check costs it.
inline constexpr int defaultWaitMs = 10000;

// Runs the message loop until the condition holds or the time runs out; returns the condition.
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = defaultWaitMs)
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

// Delivers the messages posted to the message thread before the call (asynchronous updates,
// calls, repaints asked for), and those their handlers post in turn, a few rounds deep: each round
// waits for a marker posted behind what is queued. Returns whether that happened in time. Timers
// that are not due yet do not fire.
inline bool deliverPendingMessages (int rounds = 4)
{
    for (int round = 0; round < rounds; ++round)
    {
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        if (! runMessageLoopUntil ([delivered] { return *delivered; }))
            return false;
    }
    return true;
}

// Runs the message loop until a timer of the period, started now, has called back. Timers call
// back in the order they fall due: by then every timer that was running with that period or a
// shorter one (a notifier's poll, the display refresh, an animation's step) has called back at
// least once, however late a busy machine runs them. Returns whether that happened in time.
inline bool runTimersOnce (int periodMs)
{
    struct Probe : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            fired = true;
        }
        bool fired = false;
    } probe;
    probe.startTimer (periodMs);
    return runMessageLoopUntil ([&probe] { return probe.fired; });
}

// Lets the message thread catch up with what a change set off: the pending messages, a call of
// every timer of up to the period, and the messages those calls posted. The default covers the
// 30 Hz polls of notifiers and a graphical listener's 30 Hz poll, which waits for the first
// display refresh (up to 17 ms apart) after its interval; a new timer may also start up to a
// refresh early.
inline bool catchUp (int timerPeriodMs = 100)
{
    return deliverPendingMessages() && runTimersOnce (timerPeriodMs) && deliverPendingMessages();
}

} // namespace tep::test
