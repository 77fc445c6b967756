#pragma once

#include "model/DynArray.h"
#include "model/LazyZeroAllocator.h"

#include <atomic>
#include <cstdint>

namespace tep
{

// The recent history of one signal at several time resolutions at once: level k holds one
// (minimum, maximum) pair per 2^k samples, so a waveform view can draw any zoom level without
// touching raw samples. One writer at a time, no lock; readers go through the cursors.
class MinMaxRing
{
public:
    // Aligned as a whole so that one machine move stores or loads it (see storePair).
    struct alignas (8) Pair
    {
        float min = 0.0f;
        float max = 0.0f;
    };

    // Lazily zeroed: a ring sized for a long history costs memory only as far as it is written.
    using Pairs = DynArray<Pair, LazyZeroAllocator<Pair>>;

    // A reader on another thread may load a pair while the writer stores over it (the oldest ones,
    // as the ring wraps): both go through these relaxed atomic accesses of the whole pair, plain
    // moves on the machine, so a reader sees the old pair or the new one, never a mix.
    static Pair loadPair (const Pair& pair) noexcept
    {
        // The storage is never const: only this view of it is.
        return std::atomic_ref<Pair> (const_cast<Pair&> (pair)).load (std::memory_order_relaxed);
    }
    static void storePair (Pair& pair, Pair value) noexcept
    {
        std::atomic_ref<Pair> (pair).store (value, std::memory_order_relaxed);
    }

    struct Level
    {
        Pairs pairs;
        // Grows by one per stored pair; the newest pair is at writePosition mod size.
        int64_t writePosition = 0;
        // writePosition at the last clear (or when the ring was made): later pairs may be non-zero.
        int64_t clearedPosition = 0;
        // writePosition mod size, kept alongside so that a push needs no division.
        int32_t writeIndex = 0;
        // The writer's copy of the pair at writeIndex: a push starts from it without reading the
        // ring, whose lines are long out of the cache by then.
        Pair newest;
    };

    // A reader's copy of a level's write state, viewing the level's storage.
    struct Cursor
    {
        Pairs pairs;
        int64_t writePosition = 0;
        int64_t readPosition = 0;
    };

    // A level's write state as a trigger found it, with the trigger's position: samples before
    // the newest one with 32 fractional bits, divided by the samples per pair of the level
    // (shifted right by the level's index). Empty until the first trigger.
    struct TriggerRecord
    {
        // Cleared by every trigger; a reader may set it once it has drawn from the record.
        bool taken = false;
        Pairs pairs; // a view of the level's storage: its capacity and pairs
        int64_t writePosition = 0;
        int64_t position = 0;
    };

    // Level i holds capacity >> i pairs. numLevels is at most 31 and capacity at least
    // 2^(numLevels - 1), so that every level holds at least one pair.
    MinMaxRing (int capacity, int numLevels);

    MinMaxRing (MinMaxRing&&) noexcept = default;
    MinMaxRing& operator= (MinMaxRing&&) noexcept = default;

    // Appends samples. Audio thread: never allocates.
    void push (int numSamples, const float* samples) noexcept;

    // Appends exactly 64 samples.
    void pushBlock (const float* samples) noexcept;

    // Copies every level's write state into its cursor and rewinds the cursor's read position,
    // for the thread that publishes snapshots to readers. Never allocates.
    void snapshotCursors() noexcept;

    // Fills every level's trigger record from its write state and the position (samples with 32
    // fractional bits) shifted right by the level's index. For the writer, under whatever lock its
    // readers take to copy the records. Never allocates.
    void recordTrigger (int64_t position) noexcept;

    // Sets every pair of every level to (0, 0), touching only the pairs stored since the last
    // clear; write positions and cursors stay. Only while no push runs (the writer's own thread,
    // or under the writer's lock). Never allocates.
    void clear() noexcept;
    // Back to the state of a new ring: clear, and the next sample is the first of every level
    // again, stored where a new ring stores it (untouched storage stays untouched). The cursors
    // keep their copies until the next snapshotCursors. The same conditions as clear.
    void rewind() noexcept;

    int numLevels() const noexcept { return levels.size(); }

    DynArray<Level> levels;
    uint32_t counter = 0;
    uint32_t mask = 0;
    DynArray<Cursor> cursors;
    DynArray<TriggerRecord> triggers;

private:
    static_assert (std::atomic_ref<Pair>::is_always_lock_free);

    // At most 64 samples.
    void pushRun (int numSamples, const float* samples) noexcept;
};

} // namespace tep
