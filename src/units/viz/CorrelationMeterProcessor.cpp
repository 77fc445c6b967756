/*
 * Accumulates, per 64-sample block, each channel's sum of squares and each pair's sum of
 * per-sample similarities, and turns the sums into means when a window closes. process squares
 * every channel first and keeps the squares in the squares buffer, so that each pair's pass reuses
 * them instead of squaring again. publish divides by the window's sample count, resets every sum
 * and the count, and only then raises newData.
 */
#include "units/viz/CorrelationMeterProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tep::viz
{

namespace
{
// Must match the per-channel block length the caller passes to process; it is a multiple of lanes,
// so the lane loops cover every sample.
constexpr int blockSize = 64;
constexpr int lanes = 4;
// Keeps the similarity of two silent samples at 0 instead of 0 / 0.
constexpr float similarityFloor = 1.0e-16f;

// Independent lanes, so that the compiler can keep each in one vector register.
float sumOfSquares (const Float* x, Float* squaresOut) noexcept
{
    std::array<float, lanes> sums {};
    for (int k = 0; k < blockSize; k += lanes)
    {
        for (int l = 0; l < lanes; ++l)
        {
            const auto s = x[k + l] * x[k + l];
            squaresOut[k + l] = s;
            sums[(size_t) l] += s;
        }
    }
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

float sumOfSimilarities (const Float* a, const Float* b, const Float* aSquares, const Float* bSquares) noexcept
{
    std::array<float, lanes> sums {};
    // Each term lies within -1 and 1, as 2|ab| never exceeds a^2 + b^2; e.g. a = 0.5 and b = -0.5
    // give -0.5 / 0.5 = -1, and a = 1 with b = 0 gives 0.
    for (int k = 0; k < blockSize; k += lanes)
        for (int l = 0; l < lanes; ++l)
            sums[(size_t) l] += 2.0f * a[k + l] * b[k + l] / (similarityFloor + aSquares[k + l] + bSquares[k + l]);

    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}
} // namespace

// At 48000 Hz the window is 1600 samples, exactly 25 blocks; at 44100 Hz it is 1470, so 23 blocks
// (1472 samples) are averaged. The max guards keep a negative count from sizing the arrays
// negatively, and both 0 and 1 channels give no pairs.
CorrelationMeterProcessor::CorrelationMeterProcessor (int numChannelsToMeter, float sampleRate)
    : integrationLength ((int) (sampleRate * 0.033333335f)),
      pairs (std::max (numChannelsToMeter, 0) * (std::max (numChannelsToMeter, 1) - 1) / 2),
      channels (std::max (numChannelsToMeter, 0)),
      squares (std::max (numChannelsToMeter, 0) * blockSize)
{
}

void CorrelationMeterProcessor::process (const Float* block) noexcept
{
    const auto n = channels.size();

    for (int c = 0; c < n; ++c)
        channels[c].sum += sumOfSquares (block + (std::ptrdiff_t) blockSize * c, squares.data() + (std::ptrdiff_t) blockSize * c);

    // In the order of pairIndex.
    auto* pair = pairs.data();
    for (int i = 0; i < n; ++i)
    {
        const auto* a = block + (std::ptrdiff_t) blockSize * i;
        const auto* aSquares = squares.data() + (std::ptrdiff_t) blockSize * i;
        for (int j = i + 1; j < n; ++j, ++pair)
            pair->sum += sumOfSimilarities (a, block + (std::ptrdiff_t) blockSize * j, aSquares,
                                            squares.data() + (std::ptrdiff_t) blockSize * j);
    }

    sampleCount += blockSize;
    if (sampleCount >= integrationLength)
        publish();
}

void CorrelationMeterProcessor::publish() noexcept
{
    const auto count = (float) sampleCount;

    for (auto& pair : pairs)
    {
        pair.correlation.store (pair.sum / count, std::memory_order_release);
        pair.sum = 0.0f;
    }

    for (auto& channel : channels)
    {
        channel.rms.store (std::sqrt (channel.sum / count), std::memory_order_release);
        channel.sum = 0.0f;
    }

    sampleCount = 0;
    newData.store (true, std::memory_order_release);
}

} // namespace tep::viz
