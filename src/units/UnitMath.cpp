#include "units/UnitMath.h"

#include <cmath>

namespace tep
{

void computeChannelWeights (int k, int M, float spread, int N, float* weights) noexcept
{
    if (N <= 0)
        return;

    const auto other = spread * spread;
    const auto own = k % N;
    float sum = 0.0f;

    // c % M counted along rather than divided for every channel.
    for (int c = 0, m = 0; c < N; ++c)
    {
        weights[c] = own == m ? 1.0f : other;
        sum += weights[c] * weights[c];
        if (++m == M)
            m = 0;
    }

    // Every voice owns at least one channel, so the sum is at least 1.
    const auto scale = std::sqrt (2.0f / sum);
    for (int c = 0; c < N; ++c)
        weights[c] *= scale;
}

} // namespace tep
