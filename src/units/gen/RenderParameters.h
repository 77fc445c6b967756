#pragma once

#include "units/gen/GenDescription.h"

#include <array>

namespace tep
{

class Document;

namespace gen
{

// The plain values of the parameters one generator sounds by: its own, the globals and the
// waveforms'. Pitch in semitones (0 = 8.175799 Hz), gains in dB, spreads and timbres as their
// fractions, reactivity in seconds.
struct SharedParameters
{
    float pitch = 69.0f;       // "freq_" + index
    float gain = 0.0f;         // "gain_" + index
    float spread = 0.0f;       // "spread_" + index
    float ratio = 1.0f;
    float globalGain = 0.0f;
    float follow = 0.0f;       // "envelope_follow", -1 (duck) .. 1 (follow)
    float bandwidth = 1.0f;
    float reactivity = 0.0f;
    float globalSpread = 0.0f;
    std::array<float, numWaveforms> waveformGains {}; // "gain_" + waveform id
    std::array<float, numWaveforms> morphs {};        // "morph_" + waveform id
};

// What one generator renders for one block, derived from SharedParameters once per block.
struct RenderParameters
{
    float frequency = 0.0f;  // cycles per sample, 0 .. 0.5
    float follow = 0.0f;     // follow or duck amount, 0 .. 1 ("envelope_follow" squared)
    float bandwidth = 0.0f;  // Q of the follower's band-pass
    float reactivity = 0.0f; // 1 / (reactivity × sample rate); infinite at 0 s
    float spread = 0.0f;     // effective spread, 0 .. 1
    bool duck = false;       // "envelope_follow" below 0
    // Linear, by waveform index; 0 below 1.5258789e-5 (the noise's before its normalisation).
    std::array<float, numWaveforms> gains {};
    // Sine phase-modulation index (turns), triangle rise fraction, rectangle width (both f .. 0.5)
    // and noise morph (0 .. 1).
    std::array<float, numWaveforms> timbres {};
};

// The render values of a generator at the sample rate (above 0). Pure; any thread; never
// allocates. Also used at a rate of 80 by the picture of the waveform mix.
RenderParameters computeRenderParameters (const SharedParameters& values, float sampleRate) noexcept;

// The current plain values (set, not modulated) of generator index's parameters in a gen unit's
// document; index 0 .. 15. Throws std::invalid_argument for a document that is not a gen unit's.
// Message thread.
SharedParameters lookupSharedParameters (Document& document, int index);

} // namespace gen
} // namespace tep
