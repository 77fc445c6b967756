#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

namespace tep::lanes
{

// Eight floats side by side in the compiler's own vector type: each operation runs lane by lane,
// as wide as the target allows (one AVX2 register, two SSE2 or NEON registers). Meant for the
// bodies of functions marked TEP_VECTOR_CLONES; every helper is always inlined into them.
// (A helper left out of line would be built for the plain target only, and pass vectors in
// another way than a wider clone expects.)
#define TEP_LANES_INLINE inline __attribute__ ((always_inline))
#define TEP_LANES_LAMBDA __attribute__ ((always_inline))

constexpr int width = 8;

typedef float Floats __attribute__ ((vector_size (width * sizeof (float))));
typedef int32_t Ints __attribute__ ((vector_size (width * sizeof (int32_t))));
typedef uint32_t Uints __attribute__ ((vector_size (width * sizeof (uint32_t))));

// Eight floats at any float's address.
TEP_LANES_INLINE Floats load (const float* at) noexcept
{
    Floats v;
    std::memcpy (&v, at, sizeof v);
    return v;
}

TEP_LANES_INLINE void store (float* at, Floats v) noexcept
{
    std::memcpy (at, &v, sizeof v);
}

TEP_LANES_INLINE Floats splat (float x) noexcept
{
    return Floats {} + x;
}

// A vector made of f (0) … f (7).
template <typename Vector = Floats, typename Function>
TEP_LANES_INLINE Vector make (Function&& f) noexcept
{
    return [&]<int... L> (std::integer_sequence<int, L...>) TEP_LANES_LAMBDA { return Vector { f (L)... }; }(
        std::make_integer_sequence<int, width>());
}

// Lane by lane: where mask is set (all bits), a, else b.
TEP_LANES_INLINE Floats select (Ints mask, Floats a, Floats b) noexcept
{
    return (Floats) ((mask & (Ints) a) | (~mask & (Ints) b));
}

// Turns eight rows of eight floats into eight columns in place: r[i][j] becomes r[j][i].
TEP_LANES_INLINE void transpose (Floats (&r)[width]) noexcept
{
    const auto lo = [] (Floats a, Floats b) TEP_LANES_LAMBDA { return __builtin_shufflevector (a, b, 0, 8, 1, 9, 4, 12, 5, 13); };
    const auto hi = [] (Floats a, Floats b) TEP_LANES_LAMBDA { return __builtin_shufflevector (a, b, 2, 10, 3, 11, 6, 14, 7, 15); };
    const auto lo2 = [] (Floats a, Floats b) TEP_LANES_LAMBDA { return __builtin_shufflevector (a, b, 0, 1, 8, 9, 4, 5, 12, 13); };
    const auto hi2 = [] (Floats a, Floats b) TEP_LANES_LAMBDA { return __builtin_shufflevector (a, b, 2, 3, 10, 11, 6, 7, 14, 15); };
    const auto lo4 = [] (Floats a, Floats b) TEP_LANES_LAMBDA { return __builtin_shufflevector (a, b, 0, 1, 2, 3, 8, 9, 10, 11); };
    const auto hi4 = [] (Floats a, Floats b) TEP_LANES_LAMBDA { return __builtin_shufflevector (a, b, 4, 5, 6, 7, 12, 13, 14, 15); };

    const Floats t0 = lo (r[0], r[1]), t1 = hi (r[0], r[1]), t2 = lo (r[2], r[3]), t3 = hi (r[2], r[3]);
    const Floats t4 = lo (r[4], r[5]), t5 = hi (r[4], r[5]), t6 = lo (r[6], r[7]), t7 = hi (r[6], r[7]);
    const Floats u0 = lo2 (t0, t2), u1 = hi2 (t0, t2), u2 = lo2 (t1, t3), u3 = hi2 (t1, t3);
    const Floats u4 = lo2 (t4, t6), u5 = hi2 (t4, t6), u6 = lo2 (t5, t7), u7 = hi2 (t5, t7);
    r[0] = lo4 (u0, u4);
    r[1] = lo4 (u1, u5);
    r[2] = lo4 (u2, u6);
    r[3] = lo4 (u3, u7);
    r[4] = hi4 (u0, u4);
    r[5] = hi4 (u1, u5);
    r[6] = hi4 (u2, u6);
    r[7] = hi4 (u3, u7);
}

} // namespace tep::lanes
