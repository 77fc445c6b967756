#include "units/comb/CombLanes.h"

#include "units/UnitMath.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

namespace tep::comb
{
namespace
{

constexpr int numLanes = CombLanes::numLanes;
constexpr int blockSize = 64;
constexpr uint32_t guard = LineLengths::guard;

// Vectors of the compiler's own kind: each operation runs lane by lane, as wide as the target
// allows (two halves on AVX2, four quarters on SSE2 and NEON).
//
// Whatever takes or gives a vector is inlined, lambdas included: a call between a clone and code
// built for the plain target would pass the vector in another way than the callee takes it.
#define TEP_INLINE inline __attribute__ ((always_inline))
#define TEP_INLINE_LAMBDA __attribute__ ((always_inline))

template <int N>
struct Vectors
{
    typedef float Floats __attribute__ ((vector_size (N * sizeof (float))));
    typedef int32_t Ints __attribute__ ((vector_size (N * sizeof (int32_t))));
    typedef double Doubles __attribute__ ((vector_size (N * sizeof (double))));
};

using Floats = Vectors<numLanes>::Floats;
using Ints = Vectors<numLanes>::Ints;
typedef uint32_t Uints __attribute__ ((vector_size (numLanes * sizeof (uint32_t))));
using HalfDoubles = Vectors<numLanes / 2>::Doubles;

// Doubles in two halves, each as wide as a vector of floats: no wider register is needed, which
// some processors pay for with a lower clock.
struct Doubles
{
    HalfDoubles low, high;

    TEP_INLINE Doubles& operator+= (const Doubles& other) noexcept
    {
        low += other.low;
        high += other.high;
        return *this;
    }

    TEP_INLINE Doubles operator- (const Doubles& other) const noexcept { return { low - other.low, high - other.high }; }
    TEP_INLINE Doubles operator* (const Doubles& other) const noexcept { return { low * other.low, high * other.high }; }
    TEP_INLINE double operator[] (int lane) const noexcept { return lane < numLanes / 2 ? low[lane] : high[lane - numLanes / 2]; }
};

// A vector made of f (0) … f (numLanes - 1).
template <typename Vector, typename Function>
TEP_INLINE Vector makeLanes (Function&& f) noexcept
{
    return [&]<int... L> (std::integer_sequence<int, L...>) TEP_INLINE_LAMBDA { return Vector { f (L)... }; }(
        std::make_integer_sequence<int, numLanes>());
}

// Calls f (0) … f (count - 1), unrolled.
template <int count, typename Function>
TEP_INLINE void forEach (Function&& f) noexcept
{
    [&]<int... I> (std::integer_sequence<int, I...>) TEP_INLINE_LAMBDA { (f (std::integral_constant<int, I>()), ...); }(
        std::make_integer_sequence<int, count>());
}

// The W lanes of v from lane first on.
template <int W, int first, typename Vector>
TEP_INLINE auto piece (Vector v) noexcept
{
    return [&]<int... I> (std::integer_sequence<int, I...>) TEP_INLINE_LAMBDA {
        return __builtin_shufflevector (v, v, (first + I)...);
    }(std::make_integer_sequence<int, W>());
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

template <int N, typename Vector>
TEP_INLINE auto concat (Vector a, Vector b) noexcept
{
    return [&]<int... I> (std::integer_sequence<int, I...>) TEP_INLINE_LAMBDA { return __builtin_shufflevector (a, b, I...); }(
        std::make_integer_sequence<int, 2 * N>());
}

// The same bits as another vector type of the same size.
template <typename To, typename From>
TEP_INLINE To bits (From v) noexcept
{
    static_assert (sizeof (To) == sizeof (From));
    To to;
    std::memcpy (&to, &v, sizeof to);
    return to;
}

// Per lane, an offset into its group's line in floats, computed as a vector. With groups of one,
// every lane's offset is used: they are kept in memory, where taking a lane is a plain load
// rather than a move out of the vector register by the processor's busiest unit (the one that
// also shuffles). Wider groups take only their first lanes' from the register.
template <int W>
struct Offsets
{
    explicit TEP_INLINE Offsets (Uints v) noexcept
    {
        if constexpr (W == 1)
        {
            std::memcpy (inMemory, &v, sizeof v);
            // Opaque to the compiler, so that it reads the lanes back instead of taking them from v.
            asm ("" : "+m" (inMemory));
        }
        else
        {
            inRegister = v;
        }
    }

    TEP_INLINE uint32_t operator[] (int l) const noexcept
    {
        if constexpr (W == 1)
            return inMemory[l];
        else
            return inRegister[l];
    }

    alignas (32) uint32_t inMemory[W == 1 ? numLanes : 1];
    Uints inRegister;
};

// Lanes first … first + N - 1 from the groups of W lanes there: group j's W floats at
// base[j] + offsets[j × W] + extra.
template <int W, int N>
TEP_INLINE typename Vectors<N>::Floats loadGroups (float* const* base, const Offsets<W>& offsets, int first, int extra) noexcept
{
    if constexpr (N == W)
        return load<W> (base[first / W] + offsets[first] + extra);
    else
        return concat<N / 2> (loadGroups<W, N / 2> (base, offsets, first, extra),
                              loadGroups<W, N / 2> (base, offsets, first + N / 2, extra));
}

// Sample k of every group's line, counted from the group's offset (in floats from the group's
// first lane, the offset of its first lane). Each group's sample is one load, as wide as the
// write that put it there, so that a read of a sample just written takes it straight from the
// write.
template <int W>
TEP_INLINE Floats readSample (float* const* base, const Offsets<W>& offsets, int k) noexcept
{
    if constexpr (W == 1 || W == 2)
    {
        // Each group's floats loaded into every place of a vector (a load alone), then blended
        // into place: no shuffle at all.
        using Element = std::conditional_t<W == 1, float, double>;
        using Wide = std::conditional_t<W == 1, Floats, Vectors<numLanes / 2>::Doubles>;
        constexpr int n = numLanes / W;
        const auto splat = [&] (int g) TEP_INLINE_LAMBDA {
            Element e;
            std::memcpy (&e, base[g] + offsets[g * W] + k * W, sizeof e);
            return [&]<int... I> (std::integer_sequence<int, I...>) TEP_INLINE_LAMBDA { return Wide { ((void) I, e)... }; }(
                std::make_integer_sequence<int, n>());
        };
        auto v = splat (0);
        forEach<n - 1> ([&] (auto j) TEP_INLINE_LAMBDA {
            constexpr int g = decltype (j)::value + 1;
            v = [&]<int... I> (std::integer_sequence<int, I...>) TEP_INLINE_LAMBDA {
                return __builtin_shufflevector (v, splat (g), (I == g ? n + I : I)...);
            }(std::make_integer_sequence<int, n>());
        });
        return bits<Floats> (v);
    }
    else
    {
        return loadGroups<W, numLanes> (base, offsets, 0, k * W);
    }
}

struct Two
{
    Floats s0, s1;
};

struct Four
{
    Floats s0, s1, s2, s3;
};

// Two neighbouring samples of every group's line from its offset on; the second may be the
// guard behind the line's last sample.
template <int W>
TEP_INLINE Two readTwo (float* const* base, const Offsets<W>& offsets) noexcept
{
    return { readSample<W> (base, offsets, 0), readSample<W> (base, offsets, 1) };
}

// Four neighbouring samples of every group's line from its offset on, which may run into the
// guard. Reads that far back are of samples written blocks before: each group's four samples are
// read as one stretch of W × 4 floats in a few wide loads, then turned so that each vector holds
// one sample of every lane.
template <int W>
TEP_INLINE Four readFour (float* const* base, const Offsets<W>& offsets) noexcept
{
    if constexpr (W == 8)
    {
        const auto* at = base[0] + offsets[0];
        return { load<8> (at), load<8> (at + 8), load<8> (at + 16), load<8> (at + 24) };
    }
    else if constexpr (W == 4)
    {
        const auto* a = base[0] + offsets[0];
        const auto* b = base[1] + offsets[4];
        return { concat<4> (load<4> (a), load<4> (b)), concat<4> (load<4> (a + 4), load<4> (b + 4)),
                 concat<4> (load<4> (a + 8), load<4> (b + 8)), concat<4> (load<4> (a + 12), load<4> (b + 12)) };
    }
    else if constexpr (W == 2)
    {
        // A sample of a group (two floats) as one double-sized element. a: samples 0 and 1 of
        // groups 0 and 2, b: of groups 1 and 3; c and d: samples 2 and 3. Each half is one load.
        using Pairs = Vectors<4>::Doubles;
        const auto* g0 = base[0] + offsets[0];
        const auto* g1 = base[1] + offsets[2];
        const auto* g2 = base[2] + offsets[4];
        const auto* g3 = base[3] + offsets[6];
        const auto a = bits<Pairs> (concat<4> (load<4> (g0), load<4> (g2)));
        const auto b = bits<Pairs> (concat<4> (load<4> (g1), load<4> (g3)));
        const auto c = bits<Pairs> (concat<4> (load<4> (g0 + 4), load<4> (g2 + 4)));
        const auto d = bits<Pairs> (concat<4> (load<4> (g1 + 4), load<4> (g3 + 4)));
        return { bits<Floats> (__builtin_shufflevector (a, b, 0, 4, 2, 6)), bits<Floats> (__builtin_shufflevector (a, b, 1, 5, 3, 7)),
                 bits<Floats> (__builtin_shufflevector (c, d, 0, 4, 2, 6)), bits<Floats> (__builtin_shufflevector (c, d, 1, 5, 3, 7)) };
    }
    else
    {
        static_assert (W == 1);

        // y_l: the four samples of lanes l and l + 4; then a 4 × 4 transposition in each half.
        const auto y = [&] (int l) TEP_INLINE_LAMBDA {
            return concat<4> (load<4> (base[l] + offsets[l]), load<4> (base[l + 4] + offsets[l + 4]));
        };
        const auto y0 = y (0), y1 = y (1), y2 = y (2), y3 = y (3);
        const auto t0 = __builtin_shufflevector (y0, y1, 0, 8, 1, 9, 4, 12, 5, 13);
        const auto t1 = __builtin_shufflevector (y0, y1, 2, 10, 3, 11, 6, 14, 7, 15);
        const auto t2 = __builtin_shufflevector (y2, y3, 0, 8, 1, 9, 4, 12, 5, 13);
        const auto t3 = __builtin_shufflevector (y2, y3, 2, 10, 3, 11, 6, 14, 7, 15);
        return { __builtin_shufflevector (t0, t2, 0, 1, 8, 9, 4, 5, 12, 13), __builtin_shufflevector (t0, t2, 2, 3, 10, 11, 6, 7, 14, 15),
                 __builtin_shufflevector (t1, t3, 0, 1, 8, 9, 4, 5, 12, 13), __builtin_shufflevector (t1, t3, 2, 3, 10, 11, 6, 7, 14, 15) };
    }
}

// Eight vectors of eight as columns: to[c][r] = from[r][c].
TEP_INLINE void transpose (const Floats* from, Floats* to) noexcept
{
    static_assert (numLanes == 8);
    const auto low = [] (Floats a, Floats b) TEP_INLINE_LAMBDA { return __builtin_shufflevector (a, b, 0, 8, 1, 9, 4, 12, 5, 13); };
    const auto high = [] (Floats a, Floats b) TEP_INLINE_LAMBDA { return __builtin_shufflevector (a, b, 2, 10, 3, 11, 6, 14, 7, 15); };
    const auto even = [] (Floats a, Floats b) TEP_INLINE_LAMBDA { return __builtin_shufflevector (a, b, 0, 1, 8, 9, 4, 5, 12, 13); };
    const auto odd = [] (Floats a, Floats b) TEP_INLINE_LAMBDA { return __builtin_shufflevector (a, b, 2, 3, 10, 11, 6, 7, 14, 15); };
    const auto first = [] (Floats a, Floats b) TEP_INLINE_LAMBDA { return __builtin_shufflevector (a, b, 0, 1, 2, 3, 8, 9, 10, 11); };
    const auto second = [] (Floats a, Floats b) TEP_INLINE_LAMBDA { return __builtin_shufflevector (a, b, 4, 5, 6, 7, 12, 13, 14, 15); };

    const auto t0 = low (from[0], from[1]), t1 = high (from[0], from[1]);
    const auto t2 = low (from[2], from[3]), t3 = high (from[2], from[3]);
    const auto t4 = low (from[4], from[5]), t5 = high (from[4], from[5]);
    const auto t6 = low (from[6], from[7]), t7 = high (from[6], from[7]);
    const auto s0 = even (t0, t2), s1 = odd (t0, t2), s2 = even (t1, t3), s3 = odd (t1, t3);
    const auto s4 = even (t4, t6), s5 = odd (t4, t6), s6 = even (t5, t7), s7 = odd (t5, t7);
    to[0] = first (s0, s4);
    to[1] = first (s1, s5);
    to[2] = first (s2, s6);
    to[3] = first (s3, s7);
    to[4] = second (s0, s4);
    to[5] = second (s1, s5);
    to[6] = second (s2, s6);
    to[7] = second (s3, s7);
}

// A line of the pass: per group, its first lane's storage; per lane, its mask and its length in
// floats (the length times the group's width).
struct Line
{
    float* const* base;
    Uints mask;
    Uints length;
};

// Writes every group's sample at its offset (as readWindow takes it), and again into the guard
// when the sample is one of the first few, which the guard repeats. With riders, lanes not kept
// keep what the line holds.
template <int W, bool riders>
TEP_INLINE void write (const Line& line, const Offsets<W>& offsets, Floats v, Ints keep) noexcept
{
    constexpr auto guardFloats = guard * (uint32_t) W;

    if constexpr (W == 1)
    {
        forEach<numLanes> ([&] (auto lane) TEP_INLINE_LAMBDA {
            constexpr int l = decltype (lane)::value;
            auto* at = line.base[l] + offsets[l];
            *at = v[l];
            if (offsets[l] < guardFloats) [[unlikely]]
                at[line.length[l]] = v[l];
        });
    }
    else
    {
        forEach<numLanes / W> ([&] (auto j) TEP_INLINE_LAMBDA {
            constexpr int first = decltype (j)::value * W;
            auto* at = line.base[j] + offsets[first];
            auto value = piece<W, first> (v);
            if constexpr (riders)
                value = piece<W, first> (keep) ? value : load<W> (at);
            store<W> (at, value);
            if (offsets[first] < guardFloats) [[unlikely]]
                store<W> (at + line.length[first], value);
        });
    }
}

template <typename Vector>
TEP_INLINE Doubles toDoubles (Vector v) noexcept
{
    return { __builtin_convertvector (piece<numLanes / 2, 0> (v), HalfDoubles),
             __builtin_convertvector (piece<numLanes / 2, numLanes / 2> (v), HalfDoubles) };
}

TEP_INLINE Floats toFloats (const Doubles& d) noexcept
{
    return concat<numLanes / 2> (__builtin_convertvector (d.low, Vectors<numLanes / 2>::Floats),
                                 __builtin_convertvector (d.high, Vectors<numLanes / 2>::Floats));
}

// Toward zero.
TEP_INLINE Ints truncate (const Doubles& d) noexcept
{
    return concat<numLanes / 2> (__builtin_convertvector (d.low, Vectors<numLanes / 2>::Ints),
                                 __builtin_convertvector (d.high, Vectors<numLanes / 2>::Ints));
}

// d - n in double precision, then rounded to float.
TEP_INLINE Floats fraction (const Doubles& d, Ints n) noexcept { return toFloats (d - toDoubles (n)); }

// a × b - n rounded once, as a fused multiply-add gives it: the product of two floats is exact in
// double precision, and so is its distance to the whole number below it.
TEP_INLINE Floats fusedFraction (Floats a, Floats b, Ints n) noexcept
{
    return toFloats (toDoubles (a) * toDoubles (b) - toDoubles (n));
}

TEP_INLINE Floats toFloats (Ints n) noexcept { return __builtin_convertvector (n, Floats); }
TEP_INLINE Uints toUints (Ints n) noexcept { return (Uints) n; }

// The per-sample recipe of ChannelState, lane by lane, for one pass of groups W lanes wide.
// Every operation is the one-state recipe's, in its order, so each lane's result is the one the
// state would give alone. With riders, some lanes compute without keeping anything.
template <int W, bool riders>
TEP_INLINE void runPass (const CombLanes::Pass& pass) noexcept
{
    using State = CombFilter::ChannelState;
    constexpr auto shift = std::countr_zero ((unsigned) W);
    const auto& source = pass.source;

    const auto floats = [&] (float State::*member) TEP_INLINE_LAMBDA {
        return makeLanes<Floats> ([&] (int l) TEP_INLINE_LAMBDA { return source[l]->*member; });
    };
    const auto positions = [&] (auto member) TEP_INLINE_LAMBDA {
        return makeLanes<Uints> ([&] (int l) TEP_INLINE_LAMBDA { return (uint32_t) (source[l]->*member); });
    };

    // Per sample, every lane's input, and then its output.
    alignas (64) Floats io[blockSize];
    for (int i = 0; i < blockSize; i += numLanes)
    {
        Floats rows[numLanes];
        for (int l = 0; l < numLanes; ++l)
            rows[l] = load<numLanes> (pass.input[l] + i);
        transpose (rows, io + i);
    }

    auto highPassState = floats (&State::highPassState);
    const auto highPassCoefficient = floats (&State::highPassCoefficient);
    const auto doubles = [&] (double State::*member) TEP_INLINE_LAMBDA {
        const auto half = [&] (int first) TEP_INLINE_LAMBDA {
            return [&]<int... I> (std::integer_sequence<int, I...>) TEP_INLINE_LAMBDA {
                return HalfDoubles { (source[first + I]->*member)... };
            }(std::make_integer_sequence<int, numLanes / 2>());
        };
        return Doubles { half (0), half (numLanes / 2) };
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
    const auto loopGain = makeLanes<Floats> ([&] (int l) TEP_INLINE_LAMBDA { return pass.loopGain[l]; });

    const auto wa = positions (&State::preDelayWrite);
    const auto wb = positions (&State::loopWrite);
    const auto wc = positions (&State::allpassWrite);
    const auto lineOf = [&] (float* const* base, auto maskMember) TEP_INLINE_LAMBDA {
        const auto mask = positions (maskMember);
        return Line { base, mask, (mask + 1u) << shift };
    };
    const auto preDelayLine = lineOf (pass.preDelayLine.data(), &State::preDelayMask);
    const auto loopLine = lineOf (pass.loopLine.data(), &State::loopMask);
    const auto allpassLine = lineOf (pass.allpassLine.data(), &State::allpassMask);
    const auto keep = makeLanes<Ints> ([&] (int l) TEP_INLINE_LAMBDA { return pass.target[l] != nullptr ? -1 : 0; });

    // Sample index i of a line as an offset from its group's first lane.
    const auto at = [] (Uints i, const Line& line) TEP_INLINE_LAMBDA { return Offsets<W> ((i & line.mask) << shift); };

    for (uint32_t u = 0; u < (uint32_t) blockSize; ++u)
    {
        // Input high-pass and pre-delay; a pre-delay of 0 reads the sample just written.
        const auto x = io[u];
        highPassState += (x - highPassState) * highPassCoefficient;
        const auto hp = x - highPassState;

        preDelay += preDelayStep;
        const auto pn = truncate (preDelay);
        const auto newestA = wa + (u + 1);
        write<W, riders> (preDelayLine, at (newestA, preDelayLine), hp, keep);
        const auto [b, a] = readTwo<W> (preDelayLine.base, at (newestA - 1 - toUints (pn), preDelayLine));
        const auto delayed = a + fraction (preDelay, pn) * (b - a);

        // Into the loop, against the negated allpass output of the previous sample.
        period += periodStep;
        const auto newestB = wb + (u + 1);
        write<W, riders> (loopLine, at (newestB, loopLine), delayed - loopGain * loopOutput, keep);

        allpassDelay += allpassDelayStep;
        const auto m = __builtin_convertvector (allpassDelay, Ints);
        const auto apw = readFour<W> (allpassLine.base, at (wc + u - toUints (m) - 3, allpassLine));
        const auto ap = interpolateCubic (apw.s3, apw.s2, apw.s1, apw.s0, allpassDelay - toFloats (m));

        resonance += resonanceStep;
        k = 1.0f / resonance;

        const auto ln = __builtin_convertvector (period, Ints);
        const auto lw = readFour<W> (loopLine.base, at (wb + u - toUints (ln) - 2, loopLine));
        const auto v = interpolateCubic (lw.s3, lw.s2, lw.s1, lw.s0, period - toFloats (ln));

        tapPosition += tapPositionStep;
        const auto q = tapPosition;
        const auto tn = __builtin_convertvector (q * period, Ints);
        const auto tf = fusedFraction (q, period, tn);
        const auto [olderLoop, newestLoop] = readTwo<W> (loopLine.base, at (newestB - 1 - toUints (tn), loopLine));
        const auto tapLoop = newestLoop + tf * (olderLoop - newestLoop);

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
        write<W, riders> (allpassLine, at (newestC, allpassLine), w, keep);
        loopOutput = c * w + ap;

        const auto rest = 1.0f - q;
        const auto an = __builtin_convertvector (rest * allpassDelay, Ints);
        const auto af = fusedFraction (rest, allpassDelay, an);
        const auto [olderAllpass, newestAllpass] = readTwo<W> (allpassLine.base, at (newestC - 1 - toUints (an), allpassLine));
        const auto tapAllpass = newestAllpass + af * (olderAllpass - newestAllpass);

        gain += gainStep;
        io[u] = gain * (tapAllpass + 2.0f * q * tapLoop);
    }

    for (int l = 0; l < numLanes; ++l)
    {
        auto* s = pass.target[l];
        if (s == nullptr)
            continue;

        s->highPassState = highPassState[l];
        s->preDelay = preDelay[l];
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

    }

    // In lane order, which is the filters' order on a channel.
    for (int i = 0; i < blockSize; i += numLanes)
    {
        Floats lanes[numLanes];
        transpose (io + i, lanes);
        for (int l = 0; l < numLanes; ++l)
            if (auto* out = pass.output[l]; out != nullptr)
                store<numLanes> (out + i, load<numLanes> (out + i) + lanes[l]);
    }
}

// Everything a pass calls is inlined into each clone, so that it runs as wide as the clone does.
// Clang refuses flatten beside target_clones; every helper is always-inline for it.
#if defined(__clang__)
 #define TEP_FLATTEN
#else
 #define TEP_FLATTEN __attribute__ ((flatten))
#endif

// Clones for the x86-64 levels with AVX-512 (32 vector registers: nothing goes to the stack) and
// with AVX2; the lanes use no instruction of a level that would round otherwise.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #define TEP_PASS_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
 #define TEP_PASS_CLONES
#endif

TEP_PASS_CLONES TEP_FLATTEN void runPass1 (const CombLanes::Pass& pass) noexcept { runPass<1, false> (pass); }
TEP_PASS_CLONES TEP_FLATTEN void runPass2 (const CombLanes::Pass& pass) noexcept { runPass<2, false> (pass); }
TEP_PASS_CLONES TEP_FLATTEN void runPass2WithRiders (const CombLanes::Pass& pass) noexcept { runPass<2, true> (pass); }
TEP_PASS_CLONES TEP_FLATTEN void runPass4 (const CombLanes::Pass& pass) noexcept { runPass<4, false> (pass); }
TEP_PASS_CLONES TEP_FLATTEN void runPass4WithRiders (const CombLanes::Pass& pass) noexcept { runPass<4, true> (pass); }
TEP_PASS_CLONES TEP_FLATTEN void runPass8 (const CombLanes::Pass& pass) noexcept { runPass<8, false> (pass); }
TEP_PASS_CLONES TEP_FLATTEN void runPass8WithRiders (const CombLanes::Pass& pass) noexcept { runPass<8, true> (pass); }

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
    const auto used = pass.numGroups * pass.width;

    // Lanes of a sounding group that only ride along: its writes must leave their samples be.
    bool riders = false;
    for (int l = 0; l < used; ++l)
        riders = riders || pass.target[(size_t) l] == nullptr;

    for (int l = used; l < numLanes; ++l)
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
        case 2: riders ? runPass2WithRiders (pass) : runPass2 (pass); break;
        case 4: riders ? runPass4WithRiders (pass) : runPass4 (pass); break;
        default: riders ? runPass8WithRiders (pass) : runPass8 (pass); break;
    }

    pass.numGroups = 0;
}

} // namespace

//==============================================================================
CombLanes::Spare::Spare() noexcept
{
    // Lines of one sample (masks 0), each with room for a window of the widest group.
    state.preDelayLine = lines.data();
    state.loopLine = lines.data() + Spare::lineFloats;
    state.allpassLine = lines.data() + 2 * Spare::lineFloats;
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
