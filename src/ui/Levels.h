#pragma once

#include "model/Float.h"
#include "model/Notifier.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace tep
{

// Levels below this (2^-19, about -114.4 dB) are shown as silence.
inline constexpr float silenceThreshold = 1.9073486e-6f;

// A linear level in decibels as the displays show it: minus infinity below silenceThreshold.
inline float levelToDecibels (float level) noexcept
{
    if (! (level >= silenceThreshold))
        return -std::numeric_limits<float>::infinity();

    return 6.0206f * std::log2 (level);
}

// The level record of one metered channel. The audio thread folds every 64-sample block into it
// (accumulatePeaks); the meters load the three published values when `changed` was raised.
struct Levels
{
    // Made with the processor that owns the record, for its sample rate.
    explicit Levels (float sampleRate) noexcept;

    // Message thread: the maximum peak starts again from the next block.
    void resetMaxPeak() noexcept;
    // While no block runs (the device stopped): everything falls to silence at once, and the
    // meters are told.
    void resetToSilence() noexcept;

    Notifier changed;

    // Published, linear.
    std::atomic<float> rms { 0.0f };
    std::atomic<float> peak { 0.0f };
    std::atomic<float> maxPeak { 0.0f };

    // Audio thread only.
    float meanSquare = 0.0f;
    float rmsCoefficient;
    float peakFollower = 0.0f;
    float riseCoefficient = 1.0f;
    float fallCoefficient;

    Levels (const Levels&) = delete;
    Levels& operator= (const Levels&) = delete;
};

// Audio thread, once per block: folds numChannels blocks of 64 samples (channel c from
// samples + 64 * c) into levels[0 .. numChannels - 1] and raises `changed` of every record whose
// published values moved. Never waits or allocates.
void accumulatePeaks (int numChannels, Levels* levels, const Float* samples) noexcept;

} // namespace tep
