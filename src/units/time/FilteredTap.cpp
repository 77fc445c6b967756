#include "units/time/FilteredTap.h"

#include "engine/GainMeterAudioProcessor.h"
#include "model/BoolParameter.h"
#include "model/FastMath.h"
#include "model/ModulatedParameter.h"
#include "units/UnitMath.h"
#include "units/UnitParameters.h"
#include "units/time/TimeDescription.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tep::time
{
namespace
{

constexpr float pitchZeroHertz = 8.175799f;
constexpr float twoTo32 = 4294967296.0f;
constexpr float inverseTwoTo32 = 2.3283064e-10f;

ModulatedValueReader makeReader (Document& document, const juce::Identifier& id)
{
    auto reader = makeUnitReader (document, id);
    // A tap is off until its first block says otherwise: its readers publish nothing.
    reader.setActive (false);
    return reader;
}

} // namespace

FilteredTap::FilteredTap (float sampleRateToUse, int numChannels, Document& document, int index,
                          DynArray<DelayLine> tapeViewToUse)
    : tapeView (std::move (tapeViewToUse)),
      grainPosition ((int64_t) (sampleRateToUse * twoTo32)),
      previousGrainPosition (grainPosition),
      delayPosition (grainPosition),
      sampleRate (sampleRateToUse),
      fadeStep (1280.0f / sampleRateToUse),
      active (&findActiveParameter (document, ids::active[(size_t) index])),
      feedbackReader (makeReader (document, ids::feedback)),
      crossfadeTimeReader (makeReader (document, ids::crossfadeTime)),
      delayReader (makeReader (document, ids::delay[(size_t) index])),
      cutoffReader (makeReader (document, ids::cutoff[(size_t) index])),
      gainReader (makeReader (document, ids::gain[(size_t) index])),
      spreadReader (makeReader (document, ids::spread)),
      globalGainReader (makeReader (document, ids::globalGain)),
      delayScaleReader (makeReader (document, ids::delayScale)),
      transpositionReader (makeReader (document, ids::transposition)),
      resonanceReader (makeReader (document, ids::filterResonance)),
      filters (std::max (numChannels, 0)),
      channelWeights (std::max (numChannels, 0)),
      gainRamps (std::max (numChannels, 0))
{
}

bool FilteredTap::prepare (float& normalisationSum, Parameters& p) noexcept
{
    // The last fade-out block ended every ramp at 0.
    if (stopping)
    {
        stopping = false;
        running.store (false, std::memory_order_release);
    }

    const auto on = active->convertFrom0to1 (active->getValue()) > 0.0f;
    auto justSwitchedOn = false;

    if (on != wasActive)
    {
        wasActive = on;

        // Switched off, a reader publishes minus infinity at once.
        for (auto* reader : { &delayReader, &cutoffReader, &gainReader, &spreadReader, &globalGainReader,
                              &delayScaleReader, &transpositionReader, &feedbackReader, &resonanceReader,
                              &crossfadeTimeReader })
            reader->setActive (on);

        if (on)
        {
            justSwitchedOn = true;
            running.store (true, std::memory_order_release);
        }
    }

    if (! running.load (std::memory_order_relaxed))
        return false;

    if (on)
    {
        const auto blockRate = sampleRate / (float) blockSize;
        const auto feedback = feedbackReader.getValue (blockRate);
        const auto crossfadeTime = crossfadeTimeReader.getValue (blockRate);
        const auto cutoff = cutoffReader.getValue (blockRate);
        const auto transposition = transpositionReader.getValue (blockRate);
        const auto delay = delayReader.getValue (blockRate);
        const auto delayScale = delayScaleReader.getValue (blockRate);
        const auto gain = gainReader.getValue (blockRate);
        const auto globalGain = globalGainReader.getValue (blockRate);
        const auto spread = spreadReader.getValue (blockRate);
        const auto resonance = resonanceReader.getValue (blockRate);

        p.feedback = feedback;
        p.grainLength = crossfadeTime * sampleRate + 2.0f;
        p.cutoff = pitchZeroHertz * std::exp2 ((cutoff + transposition) / 12.0f) / sampleRate;
        p.delay = (int64_t) (sampleRate * twoTo32 * delay * delayScale);
        p.gain = common::GainMeterModuleProcessor::decibelsToGain (gain + globalGain);
        p.spread = spread;
        p.q = resonance + 0.005f;
    }
    else
    {
        // Fading out: the values of the last block on.
        p = lastParameters;
    }

    // Switched on, the delay jumps to its target instead of gliding there.
    if (justSwitchedOn)
        delayPosition = std::max (p.delay, shortestDelay);

    if (on)
    {
        level = std::min (level + fadeStep, 1.0f);
    }
    else
    {
        // Never below 0: a negative level would turn the output's sign for a block.
        level = std::max (level - fadeStep, 0.0f);
        stopping = level <= 0.0f;
    }

    normalisationSum += fastInverseSqrt (p.q + 1.0f);
    return true;
}

void FilteredTap::begin (const Parameters& p, int ordinal, int numRunning, float speed, int64_t fraction,
                         TapLanes::Lane* lanes, float* rows, float* feedbackRows) noexcept
{
    lastParameters = p;

    const auto numChannels = filters.size();
    if (numChannels == 0)
        return;

    // The delay glides to its target over the block.
    const auto target = std::max (p.delay, shortestDelay);
    const auto delayStep = (target - delayPosition) / blockSize;

    // A new grain's phase increment (a grain is G / 2 samples long and fades over all of it), its
    // smallest start offset (G + 1 samples) and the tape's advance per output sample.
    const auto grainLength = std::max (p.grainLength, 2.0f);
    const auto newIncrement = (uint32_t) (2u * (uint32_t) (twoTo32 / grainLength) - 1u);
    const auto shortestStart = (int64_t) (grainLength * twoTo32) + oneSample;
    const auto advance = (int64_t) (-speed * twoTo32);

    // Every channel follows the same grains: their reads are placed once for the block.
    const auto& firstLine = tapeView[0];
    const auto size = firstLine.getSize();
    const auto presentIndex = firstLine.index (firstLine.present());

    std::array<std::array<int64_t, blockSize>, 2> positions;
    std::array<uint32_t, blockSize> phases;
    // Bit n: a grain starts at sample n.
    uint64_t starts = 0;

    for (int n = 0; n < blockSize;)
    {
        // The samples before the phase wraps go on in the grains they are in.
        const auto increment = std::max (grainIncrement, previousGrainIncrement);
        const auto untilWrap = increment == 0 ? ~uint64_t { 0 } : (uint64_t) (0xFFFFFFFFu - grainPhase) / increment + 1;
        const auto run = (int) std::min (untilWrap - 1, (uint64_t) (blockSize - n));

        for (int m = 0; m < run; ++m)
        {
            phases[(size_t) (n + m)] = grainPhase + (uint32_t) (m + 1) * increment;
            // Within a grain both heads move one tape sample per output sample.
            positions[0][(size_t) (n + m)] = grainPosition + fraction - m * oneSample;
            positions[1][(size_t) (n + m)] = previousGrainPosition + fraction - m * oneSample;
        }
        grainPhase += (uint32_t) run * increment;
        grainPosition -= run * oneSample;
        previousGrainPosition -= run * oneSample;
        n += run;

        if (n == blockSize)
            break;

        // A new grain: the current one goes on as the previous one.
        grainPhase += increment;
        starts |= uint64_t { 1 } << n;
        previousGrainPosition = grainPosition;
        grainPosition = std::max (delayPosition + n * delayStep, shortestStart) + n * advance;
        previousGrainIncrement = grainIncrement;
        grainIncrement = newIncrement;

        phases[(size_t) n] = grainPhase;
        positions[0][(size_t) n] = grainPosition + fraction;
        positions[1][(size_t) n] = previousGrainPosition + fraction;
        grainPosition -= oneSample;
        previousGrainPosition -= oneSample;
        ++n;
    }

    for (size_t n = 0; n < (size_t) blockSize; ++n)
        plan.crossfade[n] = smoothstep ((float) phases[n] * inverseTwoTo32);

    // Within a grain, eight neighbouring samples read eight neighbouring places on the tape with
    // the same fraction; a grain's start or the tape's end breaks a group into single reads.
    for (size_t head = 0; head < 2; ++head)
    {
        const auto& at = positions[head];
        for (int g = 0; g < TapLanes::numGroups; ++g)
        {
            const auto first = (size_t) (g * TapLanes::numLanes);
            const auto even = ((starts >> (first + 1)) & 0x7Fu) == 0;

            const auto read = TapLanes::locate (at[first], presentIndex, size);
            const auto start = (int64_t) read.index[0];
            if (even && start >= 3 && start + TapLanes::numLanes <= (int64_t) size)
            {
                plan.start[head][(size_t) g] = start;
                plan.fraction[head][(size_t) g] = read.fraction;
                continue;
            }

            plan.start[head][(size_t) g] = -1;
            for (size_t k = 0; k < (size_t) TapLanes::numLanes; ++k)
                plan.reads[head][first + k] = TapLanes::locate (at[first + k], presentIndex, size);
        }
    }

    delayPosition += blockSize * delayStep;
    // The write head moved on by 64 x speed samples.
    grainPosition -= blockSize * advance;
    previousGrainPosition -= blockSize * advance;

    TapLanes::readTape (plan, tapeView.data(), numChannels, rows);

    computeChannelWeights (ordinal, numRunning, p.spread, numChannels, channelWeights.data());

    // Set once per block, the same for every channel.
    const auto damping = 1.0f / p.q;
    const auto outputScale = 1.0f + damping;

    // Each ramp moves halfway to its target per block; the last block of a fade-out ends at 0.
    const auto rampLength = 2.0f * (float) blockSize;
    const auto feedbackTarget = stopping ? 0.0f : p.feedback / p.q;
    feedbackRamp.increment = (feedbackTarget - feedbackRamp.current) / rampLength;

    StateVariableFilter coefficients;
    coefficients.setCoefficients (p.cutoff, damping);

    for (int c = 0; c < numChannels; ++c)
    {
        auto& filter = filters[c];
        filter.g = coefficients.g;
        filter.k = coefficients.k;
        filter.a1 = coefficients.a1;

        auto& ramp = gainRamps[c];
        const auto gainTarget = stopping ? 0.0f : channelWeights[c] * p.gain * level;
        ramp.increment = (gainTarget - ramp.current) / rampLength;

        lanes[c] = TapLanes::Lane { &filter,
                                    rows + blockSize * c,
                                    feedbackRows + blockSize * c,
                                    ramp.current,
                                    ramp.increment,
                                    &ramp.current,
                                    feedbackRamp.current,
                                    feedbackRamp.increment,
                                    &feedbackRamp.current,
                                    outputScale,
                                    stopping };
    }
}

void FilteredTap::finish (const float* rows, const float* feedbackRows, const IOBuffers<Float, 64>::Channels& wet,
                          DynBuffer<Float>& feedback) noexcept
{
    for (int c = 0; c < filters.size(); ++c)
    {
        auto* out = wet[c];
        auto* fb = feedback[c];
        const auto* row = rows + blockSize * c;
        const auto* fed = feedbackRows + blockSize * c;
        for (int n = 0; n < blockSize; ++n)
        {
            fb[n] -= fed[n];
            out[n] += row[n];
        }
    }
}

} // namespace tep::time
