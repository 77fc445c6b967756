#pragma once

#include "engine/Buffers.h"
#include "model/Float.h"
#include "model/ParameterListener.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace tep
{

class Document;
class ScopesProcessor;

namespace viz
{

// Decides, block by block, when the oscilloscope refreshes and where its trace is anchored, in one
// of three modes ("trigger_source"): once per period of the signal found by a running
// autocorrelation, at the rate of "trigger_freq", or when the trigger channel rises through
// "trigger_threshold". A trigger is recorded in every scope ring with its position: samples
// before the end of the block, with 32 fractional bits.
//
// The autocorrelation works on the trigger channel decimated by 4, in fixed point with 24
// fractional bits, over the last 1536 decimated samples for lags 0 to 511 (one lag is 4 samples).
// Mode changes keep all state: the autocorrelation only runs in its own mode and resumes where it
// stopped.
class ScopeTriggerProcessor
{
public:
    static constexpr int blockSize = 64;
    static constexpr int decimation = 4;
    static constexpr int historySize = 2048;
    static constexpr uint32_t historyMask = historySize - 1;
    static constexpr int windowSize = 1536; // decimated samples summed per lag
    static constexpr int numLags = 512;
    static constexpr int fractionBits = 24; // of the autocorrelation's fixed point

    using Frame = std::array<int64_t, numLags>;

    // Applies the three trigger parameters' current values at once; afterwards they follow on the
    // thread that changes them (callbacks only store atomics). Message thread.
    ScopeTriggerProcessor (Document& document, ProcessorSettings settings);

    // Audio thread, once per block: the trigger channel's 64 samples. When a trigger fires, records
    // it in the scope feed's rings and wakes their readers, and returns its position; at most one
    // trigger per block. Never waits or allocates.
    std::optional<int64_t> process (const Float* block, ScopesProcessor& scopes) noexcept;

    // The phase advance per sample for a trigger frequency: f 2^32 / sampleRate in float, truncated,
    // limited to the unsigned 32-bit range.
    static uint32_t frequencyIncrementFor (float frequency, float sampleRate) noexcept;

    // Audio thread, the decimator's integrators and combs (two's-complement wrap-around).
    int64_t integrator1 = 0, integrator2 = 0;
    int64_t comb1 = 0, comb2 = 0;

    std::array<int32_t, blockSize> fixedBlock {};
    std::array<int32_t, blockSize / decimation> decimated {};
    // Decimated samples; the newest at writeIndex & historyMask.
    std::array<int32_t, historySize> history {};
    uint64_t writeIndex = historyMask;
    // Sum of x[m] x[m + j] over the window, 24 fractional bits.
    Frame acf {};

    // The autocorrelation view's own copy of a frame; the audio thread never touches it.
    Frame viewFrame {};
    // Published frames: the audio thread writes acfFrames[frameIndex] after every block of the
    // autocorrelation mode; the view takes the other one by flipping frameIndex.
    std::array<Frame, 2> acfFrames {};
    std::atomic<int> frameIndex { 0 };

    const float sampleRate;
    const float lagRate; // lags per second

    // In lags, fractional; written by the autocorrelation view. 0 or below: every block triggers.
    std::atomic<float> period { 0.0f };
    std::atomic<int> mode { 2 };
    std::atomic<float> threshold { 0.0f };
    float previousDelta = 0.0f; // last examined sample minus the threshold
    uint32_t frequencyPhase = 0;
    std::atomic<uint32_t> frequencyIncrement { 0 };
    uint32_t periodPhase = 0;
    std::atomic<uint32_t> periodIncrement { 0 };

private:
    std::optional<int64_t> autocorrelate (const Float* block) noexcept;
    std::optional<int64_t> risingEdge (const Float* block) noexcept;
    void decimate() noexcept;
    void correlate (int32_t sample) noexcept;

    ParameterListener listener;
};

} // namespace viz
} // namespace tep
