#pragma once

#include "engine/Buffers.h"
#include "model/DynArray.h"
#include "model/Float.h"
#include "model/MinMaxRing.h"
#include "model/Notifier.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tep
{

// Carries the waveform of several channels from the thread that produces the samples to the
// waveform views: one min/max ring per channel, whose cursors each push refreshes for the
// readers, and a Notifier that tells the views to repaint. A triggered feed (the oscilloscope's)
// also records triggers in the rings and raises the flags of its registered readers.
//
// Two try-locks, each an int32 taken by one compare-and-swap from 0 to 1: `busy` guards what the
// writer publishes for readers (the cursors and the trigger records), `readersBusy` the list of
// reader flags. The writer only ever tries them and skips that publication when one is taken.
class ScopesProcessor
{
public:
    // A reader's hold on one of the two locks (message thread): spins until it takes it. The
    // writer holds a lock only for a few stores, so the wait is short.
    class Hold
    {
    public:
        explicit Hold (std::atomic<int32_t>& lockToTake) noexcept;
        ~Hold();

        Hold (const Hold&) = delete;
        Hold& operator= (const Hold&) = delete;

    private:
        std::atomic<int32_t>& lock;
    };

    // numChannels rings, each of the given capacity and number of levels (see MinMaxRing), of
    // samples at the given rate in Hz.
    ScopesProcessor (int numChannels, int capacity, int numLevels, float sampleRate);
    ~ScopesProcessor();

    // Appends the block's samples, channel c to ring c, then publishes every ring's write state
    // to its cursors and raises the notifier. The block holds at least as many channels as
    // there are rings. Never blocks or allocates: when another push is publishing, this one
    // only appends, and the next push publishes its samples.
    void push (const DynBuffer<Float>& block) noexcept;

    // For writers that append to the rings themselves: publishes every ring's write state to its
    // cursors and raises the notifier, unless a reader holds `busy` (the next call publishes).
    // Never blocks or allocates.
    void publish() noexcept;

    // Writer's thread: records a trigger at the position (samples before the newest one, with 32
    // fractional bits) in every level of every ring, then raises every reader's flag (release).
    // Returns false, recording nothing, when `busy` is taken; the flags stay as they are when
    // `readersBusy` is. Never blocks or allocates.
    bool recordTrigger (int64_t position) noexcept;

    // Message thread. A reader's flag is raised at each recorded trigger; the reader clears it
    // (exchanging it with false) and must be removed before the flag goes. Waits for a raise in
    // progress.
    void addReader (std::atomic<bool>& flag);
    void removeReader (std::atomic<bool>& flag);

    // Zeroes every ring, then, when one try of the busy flag succeeds, re-arms every ring's
    // cursors and raises the notifier, so that the views start again from the cleared history;
    // returns whether it did. While no push runs (the caller holds the writer's lock). Never
    // allocates or waits. With rewind, the rings start again as new ones (MinMaxRing::rewind).
    bool clear (bool rewind = false) noexcept;

    int numChannels() const noexcept { return rings.size(); }

    DynArray<MinMaxRing> rings;
    Notifier notifier;
    // 1 while a push publishes the cursors or a trigger is recorded, or while a reader copies
    // them; taken with one try by the writer, never waited for.
    std::atomic<int32_t> busy { 0 };
    // 1 while the reader flags are raised or the list changes.
    std::atomic<int32_t> readersBusy { 0 };
    std::vector<std::atomic<bool>*> readers;
    // The rate of the pushed samples, in Hz: the views' time axis.
    float sampleRate;
    // The channel that triggers the feed, written by the view that chooses it.
    std::atomic<int32_t> triggerChannel { 0 };

    ScopesProcessor (const ScopesProcessor&) = delete;
    ScopesProcessor& operator= (const ScopesProcessor&) = delete;
};

} // namespace tep
