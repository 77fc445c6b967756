#include "units/gen/EnvelopeFollower.h"

// The lanes hand wide vectors only to inlined functions: the note on how they would be passed in a
// call is moot here.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "model/FastMath.h"
#include "model/VectorClones.h"
#include "model/VectorLanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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

EnvelopeFollower::Block EnvelopeFollower::begin (const RenderParameters& p) noexcept
{
    stage1.clearIfNotFinite();
    stage2.clearIfNotFinite();
    if (! std::isfinite (envelope1) || ! std::isfinite (envelope2))
        envelope1 = envelope2 = 0.0f;

    const auto q = p.bandwidth;
    stage1.setCoefficients (p.frequency, 1.0f / q);
    stage2.g = stage1.g;
    stage2.k = stage1.k;
    stage2.a1 = stage1.a1;

    amount.step = (p.follow - amount.current) * (1.0f / 64.0f);

    // The two stages peak at q² at the generator's frequency.
    return { (q + 1.0f) * (1.0f / (q * q)), coefficientsFor (p.reactivity), p.duck };
}

void EnvelopeFollower::process (const float* x, float* gains, const RenderParameters& p) noexcept
{
    if (p.follow == 0.0f)
    {
        std::fill_n (gains, 64, 1.0f);
        return;
    }

    const auto block = begin (p);
    const auto normalisation = block.normalisation;
    const auto c = block.smoothing;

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

    if (block.duck)
        toGain ([] (float following, float decibels) { return std::min (-80.0f * following - decibels, 0.0f) * 0.1660964f; });
    else
        toGain ([] (float following, float decibels) { return following * 0.1660964f * decibels; });

    envelope1 = e1;
    envelope2 = e2;
    amount.current = a;
}

namespace
{

using lanes::Floats;
using lanes::Ints;
using lanes::Uints;
using lanes::select;
constexpr int numLanes = lanes::width;

// Eight followers' block side by side, lane l holding follower l's values (as process has them
// in its locals) before the block and after it. Spare lanes filter silence with a closed filter.
struct Pass
{
    using Row = std::array<float, numLanes>;
    Row g {}, k {}, a1 {}, s1 {}, s2 {}, t1 {}, t2 {}; // both stages' coefficients; stage 1's and 2's states
    Row normalisation {}, attack {}, release {}, step {};
    Row e1 {}, e2 {}, amount {};
    std::array<int32_t, numLanes> duck {}; // all bits set where ducking
    std::array<const float*, numLanes> x {};
    std::array<float*, numLanes> gains {};
};

// fastLog2 lane by lane.
TEP_LANES_INLINE Floats log2Lanes (Floats x) noexcept
{
    const auto bits = (Ints) x;
    const auto exponent = ((bits >> 23) & 0xFF) - 127;
    const auto index = (bits >> 13) & 0x3FF;
    const auto table = lanes::make<Ints> ([&] (int l) TEP_LANES_LAMBDA { return (int32_t) log2Table[(size_t) index[l]]; });
    return __builtin_convertvector (exponent, Floats) + __builtin_convertvector (table, Floats) * (1.0f / 8388608.0f);
}

// fastExp2 lane by lane, for y within ±126 or not a number (which the plain recipe's conversion
// through 64 bits turns into 0).
TEP_LANES_INLINE Floats exp2Lanes (Floats y) noexcept
{
    const auto u = (Uints) (__builtin_convertvector (y * 8388608.0f + 1065353216.0f, Ints) & (Ints) (y == y));
    const auto index = (u >> 10) & 0x1FFFu;
    const auto table = lanes::make<Uints> ([&] (int l) TEP_LANES_LAMBDA { return exp2Table[(size_t) index[l]]; });
    return (Floats) ((u & 0xFF800000u) | (table & 0x7FFFFFu));
}

// process's loops, for eight followers at once.
TEP_LANES_INLINE void runPass (Pass& pass) noexcept
{
    using lanes::load;
    using lanes::splat;

    const auto g = load (pass.g.data()), k = load (pass.k.data()), a1 = load (pass.a1.data());
    const auto a1g = a1 * g;
    const auto gk = g + k;
    const auto normalisation = load (pass.normalisation.data());
    const auto attack = load (pass.attack.data()), release = load (pass.release.data());
    const auto step = load (pass.step.data());
    Ints duck;
    std::memcpy (&duck, pass.duck.data(), sizeof duck);
    auto s1 = load (pass.s1.data()), s2 = load (pass.s2.data()), t1 = load (pass.t1.data()), t2 = load (pass.t2.data());
    auto e1 = load (pass.e1.data()), e2 = load (pass.e2.data()), a = load (pass.amount.data());
    const auto magnitude = Ints {} + 0x7FFFFFFF;

    for (int first = 0; first < 64; first += numLanes)
    {
        Floats x[numLanes], out[numLanes], envelopes[numLanes], amounts[numLanes];
        for (int l = 0; l < numLanes; ++l)
            x[l] = load (pass.x[(size_t) l] + first);
        lanes::transpose (x);

        for (int i = 0; i < numLanes; ++i)
        {
            a += step;

            const auto v1 = a1g * (x[i] - (gk * s1 + s2));
            const auto b1 = s1 + v1;
            s1 = b1 + v1;
            const auto low1 = s2 + g * b1;
            s2 = low1 + g * b1;

            const auto v2 = a1g * (b1 - (gk * t1 + t2));
            const auto b2 = t1 + v2;
            t1 = b2 + v2;
            const auto low2 = t2 + g * b2;
            t2 = low2 + g * b2;

            const auto e = (Floats) ((Ints) (b2 * normalisation) & magnitude);
            const auto d1 = e - e1;
            e1 += select (d1 > 0.0f, attack, release) * d1;
            const auto d2 = e1 - e2;
            e2 += select (d2 > 0.0f, attack, release) * d2;

            envelopes[i] = e2;
            amounts[i] = a;
        }

        // As in process, the gains wait for no other sample: in a loop of their own, the lookups of
        // several samples overlap.
        for (int i = 0; i < numLanes; ++i)
        {
            const auto level = 6.0206f * log2Lanes (envelopes[i]);
            const auto floored = select (level < -120.0f, splat (-120.0f), level);
            const auto decibels = select (envelopes[i] > envelopeFloor, floored, splat (-120.0f));
            const auto following = amounts[i] * 0.1660964f * decibels;
            const auto excess = -80.0f * amounts[i] - decibels;
            const auto ducking = select (0.0f < excess, splat (0.0f), excess) * 0.1660964f;
            auto y = select (duck, ducking, following);
            y = select (y < -126.0f, splat (-126.0f), y);
            y = select (126.0f < y, splat (126.0f), y);
            out[i] = exp2Lanes (y);
        }

        lanes::transpose (out);
        for (int l = 0; l < numLanes; ++l)
            lanes::store (pass.gains[(size_t) l] + first, out[l]);
    }

    lanes::store (pass.s1.data(), s1);
    lanes::store (pass.s2.data(), s2);
    lanes::store (pass.t1.data(), t1);
    lanes::store (pass.t2.data(), t2);
    lanes::store (pass.e1.data(), e1);
    lanes::store (pass.e2.data(), e2);
    lanes::store (pass.amount.data(), a);
}

TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN void runPassClones (Pass& pass) noexcept
{
    runPass (pass);
}

constexpr std::array<float, 64> silence {};

} // namespace

void EnvelopeFollower::processAll (const Job* jobs, int count) noexcept
{
    std::array<float, 64> spareGains;
    std::array<const Job*, numLanes> inPass;
    int filled = 0;

    const auto run = [&] {
        Pass pass;
        for (size_t l = 0; l < (size_t) numLanes; ++l)
        {
            pass.g[l] = 0.0f;
            pass.k[l] = 1.0f;
            pass.a1[l] = 1.0f;
            pass.x[l] = silence.data();
            pass.gains[l] = spareGains.data();
        }
        for (size_t l = 0; l < (size_t) filled; ++l)
        {
            const auto& job = *inPass[l];
            auto& f = *job.follower;
            const auto block = f.begin (*job.p);
            pass.g[l] = f.stage1.g;
            pass.k[l] = f.stage1.k;
            pass.a1[l] = f.stage1.a1;
            pass.s1[l] = f.stage1.s1;
            pass.s2[l] = f.stage1.s2;
            pass.t1[l] = f.stage2.s1;
            pass.t2[l] = f.stage2.s2;
            pass.normalisation[l] = block.normalisation;
            pass.attack[l] = block.smoothing.attack;
            pass.release[l] = block.smoothing.release;
            pass.step[l] = f.amount.step;
            pass.e1[l] = f.envelope1;
            pass.e2[l] = f.envelope2;
            pass.amount[l] = f.amount.current;
            pass.duck[l] = block.duck ? -1 : 0;
            pass.x[l] = job.x;
            pass.gains[l] = job.gains;
        }

        runPassClones (pass);

        for (size_t l = 0; l < (size_t) filled; ++l)
        {
            auto& f = *inPass[l]->follower;
            f.stage1.s1 = pass.s1[l];
            f.stage1.s2 = pass.s2[l];
            f.stage2.s1 = pass.t1[l];
            f.stage2.s2 = pass.t2[l];
            f.envelope1 = pass.e1[l];
            f.envelope2 = pass.e2[l];
            f.amount.current = pass.amount[l];
        }
        filled = 0;
    };

    for (int j = 0; j < count; ++j)
    {
        // Without an amount the follower only fills its gains.
        if (jobs[j].p->follow == 0.0f)
        {
            jobs[j].follower->process (nullptr, jobs[j].gains, *jobs[j].p);
            continue;
        }
        inPass[(size_t) filled++] = jobs + j;
        if (filled == numLanes)
            run();
    }
    if (filled > 0)
        run();
}

} // namespace tep::gen
