#pragma once

#include "model/DynArray.h"

#include <cstdint>

namespace tep
{

// One channel's circular sample buffer, written a block at a time, with a crossfaded restart.
//
// Positions are write counts: unsigned 64-bit numbers that grow by one per sample written and
// never wrap in practice; count n lives at data[n mod size] (unsigned remainder). The most recent
// sample is at writeCount, and a line starts with writeCount = size - 1 over zeros.
//
// A restart over L samples rewrites the last L positions instead of writing after them: for the
// next L samples writeCount stays put, each new sample x is blended into the next of those
// positions as x + (old - x) × g, g falling from 1 towards 0 (restartGain × 2^-32, less restartStep
// per sample), and the line's present, writeCount - restartRemaining, moves on by one per sample
// as usual. Readers therefore address the line relative to present(), which equals writeCount
// while no restart runs. Once the L samples are written, writing goes on after them.
//
// Made and sized on the message thread (a DynArray<DelayLine> (count, size) makes count lines);
// written and read on the audio thread only, where nothing allocates, locks or waits. A view of
// the lines (DynArray::view) lets voices read them without owning them.
class DelayLine
{
public:
    // A line of `size` zeroed samples; std::invalid_argument when size is below 1, std::bad_alloc
    // when the samples cannot be had.
    explicit DelayLine (int size);

    DelayLine (DelayLine&&) noexcept = default;
    DelayLine& operator= (DelayLine&&) noexcept = default;

    // Starts a restart over `length` samples (see above); a restart over 0 changes nothing. A
    // restart that is still running is replaced. Audio thread.
    void restart (uint32_t length) noexcept;

    // Writes n samples, oldest first, through a running restart where there is one; nothing for n
    // below 1. Audio thread.
    void write (const float* samples, int n) noexcept;

    // The write count of the line's present (the newest sample readers see).
    uint64_t present() const noexcept { return writeCount - restartRemaining; }
    // The sample at a write count (any count: taken modulo the size).
    float at (uint64_t count) const noexcept { return data[index (count)]; }
    uint32_t index (uint64_t count) const noexcept { return (uint32_t) (count % size); }

    uint32_t getSize() const noexcept { return size; }
    bool isRestarting() const noexcept { return restartRemaining != 0; }

    // The samples, owned by the line.
    DynArray<float> data;
    uint32_t size;
    // The write count of the most recent sample.
    uint64_t writeCount;
    // Samples of the running restart still to come; 0 while none runs.
    uint32_t restartRemaining = 0;
    // Weight of the old content in the next blended sample, unsigned 0.32 fixed point.
    uint32_t restartGain = 0xFFFFFFFFu;
    // What restartGain loses per sample: (2^32 - 1) / L.
    uint32_t restartStep = 0;
};

} // namespace tep
