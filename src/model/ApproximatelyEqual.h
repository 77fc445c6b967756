#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace tep
{

// Whether two floats are the same up to rounding: equal, or apart by at most the smallest normal
// float, or by at most one float epsilon times the larger magnitude. The framework's own test
// differs between its versions; this one is ours and stays put.
constexpr bool approximatelyEqual (float a, float b) noexcept
{
    if (a == b)
        return true;

    const auto difference = a > b ? a - b : b - a;
    const auto larger = std::max (a < 0.0f ? -a : a, b < 0.0f ? -b : b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * larger;
}

} // namespace tep
