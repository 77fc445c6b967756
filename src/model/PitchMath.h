#pragma once

#include <cmath>

namespace tep
{

// The frequency of MIDI pitch 0 (C-1); pitches count semitones from it, 60 being middle C.
inline constexpr float pitchZeroHertz = 8.175799f;

inline float pitchOfFrequency (float hertz) noexcept
{
    return 12.0f * std::log2 (hertz / pitchZeroHertz);
}

inline float frequencyOfPitch (float pitch) noexcept
{
    return pitchZeroHertz * std::exp2 (pitch / 12.0f);
}

} // namespace tep
