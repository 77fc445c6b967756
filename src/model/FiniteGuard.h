#pragma once

#include "model/Float.h"

#include <cmath>

namespace tep
{

// One NaN or infinite sample that reaches state kept across blocks (a follower, a filter memory,
// a feedback loop) would stay there for good. Where such state is fed, values that are not finite
// numbers are read as silence. Safe on the audio thread.

inline float finiteOrSilence (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

// Copies count samples, each one that is not a finite number as 0.
inline void copyFinite (const Float* source, Float* destination, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        destination[i] = finiteOrSilence (source[i]);
}

} // namespace tep
