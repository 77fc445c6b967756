#include "modulations/agitation/AgitationGenerator.h"

#include "model/RandomSeed.h"

#include <algorithm>
#include <cmath>

namespace tep::agitation
{

namespace
{
constexpr float twoToThe32 = 0x1p32f;
constexpr float twoToTheMinus32 = 0x1p-32f;
constexpr float twoToTheMinus31 = 0x1p-31f;

// A draw as a fraction 0..1, bent by the exponent.
inline float bentDraw (uint32_t state, float exponent) noexcept
{
    return std::pow ((float) state * twoToTheMinus32, exponent);
}

// A draw as a signed fraction -1..1.
inline float signedDraw (uint32_t state) noexcept
{
    return (float) (int32_t) state * twoToTheMinus31;
}

// Written so that a NaN length gives the shortest step rather than an undefined conversion.
inline float stepLength (const Generator& g, float up, float down) noexcept
{
    const auto length = g.jitterFactor * (g.target >= g.start ? up : down);
    return length > 2.0f ? length : 2.0f;
}
} // namespace

GeneratorConstants computeConstants (const ParameterValues& v, float rate) noexcept
{
    GeneratorConstants c;
    c.period = rate / std::max (v.freq, 1.0e-11f);
    c.halfAmplitude = v.amp * 0.5f;
    // At ease -1 this divides by 0: an infinite exponent holds the start for the whole step.
    c.easeExponent = v.ease >= 0.0f ? (1.0f - v.ease) * (1.0f - v.ease) : 1.0f / ((1.0f + v.ease) * (1.0f + v.ease));
    c.cyclicityExponent = (1.0f - v.periodicity) * std::sqrt (1.0f - v.periodicity);
    c.upFraction = v.slant * 0.5f + 0.5f;
    c.jitter = v.jitter;
    c.run = v.run;
    return c;
}

void seedGenerator (Generator& g, uint32_t seed, const GeneratorConstants& c) noexcept
{
    const auto r1 = nextRandom (seed);
    const auto r2 = nextRandom (r1);
    const auto r3 = nextRandom (r2);
    const auto r4 = nextRandom (r3); // drawn and not used
    const auto r5 = nextRandom (r4);
    const auto r6 = nextRandom (r5);

    g.direction = (float) r1 * twoToTheMinus32 > c.upFraction;
    g.phase = r2;
    g.running = true;

    const auto ua = bentDraw (r3, c.cyclicityExponent);
    const auto ub = bentDraw (r5, c.cyclicityExponent);
    g.start = 2.0f * (g.direction ? ua : 1.0f - ua) - 1.0f;
    g.target = 2.0f * (g.direction ? 1.0f - ub : ub) - 1.0f;

    g.jitterFactor = 1.0f + c.jitter * signedDraw (r6);
    g.state = r6;
}

float stepGenerator (Generator& g, const GeneratorConstants& c) noexcept
{
    if (c.run)
        g.running = true;
    else if (! g.running)
        return g.start * c.halfAmplitude;

    const auto up = c.upFraction * (c.period - 4.0f) + 2.0f;
    const auto down = c.period - up;
    const auto length = stepLength (g, up, down);

    const auto previous = g.phase;
    g.phase += (uint32_t) (twoToThe32 / length);

    if (g.phase < previous)
    {
        // The step is complete: the next one starts from its target.
        g.start = g.target;
        const auto towardsHigh = g.direction;
        g.direction = ! towardsHigh;

        g.state = nextRandom (g.state);
        const auto u = bentDraw (g.state, c.cyclicityExponent);
        g.target = 2.0f * (towardsHigh ? u : 1.0f - u) - 1.0f;

        g.state = nextRandom (g.state);
        g.jitterFactor = 1.0f + c.jitter * signedDraw (g.state);

        // The part of the old step that passed the boundary, carried into the new one.
        g.phase = (uint32_t) (length * (float) g.phase / stepLength (g, up, down));

        if (! c.run)
        {
            g.phase = 0;
            g.running = false;
        }
    }

    const auto s = std::pow ((float) g.phase * twoToTheMinus32, c.easeExponent);
    return (g.start + (g.target - g.start) * s * s * (3.0f - 2.0f * s)) * c.halfAmplitude;
}

} // namespace tep::agitation
