#include "units/gen/EnvelopeFollower.h"

#include "model/FastMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tep::gen
{
namespace
{
// 1 / (2π): where a one-pole coefficient of 2π r reaches 1.
constexpr float coefficientLimit = 0.15913431f;
// The envelope's floor, -120 dB.
constexpr float envelopeFloor = 1.0e-6f;
} // namespace

EnvelopeFollower::Coefficients EnvelopeFollower::coefficientsFor (float r) noexcept
{
    return { 5.0f * r >= coefficientLimit ? 1.0f : 31.42f * r, r >= coefficientLimit ? 1.0f : 6.284f * r };
}

EnvelopeFollower::EnvelopeFollower() noexcept
{
    stage1.setCoefficients (0.01f, 1.0f);
    stage2 = stage1;
}

void EnvelopeFollower::process (const float* x, float* gains, const RenderParameters& p) noexcept
{
    const auto target = p.follow;
    if (target == 0.0f)
    {
        std::fill_n (gains, 64, 1.0f);
        return;
    }

    stage1.clearIfNotFinite();
    stage2.clearIfNotFinite();
    if (! std::isfinite (envelope1) || ! std::isfinite (envelope2))
        envelope1 = envelope2 = 0.0f;

    const auto q = p.bandwidth;
    stage1.setCoefficients (p.frequency, 1.0f / q);
    stage2.g = stage1.g;
    stage2.k = stage1.k;
    stage2.a1 = stage1.a1;

    // The two stages peak at q² at the generator's frequency.
    const auto normalisation = (q + 1.0f) * (1.0f / (q * q));
    const auto c = coefficientsFor (p.reactivity);
    amount.step = (target - amount.current) * (1.0f / 64.0f);

    auto e1 = envelope1, e2 = envelope2;
    auto a = amount.current;

    // The filters and smoothing stages run sample after sample; what turns their envelope into a
    // gain does not wait for the next sample, and runs in a loop of its own.
    std::array<float, 64> envelopes, amounts;
    for (size_t n = 0; n < 64; ++n)
    {
        a += amount.step;
        amounts[n] = a;

        float b1, b2, low;
        stage1.tick (x[n], b1, low);
        stage2.tick (b1, b2, low);
        const auto e = std::abs (b2 * normalisation);

        e1 += (e - e1 > 0.0f ? c.attack : c.release) * (e - e1);
        e2 += (e1 - e2 > 0.0f ? c.attack : c.release) * (e1 - e2);
        envelopes[n] = e2;
    }

    const auto toGain = [&gains, &envelopes, &amounts] (auto decibelsToExponent) noexcept {
        for (size_t n = 0; n < 64; ++n)
        {
            const auto e = envelopes[n];
            const auto level = std::max (6.0206f * fastLog2 (e), -120.0f);
            const auto decibels = e > envelopeFloor ? level : -120.0f;
            // Kept where the fast power of two is defined: a wildly loud input gives a huge
            // gain, not a wrong sign.
            gains[n] = fastExp2 (std::clamp (decibelsToExponent (amounts[n], decibels), -126.0f, 126.0f));
        }
    };

    if (p.duck)
        toGain ([] (float following, float decibels) { return std::min (-80.0f * following - decibels, 0.0f) * 0.1660964f; });
    else
        toGain ([] (float following, float decibels) { return following * 0.1660964f * decibels; });

    envelope1 = e1;
    envelope2 = e2;
    amount.current = a;
}

} // namespace tep::gen
