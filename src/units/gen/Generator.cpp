#include "units/gen/Generator.h"

#include "engine/ModulatedParameter.h"
#include "model/BoolParameter.h"
#include "model/RandomSeed.h"
#include "units/UnitMath.h"
#include "units/UnitParameters.h"
#include "units/gen/GenDescription.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <random>

namespace tep::gen
{

uint32_t drawNoiseSeed (const std::string& token)
{
    try
    {
        std::random_device device (token);
        return (uint32_t) device();
    }
    catch (const std::exception&)
    {
        return drawRandom();
    }
}

namespace
{

// Channel weights approach their targets with a time constant of about 20 ms; never faster than
// one block, which would overshoot.
int rampLengthFor (float sampleRate) noexcept
{
    return std::max ((int) (sampleRate * 0.02f), 64);
}
} // namespace

Generator::Generator (ProcessorSettings settings, int index, Document& document)
    : sampleRate (settings.sampleRate),
      numChannels (std::max (settings.numOutputs, 0)),
      inverseRampLength (1.0f / (float) rampLengthFor (settings.sampleRate)),
      fadeStep (3200.0f / settings.sampleRate),
      targetWeights (numChannels),
      currentWeights (numChannels),
      readers { makeUnitReader (document, ids::ratio),
                makeUnitReader (document, ids::freq[(size_t) index]),
                makeUnitReader (document, ids::gain[(size_t) index]),
                makeUnitReader (document, ids::spread[(size_t) index]),
                makeUnitReader (document, ids::globalGain),
                makeUnitReader (document, ids::globalSpread),
                makeUnitReader (document, ids::envelopeFollow),
                makeUnitReader (document, ids::bandwidth),
                makeUnitReader (document, ids::reactivity),
                makeUnitReader (document, ids::waveformGain[0]),
                makeUnitReader (document, ids::waveformGain[1]),
                makeUnitReader (document, ids::waveformGain[2]),
                makeUnitReader (document, ids::waveformGain[3]),
                makeUnitReader (document, ids::waveformMorph[0]),
                makeUnitReader (document, ids::waveformMorph[1]),
                makeUnitReader (document, ids::waveformMorph[2]),
                makeUnitReader (document, ids::waveformMorph[3]) },
      activeParameter (&findActiveParameter (document, ids::active[(size_t) index]))
{
    // The noise starts from its own seed, filtered at the frequency the generator is set to.
    const auto f = computeRenderParameters (lookupSharedParameters (document, index), sampleRate).frequency;
    initNoiseFilter (oscillator.noiseState, drawNoiseSeed(), f);

    setParametersActive (false);
}

Generator::~Generator() = default;

void Generator::setParametersActive (bool shouldBeActive)
{
    for (auto& reader : readers)
        reader.setActive (shouldBeActive);
}

void Generator::switched (bool on) noexcept
{
    if (! on)
        return;

    oscillator.resetRamps();
    previousFade = 0.0f;
    fadeSlope = 0.0f;
}

bool Generator::prepare() noexcept
{
    // The switch is read as set: modulation and smoothing do not reach it.
    const auto on = activeParameter->convertFrom0to1 (activeParameter->getValue()) > 0.0f;
    if (on != active)
    {
        active = on;
        setParametersActive (on);
        switched (on);
    }

    if (on)
    {
        fade = std::min (fade + fadeStep, 1.0f);
    }
    else
    {
        if (fade <= 0.0f)
            return false;

        // The last block fades to exactly 0 rather than stopping short of it.
        fade = std::max (fade - fadeStep, 0.0f);
        return true;
    }

    const auto blockRate = sampleRate / 64.0f;
    std::array<float, numReaders> v;
    for (size_t r = 0; r < v.size(); ++r)
        v[r] = readers[r].getValue (blockRate);

    SharedParameters values;
    values.pitch = v[pitch];
    values.gain = v[gain];
    values.spread = v[spread];
    values.ratio = v[ratio];
    values.globalGain = v[globalGain];
    values.follow = v[follow];
    values.bandwidth = v[bandwidth];
    values.reactivity = v[reactivity];
    values.globalSpread = v[globalSpread];
    for (size_t w = 0; w < (size_t) numWaveforms; ++w)
    {
        values.waveformGains[w] = v[sineGain + w];
        values.morphs[w] = v[sineMorph + w];
    }

    parameters = computeRenderParameters (values, sampleRate);
    return true;
}

EnvelopeFollower::Job Generator::beginRender (int k, int numSounding, const Buffer<Float, 64>* input,
                                               int numInputs) noexcept
{
    const auto n = numChannels;
    computeChannelWeights (k, numSounding, parameters.spread, n, targetWeights.data());

    // The follower hears input channel c through output channel c's weight; without inputs, silence.
    if (parameters.follow == 0.0f)
        return { &follower, nullptr, gains.data(), &parameters };

    followerInput.fill (0.0f);
    for (int c = 0; c < std::min (numInputs, n); ++c)
    {
        const auto w = targetWeights[c];
        const auto* in = input[c].data();
        for (int i = 0; i < 64; ++i)
            followerInput[(size_t) i] += w * in[i];
    }
    return { &follower, followerInput.data(), gains.data(), &parameters };
}

RenderJob Generator::shapeGains() noexcept
{
    if (std::abs (gains[0] - level.load (std::memory_order_relaxed)) >= 0.001f)
    {
        level.store (gains[0], std::memory_order_relaxed);
        notifier.notify();
    }

    fadeSlope = (fade - previousFade) * (1.0f / 64.0f);
    for (int i = 0; i < 64; ++i)
        gains[(size_t) i] *= previousFade + (float) (i + 1) * fadeSlope;
    previousFade = fade;

    oscillator.noiseState.filter.clearIfNotFinite();
    return { &oscillator, gains.data(), &parameters };
}

void Generator::finishRender (IOBuffers<Float, 64>& block) noexcept
{
    for (int c = 0; c < std::min (numChannels, (int) block.outputs.numChannels); ++c)
    {
        auto& weight = currentWeights[c];
        weight.step = (targetWeights[c] - weight.current) * inverseRampLength;
        auto* out = block.outputs[c];
        for (int i = 0; i < 64; ++i)
            out[i] += gains[(size_t) i] * (weight.current + (float) (i + 1) * weight.step);
        weight.current += 64.0f * weight.step;
    }
}

} // namespace tep::gen
