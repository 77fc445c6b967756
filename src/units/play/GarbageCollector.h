#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tep::play
{

// Keeps what the audio thread lets go of from being freed there. The audio thread never drops a
// shared pointer: it hands it over (retire), with its reference, into a ring of capacity slots,
// and a message-thread timer drops the ring's references once a second. What the last reference
// then frees, the Object and the shared pointer's own bookkeeping, is freed on the message thread,
// as is every Object whose last reference goes there (at once, with the standard deleter).
//
// The ring has one producer, the audio thread, and one consumer, the message thread. It holds
// capacity - 1 pointers between two sweeps (one slot tells full from empty); a producer that
// finds it full keeps what it holds and tries again later, so nothing is ever lost.
template <typename Object, int capacity>
class GarbageCollector : private juce::Timer
{
    static_assert (capacity >= 2);

public:
    static constexpr int sweepIntervalMs = 1000;

    // Message thread: the sweeps start.
    GarbageCollector() { startTimer (sweepIntervalMs); }

    // Message thread: the sweeps stop and whatever is queued goes.
    ~GarbageCollector() override
    {
        stopTimer();
        collect();
    }

    GarbageCollector (const GarbageCollector&) = delete;
    GarbageCollector& operator= (const GarbageCollector&) = delete;

    // The producer: whether a retire would be taken now. Stays true until this thread retires
    // something, since only the consumer makes room.
    bool hasRoom() const noexcept { return numFree() > 0; }

    // The producer: takes the pointer over (leaving it empty) unless the ring is full, in which
    // case it is left as it was and false comes back. An empty pointer needs no slot. Never
    // allocates, frees or waits.
    bool retire (std::shared_ptr<Object>& object) noexcept
    {
        if (object == nullptr)
            return true;

        if (numFree() <= 0)
            return false;

        const auto w = write.load (std::memory_order_relaxed);
        slots[(size_t) w] = std::move (object);
        write.store ((w + 1) % capacity, std::memory_order_release);
        return true;
    }

    // The consumer, message thread (the timer and the destructor): drops every queued reference.
    void collect() noexcept
    {
        const auto w = write.load (std::memory_order_acquire);
        auto r = read.load (std::memory_order_relaxed);
        while (r != w)
        {
            slots[(size_t) r].reset();
            r = (r + 1) % capacity;
        }
        read.store (r, std::memory_order_release);
    }

    // Any thread: how many references wait for the next sweep.
    int getNumQueued() const noexcept
    {
        const auto count = write.load (std::memory_order_acquire) - read.load (std::memory_order_acquire);
        return count < 0 ? count + capacity : count;
    }

private:
    void timerCallback() override { collect(); }

    int numFree() const noexcept { return capacity - 1 - getNumQueued(); }

    std::array<std::shared_ptr<Object>, (size_t) capacity> slots;
    std::atomic<int32_t> read { 0 }, write { 0 };
};

} // namespace tep::play
