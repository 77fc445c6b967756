#pragma once

#include "model/FastMath.h"
#include "units/UnitMath.h"
#include "units/time/FilteredTap.h"

#include <algorithm>
#include <array>

namespace tep::test
{

// The time unit's tap as one channel after another in plain scalar code: what the lanes must
// give, within float rounding. Runs one block of the tap (the work of FilteredTap's begin, the
// lanes' run and finish) on its public state.
namespace tapReference
{
using time::FilteredTap;
constexpr int blockSize = FilteredTap::blockSize;
constexpr int64_t oneSample = FilteredTap::oneSample;
constexpr int64_t shortestDelay = FilteredTap::shortestDelay;
constexpr float twoTo32 = 4294967296.0f;
constexpr float inverseTwoTo32 = 2.3283064e-10f;

using TapeRead = time::TapLanes::TapeRead;
using time::TapLanes;

inline float readTape (const float* data, const TapeRead& r) noexcept
{
    return interpolateCubic (data[r.index[0]], data[r.index[1]], data[r.index[2]], data[r.index[3]], r.fraction);
}
} // namespace tapReference

using namespace tapReference;

inline void referenceProcess (time::FilteredTap& tap, const time::FilteredTap::Parameters& p, int ordinal,
                              int numRunning, float speed, int64_t fraction, const IOBuffers<Float, 64>::Channels& wet,
                              DynBuffer<Float>& feedback) noexcept
{
    tap.lastParameters = p;

    const auto numChannels = tap.filters.size();
    if (numChannels == 0)
        return;

    // The delay glides to its target over the block.
    const auto target = std::max (p.delay, shortestDelay);
    const auto delayStep = (target - tap.delayPosition) / blockSize;

    // A new grain's phase increment (a grain is G / 2 samples long and fades over all of it), its
    // smallest start offset (G + 1 samples) and the tape's advance per output sample.
    const auto grainLength = std::max (p.grainLength, 2.0f);
    const auto newIncrement = (uint32_t) (2u * (uint32_t) (twoTo32 / grainLength) - 1u);
    const auto shortestStart = (int64_t) (grainLength * twoTo32) + oneSample;
    const auto advance = (int64_t) (-speed * twoTo32);

    // Every channel follows the same grains: their reads are placed once for the block.
    const auto& firstLine = tap.tapeView[0];
    const auto size = firstLine.getSize();
    const auto presentIndex = firstLine.index (firstLine.present());

    std::array<TapeRead, blockSize> currentReads, previousReads;
    std::array<float, blockSize> crossfade;

    for (int n = 0; n < blockSize; ++n)
    {
        const auto d = std::max (tap.delayPosition + n * delayStep, shortestStart);

        const auto before = tap.grainPhase;
        tap.grainPhase += std::max (tap.grainIncrement, tap.previousGrainIncrement);
        if (tap.grainPhase < before)
        {
            // A new grain: the current one goes on as the previous one.
            tap.previousGrainPosition = tap.grainPosition;
            tap.grainPosition = d + n * advance;
            tap.previousGrainIncrement = tap.grainIncrement;
            tap.grainIncrement = newIncrement;
        }

        currentReads[(size_t) n] = TapLanes::locate (tap.grainPosition + fraction, presentIndex, size);
        previousReads[(size_t) n] = TapLanes::locate (tap.previousGrainPosition + fraction, presentIndex, size);
        crossfade[(size_t) n] = smoothstep ((float) tap.grainPhase * inverseTwoTo32);

        // Within a grain both heads move one tape sample per output sample.
        tap.grainPosition -= oneSample;
        tap.previousGrainPosition -= oneSample;
    }

    tap.delayPosition += blockSize * delayStep;
    // The write head moved on by 64 x speed samples.
    tap.grainPosition -= blockSize * advance;
    tap.previousGrainPosition -= blockSize * advance;

    computeChannelWeights (ordinal, numRunning, p.spread, numChannels, tap.channelWeights.data());

    // Set once per block, the same for every channel.
    const auto damping = 1.0f / p.q;
    for (auto& filter : tap.filters)
        filter.setCoefficients (p.cutoff, damping);
    const auto outputScale = 1.0f + damping;

    // Each ramp moves halfway to its target per block; the last block of a fade-out ends at 0.
    const auto rampLength = 2.0f * (float) blockSize;
    const auto feedbackTarget = tap.stopping ? 0.0f : p.feedback / p.q;
    tap.feedbackRamp.increment = (feedbackTarget - tap.feedbackRamp.current) / rampLength;

    // The ramp from `from` by `increment` per sample, at sample n; in the last block of a fade-out
    // it ends at exactly 0 on the last sample, and never crosses it.
    const auto rampAt = [&tap] (float& running, float from, float increment, size_t n) noexcept {
        return tap.stopping ? from * (float) (blockSize - 1 - (int) n) * (1.0f / (float) blockSize) : (running += increment);
    };

    // The feedback ramp is the same for every channel.
    std::array<float, blockSize> feedbackGains;
    auto fr = tap.feedbackRamp.current;
    for (size_t n = 0; n < (size_t) blockSize; ++n)
        feedbackGains[n] = rampAt (fr, tap.feedbackRamp.current, tap.feedbackRamp.increment, n);

    // K channels at once: their filters are independent chains the processor can overlap.
    const auto processChannels = [&]<int K> (int first) noexcept {
        std::array<std::array<float, K>, blockSize> x;
        std::array<StateVariableFilter, K> filter;

        for (int j = 0; j < K; ++j)
        {
            const auto* data = tap.tapeView[first + j].data.data();
            for (size_t n = 0; n < (size_t) blockSize; ++n)
            {
                const auto a = readTape (data, currentReads[n]);
                const auto b = readTape (data, previousReads[n]);
                x[n][(size_t) j] = b + crossfade[n] * (a - b);
            }
            filter[(size_t) j] = tap.filters[first + j];
        }

        // The band-pass, in place: x becomes its output.
        for (auto& frame : x)
        {
            for (size_t j = 0; j < (size_t) K; ++j)
            {
                float low;
                filter[j].tick (frame[j], frame[j], low);
            }
        }

        for (int j = 0; j < K; ++j)
        {
            const auto c = first + j;
            auto& ramp = tap.gainRamps[c];
            const auto gainTarget = tap.stopping ? 0.0f : tap.channelWeights[c] * p.gain * tap.level;
            ramp.increment = (gainTarget - ramp.current) / rampLength;

            auto* fb = feedback[c];
            auto* out = wet[c];
            auto gain = ramp.current;
            for (size_t n = 0; n < (size_t) blockSize; ++n)
            {
                const auto bp = x[n][(size_t) j];
                fb[n] -= bp * feedbackGains[n];
                out[n] += bp * outputScale * rampAt (gain, ramp.current, ramp.increment, n);
            }
            ramp.current = tap.stopping ? 0.0f : gain;

            // A state that is no longer a finite number would stay so: the filter starts again.
            filter[(size_t) j].clearIfNotFinite();
            tap.filters[c] = filter[(size_t) j];
        }
    };

    int c = 0;
    for (; c + 4 <= numChannels; c += 4)
        processChannels.template operator()<4> (c);
    for (; c + 2 <= numChannels; c += 2)
        processChannels.template operator()<2> (c);
    for (; c < numChannels; ++c)
        processChannels.template operator()<1> (c);

    tap.feedbackRamp.current = tap.stopping ? 0.0f : fr;
}

} // namespace tep::test
