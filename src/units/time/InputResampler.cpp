/*
 * Writes each input block into the ring, then moves a fractional read phase toward the newest
 * sample by one step per tape sample, cubic-interpolating four ring samples behind each point; the
 * leftover phase carries into the next block.
 */
#include "units/time/InputResampler.h"

#include "units/UnitMath.h"

#include <algorithm>

namespace tep::time
{

InputResampler::InputResampler() : ring ((int) ringSize)
{
}

float InputResampler::stepFor (float speed) noexcept
{
    constexpr float slowest = 65536.0f;
    return speed > 0.0f ? std::min (1.0f / speed, slowest) : slowest;
}

int InputResampler::process (float* samples, float step) noexcept
{
    auto* r = ring.data();

    {
        // Writing starts one past the newest sample, so the first block fills from index 0.
        auto i = (uint32_t) ((writeCount + 1) % ringSize);
        for (int k = 0; k < blockSize; ++k)
        {
            r[i] = samples[k];
            if (++i == ringSize)
                i = 0;
        }
        writeCount += blockSize;
    }

    // The bound keeps a block from producing more than 64 samples.
    phase = std::min (phase + (float) blockSize, (float) blockSize * step + 0.8f);

    const auto newest = (uint32_t) (writeCount % ringSize);
    const auto back = [r, newest] (uint32_t distance) noexcept {
        return r[newest >= distance ? newest - distance : newest + ringSize - distance];
    };

    int n = 0;
    // At step 2, a phase of 64 yields reads at 62, 60 ... 0: 32 samples.
    while (phase >= step && n < blockSize)
    {
        phase -= step;
        const auto i = (uint32_t) phase;
        const auto f = phase - (float) i;
        samples[n++] = interpolateCubic (back (i), back (i + 1), back (i + 2), back (i + 3), f);
    }

    return n;
}

} // namespace tep::time
