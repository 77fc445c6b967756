#include "units/UnitMath.h"

#include <cmath>

namespace tep
{

void computeChannelWeights (int k, int M, float spread, int N, float* weights) noexcept
{
    const auto other = spread * spread;
    float sum = 0.0f;

    for (int c = 0; c < N; ++c)
    {
        weights[c] = (k % N) == (c % M) ? 1.0f : other;
        sum += weights[c] * weights[c];
    }

    // Every voice owns at least one channel, so the sum is at least 1.
    const auto scale = std::sqrt (2.0f / sum);
    for (int c = 0; c < N; ++c)
        weights[c] *= scale;
}

} // namespace tep
