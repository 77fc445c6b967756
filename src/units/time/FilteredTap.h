#pragma once

#include "engine/Buffers.h"
#include "engine/ModulatedValueReader.h"
#include "model/DelayLine.h"
#include "model/DynArray.h"
#include "units/StateVariableFilter.h"
#include "units/time/TapLanes.h"

#include <atomic>
#include <cstdint>

namespace tep
{

class ActiveParameter;
class Document;

namespace time
{

// One of the time unit's 32 taps: it reads the tape at its delay through two crossfaded grains,
// filters every channel with its own band-pass, spreads the result across the channels into the
// wet output and subtracts its band-passed signal, times the feedback amount, from the feedback
// buffer. Switching it off fades it out over 50 ms with the values of its last block on.
//
// Offsets on the tape are samples behind the write head in 32.32 fixed point (2^32 is one
// sample). Made on the message thread with the processor; prepare and process run on the audio
// thread. The editor reads, without locks, `running` and each reader's published value
// (getLastValue: minus infinity while the tap is off) and the `active` parameter.
class FilteredTap
{
public:
    // What a block of the tap plays.
    struct Parameters
    {
        float feedback = 0.0f;    // the feedback amount
        float grainLength = 2.0f; // samples: crossfade time x rate + 2
        float cutoff = 0.0f;      // cycles per sample
        int64_t delay = 0;        // 32.32 samples of tape
        float gain = 0.0f;        // linear
        float spread = 0.0f;      // 0 .. 1
        float q = 0.005f;         // resonance + 0.005
    };

    // A per-sample linear ramp.
    struct Ramp
    {
        float current = 0.0f;
        float increment = 0.0f;
    };

    static constexpr int blockSize = 64;
    static constexpr int64_t oneSample = int64_t { 1 } << 32;
    // No tap reads closer to the write head than this.
    static constexpr int64_t shortestDelay = 65 * oneSample;

    // Tap `index` (0 to 31) of a unit of numChannels channels reading the tape (a view of the
    // processor's lines, which outlive the tap). Its readers start switched off. Throws
    // std::bad_alloc when its state cannot be had, std::invalid_argument when the document lacks
    // one of its parameters. Message thread.
    FilteredTap (float sampleRate, int numChannels, Document& document, int index, DynArray<DelayLine> tapeView);

    FilteredTap (const FilteredTap&) = delete;
    FilteredTap& operator= (const FilteredTap&) = delete;

    // Every block, before any tap processes: follows the tap's switch, and when the tap runs this
    // block fills its parameters, adds 1 / sqrt(q + 1) to the normalisation sum and returns true.
    // Audio thread; never allocates.
    bool prepare (float& normalisationSum, Parameters& parameters) noexcept;

    // Every block for every running tap, in index order, in two steps around TapLanes::run, which
    // runs the lanes of one or more taps: begin moves the grains, reads the tape into the tap's
    // rows (one per channel, 64 floats each) and describes their lanes (as many as the tap has
    // channels); finish adds the filtered rows to the wet outputs and subtracts the feedback
    // rows from the feedback buffer (both with as many channels as the tap). ordinal is the tap's
    // among the numRunning running taps, speed the block's transport speed and fraction the
    // newest tape sample's fractional offset (32.32, 0 or negative). Audio thread; never
    // allocates.
    void begin (const Parameters& parameters, int ordinal, int numRunning, float speed, int64_t fraction,
                TapLanes::Lane* lanes, float* rows, float* feedbackRows) noexcept;
    void finish (const float* rows, const float* feedbackRows, const IOBuffers<Float, 64>::Channels& wet,
                 DynBuffer<Float>& feedback) noexcept;

    bool isRunning() const noexcept { return running.load (std::memory_order_acquire); }

    DynArray<DelayLine> tapeView;
    uint32_t grainPhase = 0xFFFFFFFFu;
    uint32_t grainIncrement = 0xFFFFFFFFu;
    uint32_t previousGrainIncrement = 0xFFFFFFFFu;
    int64_t grainPosition;
    int64_t previousGrainPosition;
    // The delay, ramped towards the target every block.
    int64_t delayPosition;
    const float sampleRate;
    // Level change per block: 50 ms from 1 to 0.
    const float fadeStep;
    ActiveParameter* const active;
    ModulatedValueReader feedbackReader, crossfadeTimeReader, delayReader, cutoffReader, gainReader, spreadReader,
        globalGainReader, delayScaleReader, transpositionReader, resonanceReader;
    bool wasActive = false;
    // The block's reads of the tape (begin's scratch).
    TapLanes::ReadPlan plan;
    // Each channel's band-pass; every channel gets the same coefficients once per block.
    DynArray<StateVariableFilter> filters;
    DynArray<float> channelWeights;
    DynArray<Ramp> gainRamps;
    // The feedback amount divided by q.
    Ramp feedbackRamp;
    // The fade, 0 .. 1.
    float level = 0.0f;
    // The level reached 0 in this fade-out block: its ramps end at 0 and the tap stops.
    bool stopping = false;
    // The tap sounds: on, or fading out.
    std::atomic<bool> running { false };
    Parameters lastParameters;
};

} // namespace time
} // namespace tep
