#pragma once

#include "units/UnitMath.h"

#include <cmath>

namespace tep
{

// A state-variable filter in trapezoidal form, run one sample at a time, with a band-pass and a
// low-pass output. g is the prewarped cutoff coefficient, k the damping (1 / Q) and
// a1 = 1 / (1 + g (g + k)). The band-pass output peaks at Q at the cutoff. Plain data: the thread
// that owns it runs it; never allocates.
struct StateVariableFilter
{
    float g = 0.0f;
    float k = 1.0f;
    float a1 = 1.0f;
    float s1 = 0.0f;
    float s2 = 0.0f;

    // cutoff as a fraction of the sample rate (0 .. 0.5), damping above 0.
    void setCoefficients (float cutoff, float damping) noexcept
    {
        g = prewarpedCoefficient (cutoff);
        k = damping;
        a1 = 1.0f / (1.0f + g * (g + k));
    }

    // One input sample; band and low receive the band-pass and low-pass outputs.
    void tick (float input, float& band, float& low) noexcept
    {
        const auto v = a1 * g * (input - ((g + k) * s1 + s2));
        band = s1 + v;
        s1 = band + v;
        low = s2 + g * band;
        s2 = low + g * band;
    }

    // After a non-finite input the states never recover by themselves: clears them when either
    // is not finite. Meant to run once per block.
    void clearIfNotFinite() noexcept
    {
        if (! std::isfinite (s1) || ! std::isfinite (s2))
            s1 = s2 = 0.0f;
    }
};

} // namespace tep
