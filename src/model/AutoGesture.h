#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tep
{

// Groups changes made without a mouse gesture (mouse wheel steps, for example) into one change
// gesture, which ends a pause after the last change. Message thread only.
class AutoGesture : private juce::Timer
{
public:
    AutoGesture (std::function<void()> begin, std::function<void()> end, std::function<void (float)> apply);
    ~AutoGesture() override;

    // Begins a gesture unless one is open, applies the value and restarts the pause.
    void setValue (float value);

    // Ends an open gesture at once.
    void endGesture();

    bool isGestureOpen() const noexcept { return isTimerRunning(); }

    static constexpr int pauseMilliseconds = 500;

    // The milliseconds the pause is measured in: the system's counter, unless a test puts a clock
    // of its own in (message thread, between gestures).
    static inline std::function<juce::uint32()> clock = juce::Time::getMillisecondCounter;

private:
    void timerCallback() override;

    const std::function<void()> begin;
    const std::function<void()> end;
    const std::function<void (float)> apply;
    juce::uint32 lastChange = 0;
};

} // namespace tep
