#pragma once

#include <cstdint>

namespace tep::agitation
{

// The random-step generator of the agitation source: at the end of every step it draws a new
// target and moves there from the previous one along a smoothstep bent by the ease exponent.
// Everything here is plain data and pure functions: the audio side steps its generators once per
// evaluation, an editor's preview steps copies of its own on the message thread.

// The state of one generator.
struct Generator
{
    // Linear congruential random state (x 1664525 + 1013904223, modulo 2^32).
    uint32_t state = 0;
    // True when the next target is drawn towards the high end.
    bool direction = false;
    // Position in the current step: the whole range 0 to 2^32 spans one step.
    uint32_t phase = 0;
    // Multiplier of the current step's length (1 without jitter).
    float jitterFactor = 1.0f;
    // -1..1: where the current step goes, and where it comes from (the previous target).
    float target = 0.0f;
    float start = 0.0f;
    // Cleared at the end of a step while "Running" is off.
    bool running = true;
};

// The parameters as one evaluation uses them.
struct GeneratorConstants
{
    // Evaluations per rise and fall together.
    float period = 0.0f;
    float halfAmplitude = 0.0f;
    // Bends the step position: 1 linear, 0 jumps to the target at once, +infinity holds the start.
    float easeExponent = 1.0f;
    // Bends the draws of targets: 1 uniform, 0 always the extreme (targets alternate +1, -1).
    float cyclicityExponent = 1.0f;
    // 0..1: the share of the period spent rising.
    float upFraction = 0.5f;
    // 0..1: how far a step's length may stray from the nominal one.
    float jitter = 0.0f;
    bool run = true;
};

// Plain values of the agitation's parameters, in their own ranges.
struct ParameterValues
{
    float freq = 0.25f;       // hertz, 0..200
    float amp = 1.0f;         // 0..1
    float ease = 0.0f;        // -1..1
    float periodicity = 0.0f; // 0..1
    float slant = 0.0f;       // -1..1
    float jitter = 0.0f;      // 0..1
    bool run = true;
};

// The constants for `rate` evaluations per second. A frequency of 0 gives so long a period that
// the generator stands still. "Ease" -100 % gives an infinite exponent.
GeneratorConstants computeConstants (const ParameterValues& values, float rate) noexcept;

// Sets the generator's whole state from the seed, as if it had already made two steps: the
// chance that it is rising equals the share of time spent rising, and it stands at a random point
// of that step.
void seedGenerator (Generator& generator, uint32_t seed, const GeneratorConstants& constants) noexcept;

// Advances the generator by one evaluation and returns its output, within +-halfAmplitude. With
// "run" off it finishes the current step, then returns start x halfAmplitude until run is on
// again. Never allocates.
float stepGenerator (Generator& generator, const GeneratorConstants& constants) noexcept;

} // namespace tep::agitation
