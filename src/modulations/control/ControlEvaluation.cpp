#include "modulations/control/ControlEvaluation.h"

#include <algorithm>
#include <cmath>

namespace tep::control
{

namespace
{
// A stage covers 6.284 / (time x rate) of the distance per evaluation; from this r = 1 / (time x
// rate) on, that would reach 1 or more, and the stage follows at once.
constexpr float fastestSlew = 0.15913431f;
constexpr float slewFactor = 6.284f;

// Written so that NaN (0 x infinity) also gives 1.
inline float coefficientOf (float seconds, float rate) noexcept
{
    const auto r = 1.0f / (seconds * rate);
    return r < fastestSlew ? r * slewFactor : 1.0f;
}

inline float slew (float current, float target, const SlewCoefficients& c) noexcept
{
    const auto difference = target - current;
    return current + difference * (difference > 0.0f ? c.rise : c.fall);
}
} // namespace

SlewCoefficients computeSlewCoefficients (float smooth, float slant, float rate) noexcept
{
    const auto riseTime = (slant * 0.5f + 0.5f) * 2.0f * smooth;
    const auto fallTime = 2.0f * smooth - riseTime;
    return { coefficientOf (riseTime, rate), coefficientOf (fallTime, rate) };
}

float computeLoopGain (float loop) noexcept
{
    return loop * loop * (3.0f - 2.0f * loop);
}

int maxDelayEvaluations (float sampleRate) noexcept
{
    return (int) std::ceil (sampleRate * 0.3125f);
}

ControlState::ControlState (int maxDelay)
    : ring (maxDelay + 2),
      writeIndex ((uint64_t) maxDelay + 1)
{
}

void ControlState::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    delayed = 0.0f;
    stage1 = 0.0f;
    stage2 = 0.0f;
}

float stepControl (ControlState& s) noexcept
{
    const auto size = (uint64_t) s.ring.size();

    // With loop 0 the ring records the value; at 100 % only its own past.
    const auto input = s.halfValue + (s.delayed - s.halfValue) * s.loopGain;
    ++s.writeIndex;
    s.ring[(int) (s.writeIndex % size)] = input;

    // Kept inside the ring whatever the caller's rate: at most maxDelay, NaN read as 0.
    const auto maxDelay = (float) (size - 2);
    const auto delay = s.delayEvaluations > 0.0f ? std::min (s.delayEvaluations, maxDelay) : 0.0f;
    const auto whole = (uint64_t) delay;
    const auto fraction = delay - (float) whole;
    const auto newer = s.ring[(int) ((s.writeIndex - whole) % size)];
    const auto older = s.ring[(int) ((s.writeIndex - whole - 1) % size)];
    s.delayed = newer + (older - newer) * fraction;

    s.stage1 = slew (s.stage1, s.delayed, s.stage1Coefficients);
    s.stage2 = slew (s.stage2, s.stage1, s.stage2Coefficients);
    return s.stage2;
}

} // namespace tep::control
