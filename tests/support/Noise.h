#pragma once

#include <cstdint>

namespace tep::test
{

// Repeatable noise in -1 .. 1, different for every channel and sample.
inline float noise (int channel, int sample)
{
    // Unsigned throughout: past sample 20505 the product no longer fits an int.
    auto x = (uint32_t) channel * 7919u + (uint32_t) sample * 104729u + 12345u;
    x = x * 1664525u + 1013904223u;
    x ^= x >> 15;
    x *= 2654435769u;
    return (float) (x >> 8) / 8388608.0f - 1.0f;
}

} // namespace tep::test
