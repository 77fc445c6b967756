#pragma once

#include <algorithm>
#include <cmath>

namespace tep::play
{

// Where the play region lies in the file, as fractions 0..1 of its length.
struct RegionBounds
{
    double start = 0.0;
    double end = 0.0;
};

// The region centred on position (0..1 of the file) with the duration (0..1): one that would
// start before the file is slid right and one that would end after it slid left; sliding never
// shortens it. The playheads and the overview place the region the same way. Any thread.
inline RegionBounds placeRegion (double position, double duration) noexcept
{
    const auto s = position - duration / 2.0;
    const auto e = (duration <= 1.0 ? position + duration / 2.0 : s + 1.0) - std::min (s, 0.0);
    return { std::max (s, 0.0) + std::min (0.0, 1.0 - e), std::min (e, 1.0) };
}

// The envelope's fade curve at x (0..1 of a fade): x eased by the exponent, then (2 - x) x.
inline float envelopeShape (float x, float exponent) noexcept
{
    if (exponent != 1.0f)
        x = std::pow (x, exponent);
    return (2.0f - x) * x;
}

} // namespace tep::play
