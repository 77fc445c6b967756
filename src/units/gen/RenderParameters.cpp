/*
 * Turns a gen generator's document values into what its oscillators render. lookupSharedParameters
 * reads the current plain value of each parameter: the generator's own by index, the globals and
 * the four waveforms'. computeRenderParameters then maps these, once per block, to a frequency in
 * cycles per sample, linear gains, the follower's settings and the waveform timbres. It keeps no
 * state between calls.
 */
#include "units/gen/RenderParameters.h"

#include "model/FloatParameter.h"
#include "units/UnitParameters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tep::gen
{
namespace
{

constexpr float pitchZeroHertz = 8.175799f;
// The waveforms' own silence threshold (-96 dB), above the units' 2^-19.
constexpr float silentGain = 1.5258789e-5f;

float linearGain (float decibels) noexcept
{
    // Converts decibels to a linear factor by exp2. Anything under silentGain becomes exactly 0,
    // so a quiet waveform leaves the kernel mask once its ramp has died away.
    const auto g = std::exp2 (decibels * 0.1660964f);
    return g < silentGain ? 0.0f : g;
}

float plainValue (Document& document, const juce::Identifier& id)
{
    const auto& parameter = findFloatParameter (document, id);
    // Maps the parameter's normalised value back into its own range, such as semitones or dB.
    return parameter.convertFrom0to1 (parameter.getValue());
}

} // namespace

RenderParameters computeRenderParameters (const SharedParameters& v, float sampleRate) noexcept
{
    RenderParameters p;

    // Pitch 69 gives 8.175799 × 2^(69/12) ≈ 440 Hz, which at 48000 Hz and ratio 1 is about 0.00917
    // cycles per sample. The cap keeps f at or under 0.5 whatever the ratio.
    const auto f = std::min (v.ratio * pitchZeroHertz * std::exp2 (v.pitch / 12.0f) / sampleRate, 0.5f);
    p.frequency = f;
    p.follow = v.follow * v.follow;
    p.bandwidth = v.bandwidth;
    p.reactivity = 1.0f / (v.reactivity * sampleRate);
    p.spread = std::min (std::max (v.spread + v.globalSpread, 0.0f), 1.0f);
    // Squaring follow drops its sign, so the sign is kept separately here.
    p.duck = v.follow < 0.0f;

    const auto common = v.gain + v.globalGain;
    for (size_t w = 0; w < p.gains.size(); ++w)
        p.gains[w] = linearGain (common + v.waveformGains[w]);

    const auto& t = v.morphs;
    // With n = 0 and f = 0.01 the noise gain below is multiplied by about 4.98; with n = 1 it is
    // multiplied by about 0.5.
    const auto n = t[3] * t[3];

    // The noise gets louder as its band narrows, so that its loudness stays about even.
    p.gains[3] = p.gains[3] * 0.5f / std::sqrt (n + 0.0001f + f * (1.0f - n));

    // The modulation index shrinks to 0 towards f = 0.5, where it would only alias.
    p.timbres[0] = std::min (0.06944445f / f - 0.1388889f, 16.0f * t[0] * t[0] * t[0]);
    // The rise fraction is f at t = 0 and 0.5 at t = 1. The rectangle's width below runs the other
    // way: 0.5 at t = 0 and f at t = 1.
    p.timbres[1] = f + (0.5f - f) * std::pow (t[1], 2.25f);
    p.timbres[2] = f + (0.5f - f) * (1.0f - t[2]);
    p.timbres[3] = n;
    return p;
}

SharedParameters lookupSharedParameters (Document& document, int index)
{
    if (index < 0 || index >= numGenerators)
        throw std::invalid_argument ("no gen generator " + std::to_string (index));

    const auto i = (size_t) index;
    SharedParameters v;
    v.pitch = plainValue (document, ids::freq[i]);
    v.gain = plainValue (document, ids::gain[i]);
    v.spread = plainValue (document, ids::spread[i]);
    v.ratio = plainValue (document, ids::ratio);
    v.globalGain = plainValue (document, ids::globalGain);
    v.follow = plainValue (document, ids::envelopeFollow);
    v.bandwidth = plainValue (document, ids::bandwidth);
    v.reactivity = plainValue (document, ids::reactivity);
    v.globalSpread = plainValue (document, ids::globalSpread);
    for (size_t w = 0; w < (size_t) numWaveforms; ++w)
    {
        v.waveformGains[w] = plainValue (document, ids::waveformGain[w]);
        v.morphs[w] = plainValue (document, ids::waveformMorph[w]);
    }
    return v;
}

} // namespace tep::gen
