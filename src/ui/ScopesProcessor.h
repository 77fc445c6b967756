#pragma once

#include "engine/Buffers.h"
#include "model/DynArray.h"
#include "model/Float.h"
#include "model/MinMaxRing.h"
#include "model/Notifier.h"

#include <atomic>
#include <cstdint>

namespace tep
{

// Carries the waveform of several channels from the thread that produces the samples to the
// waveform views: one min/max ring per channel, whose cursors each push refreshes for the
// readers, and a Notifier that tells the views to repaint.
class ScopesProcessor
{
public:
    // numChannels rings, each of the given capacity and number of levels (see MinMaxRing).
    ScopesProcessor (int numChannels, int capacity, int numLevels);
    ~ScopesProcessor();

    // Appends the block's samples, channel c to ring c, then publishes every ring's write state
    // to its cursors and raises the notifier. The block holds at least as many channels as
    // there are rings. Never blocks or allocates: when another push is publishing, this one
    // only appends, and the next push publishes its samples.
    void push (const DynBuffer<Float>& block) noexcept;

    // Zeroes every ring, then, when one try of the busy flag succeeds, re-arms every ring's
    // cursors and raises the notifier, so that the views start again from the cleared history;
    // returns whether it did. While no push runs (the caller holds the writer's lock). Never
    // allocates or waits.
    bool clear() noexcept;

    int numChannels() const noexcept { return rings.size(); }

    DynArray<MinMaxRing> rings;
    Notifier notifier;
    // 1 while a push publishes the cursors; taken with one try, never waited for.
    std::atomic<int32_t> busy { 0 };

    ScopesProcessor (const ScopesProcessor&) = delete;
    ScopesProcessor& operator= (const ScopesProcessor&) = delete;
};

} // namespace tep
