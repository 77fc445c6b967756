#pragma once

#include "model/DelayLine.h"

#include <array>
#include <cstdint>

namespace tep::pitch
{

// Where a grain reads its lines in one block, sample by sample: the four samples of the cubic
// (newest first), the fraction between the second and the third and the window's weight. Every
// channel reads at the same places.
struct GrainReads
{
    static constexpr int blockSize = 64;

    std::array<std::array<uint32_t, blockSize>, 4> index;
    std::array<float, blockSize> fraction;
    // 0 where the grain plays nothing.
    std::array<float, blockSize> weight;
    // Samples from the first on that play (the others have weight 0).
    int first = blockSize, last = 0;
};

// Adds the grain's reads of each line, windowed, into output (channel c at 64 c), eight samples
// side by side in vector lanes with the arithmetic of one sample alone; the widest vector unit
// the processor has is chosen when the program loads. Audio thread; never allocates.
void addGrainReads (const GrainReads& reads, const DelayLine* lines, int numChannels, float* output) noexcept;

} // namespace tep::pitch
