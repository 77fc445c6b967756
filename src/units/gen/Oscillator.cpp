#include "units/gen/Oscillator.h"

// The lanes hand wide vectors only to inlined functions: the note on how they would be passed in a
// call is moot here.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "model/FastMath.h"
#include "model/RandomSeed.h"
#include "model/VectorClones.h"
#include "model/VectorLanes.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// What a kernel does before its samples: sets the increment, the steps of the ramps of the
// mask's components and the noise filter's tuning. Returns the increment in turns.
inline float beginBlock (Oscillator& o, const RenderParameters& p, unsigned mask) noexcept
{
    const auto increment = (uint32_t) (p.frequency * 4294967296.0f);
    o.increment = increment;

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
    if ((mask & Oscillator::noise) != 0)
        o.noiseState.filter.setCoefficients (p.frequency, 1.0f / (32.0f * p.timbres[3] + 0.3f));

    return (float) increment * twoToMinus32;
}

template <unsigned mask>
void render (Oscillator& o, float* buffer, const RenderParameters& p) noexcept
{
    constexpr bool hasSine = (mask & Oscillator::sine) != 0;
    constexpr bool hasTriangle = (mask & Oscillator::triangle) != 0;
    constexpr bool hasRectangle = (mask & Oscillator::rectangle) != 0;
    constexpr bool hasNoise = (mask & Oscillator::noise) != 0;

    [[maybe_unused]] const auto dt = beginBlock (o, p, mask);
    const auto increment = o.increment;

    if constexpr (mask == 0)
    {
        o.phase += increment * 64u;
        for (int n = 0; n < 64; ++n)
            buffer[n] = 0.0f;
        return;
    }
    else
    {
        // Local copies, so that the loop keeps them in registers.
        auto phase = o.phase;
        auto ramps = o.ramps;
        auto triangleDelayed = o.triangleDelayed;
        auto rectangleDelayed = o.rectangleDelayed;
        auto noise = o.noiseState;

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

namespace
{

using lanes::Floats;
using lanes::Ints;
using lanes::Uints;
using lanes::select;
constexpr int numLanes = lanes::width;

// Eight oscillators' block side by side, lane l holding oscillator l's state (as a kernel has it
// in its locals) before the block and after it. A lane renders the components of its own mask
// (the others sound as silence and their state is not kept); spare lanes render nothing.
struct Pass
{
    using Row = std::array<float, numLanes>;
    std::array<uint32_t, numLanes> phase {}, increment {}, seed {};
    std::array<Row, Oscillator::numRamps> current {}, step {};
    Row triangleDelayed {}, rectangleDelayed {}, dt {};
    Row g {}, k {}, a1 {}, s1 {}, s2 {}; // the noise filter
    // All bits set where the lane renders waveform b.
    std::array<std::array<int32_t, numLanes>, numWaveforms> on {};
    std::array<float*, numLanes> buffer {};
    unsigned mask = 0; // the union of the lanes' masks
};

TEP_LANES_INLINE Floats masked (Ints mask, Floats a) noexcept
{
    return (Floats) (mask & (Ints) a);
}

template <typename Vector, typename Element>
TEP_LANES_INLINE Vector loadLanes (const std::array<Element, numLanes>& from) noexcept
{
    Vector v;
    std::memcpy (&v, from.data(), sizeof v);
    return v;
}

template <typename Vector, typename Element>
TEP_LANES_INLINE void storeLanes (std::array<Element, numLanes>& to, Vector v) noexcept
{
    std::memcpy (to.data(), &v, sizeof v);
}

// fastSine lane by lane.
TEP_LANES_INLINE Floats sineLanes (Uints phase) noexcept
{
    const auto index = phase >> 22;
    const auto fraction = __builtin_convertvector (phase << 10, Floats) * 2.3283064e-10f;
    const auto value = lanes::make ([&] (int l) TEP_LANES_LAMBDA { return sineTable[index[l]].value; });
    const auto difference = lanes::make ([&] (int l) TEP_LANES_LAMBDA { return sineTable[index[l]].difference; });
    return value + fraction * difference;
}

// sineSample lane by lane. The index is 16 at most and the sine 1: the offset's 32-bit conversion
// keeps the bits the 64-bit one keeps.
TEP_LANES_INLINE Floats sineSampleLanes (Uints phase, Floats index) noexcept
{
    const auto s = sineLanes (phase);
    const auto offset = (Uints) __builtin_convertvector (index * 134217728.0f * s, Ints) * 32u;
    return sineLanes (phase + offset);
}

// triangleSample lane by lane, both sides of its branches taken.
TEP_LANES_INLINE Floats triangleSampleLanes (Floats& delayed, Floats x, Floats dt, Floats m) noexcept
{
    const auto zero = lanes::splat (0.0f);
    const auto rising = x < m;
    const auto start = select (rising, zero, m);
    const auto riseSlope = 1.0f / m;
    const auto fallSlope = -1.0f / (1.0f - m);

    const auto since = x - start;
    const auto corner = (since >= 0.0f) & (since < dt);
    const auto delta = select (rising, riseSlope - fallSlope, fallSlope - riseSlope) * dt;
    const auto d = 0.5f * since / dt;
    const auto e = 0.5f - d;
    delayed = select (corner, delayed + delta * ((1.5f - e * e) * e * e + d - 0.3125f), delayed);
    const auto c = masked (corner, delta * ((1.5f - d * d) * d * d + 0.1875f - d));

    const auto q = select (rising, x, x - m) / select (rising, m, 1.0f - m);
    const auto value = select (rising, q, 1.0f - q) + c;
    const auto sample = 2.0f * delayed - 1.0f;
    delayed = value;
    return sample;
}

// rectangleSample lane by lane, both sides of its branches taken.
TEP_LANES_INLINE Floats rectangleSampleLanes (Floats& delayed, Floats x, Floats dt, Floats w) noexcept
{
    const auto one = lanes::splat (1.0f);
    const auto sign = select (x > w, -one, one);
    const auto start = select (x < w, lanes::splat (0.0f), w);

    const auto since = x - start;
    const auto edge = (since >= 0.0f) & (since < dt);
    const auto t = since / dt;
    delayed = select (edge, delayed + sign * t * t, delayed);
    const auto c = select (edge, 1.0f - sign * (1.0f - t) * (1.0f - t), one);

    const auto value = sign - 2.0f * w + c;
    const auto sample = 0.5f * delayed;
    delayed = value;
    return sample;
}

// The kernel's loop, for eight oscillators at once: the components of the union of their masks.
TEP_LANES_INLINE void renderPass (Pass& pass) noexcept
{
    const auto hasSine = (pass.mask & Oscillator::sine) != 0;
    const auto hasTriangle = (pass.mask & Oscillator::triangle) != 0;
    const auto hasRectangle = (pass.mask & Oscillator::rectangle) != 0;
    const auto hasNoise = (pass.mask & Oscillator::noise) != 0;

    auto phase = loadLanes<Uints> (pass.phase);
    const auto increment = loadLanes<Uints> (pass.increment);
    const auto dt = loadLanes<Floats> (pass.dt);
    Floats current[Oscillator::numRamps], step[Oscillator::numRamps];
    for (size_t r = 0; r < (size_t) Oscillator::numRamps; ++r)
    {
        current[r] = loadLanes<Floats> (pass.current[r]);
        step[r] = loadLanes<Floats> (pass.step[r]);
    }
    Ints on[numWaveforms];
    for (size_t b = 0; b < (size_t) numWaveforms; ++b)
        on[b] = loadLanes<Ints> (pass.on[b]);
    auto triangleDelayed = loadLanes<Floats> (pass.triangleDelayed);
    auto rectangleDelayed = loadLanes<Floats> (pass.rectangleDelayed);
    auto seed = loadLanes<Uints> (pass.seed);
    const auto g = loadLanes<Floats> (pass.g);
    const auto a1g = loadLanes<Floats> (pass.a1) * g;
    const auto gk = g + loadLanes<Floats> (pass.k);
    auto s1 = loadLanes<Floats> (pass.s1), s2 = loadLanes<Floats> (pass.s2);

    for (int first = 0; first < 64; first += numLanes)
    {
        Floats buffer[numLanes];
        for (int l = 0; l < numLanes; ++l)
            buffer[l] = lanes::load (pass.buffer[(size_t) l] + first);
        lanes::transpose (buffer);

        for (int i = 0; i < numLanes; ++i)
        {
            phase += increment;
            const auto x = __builtin_convertvector (phase, Floats) * twoToMinus32;
            auto sum = lanes::splat (0.0f);

            if (hasSine)
            {
                current[4] += step[4];
                const auto s = sineSampleLanes (phase, current[4]);
                current[0] += step[0];
                sum += masked (on[0], s * current[0]);
            }

            if (hasTriangle)
            {
                current[5] += step[5];
                const auto s = triangleSampleLanes (triangleDelayed, x, dt, current[5]);
                current[1] += step[1];
                sum += masked (on[1], s * current[1]);
            }

            if (hasRectangle)
            {
                current[6] += step[6];
                const auto s = rectangleSampleLanes (rectangleDelayed, x, dt, current[6]);
                current[2] += step[2];
                sum += masked (on[2], s * current[2]);
            }

            if (hasNoise)
            {
                current[7] += step[7];
                seed = seed * 1664525u + 1013904223u;
                const auto input = __builtin_convertvector ((Ints) seed, Floats) * 4.656613e-10f;
                const auto v = a1g * (input - (gk * s1 + s2));
                const auto band = s1 + v;
                s1 = band + v;
                const auto low = s2 + g * band;
                s2 = low + g * band;
                const auto s = low + (band - low) * current[7];
                current[3] += step[3];
                sum += masked (on[3], s * current[3]);
            }

            buffer[i] *= sum;
        }

        lanes::transpose (buffer);
        for (int l = 0; l < numLanes; ++l)
            lanes::store (pass.buffer[(size_t) l] + first, buffer[l]);
    }

    storeLanes (pass.phase, phase);
    for (size_t r = 0; r < (size_t) Oscillator::numRamps; ++r)
        storeLanes (pass.current[r], current[r]);
    storeLanes (pass.triangleDelayed, triangleDelayed);
    storeLanes (pass.rectangleDelayed, rectangleDelayed);
    storeLanes (pass.seed, seed);
    storeLanes (pass.s1, s1);
    storeLanes (pass.s2, s2);
}

TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN void renderPassClones (Pass& pass) noexcept
{
    renderPass (pass);
}

// Runs up to eight jobs of nonzero masks in one pass.
void runPass (const RenderJob* const* jobs, const unsigned* masks, int count) noexcept
{
    std::array<float, 64> spare {};
    Pass pass;
    pass.buffer.fill (spare.data());

    for (size_t l = 0; l < (size_t) count; ++l)
    {
        auto& o = *jobs[l]->oscillator;
        const auto mask = masks[l];
        pass.dt[l] = beginBlock (o, *jobs[l]->p, mask);
        pass.mask |= mask;
        pass.phase[l] = o.phase;
        pass.increment[l] = o.increment;
        for (size_t b = 0; b < (size_t) numWaveforms; ++b)
        {
            // A component outside the lane's mask runs without moving, and is dropped afterwards.
            const auto on = (mask & (1u << b)) != 0;
            pass.on[b][l] = on ? -1 : 0;
            for (const auto r : { b, b + numWaveforms })
            {
                pass.current[r][l] = o.ramps[r].current;
                pass.step[r][l] = on ? o.ramps[r].step : 0.0f;
            }
        }
        pass.triangleDelayed[l] = o.triangleDelayed;
        pass.rectangleDelayed[l] = o.rectangleDelayed;
        const auto& filter = o.noiseState.filter;
        pass.g[l] = filter.g;
        pass.k[l] = filter.k;
        pass.a1[l] = filter.a1;
        pass.s1[l] = filter.s1;
        pass.s2[l] = filter.s2;
        pass.seed[l] = o.noiseState.seed;
        pass.buffer[l] = jobs[l]->buffer;
    }

    renderPassClones (pass);

    for (size_t l = 0; l < (size_t) count; ++l)
    {
        auto& o = *jobs[l]->oscillator;
        const auto mask = masks[l];
        o.phase = pass.phase[l];
        for (size_t b = 0; b < (size_t) numWaveforms; ++b)
            if ((mask & (1u << b)) != 0)
            {
                o.ramps[b].current = pass.current[b][l];
                o.ramps[b + numWaveforms].current = pass.current[b + numWaveforms][l];
            }
        if ((mask & Oscillator::triangle) != 0)
            o.triangleDelayed = pass.triangleDelayed[l];
        if ((mask & Oscillator::rectangle) != 0)
            o.rectangleDelayed = pass.rectangleDelayed[l];
        if ((mask & Oscillator::noise) != 0)
        {
            o.noiseState.filter.s1 = pass.s1[l];
            o.noiseState.filter.s2 = pass.s2[l];
            o.noiseState.seed = pass.seed[l];
        }
    }
}

} // namespace

void renderAll (const RenderJob* jobs, int count) noexcept
{
    // In groups of up to sixteen, each sorted by mask (counting the masks), so that the
    // oscillators of a pass mostly render the same components.
    constexpr int group = 16;
    for (int from = 0; from < count; from += group)
    {
        const auto size = std::min (group, count - from);
        std::array<unsigned, group> masks;
        std::array<int, 17> starts {};
        for (int j = 0; j < size; ++j)
        {
            const auto& job = jobs[from + j];
            masks[(size_t) j] = job.oscillator->mask (*job.p);
            ++starts[masks[(size_t) j] + 1];
        }
        for (size_t m = 1; m < starts.size(); ++m)
            starts[m] += starts[m - 1];

        std::array<const RenderJob*, group> sorted;
        std::array<unsigned, group> sortedMasks;
        for (int j = 0; j < size; ++j)
        {
            const auto at = (size_t) starts[masks[(size_t) j]]++;
            sorted[at] = jobs + from + j;
            sortedMasks[at] = masks[(size_t) j];
        }

        // Mask 0 only writes zeros and moves the phase.
        int first = 0;
        for (; first < size && sortedMasks[(size_t) first] == 0; ++first)
            renderKernels[0](*sorted[(size_t) first]->oscillator, sorted[(size_t) first]->buffer, *sorted[(size_t) first]->p);

        for (; first < size; first += numLanes)
            runPass (sorted.data() + first, sortedMasks.data() + first, std::min (numLanes, size - first));
    }
}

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
