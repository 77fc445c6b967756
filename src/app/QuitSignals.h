#pragma once

#include <juce_events/juce_events.h>

#include <csignal>
#include <functional>
#include <iterator>

namespace app
{

// Turns SIGTERM, SIGINT and SIGHUP (a session's end, Ctrl+C in the terminal, the terminal closed)
// into a call on the message thread, where the program can quit in order instead of being cut off.
// The handler only writes the signal's number into a pipe (async-signal-safe); the message loop
// watches the pipe's other end and calls the action with each number. One instance at a time;
// built and destroyed on the message thread, which puts the previous handlers back.
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void (int signalNumber)> action);
    ~QuitSignals();

    // Whether the handlers are in place (a pipe could be made).
    bool isWatching() const noexcept { return readEnd >= 0; }

    static constexpr int signalNumbers[] = { SIGTERM, SIGINT, SIGHUP };

private:
    void readPending();

    std::function<void (int)> action;
    int readEnd = -1;
    int writeEnd = -1;
    struct sigaction previous[std::size (signalNumbers)] {};

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};

} // namespace app
