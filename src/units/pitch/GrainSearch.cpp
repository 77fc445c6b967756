#include "units/pitch/GrainSearch.h"

#include <algorithm>

namespace tep::pitch
{
namespace
{

int64_t wrap (int64_t count, int64_t size) noexcept
{
    const auto r = count % size;
    return r < 0 ? r + size : r;
}

// Four running sums, so that the loop does not wait on one addition at a time.
float dot (const float* a, const float* b, int n) noexcept
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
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
    for (int t = 0; t < length; ++t)
        sum += ring[wrap (firstA + t, size)] * ring[wrap (firstB + t, size)];
    return sum;
}

int64_t findGrainStart (const float* ring, int64_t size, int64_t newest, int64_t start, int searchLength, int64_t reference,
                        int windowLength) noexcept
{
    const auto end = start + searchLength;
    const auto correlation = [&] (int64_t delay) {
        return correlateHistory (ring, size, newest, delay, reference, windowLength);
    };

    PeakFinder coarse;
    for (auto c = start; c < end; c += 16)
        coarse.add (c, correlation (c));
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
    for (auto c = from; c < to; ++c)
        fine.add (c, correlation (c));
    return fine.found ? fine.choice : from;
}

} // namespace tep::pitch
