#pragma once

#include "model/Float.h"

#include <algorithm>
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

// Where signals enter the engine (the device's input, an audio file, each unit's input) they are
// also held within this bound: 96 dB above full scale, far beyond any real signal, yet squares and
// long sums of such samples stay far inside the float range, so no unit's arithmetic overflows.
inline constexpr float sampleLimit = 65536.0f;

// A sample as the engine takes it in: not a finite number, silence; beyond the bound, the bound.
inline float saneSample (float x) noexcept
{
    return std::isfinite (x) ? std::clamp (x, -sampleLimit, sampleLimit) : 0.0f;
}

// Copies count samples through saneSample; source and destination may be the same.
inline void copySane (const Float* source, Float* destination, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        destination[i] = saneSample (source[i]);
}

// Makes count samples sane in place.
inline void makeSane (Float* samples, int count) noexcept
{
    copySane (samples, samples, count);
}

} // namespace tep
