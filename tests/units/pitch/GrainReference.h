#pragma once

#include "units/UnitMath.h"
#include "units/pitch/PitchShifter.h"

#include <algorithm>

namespace tep::test
{

// A pitch grain's block read one sample and one channel after another in plain scalar code: what
// PitchShifter::readGrain must give, within float rounding.
inline void referenceReadGrain (const pitch::PitchShifter& shifter, pitch::PitchShifter::Grain& grain,
                                float* output) noexcept
{
    const auto numChannels = std::min (grain.buffers.size(), shifter.settings.numInputs);
    // Every line is written and restarted alike: one line gives the read position for all.
    const auto& first = grain.buffers[0];
    const auto size = first.getSize();
    const auto present = first.writeCount;
    const auto lag = (int64_t) first.restartRemaining * pitch::PitchShifter::one;

    auto set = grain.current;
    if (set.isPlaying())
        set.position += set.advance * pitch::PitchShifter::blockSize;

    for (int k = 0; k < pitch::PitchShifter::blockSize; ++k)
    {
        if (grain.switchCountdown == k)
        {
            set = grain.pending;
            set.position += set.advance * (pitch::PitchShifter::blockSize - k);
        }

        if (! set.isPlaying())
            continue;

        const auto w = grain.windowAt (set.phase);
        const auto base = set.position + lag;
        const auto f = (float) (uint32_t) base * 2.3283064e-10f;
        const auto i0 = first.index (present - (uint64_t) (base >> 32));
        const auto i1 = i0 == 0 ? size - 1 : i0 - 1;
        const auto i2 = i1 == 0 ? size - 1 : i1 - 1;
        const auto i3 = i2 == 0 ? size - 1 : i2 - 1;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* d = grain.buffers[c].data.data();
            output[pitch::PitchShifter::blockSize * c + k] += interpolateCubic (d[i0], d[i1], d[i2], d[i3], f) * w;
        }

        set.position += set.increment;
        set.phase += set.phaseIncrement;
    }

    if (grain.switchCountdown >= 0)
        grain.switchCountdown -= pitch::PitchShifter::blockSize;
    grain.current = set;
}

} // namespace tep::test
