/*
 * A test-only FloatParameter subclass exposes its protected smoothing and ramp state through
 * using-declarations and records calls to valueWillChange. A ramp listener stores events in a
 * fixed array. Together they let tests read a parameter's internals and ramp events directly.
 */
#pragma once

#include "model/FloatParameter.h"

#include <array>
#include <vector>

namespace tep::test
{

// A float parameter (range 0 to 100, default 25, normalised 0.25) whose internals tests can read.
class ProbeParameter : public FloatParameter
{
public:
    explicit ProbeParameter (float smoothingSeconds = 0.01f)
        : FloatParameter ("probe", "Probe", "A parameter under test", { 0.0f, 100.0f }, 25.0f, smoothingSeconds) {}

    using SmoothedParameter::coefficient;
    using SmoothedParameter::currentCoefficient;
    using SmoothedParameter::holdBlocks;
    using SmoothedParameter::notifier;
    using SmoothedParameter::smoothingBlocks;
    using SmoothedParameter::value;
    using FloatParameter::pendingStart;
    using FloatParameter::pendingStep;
    using FloatParameter::pendingTarget;
    using FloatParameter::rampStep;
    using FloatParameter::touched;

    // Records the plain target and counts calls instead of acting on them.
    void valueWillChange (float plainTarget) override
    {
        lastWillChange = plainTarget;
        ++willChangeCalls;
    }

    // −1 lies outside the 0 to 100 range, so it shows that no call has happened yet.
    float lastWillChange = -1.0f;
    int willChangeCalls = 0;
};

// Records ramp events without allocating, so it can listen on the audio path.
class RecordingRampListener : public FloatParameter::RampListener
{
public:
    enum Event { interrupted, started, ended };

    void rampInterrupted() override { record (interrupted); }
    void rampStarted() override { record (started); }
    void rampEnded() override { record (ended); }

    std::vector<Event> take()
    {
        // Copies the recorded prefix and resets the count, so each take returns only the events
        // since the last one.
        std::vector<Event> result (events.begin(), events.begin() + count);
        count = 0;
        return result;
    }

private:
    void record (Event e) noexcept
    {
        // After 64 events further ones are dropped rather than stored, so recording never
        // allocates.
        if (count < events.size())
            events[count++] = e;
    }

    std::array<Event, 64> events {};
    size_t count = 0;
};

} // namespace tep::test
