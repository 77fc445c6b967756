#include "units/comb/CombLanes.h"

#include "model/VectorClones.h"
#include "model/VectorLanes.h"
#include "units/UnitMath.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace tep::comb
{
namespace
{

constexpr int numLanes = CombLanes::numLanes;
constexpr int blockSize = 64;

// Vectors of the compiler's own kind: each operation runs lane by lane, as wide as the target
// allows (two halves on AVX2, four quarters on SSE2 and NEON). Every helper and lambda is always
// inlined (see VectorLanes.h): one left out of line is built for the plain target only, and a
// wider clone that calls it hands over and takes back its vectors in other registers.
#define TEP_INLINE TEP_LANES_INLINE

template <int N>
struct Vectors
{
    typedef float Floats __attribute__ ((vector_size (N * sizeof (float))));
    typedef int32_t Ints __attribute__ ((vector_size (N * sizeof (int32_t))));
};

using Floats = Vectors<numLanes>::Floats;
using Ints = Vectors<numLanes>::Ints;
typedef uint32_t Uints __attribute__ ((vector_size (numLanes * sizeof (uint32_t))));
// Doubles in two halves, each as wide as a vector of floats.
typedef double HalfDoubles __attribute__ ((vector_size (numLanes / 2 * sizeof (double))));
using HalfFloats = Vectors<numLanes / 2>::Floats;
using HalfInts = Vectors<numLanes / 2>::Ints;

struct Doubles
{
    HalfDoubles low, high;

    TEP_INLINE Doubles& operator+= (const Doubles& other) noexcept
    {
        low += other.low;
        high += other.high;
        return *this;
    }
};

// A vector made of f (0) … f (numLanes - 1).
template <typename Vector, typename Function>
TEP_INLINE Vector makeLanes (Function&& f) noexcept
{
    return [&]<int... L> (std::integer_sequence<int, L...>) TEP_LANES_LAMBDA { return Vector { f (L)... }; }(
        std::make_integer_sequence<int, numLanes>());
}

// Calls f (0) … f (count - 1), unrolled.
template <int count, typename Function>
TEP_INLINE void forEach (Function&& f) noexcept
{
    [&]<int... I> (std::integer_sequence<int, I...>) TEP_LANES_LAMBDA { (f (std::integral_constant<int, I>()), ...); }(
        std::make_integer_sequence<int, count>());
}

// The W lanes of v from lane first on.
template <int W, int first, typename Vector>
TEP_INLINE auto piece (Vector v) noexcept
{
    return [&]<int... I> (std::integer_sequence<int, I...>) TEP_LANES_LAMBDA {
        return __builtin_shufflevector (v, v, (first + I)...);
    }(
        std::make_integer_sequence<int, W>());
}

// N floats at any float's address. (Through memcpy: GCC forgets the alignment of a vector type
// declared less aligned when its size depends on a template argument.)
template <int N>
TEP_INLINE typename Vectors<N>::Floats load (const float* at) noexcept
{
    typename Vectors<N>::Floats v;
    std::memcpy (&v, at, sizeof v);
    return v;
}

template <int N>
TEP_INLINE void store (float* at, typename Vectors<N>::Floats v) noexcept
{
    std::memcpy (at, &v, sizeof v);
}

template <int N>
TEP_INLINE typename Vectors<2 * N>::Floats concat (typename Vectors<N>::Floats a, typename Vectors<N>::Floats b) noexcept
{
    return [&]<int... I> (std::integer_sequence<int, I...>) TEP_LANES_LAMBDA { return __builtin_shufflevector (a, b, I...); }(
        std::make_integer_sequence<int, 2 * N>());
}

// Lanes first … first + N - 1 from the groups of W lanes there: group j's W floats at
// base[j] + offsets[j × W].
template <int W, int N>
TEP_INLINE typename Vectors<N>::Floats loadGroups (float* const* base, const Uints& offsets, int first) noexcept
{
    if constexpr (N == W)
        return load<W> (base[first / W] + offsets[first]);
    else
        return concat<N / 2> (loadGroups<W, N / 2> (base, offsets, first), loadGroups<W, N / 2> (base, offsets, first + N / 2));
}

// A read of every group at its offset (in floats from the group's first lane).
template <int W>
TEP_INLINE Floats read (float* const* base, const Uints& offsets) noexcept
{
    if constexpr (W == 1)
        return makeLanes<Floats> ([&] (int l) TEP_LANES_LAMBDA { return base[l][offsets[l]]; });
    else
        return loadGroups<W, numLanes> (base, offsets, 0);
}

// A write of every group at its offset; lanes not kept keep what the line holds.
template <int W>
TEP_INLINE void write (float* const* base, const Uints& offsets, Floats v, Ints keep) noexcept
{
    if constexpr (W == 1)
    {
        // A group of one is kept whole or is a spare writing its own line.
        forEach<numLanes> ([&] (auto lane) TEP_LANES_LAMBDA {
            constexpr int l = decltype (lane)::value;
            base[l][offsets[l]] = v[l];
        });
    }
    else
    {
        forEach<numLanes / W> ([&] (auto j) TEP_LANES_LAMBDA {
            constexpr int first = decltype (j)::value * W;
            auto* at = base[j] + offsets[first];
            store<W> (at, piece<W, first> (keep) ? piece<W, first> (v) : load<W> (at));
        });
    }
}

template <int first>
TEP_INLINE HalfDoubles halfToDoubles (Floats v) noexcept
{
    return __builtin_convertvector (piece<numLanes / 2, first> (v), HalfDoubles);
}

template <int first>
TEP_INLINE HalfDoubles halfToDoubles (Ints v) noexcept
{
    return __builtin_convertvector (piece<numLanes / 2, first> (v), HalfDoubles);
}

TEP_INLINE Floats toFloats (HalfDoubles low, HalfDoubles high) noexcept
{
    return concat<numLanes / 2> (__builtin_convertvector (low, HalfFloats), __builtin_convertvector (high, HalfFloats));
}

// Toward zero.
TEP_INLINE Ints truncate (const Doubles& d) noexcept
{
    const auto low = __builtin_convertvector (d.low, HalfInts);
    const auto high = __builtin_convertvector (d.high, HalfInts);
    return [&]<int... I> (std::integer_sequence<int, I...>) TEP_LANES_LAMBDA {
        return __builtin_shufflevector (low, high, I...);
    }(
        std::make_integer_sequence<int, numLanes>());
}

// d - n in double precision, then rounded to float.
TEP_INLINE Floats fraction (const Doubles& d, Ints n) noexcept
{
    return toFloats (d.low - halfToDoubles<0> (n), d.high - halfToDoubles<numLanes / 2> (n));
}

// a × b - n rounded once, as a fused multiply-add gives it: the product of two floats is exact in
// double precision, and so is its distance to the whole number below it.
TEP_INLINE Floats fusedFraction (Floats a, Floats b, Ints n) noexcept
{
    constexpr auto h = numLanes / 2;
    return toFloats (halfToDoubles<0> (a) * halfToDoubles<0> (b) - halfToDoubles<0> (n),
                     halfToDoubles<h> (a) * halfToDoubles<h> (b) - halfToDoubles<h> (n));
}

TEP_INLINE Floats toFloats (Ints n) noexcept { return __builtin_convertvector (n, Floats); }
TEP_INLINE Uints toUints (Ints n) noexcept { return (Uints) n; }

// The per-sample recipe of ChannelState, lane by lane, for one pass of groups W lanes wide.
// Every operation is the one-state recipe's, in its order, so each lane's result is the one the
// state would give alone.
template <int W>
TEP_INLINE void runPass (const CombLanes::Pass& pass) noexcept
{
    using State = CombFilter::ChannelState;
    constexpr auto shift = std::countr_zero ((unsigned) W);
    const auto& source = pass.source;

    const auto floats = [&] (float State::*member) TEP_LANES_LAMBDA {
        return makeLanes<Floats> ([&] (int l) TEP_LANES_LAMBDA { return source[l]->*member; });
    };
    const auto positions = [&] (auto member) TEP_LANES_LAMBDA {
        return makeLanes<Uints> ([&] (int l) TEP_LANES_LAMBDA { return (uint32_t) (source[l]->*member); });
    };

    alignas (64) Floats io[blockSize];
    for (int i = 0; i < blockSize; ++i)
        io[i] = makeLanes<Floats> ([&] (int l) TEP_LANES_LAMBDA { return pass.input[l][i]; });

    auto highPassState = floats (&State::highPassState);
    const auto highPassCoefficient = floats (&State::highPassCoefficient);
    const auto doubles = [&] (double State::*member) TEP_LANES_LAMBDA {
        return Doubles { [&]<int... I> (std::integer_sequence<int, I...>) TEP_LANES_LAMBDA {
                             return HalfDoubles { (source[I]->*member)... };
                         }(std::make_integer_sequence<int, numLanes / 2>()),
                         [&]<int... I> (std::integer_sequence<int, I...>) TEP_LANES_LAMBDA {
                             return HalfDoubles { (source[numLanes / 2 + I]->*member)... };
                         }(std::make_integer_sequence<int, numLanes / 2>()) };
    };
    auto preDelay = doubles (&State::preDelay);
    const auto preDelayStep = doubles (&State::preDelayStep);
    auto period = floats (&State::period);
    const auto periodStep = floats (&State::periodStep);
    auto allpassDelay = floats (&State::allpassDelay);
    const auto allpassDelayStep = floats (&State::allpassDelayStep);
    auto resonance = floats (&State::resonance);
    const auto resonanceStep = floats (&State::resonanceStep);
    auto tapPosition = floats (&State::tapPosition);
    const auto tapPositionStep = floats (&State::tapPositionStep);
    auto allpassCoefficient = floats (&State::allpassCoefficient);
    const auto allpassCoefficientStep = floats (&State::allpassCoefficientStep);
    auto gain = floats (&State::gain);
    const auto gainStep = floats (&State::gainStep);
    const auto g = floats (&State::g);
    auto k = floats (&State::k);
    auto h = floats (&State::h);
    auto s1 = floats (&State::s1);
    auto s2 = floats (&State::s2);
    auto loopOutput = floats (&State::loopOutput);
    const auto loopGain = makeLanes<Floats> ([&] (int l) TEP_LANES_LAMBDA { return pass.loopGain[l]; });

    const auto wa = positions (&State::preDelayWrite);
    const auto wb = positions (&State::loopWrite);
    const auto wc = positions (&State::allpassWrite);
    const auto preDelayMask = positions (&State::preDelayMask);
    const auto loopMask = positions (&State::loopMask);
    const auto allpassMask = positions (&State::allpassMask);
    const auto keep = makeLanes<Ints> ([&] (int l) TEP_LANES_LAMBDA { return pass.target[l] != nullptr ? -1 : 0; });

    float* const* preDelayLine = pass.preDelayLine.data();
    float* const* loopLine = pass.loopLine.data();
    float* const* allpassLine = pass.allpassLine.data();

    // Sample index i of line x as an offset from its group's first lane.
    const auto at = [] (Uints i, Uints mask) TEP_LANES_LAMBDA { return (i & mask) << shift; };

    for (uint32_t u = 0; u < (uint32_t) blockSize; ++u)
    {
        // Input high-pass and pre-delay; a pre-delay of 0 reads the sample just written.
        const auto x = io[u];
        highPassState += (x - highPassState) * highPassCoefficient;
        const auto hp = x - highPassState;

        preDelay += preDelayStep;
        const auto pn = truncate (preDelay);
        const auto newestA = wa + (u + 1);
        write<W> (preDelayLine, at (newestA, preDelayMask), hp, keep);
        const auto a = read<W> (preDelayLine, at (newestA - toUints (pn), preDelayMask));
        const auto b = read<W> (preDelayLine, at (newestA - 1 - toUints (pn), preDelayMask));
        const auto delayed = a + fraction (preDelay, pn) * (b - a);

        // Into the loop, against the negated allpass output of the previous sample.
        period += periodStep;
        const auto newestB = wb + (u + 1);
        write<W> (loopLine, at (newestB, loopMask), delayed - loopGain * loopOutput, keep);

        allpassDelay += allpassDelayStep;
        const auto m = __builtin_convertvector (allpassDelay, Ints);
        const auto apAt = wc + u - toUints (m);
        const auto ap = interpolateCubic (read<W> (allpassLine, at (apAt, allpassMask)),
                                          read<W> (allpassLine, at (apAt - 1, allpassMask)),
                                          read<W> (allpassLine, at (apAt - 2, allpassMask)),
                                          read<W> (allpassLine, at (apAt - 3, allpassMask)),
                                          allpassDelay - toFloats (m));

        resonance += resonanceStep;
        k = 1.0f / resonance;

        const auto ln = __builtin_convertvector (period, Ints);
        const auto loopAt = wb + u - toUints (ln);
        const auto v = interpolateCubic (read<W> (loopLine, at (loopAt + 1, loopMask)),
                                         read<W> (loopLine, at (loopAt, loopMask)),
                                         read<W> (loopLine, at (loopAt - 1, loopMask)),
                                         read<W> (loopLine, at (loopAt - 2, loopMask)),
                                         period - toFloats (ln));

        tapPosition += tapPositionStep;
        const auto q = tapPosition;
        const auto tn = __builtin_convertvector (q * period, Ints);
        const auto tf = fusedFraction (q, period, tn);
        const auto newestLoop = read<W> (loopLine, at (newestB - toUints (tn), loopMask));
        const auto tapLoop = newestLoop + tf * (read<W> (loopLine, at (newestB - 1 - toUints (tn), loopMask)) - newestLoop);

        // Damping: a trapezoidal state-variable filter, its band-pass output normalised by k.
        h = 1.0f / (1.0f + g * (g + k));
        const auto high = (v - (g + k) * s1 - s2) * h;
        const auto band = g * high + s1;
        s1 = g * high + band;
        s2 = s2 + 2.0f * g * band;

        // Dispersion: a Schroeder allpass.
        allpassCoefficient += allpassCoefficientStep;
        const auto c = allpassCoefficient;
        const auto w = -k * band - c * ap;
        const auto newestC = wc + (u + 1);
        write<W> (allpassLine, at (newestC, allpassMask), w, keep);
        loopOutput = c * w + ap;

        const auto rest = 1.0f - q;
        const auto an = __builtin_convertvector (rest * allpassDelay, Ints);
        const auto af = fusedFraction (rest, allpassDelay, an);
        const auto newestAllpass = read<W> (allpassLine, at (newestC - toUints (an), allpassMask));
        const auto tapAllpass = newestAllpass + af * (read<W> (allpassLine, at (newestC - 1 - toUints (an), allpassMask)) - newestAllpass);

        gain += gainStep;
        io[u] = gain * (tapAllpass + 2.0f * q * tapLoop);
    }

    for (int l = 0; l < numLanes; ++l)
    {
        auto* s = pass.target[l];
        if (s == nullptr)
            continue;

        s->highPassState = highPassState[l];
        s->preDelay = l < numLanes / 2 ? preDelay.low[l] : preDelay.high[l - numLanes / 2];
        s->period = period[l];
        s->allpassDelay = allpassDelay[l];
        s->resonance = resonance[l];
        s->tapPosition = tapPosition[l];
        s->allpassCoefficient = allpassCoefficient[l];
        s->gain = gain[l];
        s->k = k[l];
        s->h = h[l];
        s->s1 = s1[l];
        s->s2 = s2[l];
        s->loopOutput = loopOutput[l];
        s->preDelayWrite += blockSize;
        s->loopWrite += blockSize;
        s->allpassWrite += blockSize;

        // In lane order, which is the filters' order on a channel.
        auto* out = pass.output[l];
        for (int i = 0; i < blockSize; ++i)
            out[i] += io[i][l];
    }
}

TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN void runPass1 (const CombLanes::Pass& pass) noexcept { runPass<1> (pass); }
TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN void runPass2 (const CombLanes::Pass& pass) noexcept { runPass<2> (pass); }
TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN void runPass4 (const CombLanes::Pass& pass) noexcept { runPass<4> (pass); }
TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN void runPass8 (const CombLanes::Pass& pass) noexcept { runPass<8> (pass); }

int passIndex (int width) noexcept
{
    return std::countr_zero ((unsigned) width);
}

// Whether two states of a filter read their lines at the same places all through the block.
bool sameCourse (const CombFilter::ChannelState& a, const CombFilter::ChannelState& b) noexcept
{
    const auto same = [] (auto x, auto y) { return std::memcmp (&x, &y, sizeof x) == 0; };
    return a.preDelayWrite == b.preDelayWrite && a.loopWrite == b.loopWrite && a.allpassWrite == b.allpassWrite
           && same (a.preDelay, b.preDelay) && same (a.preDelayStep, b.preDelayStep) && same (a.period, b.period)
           && same (a.periodStep, b.periodStep) && same (a.allpassDelay, b.allpassDelay)
           && same (a.allpassDelayStep, b.allpassDelayStep) && same (a.tapPosition, b.tapPosition)
           && same (a.tapPositionStep, b.tapPositionStep);
}

// Fills the pass's unused groups with the spare and runs it.
void finishAndRun (CombLanes::Pass& pass, CombLanes::Spare& spare) noexcept
{
    for (int l = pass.numGroups * pass.width; l < numLanes; ++l)
    {
        pass.source[(size_t) l] = &spare.state;
        pass.target[(size_t) l] = nullptr;
        pass.loopGain[(size_t) l] = 0.0f;
        pass.input[(size_t) l] = spare.silence.data();
        pass.output[(size_t) l] = nullptr;
    }

    for (int j = pass.numGroups; j < numLanes / pass.width; ++j)
    {
        pass.preDelayLine[(size_t) j] = spare.state.preDelayLine;
        pass.loopLine[(size_t) j] = spare.state.loopLine;
        pass.allpassLine[(size_t) j] = spare.state.allpassLine;
    }

    switch (pass.width)
    {
        case 1: runPass1 (pass); break;
        case 2: runPass2 (pass); break;
        case 4: runPass4 (pass); break;
        default: runPass8 (pass); break;
    }

    pass.numGroups = 0;
}

} // namespace

//==============================================================================
CombLanes::Spare::Spare() noexcept
{
    // Lines of one sample (masks 0), each with room for the widest group.
    state.preDelayLine = lines.data();
    state.loopLine = lines.data() + 8;
    state.allpassLine = lines.data() + 16;
    state.preDelayMask = state.loopMask = state.allpassMask = 0;
}

CombLanes::CombLanes() = default;

void CombLanes::addGroup (Pass& pass, CombFilter::Channels& channels, float loopGain, int first, uint32_t keep,
                          const Buffer<Float, 64>* scratch, IOBuffers<Float, 64>& block) noexcept
{
    const auto width = (int) channels[first].lineStride;
    const auto leader = first + std::countr_zero (keep);
    const auto g = pass.numGroups;

    pass.width = width;
    pass.preDelayLine[(size_t) g] = channels[first].preDelayLine;
    pass.loopLine[(size_t) g] = channels[first].loopLine;
    pass.allpassLine[(size_t) g] = channels[first].allpassLine;

    // Lanes that ride along compute what the leader computes and keep nothing.
    for (int l = 0; l < width; ++l)
    {
        const auto lane = (size_t) (g * width + l);
        const auto kept = (keep >> l & 1u) != 0;
        const auto c = kept ? first + l : leader;
        pass.source[lane] = &channels[c];
        pass.target[lane] = kept ? &channels[c] : nullptr;
        pass.loopGain[lane] = loopGain;
        pass.input[lane] = scratch[c].data();
        pass.output[lane] = kept ? block.outputs[c] : nullptr;
    }

    ++pass.numGroups;
    if (pass.isFull())
        run (pass);
}

void CombLanes::run (Pass& pass) noexcept
{
    finishAndRun (pass, spare);
}

void CombLanes::process (const Sounding* sounding, int numSounding, const Buffer<Float, 64>* scratch,
                         IOBuffers<Float, 64>& block) noexcept
{
    for (int k = 0; k < numSounding; ++k)
        sounding[k].channels->prepareBlock (sounding[k].parameters, k, numSounding);

    // Groups in filter order, so that each channel adds up the filters in that order.
    for (int k = 0; k < numSounding; ++k)
    {
        auto& channels = *sounding[k].channels;
        const auto numChannels = std::min (channels.size(), (int) block.outputs.numChannels);

        for (int first = 0; first < numChannels;)
        {
            const auto width = (int) channels[first].lineStride;

            uint32_t left = 0;
            for (int l = 0; l < width && first + l < numChannels; ++l)
                if (channels.getWeight (first + l) != 0.0f)
                    left |= 1u << l;

            while (left != 0)
            {
                const auto& leader = channels[first + std::countr_zero (left)];
                uint32_t keep = 0;
                for (int l = 0; l < width; ++l)
                    if ((left >> l & 1u) != 0 && sameCourse (leader, channels[first + l]))
                        keep |= 1u << l;

                addGroup (passes[(size_t) passIndex (width)], channels, sounding[k].parameters.loopGain, first, keep,
                          scratch, block);
                left &= ~keep;
            }

            first += width;
        }
    }

    for (auto& pass : passes)
        if (pass.numGroups > 0)
            run (pass);

    for (int k = 0; k < numSounding; ++k)
        sounding[k].channels->clearIfNotFinite();
}

void CombLanes::processOne (CombFilter::ChannelState& state, const FilterParameters& p, const float* in,
                            float* out) noexcept
{
    Spare spare;
    Pass pass;
    pass.width = (int) state.lineStride;
    pass.numGroups = 1;
    pass.preDelayLine[0] = state.preDelayLine - state.lane;
    pass.loopLine[0] = state.loopLine - state.lane;
    pass.allpassLine[0] = state.allpassLine - state.lane;

    for (int l = 0; l < pass.width; ++l)
    {
        const auto kept = l == (int) state.lane;
        pass.source[(size_t) l] = &state;
        pass.target[(size_t) l] = kept ? &state : nullptr;
        pass.loopGain[(size_t) l] = p.loopGain;
        pass.input[(size_t) l] = in;
        pass.output[(size_t) l] = kept ? out : nullptr;
    }

    finishAndRun (pass, spare);
}

} // namespace tep::comb
