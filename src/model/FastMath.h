#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bit>
#include <cstdint>

namespace tep
{

struct SinePoint
{
    float value;
    float difference;
};

// Lookup tables for per-sample code, filled once by initialiseFastMathTables.
extern std::array<uint32_t, 8192> exp2Table;
extern std::array<uint32_t, 1024> log2Table;
extern std::array<SinePoint, 1025> sineTable;

// Range of a modulation connection's depth: -2 to 2, skewed towards the centre.
extern const juce::NormalisableRange<float> scaleRange;

// Identifiers of the processor state tree.
namespace ids
{
extern const juce::Identifier DATA;
extern const juce::Identifier PARAM;
extern const juce::Identifier automation;
extern const juce::Identifier midi;
extern const juce::Identifier locked;
extern const juce::Identifier MODULATION;
extern const juce::Identifier name;
extern const juce::Identifier source;
extern const juce::Identifier scale;
} // namespace ids

// "∞" and "µ" in UTF-8.
extern const juce::String infinitySymbol;
extern const juce::String microSymbol;

void initialiseFastMathTables();

// About 2^y, the fraction taken at 13-bit resolution without interpolation.
inline float fastExp2 (float y) noexcept
{
    const auto u = (uint32_t) (int64_t) (y * 8388608.0f + 1065353216.0f);
    return std::bit_cast<float> ((u & 0xFF800000u) | (exp2Table[(u >> 10) & 0x1FFFu] & 0x7FFFFFu));
}

// About log2 of a positive, normal x, at 10-bit resolution of the fraction.
inline float fastLog2 (float x) noexcept
{
    const auto bits = std::bit_cast<uint32_t> (x);
    const auto exponent = (int32_t) ((bits >> 23) & 0xFFu) - 127;
    return (float) exponent + (float) log2Table[(bits >> 13) & 0x3FFu] * (1.0f / 8388608.0f);
}

// About 1 / sqrt(x) for a positive, normal x, without a division or a library call: the
// bit-level estimate refined by two Newton steps (relative error below 5e-6). Not for 0,
// negative or non-finite x. Any thread.
inline float fastInverseSqrt (float x) noexcept
{
    auto y = std::bit_cast<float> (0x5F3759DFu - (std::bit_cast<uint32_t> (x) >> 1));
    y = y * (1.5f - 0.5f * x * y * y);
    return y * (1.5f - 0.5f * x * y * y);
}

// 3t² - 2t³: from 0 at t = 0 to 1 at t = 1, flat at both ends; the shape of crossfades. Not
// clamped: t is expected in 0..1.
inline float smoothstep (float t) noexcept
{
    return t * t * (3.0f - 2.0f * t);
}

// t³ (6t² - 15t + 10): from 0 at t = 0 to 1 at t = 1, flat and without curvature at both ends.
// Not clamped: t is expected in 0..1.
inline float smootherstep (float t) noexcept
{
    return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
}

// Sine of a 32-bit phase, where 2^32 is a full turn.
inline float fastSine (uint32_t phase) noexcept
{
    const auto& point = sineTable[phase >> 22];
    const auto fraction = (float) (uint32_t) (phase << 10) * 2.3283064e-10f;
    return point.value + fraction * point.difference;
}

} // namespace tep
