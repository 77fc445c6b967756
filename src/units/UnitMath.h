#pragma once

#include <juce_core/juce_core.h>

namespace tep
{

// The arithmetic the units share. Pure functions: safe on any thread, never allocate.

// The channel weights of voice k of M on N channels. Voice k owns the channels c with
// (k mod N) == (c mod M): with fewer voices than channels a voice owns every M-th channel, with
// more voices than channels several voices share one. Owned channels get 1, the others spread²;
// then all are scaled so that their squares sum to 2 (one voice alone on one channel: √2; spread 1:
// √(2 / N) everywhere). spread in 0..1; k in 0..M-1; writes N weights. N and M must be above 0.
void computeChannelWeights (int k, int M, float spread, int N, float* weights) noexcept;

// The 4-point cubic (Catmull-Rom) between s1 (at f = 0) and s2 (at f = 1), with s0 before s1 and
// s3 after s2; f in 0..1. Passes through s1 and s2 and reproduces polynomials up to the 2nd degree.
// T is float or a vector of floats (lane by lane, the same operations in the same order); always
// inlined, so that a vector build of its caller never calls a plain build of it.
template <typename T>
inline __attribute__ ((always_inline)) T interpolateCubic (T s0, T s1, T s2, T s3, T f) noexcept
{
    const auto c1 = (s2 - s0) * 0.5f;
    const auto c2 = s0 - 2.5f * s1 + 2.0f * s2 - 0.5f * s3;
    const auto c3 = (s3 - s0) * 0.5f + 1.5f * (s1 - s2);
    return s1 + f * (c1 + f * (c2 + f * c3));
}

// The prewarped coefficient g ≈ tan(π x) of a trapezoidal (state-variable) filter for a cutoff of
// x × the sample rate, x in 0..0.25: a cubic fit, within 0.3 % up to x = 0.1 and 4 % at 0.25.
inline float prewarpedCoefficient (float x) noexcept
{
    return x * (juce::MathConstants<float>::pi + 11.583946f * x * x);
}

} // namespace tep
