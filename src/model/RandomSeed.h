#pragma once

#include <atomic>
#include <cstdint>

namespace tep
{

// The process-wide seed that every randomisation draws from.
extern std::atomic<uint32_t> randomSeed;

// Draws the seed once from the system's random device; later calls do nothing.
void initialiseRandomSeed();

// The linear congruential step of the seed.
constexpr uint32_t nextRandom (uint32_t x) noexcept
{
    return x * 1664525u + 1013904223u;
}

// Advances the shared seed by one step and returns the new value. Lock-free: two simultaneous
// draws may return the same value, which is harmless for randomisation.
inline uint32_t drawRandom() noexcept
{
    const auto next = nextRandom (randomSeed.load (std::memory_order_relaxed));
    randomSeed.store (next, std::memory_order_relaxed);
    return next;
}

// A draw turned into a number in [0, 1).
inline float drawUnitRandom() noexcept
{
    return (float) drawRandom() * 2.3283064e-10f;
}

} // namespace tep
