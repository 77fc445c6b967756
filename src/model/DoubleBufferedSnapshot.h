#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tep
{

// A value one thread publishes and others copy, without the publisher ever waiting: two slots and
// a state word holding the index of the slot readers take next (bit 1), a writing flag (bit 2)
// and a new-data flag (bit 4). The publisher writes the slot readers do not hold and marks it new;
// a reader swaps the slots only while no write runs, so a copy is never torn. Readers take a
// mutex among themselves, which the publisher never touches. T is copied by assignment.
template <typename T>
class DoubleBufferedSnapshot
{
public:
    // The publishing thread (the audio thread): never blocks, locks or allocates.
    void publish (const T& value) noexcept
    {
        const auto old = state.fetch_or (writing, std::memory_order_acquire);
        slots[old & slotBit] = value;
        state.store ((old & slotBit) | newData, std::memory_order_release);
    }

    // Any other thread: the latest published value (the initial one before any).
    T read() const
    {
        const std::lock_guard lock (readers);
        auto s = state.load (std::memory_order_acquire);

        if ((s & newData) != 0)
        {
            for (;;)
            {
                auto expected = s & ~writing;
                const auto desired = ~s & slotBit;
                if (state.compare_exchange_weak (expected, desired, std::memory_order_acq_rel, std::memory_order_acquire))
                {
                    s = desired;
                    break;
                }

                // A write runs: it ends within a copy of T.
                if ((expected & writing) != 0)
                    std::this_thread::yield();
                s = expected;
            }
        }

        return slots[~s & slotBit];
    }

private:
    static constexpr uint32_t slotBit = 1, writing = 2, newData = 4;

    T slots[2] {};
    mutable std::atomic<uint32_t> state { 0 };
    mutable std::mutex readers;
};

} // namespace tep
