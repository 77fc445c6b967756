#include "ui/Levels.h"

#include "model/FiniteGuard.h"

#include <algorithm>
#include <array>

namespace tep
{

namespace
{
constexpr int blockSize = 64;
constexpr int lanes = 4;

// 640 / sr per 64-sample block: a time constant of about 0.1 s.
float blockCoefficient (float sampleRate) noexcept
{
    return 640.0f / sampleRate;
}

void accumulateChannel (Levels& levels, const Float* x) noexcept
{
    // Four independent lanes, so the compiler can keep them in one vector register each.
    std::array<float, lanes> peaks {}, sums {};
    for (int i = 0; i < blockSize; i += lanes)
    {
        for (int j = 0; j < lanes; ++j)
        {
            const auto sample = x[i + j];
            peaks[(size_t) j] = std::max (peaks[(size_t) j], std::abs (sample));
            sums[(size_t) j] += sample * sample;
        }
    }

    const auto blockPeak = std::max (std::max (peaks[0], peaks[1]), std::max (peaks[2], peaks[3]));
    const auto blockMeanSquare = ((sums[0] + sums[1]) + (sums[2] + sums[3])) * (1.0f / (float) blockSize);

    const auto previousMax = levels.maxPeak.load (std::memory_order_relaxed);
    const auto newMax = std::max (previousMax, blockPeak);

    // The followers would keep a NaN or an infinity for good: such a block is silence to them.
    // The maximum peak may show it until it is reset.
    levels.meanSquare += levels.rmsCoefficient * (finiteOrSilence (blockMeanSquare) - levels.meanSquare);
    const auto newRms = std::sqrt (levels.meanSquare);

    const auto d = finiteOrSilence (blockPeak) - levels.peakFollower;
    levels.peakFollower += d * (d > 0.0f ? levels.riseCoefficient : levels.fallCoefficient);

    const bool peakChanged = levels.peakFollower != levels.peak.load (std::memory_order_relaxed);
    const bool rmsChanged = newRms != levels.rms.load (std::memory_order_relaxed);
    const bool maxChanged = newMax != previousMax;

    if (! (peakChanged || rmsChanged || maxChanged))
        return;

    levels.peak.store (levels.peakFollower, std::memory_order_relaxed);
    levels.rms.store (newRms, std::memory_order_relaxed);

    // A reset may have stored 0 since the maximum was read: only replace the value that was read,
    // otherwise start again from this block's peak, so that the reset is never undone.
    if (maxChanged)
    {
        auto expected = previousMax;
        auto desired = newMax;
        while (! levels.maxPeak.compare_exchange_weak (expected, desired, std::memory_order_relaxed))
            desired = std::max (expected, blockPeak);
    }

    levels.changed.notify();
}
} // namespace

Levels::Levels (float sampleRate) noexcept
    : rmsCoefficient (blockCoefficient (sampleRate)),
      fallCoefficient (blockCoefficient (sampleRate))
{
}

void Levels::resetMaxPeak() noexcept
{
    maxPeak.store (0.0f, std::memory_order_relaxed);
    changed.notify();
}

void Levels::resetToSilence() noexcept
{
    meanSquare = 0.0f;
    peakFollower = 0.0f;
    rms.store (0.0f, std::memory_order_relaxed);
    peak.store (0.0f, std::memory_order_relaxed);
    maxPeak.store (0.0f, std::memory_order_relaxed);
    changed.notify();
}

void accumulatePeaks (int numChannels, Levels* levels, const Float* samples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        accumulateChannel (levels[c], samples + (std::ptrdiff_t) blockSize * c);
}

} // namespace tep
