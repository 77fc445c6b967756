#pragma once

#include "model/DynArray.h"

#include <cstdint>

namespace tep::control
{

// The evaluation of a control connection: the value goes through a delay ring whose output can
// be fed back into its input (the loop), then through two one-pole slew stages with separate rise
// and fall coefficients. Plain data and pure functions: the audio-side instances evaluate their
// own state once per block, an editor's preview a simulation of its own on the message thread.

// The per-evaluation coefficients of one slew stage: the fraction of the remaining distance
// covered per evaluation, 0 < c <= 1.
struct SlewCoefficients
{
    float rise = 1.0f;
    float fall = 1.0f;
};

// The coefficients for a smoothing time in seconds, a slant in -1..1 (rises take
// smooth x (1 + slant), falls smooth x (1 - slant)) and `rate` evaluations per second. A time
// too short to smooth (0 included) gives 1: the stage follows at once. Never above 1.
SlewCoefficients computeSlewCoefficients (float smooth, float slant, float rate) noexcept;

// The share of the ring's output fed back for a loop amount in 0..1 (a smoothstep).
float computeLoopGain (float loop) noexcept;

// The number of evaluations in the longest delay (20 s) at a sample rate, evaluated once per
// 64-sample block: ceil (sample rate x 0.3125).
int maxDelayEvaluations (float sampleRate) noexcept;

// The state of one evaluation chain.
struct ControlState
{
    // Message thread (it allocates): a cleared ring for delays of up to `maxDelay` evaluations
    // (maxDelay + 2 floats), written first at index 0. Throws std::bad_alloc when memory runs out.
    explicit ControlState (int maxDelay);

    // Clears the ring and the stages; the write index goes on.
    void reset() noexcept;

    DynArray<float> ring;
    // The index of the last written evaluation; the ring holds it modulo its size.
    uint64_t writeIndex;

    // The inputs of an evaluation, set by the caller before stepControl.
    // The value x 0.5, in -0.5..0.5.
    float halfValue = 0.0f;
    // The delay in evaluations, 0 up to the ring's maxDelay (further is read as maxDelay).
    float delayEvaluations = 0.0f;
    // 0..1, from computeLoopGain.
    float loopGain = 0.0f;
    SlewCoefficients stage1Coefficients;
    SlewCoefficients stage2Coefficients;

    // What the last evaluation left.
    float delayed = 0.0f; // read from the ring
    float stage1 = 0.0f;
    float stage2 = 0.0f; // the output
};

// One evaluation with the state's inputs: writes the value (mixed with the loop) into the ring,
// reads it back delayed with linear interpolation, slews it through both stages and returns the
// second stage's output. The output stays within the range of the values written. Never
// allocates; any thread that owns the state.
float stepControl (ControlState& state) noexcept;

} // namespace tep::control
