#pragma once

#include "model/DynArray.h"

#include <cstdint>

namespace tep::time
{

// Turns one channel's 64-sample blocks into tape samples at the transport speed s (0 to 1): one
// tape sample per 1 / s input samples, cubic-interpolated from a ring of recent input. At s = 1
// the tape gets the input itself, one sample late; at s = 0 one sample per 65,536 input samples.
// Every channel of a unit has its own; fed the same speed, all produce the same counts.
class InputResampler
{
public:
    static constexpr uint32_t ringSize = 65539;
    static constexpr int blockSize = 64;

    // The ring, zeroed; std::bad_alloc when it cannot be had. Message thread.
    InputResampler();

    // Input samples per tape sample at a speed: min(1 / s, 65536); 65536 for s of 0 or less.
    static float stepFor (float speed) noexcept;

    // Appends the block's 64 samples to the ring, then writes the tape samples now due, oldest
    // first, over samples[0 .. n - 1] and returns n (0 to 64 for a step of at least 1). Audio
    // thread; never allocates.
    int process (float* samples, float step) noexcept;

    // Input samples (fraction included) between the newest input and the next tape sample's
    // position, plus one step: what is left of the block after the last tape sample.
    float phase = 0.0f;
    DynArray<float> ring;
    // The count of the newest input sample; it sits at ring[writeCount mod ringSize].
    uint64_t writeCount = ringSize - 1;
};

} // namespace tep::time
