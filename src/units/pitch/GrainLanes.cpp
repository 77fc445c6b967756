/*
 * Mixes one grain's windowed cubic reads of each delay line into a block. It works eight samples
 * per vector step, and only over the vector groups that cover the grain's playing samples.
 */
#include "units/pitch/GrainLanes.h"

#include "model/VectorClones.h"
#include "model/VectorLanes.h"
#include "units/UnitMath.h"

namespace tep::pitch
{
namespace
{

constexpr int blockSize = GrainReads::blockSize;
constexpr int numLanes = lanes::width;

TEP_LANES_INLINE void addReads (const GrainReads& reads, const DelayLine* lines, int numChannels, float* output) noexcept
{
    const auto firstGroup = reads.first / numLanes;
    // Groups are rounded outwards. With first 3, last 20 and 8 lanes, groups 0 .. 2 cover samples
    // 0 .. 23; the extra samples have weight 0.
    const auto endGroup = (reads.last + numLanes - 1) / numLanes;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* data = lines[c].data.data();
        auto* out = output + blockSize * c;

        for (int g = firstGroup; g < endGroup; ++g)
        {
            const auto n = numLanes * g;
            const auto sample = [&] (int j) TEP_LANES_LAMBDA {
                // Lane k of sample(j) gathers data at index[j][n + k], so each lane reads its own
                // place in the line.
                const auto* index = reads.index[(size_t) j].data() + n;
                return lanes::make ([&] (int k) TEP_LANES_LAMBDA { return data[index[k]]; });
            };
            const auto value = interpolateCubic (sample (0), sample (1), sample (2), sample (3),
                                                 lanes::load (reads.fraction.data() + n));
            lanes::store (out + n, lanes::load (out + n) + value * lanes::load (reads.weight.data() + n));
        }
    }
}

TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN void addReadsClones (const GrainReads& reads, const DelayLine* lines,
                                                          int numChannels, float* output) noexcept
{
    addReads (reads, lines, numChannels, output);
}

} // namespace

void addGrainReads (const GrainReads& reads, const DelayLine* lines, int numChannels, float* output) noexcept
{
    // An empty range (first at or past last) touches nothing.
    if (reads.first < reads.last)
        addReadsClones (reads, lines, numChannels, output);
}

} // namespace tep::pitch
