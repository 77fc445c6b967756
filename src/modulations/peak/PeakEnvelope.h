#pragma once

#include <cstdint>
#include <limits>

namespace tep::peak
{

// The contour generator of the peak source: a trigger's rising edge starts an optional delay,
// then a chance draw decides whether the contour runs; it rises linearly to the amplitude, holds
// there while the trigger is held (with hold on), falls linearly back to 0 and may run again for
// a number of repetitions or for ever. The linear level is bent by a shape curve on output.
//
// One step is one unit of time: one evaluation of a connection on the audio side, one column of
// a preview. Plain data and pure functions, free of any thread's state: the caller owns the state
// and derives the settings afresh before every step.

enum class Stage : int32_t
{
    resting = 0,
    rising = 1,
    falling = 2,
    holding = 3
};

// The generator's state, one per caller.
struct EnvelopeState
{
    explicit EnvelopeState (uint32_t seed) noexcept : randomState (seed) {}

    // The trigger seen at the previous step.
    bool previousTrigger = false;
    // The peak recorded at the previous step spent holding.
    float heldPeak = 0.0f;
    // The chance draw's linear congruential state.
    uint32_t randomState;
    Stage stage = Stage::resting;
    // Steps counted towards the next chance draw; -infinity while no draw is pending.
    float delayCounter = -std::numeric_limits<float>::infinity();
    // The current repetition, counted from 1; the largest value while none is pending.
    int32_t repeatIndex = std::numeric_limits<int32_t>::max();
    // The unshaped level, 0 up to the peak.
    float level = 0.0f;
    bool lastDrawPassed = true;
};

// What one step needs, derived from the parameters by computeSettings.
struct EnvelopeSettings
{
    bool trigger = false;
    // Change of the level per step while rising (> 0) and while falling (< 0).
    float riseStep = 1.0f;
    float fallStep = -1.0f;
    // Steps of one whole envelope, all repetitions and delays included.
    float cycleSteps = 0.0f;
    // The amplitude, 0..1.
    float peak = 1.0f;
    // Steps of delay before each repetition.
    float delaySteps = 0.0f;
    // Repetitions, at least 1.
    int32_t repeats = 1;
    // 0..1: the shape selector, "ease" mapped from -1..1.
    float shape = 0.5f;
    bool hold = false;
    // 0..1: the probability that a trigger starts the contour.
    float chance = 1.0f;
    bool infiniteRepeat = false;
};

// Plain values of the peak's parameters, in their own ranges.
struct ParameterValues
{
    bool trigger = false;
    float time = 1.0f;      // seconds, all repetitions at full amplitude
    float slant = 0.0f;     // -1..1: all the time to the fall .. all to the rise
    float amplitude = 1.0f; // 0..1
    float delay = 0.0f;     // seconds, all repetitions together
    float repeats = 1.0f;   // 1..16, truncated (limited to that range)
    float ease = 0.0f;      // -1..1
    bool hold = false;
    float chance = 1.0f;    // 0..1
    bool infiniteRepeat = false;
};

// The settings for one step at `rate` steps per second. No rise or fall lasts fewer than about
// `minimumSteps` steps (1 for the audio side, 2 for a preview): shorter ones are lengthened by a
// soft floor, and the other side gives up what the floor added while it can.
EnvelopeSettings computeSettings (const ParameterValues& values, float rate, float minimumSteps) noexcept;

// The shaped output for a level: the level relative to the peak bent by the curve the shape
// selects (0: x^9, 0.25: 3x^2 - 2x^3, 0.5: x, 0.75: 3x(1 - x)^2 + x^3, 1: 1 - (1 - x)^3,
// interpolated in between), times the peak.
float shapeLevel (float level, float peak, float shape) noexcept;

// Advances the state by one step and returns the shaped output, 0 up to the peak. Never
// allocates, locks or calls out.
float stepEnvelope (EnvelopeState& state, const EnvelopeSettings& settings) noexcept;

} // namespace tep::peak
