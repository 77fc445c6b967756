#pragma once

#include "model/AutoGesture.h"
#include "support/MessageLoop.h"

namespace tep::test
{

// Stands in for the clock of every AutoGesture while it lives: pauses between changes run on time
// the test moves, not on how fast a busy machine goes. Reads are counted, so that a test can wait
// until a gesture's timer has looked at the clock. Message thread.
struct GestureClock
{
    GestureClock()
    {
        AutoGesture::clock = [this] {
            ++reads;
            return now;
        };
    }

    ~GestureClock() { AutoGesture::clock = juce::Time::getMillisecondCounter; }

    // Runs the message loop until a gesture's timer has read the clock; false when none did in time.
    bool waitForTimer()
    {
        const auto before = reads;
        return runMessageLoopUntil ([this, before] { return reads > before; });
    }

    juce::uint32 now = 1000;
    int reads = 0;

    GestureClock (const GestureClock&) = delete;
    GestureClock& operator= (const GestureClock&) = delete;
};

} // namespace tep::test
