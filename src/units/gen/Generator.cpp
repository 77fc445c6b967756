/*
 * Drives one generator through each audio block: prepare follows the switch and the fade and reads
 * the seventeen parameters, beginRender sets the channel weights and the follower's weighted
 * input, shapeGains applies the fade to the follower's gains, and finishRender adds the result to
 * the outputs. The header's Reader enum indexes readers, so the initialiser list must keep that
 * order. The target weights computed in beginRender feed both the follower's input and the output
 * ramps in finishRender.
 */
#include "units/gen/Generator.h"

#include "engine/ModulatedParameter.h"
#include "model/BoolParameter.h"
#include "model/RandomSeed.h"
#include "model/VectorClones.h"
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
    // Opening the named device or drawing from it can throw; either failure falls back to the
    // process-wide seed.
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
    // At 48 kHz this gives 960 samples: each block then covers 64/960, about 7 %, of the remaining
    // distance.
    return std::max ((int) (sampleRate * 0.02f), 64);
}

// The follower's input: the input channels, each times its weight, summed in channel order.
TEP_VECTOR_CLONES void weighInputs (const Buffer<Float, 64>* input, const float* weights, int numChannels,
                                    float* __restrict x) noexcept
{
    // The output is accumulated, so it has to start from zero.
    std::fill_n (x, 64, 0.0f);
    for (int c = 0; c < numChannels; ++c)
    {
        const auto w = weights[c];
        const auto* __restrict in = input[c].data();
        for (int i = 0; i < 64; ++i)
            x[i] += w * in[i];
    }
}

// Adds the gains to each output channel (at 64 c from outputs) by its weight, ramped towards its
// target by a share of the distance per block.
TEP_VECTOR_CLONES void addWeighted (const float* __restrict gains, Ramp* weights, const float* targets,
                                    float inverseRampLength, int numChannels, float* __restrict outputs) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto& weight = weights[c];
        // The step is recomputed every block, so a target that changes mid-ramp is followed at
        // once.
        weight.step = (targets[c] - weight.current) * inverseRampLength;
        const auto from = weight.current, step = weight.step;
        auto* __restrict out = outputs + 64 * c;
        for (int i = 0; i < 64; ++i)
            out[i] += gains[i] * (from + (float) (i + 1) * step);
        weight.current += 64.0f * step;
    }
}
} // namespace

// A negative output count clamps to zero channels. fadeStep of 3200 / rate is 1/15 per block at 48
// kHz, so a full fade takes 15 blocks, or 960 samples (20 ms).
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
    // The filter is tuned at the current frequency, read straight from the document, before any
    // reader runs.
    initNoiseFilter (oscillator.noiseState, drawNoiseSeed(), f);

    // Generators start switched off, so their readers publish nothing until the switch is on.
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
    // Zeroing previousFade makes the first block after switch-on ramp up from silence.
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
        // The readers are switched before the fade moves, so a generator that is fading out keeps
        // the parameters it had when it was switched off.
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

    // The readers are sampled once per block, so their smoothing runs at the block rate.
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

    // Only the channels present on both the input and the output side feed the follower.
    weighInputs (input, targetWeights.data(), std::min (numInputs, n), followerInput.data());
    return { &follower, followerInput.data(), gains.data(), &parameters };
}

RenderJob Generator::shapeGains() noexcept
{
    // The level is published before the fade is applied, so it shows the follower's gain alone.
    if (std::abs (gains[0] - level.load (std::memory_order_relaxed)) >= 0.001f)
    {
        level.store (gains[0], std::memory_order_relaxed);
        notifier.notify();
    }

    // The gain rises linearly from the last block's fade to this one's: from 0 to 1/15, the last
    // sample gets exactly 1/15.
    fadeSlope = (fade - previousFade) * (1.0f / 64.0f);
    for (int i = 0; i < 64; ++i)
        gains[(size_t) i] *= previousFade + (float) (i + 1) * fadeSlope;
    previousFade = fade;

    // The filter's state is cleared if it is not finite, so a non-finite state never reaches the
    // oscillator's pass.
    oscillator.noiseState.filter.clearIfNotFinite();
    return { &oscillator, gains.data(), &parameters };
}

void Generator::finishRender (IOBuffers<Float, 64>& block) noexcept
{
    // Writes to no more channels than either the generator or the block provides.
    addWeighted (gains.data(), currentWeights.data(), targetWeights.data(), inverseRampLength,
                 std::min (numChannels, (int) block.outputs.numChannels), block.outputs[0]);
}

} // namespace tep::gen
