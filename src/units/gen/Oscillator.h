#pragma once

#include "units/StateVariableFilter.h"
#include "units/gen/RenderParameters.h"

#include <array>
#include <cstdint>

namespace tep::gen
{

// The noise component's source and filter: a linear congruential sequence through a
// state-variable filter tuned to the generator's frequency.
struct NoiseState
{
    StateVariableFilter filter;
    uint32_t seed = 0;
};

// A value moved by a fixed step before each sample uses it.
struct Ramp
{
    float current = 0.0f;
    float step = 0.0f;
};

// The render state of one generator: one phase shared by the four waveform components, their
// gain and timbre ramps, the one-sample delays of the band-limited triangle and rectangle and the
// noise. Plain data, owned and run by one thread (the audio thread for the unit's generators).
struct Oscillator
{
    // Bit b of a kernel mask is waveform b of `waveforms`.
    enum Component : unsigned
    {
        sine = 1u << 0,
        triangle = 1u << 1,
        rectangle = 1u << 2,
        noise = 1u << 3
    };

    // Ramps 0 .. 3: the waveforms' gains; 4 .. 7: their timbres (RenderParameters::timbres).
    static constexpr int numRamps = 2 * numWaveforms;

    NoiseState noiseState;
    uint32_t phase = 0;     // one turn is 2^32
    uint32_t increment = 0; // per sample, set by every kernel call
    float rectangleDelayed = 0.0f;
    float triangleDelayed = 0.0f;
    std::array<Ramp, numRamps> ramps {};

    // The mask of the components to render with p: those whose gain, now or as targeted, is above
    // 1e-12. A component that falls silent thus keeps sounding until its ramp has died away.
    unsigned mask (const RenderParameters& p) const noexcept;

    // Gains and timbres start again from 0, standing still.
    void resetRamps() noexcept;
};

// Renders 64 samples of the mask's components: on entry buffer holds a multiplier per sample, on
// return the sum of the components, each times its gain, times that multiplier. The ramps of the
// components in the mask move half of the way to p's targets; the others keep their state. The
// phase advances in every kernel, mask 0 included (which writes zeros), so that every component
// enters in phase. Never allocates; the thread that owns the oscillator.
using Kernel = void (*) (Oscillator& oscillator, float* buffer, const RenderParameters& p) noexcept;

// One kernel per mask, 0 .. 15, each compiled for its components only.
extern const std::array<Kernel, 16> renderKernels;

// One oscillator's block among several: what a kernel takes.
struct RenderJob
{
    Oscillator* oscillator = nullptr;
    float* buffer = nullptr;
    const RenderParameters* p = nullptr;
};

// Does what the kernel of each oscillator's mask does, for count oscillators (each at most once),
// eight side by side in vector lanes; oscillators of the same mask share passes. The result is
// each oscillator's own, whichever others share its pass. The widest vector unit the processor
// has is chosen when the program loads. Never allocates; the thread that owns the oscillators.
void renderAll (const RenderJob* jobs, int count) noexcept;

// Prepares the noise of an oscillator at frequency f (cycles per sample): the filter tuned to f
// with damping 1, its states run in on ten samples of the sequence started from seed.
void initNoiseFilter (NoiseState& state, uint32_t seed, float f) noexcept;

} // namespace tep::gen
