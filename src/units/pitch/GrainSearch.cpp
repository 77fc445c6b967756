#include "units/pitch/GrainSearch.h"

#include <algorithm>
#include <cstring>

namespace tep::pitch
{
namespace
{

int64_t wrap (int64_t count, int64_t size) noexcept
{
    const auto r = count % size;
    return r < 0 ? r + size : r;
}

// Four lanes of floats: GCC's and Clang's vector extension, one SSE or NEON register.
using Lanes = float __attribute__ ((vector_size (16)));

inline Lanes loadLanes (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

// count inner products of the runs at a[j] with the one run at b, each kept as four running sums
// (lane m takes the products at i = m mod 4, the leftover ones go to lane 0), so that a sum does
// not wait on one addition at a time. The runs of several candidates side by side share the
// loads of b and keep the adder busy; every result is the same, bit for bit, as it is alone.
template <int count>
void dots (const float* const* a, const float* b, int n, float* out) noexcept
{
    Lanes sums[count] = {};
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const auto y = loadLanes (b + i);
        for (int j = 0; j < count; ++j)
            sums[j] += loadLanes (a[j] + i) * y;
    }

    for (int j = 0; j < count; ++j)
    {
        auto s0 = sums[j][0];
        for (int t = i; t < n; ++t)
            s0 += a[j][t] * b[t];
        out[j] = (s0 + sums[j][1]) + (sums[j][2] + sums[j][3]);
    }
}

float dot (const float* a, const float* b, int n) noexcept
{
    float result;
    dots<1> (&a, b, n, &result);
    return result;
}

// Walks candidates in order and keeps the best local peak.
class PeakFinder
{
public:
    // value is the correlation of the candidate at delay; the candidate checked is the one before.
    void add (int64_t delay, float value) noexcept
    {
        if (previous > beforePrevious && previous >= value && previous > best)
        {
            best = previous;
            choice = previousDelay;
            found = true;
        }

        beforePrevious = previous;
        previous = value;
        previousDelay = delay;
    }

    bool found = false;
    int64_t choice = 0;

private:
    float best = 0.0f;
    float beforePrevious = 0.0f, previous = 0.0f;
    int64_t previousDelay = 0;
};

} // namespace

float correlateHistory (const float* ring, int64_t size, int64_t newest, int64_t a, int64_t b, int length) noexcept
{
    if (length <= 0)
        return 0.0f;

    // The oldest sample of each run; the runs go forward from there.
    const auto firstA = wrap (newest - a - (length - 1), size);
    const auto firstB = wrap (newest - b - (length - 1), size);

    if (firstA + length <= size && firstB + length <= size)
        return dot (ring + firstA, ring + firstB, length);

    // A run crosses the end of the ring.
    float sum = 0.0f;
    auto i = firstA, j = firstB;
    for (int t = 0; t < length; ++t)
    {
        sum += ring[i] * ring[j];
        if (++i == size)
            i = 0;
        if (++j == size)
            j = 0;
    }
    return sum;
}

void correlateHistories (const float* ring, int64_t size, int64_t newest, int64_t firstA, int64_t step, int count, int64_t b,
                         int length, float* out) noexcept
{
    constexpr int group = 8;
    const auto firstB = wrap (newest - b - (length - 1), size);
    int done = 0;
    if (length > 0 && firstB + length <= size)
    {
        for (; done + group <= count; done += group)
        {
            const float* runs[group];
            auto straight = true;
            for (int j = 0; j < group; ++j)
            {
                const auto first = wrap (newest - (firstA + (done + j) * step) - (length - 1), size);
                straight = straight && first + length <= size;
                runs[j] = ring + first;
            }
            if (! straight)
                break;
            dots<group> (runs, ring + firstB, length, out + done);
        }
    }

    for (; done < count; ++done)
        out[done] = correlateHistory (ring, size, newest, firstA + done * step, b, length);
}

int64_t findGrainStart (const float* ring, int64_t size, int64_t newest, int64_t start, int searchLength, int64_t reference,
                        int windowLength) noexcept
{
    const auto end = start + searchLength;
    // Candidates go through in groups, each group's correlations made side by side.
    constexpr int group = 32;
    float values[group];
    const auto search = [&] (PeakFinder& finder, int64_t from, int64_t to, int64_t step) {
        for (auto c = from; c < to; c += group * step)
        {
            const auto count = (int) std::min ((int64_t) group, (to - c + step - 1) / step);
            correlateHistories (ring, size, newest, c, step, count, reference, windowLength, values);
            for (int j = 0; j < count; ++j)
                finder.add (c + j * step, values[j]);
        }
    };

    PeakFinder coarse;
    search (coarse, start, end, 16);
    const auto choice = coarse.found ? coarse.choice : start;

    // Within 16 samples of it, kept inside the searched range.
    const auto half = (int64_t) (std::min (searchLength, 32) / 2);
    auto from = choice - half;
    auto to = choice + half;
    if (from < start)
    {
        to += start - from;
        from = start;
    }
    if (to > end)
    {
        from = std::max (start, from - (to - end));
        to = end;
    }

    PeakFinder fine;
    search (fine, from, to, 1);
    return fine.found ? fine.choice : from;
}

} // namespace tep::pitch
