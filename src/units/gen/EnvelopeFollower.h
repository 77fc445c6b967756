#pragma once

#include "units/StateVariableFilter.h"
#include "units/gen/Oscillator.h"
#include "units/gen/RenderParameters.h"

namespace tep::gen
{

// What makes one generator follow or duck its input: two band-pass stages tuned to the
// generator's frequency with its "bandwidth" as Q, a rectifier and two smoothing stages, whose
// envelope turns into a gain per sample. The audio thread owns it; never allocates.
class EnvelopeFollower
{
public:
    // The smoothing stages' coefficients for r = 1 / (reactivity × sample rate): each is 1 (no
    // smoothing) from a reactivity of about 20 ms (attack) or 100 ms (release) down to 0, where r
    // is infinite.
    struct Coefficients
    {
        float attack;
        float release;
    };
    static Coefficients coefficientsFor (float r) noexcept;

    EnvelopeFollower() noexcept;

    // One block of gains from the follower's input x (64 samples). p.follow is the amount a; when
    // it is 0 every gain is 1, x is not read (it may be null) and the state is left as it is, to
    // resume later. Following, the gain
    // is the envelope raised to a (ramped over the block from the previous amount); ducking
    // (p.duck), every dB of envelope above -80·a dB lowers the gain by one dB. The envelope is
    // taken as -120 dB at least. A state left non-finite by an earlier input is cleared first.
    void process (const float* x, float* gains, const RenderParameters& p) noexcept;

    // One follower's block among several: what process takes.
    struct Job
    {
        EnvelopeFollower* follower = nullptr;
        const float* x = nullptr;
        float* gains = nullptr;
        const RenderParameters* p = nullptr;
    };

    // Does what process does for each of count followers (each at most once), eight side by side
    // in vector lanes; the result is each follower's own, whichever others share its pass. The
    // widest vector unit the processor has is chosen when the program loads. Never allocates.
    static void processAll (const Job* jobs, int count) noexcept;

    // The smoothed envelope (linear) after the last sample processed.
    float getEnvelope() const noexcept { return envelope2; }
    // The amount applied at the last sample processed.
    float getAmount() const noexcept { return amount.current; }

private:
    // What a block runs with, for this follower: the filters' coefficients and the smoothing's,
    // the envelope's scale and the amount's step.
    struct Block
    {
        float normalisation;
        Coefficients smoothing;
        bool duck;
    };
    // Clears a non-finite state, tunes the stages and sets the amount's step towards p.follow.
    Block begin (const RenderParameters& p) noexcept;

    StateVariableFilter stage1, stage2;
    float envelope1 = 0.0f;
    float envelope2 = 0.0f;
    Ramp amount;
};

} // namespace tep::gen
