#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace tep
{

// Hands the newest value of T from the audio thread to the message thread. The writer fills
// `current`, then publishes it into the slot the reader is not using; it never waits and never
// locks. Readers take the latest complete value under a mutex that only they use. A publish made
// before the reader took the previous one overwrites it, so the reader always sees the latest.
// The copy into a slot is T's copy assignment, which may copy only the part that is in use.
template <typename T>
class ExchangeBuffer
{
public:
    // Bits of `state`.
    static constexpr uint64_t slotBit = 1;  // the slot the writer fills next
    static constexpr uint64_t busyBit = 2;  // the writer is copying
    static constexpr uint64_t newDataBit = 4; // a slot holds data the reader has not taken

    // The reader's hold on one slot: the slot stays unchanged while this lives.
    class ScopedRead
    {
    public:
        const T& get() const noexcept { return *slot; }
        const T* operator->() const noexcept { return slot; }
        const T& operator*() const noexcept { return *slot; }

    private:
        friend class ExchangeBuffer;
        ScopedRead (std::unique_lock<std::mutex> lockToHold, const T& slotToRead)
            : lock (std::move (lockToHold)), slot (&slotToRead)
        {
        }

        std::unique_lock<std::mutex> lock;
        const T* slot;
    };

    // Writer (audio thread): copies `current` into the free slot and flags it as new.
    void publish() noexcept
    {
        const auto s = state.fetch_or (busyBit, std::memory_order_acquire);
        const auto slot = s & slotBit;
        slots[(size_t) slot] = current;
        state.store (slot | newDataBit, std::memory_order_release);
    }

    // Reader (message thread): the latest published value, or the one taken last time when
    // nothing new came. Waits only while the writer is copying into the slot being taken.
    ScopedRead read()
    {
        std::unique_lock<std::mutex> lock (mutex);
        auto s = state.load (std::memory_order_acquire);

        if ((s & newDataBit) != 0)
        {
            // Hand the writer the other slot and clear the flags, once the writer is not busy.
            for (;;)
            {
                auto expected = s & ~busyBit;
                if (state.compare_exchange_weak (expected, (~s) & slotBit, std::memory_order_acq_rel,
                                                 std::memory_order_acquire))
                {
                    s = (~s) & slotBit;
                    break;
                }
                s = expected;
            }
        }

        return ScopedRead (std::move (lock), slots[(size_t) ((~s) & slotBit)]);
    }

    // The writer's working copy: the audio thread's own, never read by readers.
    T current {};

    std::atomic<uint64_t> state { 0 };
    std::array<T, 2> slots {};

private:
    std::mutex mutex;
};

} // namespace tep
