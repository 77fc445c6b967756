#include "model/DelayLine.h"

#include <algorithm>
#include <stdexcept>

namespace tep
{
namespace
{
int checkedSize (int size)
{
    if (size < 1)
        throw std::invalid_argument ("a delay line holds at least one sample");
    return size;
}
} // namespace

DelayLine::DelayLine (int sizeToUse)
    : data (checkedSize (sizeToUse)),
      size ((uint32_t) sizeToUse),
      writeCount ((uint64_t) sizeToUse - 1)
{
}

void DelayLine::restart (uint32_t length) noexcept
{
    restartRemaining = length;
    restartGain = 0xFFFFFFFFu;
    restartStep = length == 0 ? 0u : 0xFFFFFFFFu / length;
}

void DelayLine::write (const float* samples, int n) noexcept
{
    if (n <= 0)
        return;

    auto* d = data.data();
    int k = 0;

    // A running restart blends each sample into the next of the last positions; writeCount stays.
    for (; k < n && restartRemaining != 0; ++k)
    {
        const auto x = samples[k];
        --restartRemaining;
        auto& old = d[index (writeCount - restartRemaining)];
        old = x + (old - x) * ((float) restartGain * 2.3283064e-10f);

        if (restartGain >= restartStep)
            restartGain -= restartStep;
    }

    // Straight after the most recent sample, wrapping round the end of the line.
    auto i = index (writeCount + 1);
    for (int j = k; j < n; i = 0)
    {
        const auto run = std::min ((uint32_t) (n - j), size - i);
        std::copy_n (samples + j, run, d + i);
        j += (int) run;
    }
    writeCount += (uint64_t) (n - k);
}

} // namespace tep
