// Wide vectors go only to inlined functions: how a call would pass them does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "units/play/PlayLanes.h"

#include "model/VectorClones.h"
#include "model/VectorLanes.h"
#include "units/UnitMath.h"
#include "units/play/PlayerSource.h"
#include "units/play/RegionMath.h"

#include <algorithm>
#include <cmath>

namespace tep::play
{
namespace
{

using lanes::Floats;
using lanes::Ints;
constexpr int blockSize = 64;
constexpr int numLanes = lanes::width;
constexpr double framesPerUnit = 1.0 / 4294967296.0;

typedef int64_t Longs __attribute__ ((vector_size (numLanes * sizeof (int64_t))));
typedef double Doubles __attribute__ ((vector_size (numLanes * sizeof (double))));

// std::clamp (x, 0, 1), lane by lane.
TEP_LANES_INLINE Floats clampToUnit (Floats x) noexcept
{
    x = lanes::select (x < 0.0f, Floats {}, x);
    return lanes::select (1.0f < x, lanes::splat (1.0f), x);
}

// (double) x lane by lane, rounded as the plain conversion rounds it: both 32-bit halves convert
// exactly, and their sum is rounded once.
TEP_LANES_INLINE Doubles toDoubles (Longs x) noexcept
{
    const auto halves = [] (Longs y) TEP_LANES_LAMBDA { return __builtin_convertvector (__builtin_convertvector (y, Ints), Doubles); };
    const auto high = halves (x >> 32) * 4294967296.0;
    const auto low = halves ((x & int64_t { 0xffffffff }) - int64_t { 0x80000000 }) + 2147483648.0;
    return high + low;
}

// envelopeShape, lane by lane: pow leaves 0 and 1 as they are.
TEP_LANES_INLINE Floats shape (Floats x, float exponent) noexcept
{
    if (exponent != 1.0f)
        for (int k = 0; k < numLanes; ++k)
            if (x[k] > 0.0f && x[k] < 1.0f)
                x[k] = std::pow (x[k], exponent);

    return (2.0f - x) * x;
}

// Envelope::gainAt, eight samples at a time; a fade that stays at 1 over the run is left out.
TEP_LANES_INLINE void envelopeLanes (const Playhead::Envelope& e, int64_t t, int64_t step, int n, bool rising,
                                     bool falling, float* gains) noexcept
{
    const auto offsets = lanes::make<Longs> ([step] (int k) TEP_LANES_LAMBDA { return (int64_t) k * step; });
    const auto riseRate = (double) e.fadeInRate, fallRate = (double) e.fadeOutRate;

    for (int i = 0; i < n; i += numLanes)
    {
        const auto at = (t + (int64_t) i * step) + offsets;
        const auto inside = __builtin_convertvector ((at >= 0) & (at <= e.length), Ints);

        auto rise = lanes::splat (1.0f), fall = lanes::splat (1.0f);
        if (rising)
            rise = clampToUnit (__builtin_convertvector (toDoubles (at) * framesPerUnit * riseRate, Floats));
        if (falling)
            fall = clampToUnit (__builtin_convertvector (
                1.0 - toDoubles (at - e.fadeOutStart) * framesPerUnit * fallRate, Floats));

        const auto x = lanes::select (fall < rise, fall, rise);
        lanes::store (gains + i, lanes::select (inside, shape (x, e.exponent), Floats {}));
    }
}

// The plain ramp gain at r, for the samples the lanes leave.
float rampGainAt (int64_t r, float rate, bool fadesOut, float exponent) noexcept
{
    const auto x = (double) r * framesPerUnit * rate;
    return envelopeShape (std::clamp ((float) (fadesOut ? 1.0 - x : x), 0.0f, 1.0f), exponent);
}

// The ramp's limit on the gains of the first m samples.
TEP_LANES_INLINE void rampLanes (float* gains, int m, int64_t r, int64_t distance, float rate, bool fadesOut,
                                 float exponent) noexcept
{
    const auto offsets = lanes::make<Longs> ([distance] (int k) TEP_LANES_LAMBDA { return (int64_t) k * distance; });
    auto i = 0;
    for (; i + numLanes <= m; i += numLanes)
    {
        auto x = toDoubles ((r + (int64_t) i * distance) + offsets) * framesPerUnit * (double) rate;
        if (fadesOut)
            x = 1.0 - x;
        const auto ramp = shape (clampToUnit (__builtin_convertvector (x, Floats)), exponent);
        const auto g = lanes::load (gains + i);
        lanes::store (gains + i, lanes::select (ramp < g, ramp, g));
    }

    for (; i < m; ++i)
        gains[i] = std::min (gains[i], rampGainAt (r + (int64_t) i * distance, rate, fadesOut, exponent));
}

// A block's reads of a voice, for the samples in [first, end): sample i reads from frame
// index[i] on at fraction[i], or, for neighbouring frames, from frame base + i on at one fraction.
struct Reads
{
    int first = 0, end = 0;
    bool neighbours = false;
    int64_t base = 0;
    int32_t index[blockSize];
    float fraction[blockSize];
};

TEP_LANES_INLINE void addReadsLanes (const Reads& reads, const Float* const* channels, Float* const* outputs,
                                     int numChannels, const float* gains) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* data = channels[c];
        auto* out = outputs[c];
        auto i = reads.first;

        if (reads.neighbours)
        {
            const auto f = lanes::splat (reads.fraction[0]);
            for (; i + numLanes <= reads.end; i += numLanes)
            {
                const auto* s = data + (reads.base + i);
                const auto value = interpolateCubic (lanes::load (s), lanes::load (s + 1), lanes::load (s + 2),
                                                     lanes::load (s + 3), f);
                lanes::store (out + i, lanes::load (out + i) + value * lanes::load (gains + i));
            }

            for (; i < reads.end; ++i)
            {
                const auto* s = data + (reads.base + i);
                out[i] += interpolateCubic (s[0], s[1], s[2], s[3], reads.fraction[0]) * gains[i];
            }
        }
        else
        {
            for (; i + numLanes <= reads.end; i += numLanes)
            {
                const auto* index = reads.index + i;
                const auto sample = [&] (int j) TEP_LANES_LAMBDA {
                    return lanes::make ([&] (int k) TEP_LANES_LAMBDA { return data[index[k] + j]; });
                };
                const auto value = interpolateCubic (sample (0), sample (1), sample (2), sample (3),
                                                     lanes::load (reads.fraction + i));
                lanes::store (out + i, lanes::load (out + i) + value * lanes::load (gains + i));
            }

            for (; i < reads.end; ++i)
            {
                const auto* s = data + reads.index[i];
                out[i] += interpolateCubic (s[0], s[1], s[2], s[3], reads.fraction[i]) * gains[i];
            }
        }
    }
}

// Up to 16 channels per pass of the reads.
constexpr int maxScratchChannels = 16;
// The most frames per channel fetched ahead for the next block.
constexpr int64_t maxFetched = 512;

// Up to 32 outputs per pass: four groups of eight, side by side in the lanes of the channel gains.
constexpr int maxGroups = 4;

TEP_LANES_INLINE float mixLanes (const float* const* voices, float* outputs, int numOutputs, float gain,
                                 float gainIncrement, float* channelGains, const float* channelSteps, float* rows) noexcept
{
    // A gain that stays put is one sum away from where it stands: adding a zero again changes
    // nothing.
    float gains[blockSize];
    if (gainIncrement == 0.0f)
    {
        gain += gainIncrement;
        std::fill_n (gains, blockSize, gain);
    }
    else
    {
        for (auto& g : gains)
            g = gain += gainIncrement;
    }

    for (int first = 0; first < numOutputs; first += maxGroups * numLanes)
    {
        const auto count = std::min (maxGroups * numLanes, numOutputs - first);
        const auto numGroups = (count + numLanes - 1) / numLanes;
        const auto inPass = [&] (int g, int k) TEP_LANES_LAMBDA { return numLanes * g + k < count; };

        Floats current[maxGroups], steps[maxGroups];
        int moving[maxGroups], numMoving = 0;
        for (int g = 0; g < numGroups; ++g)
        {
            const auto* from = channelGains + first + numLanes * g;
            const auto* step = channelSteps + first + numLanes * g;
            current[g] = lanes::make ([&] (int k) TEP_LANES_LAMBDA { return inPass (g, k) ? from[k] : 0.0f; });
            steps[g] = lanes::make ([&] (int k) TEP_LANES_LAMBDA { return inPass (g, k) ? step[k] : 0.0f; });

            auto still = true;
            for (int k = 0; k < numLanes; ++k)
                still = still && steps[g][k] == 0.0f;
            if (still)
                current[g] += steps[g];
            else
                moving[numMoving++] = g;
        }

        // The moving groups' running sums, sample by sample: row m holds, for each sample, the
        // channel gains of the eight outputs of moving group m.
        const auto row = [rows] (int m, int i) TEP_LANES_LAMBDA { return rows + numLanes * (blockSize * m + i); };
        for (int i = 0; i < blockSize; ++i)
            for (int m = 0; m < numMoving; ++m)
                lanes::store (row (m, i), current[moving[m]] += steps[moving[m]]);

        for (int g = 0; g < numGroups; ++g)
            for (int k = 0; k < numLanes && inPass (g, k); ++k)
                channelGains[first + numLanes * g + k] = current[g][k];

        const auto add = [&] (int o, int i, Floats channelGain) TEP_LANES_LAMBDA {
            auto* out = outputs + (std::ptrdiff_t) blockSize * o + i;
            lanes::store (out, lanes::load (out) + channelGain * lanes::load (gains + i) * lanes::load (voices[o] + i));
        };

        auto m = 0;
        for (int g = 0; g < numGroups; ++g)
        {
            if (m < numMoving && moving[m] == g)
            {
                // Eight samples of eight outputs, turned into eight samples of each output.
                for (int i = 0; i < blockSize; i += numLanes)
                {
                    Floats block[numLanes];
                    for (int j = 0; j < numLanes; ++j)
                        block[j] = lanes::load (row (m, i + j));
                    lanes::transpose (block);
                    for (int k = 0; k < numLanes && inPass (g, k); ++k)
                        add (first + numLanes * g + k, i, block[k]);
                }
                ++m;
            }
            else
            {
                for (int k = 0; k < numLanes && inPass (g, k); ++k)
                {
                    const auto channelGain = lanes::splat (current[g][k]);
                    for (int i = 0; i < blockSize; i += numLanes)
                        add (first + numLanes * g + k, i, channelGain);
                }
            }
        }
    }

    return gain;
}

TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN void envelopeClones (const Playhead::Envelope& envelope, int64_t t, int64_t step,
                                                          int n, bool rising, bool falling, float* gains) noexcept
{
    envelopeLanes (envelope, t, step, n, rising, falling, gains);
}

TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN void rampClones (float* gains, int m, int64_t r, int64_t distance, float rate,
                                                      bool fadesOut, float exponent) noexcept
{
    rampLanes (gains, m, r, distance, rate, fadesOut, exponent);
}

TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN void addReadsClones (const Reads& reads, const Float* const* channels,
                                                          Float* const* outputs, int numChannels,
                                                          const float* gains) noexcept
{
    addReadsLanes (reads, channels, outputs, numChannels, gains);
}

TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN float mixClones (const float* const* voices, float* outputs, int numOutputs,
                                                      float gain, float gainIncrement, float* channelGains,
                                                      const float* channelSteps, float* rows) noexcept
{
    return mixLanes (voices, outputs, numOutputs, gain, gainIncrement, channelGains, channelSteps, rows);
}

} // namespace

void envelopeGains (const Playhead::Envelope& envelope, int64_t t, int64_t step, int n, float* gains) noexcept
{
    if (n <= 0)
        return;

    // t moves one way, and the rise only grows with it while the fall only shrinks: a fade that
    // is at 1 at both ends of the run is at 1 throughout. A run whose ends both lie inside the
    // envelope lies inside whole, and one whose ends lie beyond the same end lies there whole.
    const auto last = t + (int64_t) (n - 1) * step;
    if ((t < 0 && last < 0) || (t > envelope.length && last > envelope.length))
    {
        std::fill_n (gains, n, 0.0f);
        return;
    }

    const auto rising = envelope.riseAt (t) < 1.0f || envelope.riseAt (last) < 1.0f;
    const auto falling = envelope.fallAt (t) < 1.0f || envelope.fallAt (last) < 1.0f;
    const auto inside = t >= 0 && t <= envelope.length && last >= 0 && last <= envelope.length;
    if (inside && ! rising && ! falling)
        std::fill_n (gains, n, 1.0f);
    else
        envelopeClones (envelope, t, step, n, rising, falling, gains);
}

void limitByRamp (float* gains, int n, int64_t r, int64_t distance, int64_t length, float rate, bool fadesOut,
                  float exponent) noexcept
{
    // The ramp position only grows: the samples under the ramp's length come first.
    if (n <= 0 || r >= length)
        return;

    const auto m = distance == 0 ? n : (int) std::min<int64_t> (n, (length - r + distance - 1) / distance);
    rampClones (gains, m, r, distance, rate, fadesOut, exponent);
}

void addCubicReads (Player::Source& source, int offset, int64_t position, int64_t step, int n,
                    const float* gains) noexcept
{
    const auto numChannels = source.getNumChannels();
    if (n <= 0 || numChannels <= 0)
        return;

    // Closer than four frames to the end there is no room for the interpolation. The position
    // moves one way, so the samples that read lie together.
    const auto lastReadable = ((int64_t) source.getNumFrames() - 4) * Playhead::oneFrame;
    const auto readable = [&] (int i) {
        const auto p = position + (int64_t) i * step;
        return p >= 0 && p <= lastReadable;
    };

    Reads reads;
    reads.first = 0;
    reads.end = n;
    while (reads.first < reads.end && ! readable (reads.first))
        ++reads.first;
    while (reads.end > reads.first && ! readable (reads.end - 1))
        --reads.end;
    if (reads.first == reads.end)
        return;

    auto p = position + (int64_t) reads.first * step;
    reads.neighbours = step == Playhead::oneFrame;
    if (reads.neighbours)
    {
        reads.base = (p >> 32) - reads.first;
        reads.fraction[0] = (float) (uint32_t) p * 2.3283064e-10f;
    }
    else
    {
        for (int i = reads.first; i < reads.end; ++i, p += step)
        {
            reads.index[i] = (int32_t) (p >> 32);
            reads.fraction[i] = (float) (uint32_t) p * 2.3283064e-10f;
        }
    }

    // The next block reads on from where this one ends, far from what the other units touch in
    // between: its frames are fetched now (a block's worth at this speed, within a limit).
    const auto next = position + (int64_t) n * step;
    const auto ahead = next + (int64_t) blockSize * step;
    const auto fetchFrom = std::max<int64_t> (std::min (next, ahead) >> 32, 0);
    const auto fetchTo = std::min ({ (std::max (next, ahead) >> 32) + 4, fetchFrom + maxFetched, (int64_t) source.getNumFrames() });
    for (int c = 0; c < numChannels; ++c)
        for (auto f = fetchFrom; f < fetchTo; f += 16)
            __builtin_prefetch (source.getChannel (c) + f);

    // The render blocks from the offset on.
    Float* outputs[maxScratchChannels];
    const Float* channels[maxScratchChannels];
    for (int first = 0; first < numChannels; first += maxScratchChannels)
    {
        const auto count = std::min (maxScratchChannels, numChannels - first);
        for (int c = 0; c < count; ++c)
        {
            outputs[c] = source.getScratch (first + c) + offset;
            channels[c] = source.getChannel (first + c);
        }
        addReadsClones (reads, channels, outputs, count, gains);
    }
}

int mixRowsSize (int numOutputs) noexcept
{
    return std::min ((std::max (numOutputs, 0) + numLanes - 1) / numLanes, maxGroups) * numLanes * blockSize;
}

float mixPlayhead (const float* const* voices, float* outputs, int numOutputs, float gain, float gainIncrement,
                   float* channelGains, const float* channelSteps, float* rows) noexcept
{
    return mixClones (voices, outputs, numOutputs, gain, gainIncrement, channelGains, channelSteps, rows);
}

} // namespace tep::play
