#pragma once

#include "model/DelayLine.h"
#include "model/DynArray.h"
#include "units/StateVariableFilter.h"

#include <array>
#include <cstdint>

namespace tep::time
{

// The per-sample work of the time unit's taps, eight channel rows side by side in vector lanes;
// the widest vector unit the processor has is chosen when the program loads. Every lane does the
// arithmetic of one channel alone in the same order, so the result does not depend on which rows
// share a pass.
//
// A tap's block is one row of 64 samples per channel: readTape fills the rows with the tape as
// the tap's two grains read it (along the samples: within a grain the reads of neighbouring
// samples are neighbours on the tape), then run takes eight rows at a time, of one tap or of
// several, through their band-passes and gain ramps.
//
// Made on the message thread for a number of channels; used on the audio thread, where nothing
// allocates.
class TapLanes
{
public:
    static constexpr int blockSize = 64;
    static constexpr int numLanes = 8;
    static constexpr int numGroups = blockSize / numLanes;

    // Where one read of the tape falls: the four samples of the cubic, newest first, and the
    // fraction between the second and the third.
    struct TapeRead
    {
        std::array<uint32_t, 4> index;
        float fraction;
    };

    // The tape read at offset + fraction (32.32 samples behind the present, whose index is
    // given): the samples at whole offsets k, k + 1, k + 2 and k + 3 behind it, with k the
    // offset's floor.
    static TapeRead locate (int64_t position, uint32_t presentIndex, uint32_t size) noexcept;

    // How a tap reads the tape in a block, through its current grain (head 0) and the one that
    // fades out (head 1).
    struct ReadPlan
    {
        // Per head and group of eight samples: the index of the newest of the four samples the
        // group's first sample reads, when the group reads neighbouring samples without wrapping
        // round the tape's end (its fraction is then the same for all eight); -1 when the group
        // is read sample by sample from `reads`.
        std::array<std::array<int64_t, numGroups>, 2> start;
        std::array<std::array<float, numGroups>, 2> fraction;
        std::array<std::array<TapeRead, blockSize>, 2> reads;
        // The weight of head 0, per sample.
        std::array<float, blockSize> crossfade;
    };

    // One row's block through a band-pass and its ramps.
    struct Lane
    {
        StateVariableFilter* filter = nullptr;
        // In: the tape reads. Out: what the row adds to its wet output.
        float* row = nullptr;
        // Out: what the row takes from its feedback.
        float* feedbackRow = nullptr;
        // The gain ramp from `gain` by its increment per sample; where it ends after the block
        // goes to gainEnd.
        float gain = 0.0f;
        float gainIncrement = 0.0f;
        float* gainEnd = nullptr;
        // The same for the feedback ramp (the rows of a tap share one; they may run in different
        // passes, so each starts from the value before the block).
        float feedback = 0.0f;
        float feedbackIncrement = 0.0f;
        float* feedbackEnd = nullptr;
        float outputScale = 0.0f;
        // The last block of a fade-out: both ramps fall from where they are to exactly 0 on the
        // last sample, and end at 0.
        bool stopping = false;
    };

    // Room for the rows of taps x numChannels lanes, with spare lanes to fill a pass. Throws
    // std::bad_alloc. Message thread.
    TapLanes (int numChannels, int taps);

    // Rows (numChannels x 64 samples, channel c at 64 c) read from the channels' tape lines as
    // the plan says, head 0 weighted by the crossfade and head 1 by its complement.
    static void readTape (const ReadPlan& plan, const DelayLine* lines, int numChannels, float* rows) noexcept;

    // Runs count lanes (any number), eight at a time.
    void run (const Lane* lanes, int count) noexcept;

    // The storage of the taps' rows: tap t's channel c at 64 (t numChannels + c).
    DynArray<float> rows, feedbackRows;
    DynArray<Lane> lanes;

private:
    StateVariableFilter spareFilter;
    std::array<float, blockSize> spareRow {}, spareFeedbackRow {};
    float spareGain = 0.0f, spareFeedback = 0.0f;
};

} // namespace tep::time
