#include "units/gen/Oscillator.h"

#include "model/FastMath.h"
#include "model/RandomSeed.h"

#include <utility>

namespace tep::gen
{
namespace
{

constexpr float twoToMinus32 = 1.0f / 4294967296.0f;
constexpr float rampFraction = 1.0f / 128.0f; // half of the way in a block of 64
constexpr float audibleGain = 1.0e-12f;

inline float noiseSample (uint32_t& seed) noexcept
{
    seed = nextRandom (seed);
    return (float) (int32_t) seed * 4.656613e-10f;
}

// The sine at a phase modulated by index × its own sine (in turns), in steps of 2^-27 turn.
inline float sineSample (uint32_t phase, float index) noexcept
{
    const auto s = fastSine (phase);
    // Up to 2^31 at index 16: through 64 bits, wrapped to 32 as the phase is.
    const auto offset = (uint32_t) (int64_t) (index * 134217728.0f * s) * 32u;
    return fastSine (phase + offset);
}

// A triangle rising over the first m of a turn and falling over the rest, in 0 .. 1, one sample
// late: the corner that falls within a sample is smoothed over that sample and the one before.
inline float triangleSample (float& delayed, float x, float dt, float m) noexcept
{
    const auto rising = x < m;
    const auto start = rising ? 0.0f : m;
    const auto riseSlope = 1.0f / m;
    const auto fallSlope = -1.0f / (1.0f - m);

    auto c = 0.0f;
    const auto since = x - start;
    if (since >= 0.0f && since < dt)
    {
        const auto delta = (rising ? riseSlope - fallSlope : fallSlope - riseSlope) * dt;
        const auto d = 0.5f * since / dt;
        const auto e = 0.5f - d;
        delayed += delta * ((1.5f - e * e) * e * e + d - 0.3125f);
        c = delta * ((1.5f - d * d) * d * d + 0.1875f - d);
    }

    const auto value = (rising ? x / m : 1.0f - (x - m) / (1.0f - m)) + c;
    const auto sample = 2.0f * delayed - 1.0f;
    delayed = value;
    return sample;
}

// A pulse high for the first w of a turn, between 1 - w and -w (zero mean), one sample late: the
// edge that falls within a sample is smoothed over that sample and the one before.
inline float rectangleSample (float& delayed, float x, float dt, float w) noexcept
{
    const auto sign = x > w ? -1.0f : 1.0f;
    const auto start = x < w ? 0.0f : w;

    auto c = 1.0f;
    const auto since = x - start;
    if (since >= 0.0f && since < dt)
    {
        const auto t = since / dt;
        delayed += sign * t * t;
        c = 1.0f - sign * (1.0f - t) * (1.0f - t);
    }

    const auto value = sign - 2.0f * w + c;
    const auto sample = 0.5f * delayed;
    delayed = value;
    return sample;
}

template <unsigned mask>
void render (Oscillator& o, float* buffer, const RenderParameters& p) noexcept
{
    constexpr bool hasSine = (mask & Oscillator::sine) != 0;
    constexpr bool hasTriangle = (mask & Oscillator::triangle) != 0;
    constexpr bool hasRectangle = (mask & Oscillator::rectangle) != 0;
    constexpr bool hasNoise = (mask & Oscillator::noise) != 0;

    const auto increment = (uint32_t) (p.frequency * 4294967296.0f);
    o.increment = increment;

    if constexpr (mask == 0)
    {
        o.phase += increment * 64u;
        for (int n = 0; n < 64; ++n)
            buffer[n] = 0.0f;
        return;
    }
    else
    {
        for (size_t b = 0; b < (size_t) numWaveforms; ++b)
        {
            if ((mask & (1u << b)) == 0)
                continue;
            auto& gain = o.ramps[b];
            auto& timbre = o.ramps[b + numWaveforms];
            gain.step = (p.gains[b] - gain.current) * rampFraction;
            timbre.step = (p.timbres[b] - timbre.current) * rampFraction;
        }

        // Q from 0.3 (morph 0) to 32.3 (morph 1).
        if constexpr (hasNoise)
            o.noiseState.filter.setCoefficients (p.frequency, 1.0f / (32.0f * p.timbres[3] + 0.3f));

        // Local copies, so that the loop keeps them in registers.
        auto phase = o.phase;
        auto ramps = o.ramps;
        auto triangleDelayed = o.triangleDelayed;
        auto rectangleDelayed = o.rectangleDelayed;
        auto noise = o.noiseState;
        const auto dt = (float) increment * twoToMinus32;

        for (int n = 0; n < 64; ++n)
        {
            phase += increment;
            const auto x = (float) phase * twoToMinus32;
            auto sum = 0.0f;

            if constexpr (hasSine)
            {
                ramps[4].current += ramps[4].step;
                const auto s = sineSample (phase, ramps[4].current);
                ramps[0].current += ramps[0].step;
                sum += s * ramps[0].current;
            }

            if constexpr (hasTriangle)
            {
                ramps[5].current += ramps[5].step;
                const auto s = triangleSample (triangleDelayed, x, dt, ramps[5].current);
                ramps[1].current += ramps[1].step;
                sum += s * ramps[1].current;
            }

            if constexpr (hasRectangle)
            {
                ramps[6].current += ramps[6].step;
                const auto s = rectangleSample (rectangleDelayed, x, dt, ramps[6].current);
                ramps[2].current += ramps[2].step;
                sum += s * ramps[2].current;
            }

            if constexpr (hasNoise)
            {
                ramps[7].current += ramps[7].step;
                float band, low;
                noise.filter.tick (noiseSample (noise.seed), band, low);
                const auto s = low + (band - low) * ramps[7].current;
                ramps[3].current += ramps[3].step;
                sum += s * ramps[3].current;
            }

            buffer[n] *= sum;
        }

        o.phase = phase;
        o.ramps = ramps;
        o.triangleDelayed = triangleDelayed;
        o.rectangleDelayed = rectangleDelayed;
        o.noiseState = noise;
    }
}

template <size_t... masks>
constexpr std::array<Kernel, sizeof...(masks)> makeKernels (std::index_sequence<masks...>)
{
    return { &render<(unsigned) masks>... };
}

} // namespace

const std::array<Kernel, 16> renderKernels = makeKernels (std::make_index_sequence<16>());

unsigned Oscillator::mask (const RenderParameters& p) const noexcept
{
    unsigned result = 0;
    for (size_t b = 0; b < (size_t) numWaveforms; ++b)
        if (ramps[b].current > audibleGain || p.gains[b] > audibleGain)
            result |= 1u << b;
    return result;
}

void Oscillator::resetRamps() noexcept
{
    ramps.fill ({});
}

void initNoiseFilter (NoiseState& state, uint32_t seed, float f) noexcept
{
    state.filter = {};
    state.filter.setCoefficients (f, 1.0f);

    float band, low;
    for (int n = 0; n < 10; ++n)
        state.filter.tick (noiseSample (seed), band, low);
    state.seed = seed;
}

} // namespace tep::gen
