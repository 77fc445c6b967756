#pragma once

#include "engine/Buffers.h"
#include "model/DynArray.h"

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>

struct fftwf_plan_s;

namespace tep
{

// Short-time Fourier processing of one channel fed in fixed blocks. Every hop (1024 samples)
// the last 2048 input samples are windowed, transformed and handed to a function that may
// change the bins in place; the result is transformed back, windowed again and overlap-added
// into the output. The two windows multiply to a Hann curve of period 2047, and two such
// curves a hop apart sum to 1 within 0.00077, so a function that leaves the bins alone gives
// back the input delayed by exactly `getLatency()` (1984) samples.
//
// One object serves one channel on the audio thread. Everything is allocated and the transforms
// are planned by the constructor (any thread); process() and reset() never allocate.
template <int blockSize>
class WeightedOverlapAddFft
{
public:
    // The bins of one frame: bin k (0 = DC … size/2 = Nyquist), the unscaled forward transform of
    // the windowed frame. A view on the object's memory, valid only during the call.
    using Bins = DynArray<std::complex<Float>>;
    using FrameFunction = std::function<void (Bins)>;

    static constexpr int fftOrder = 11;
    static constexpr int overlap = 2;

    // Throws std::bad_alloc when the buffers or the transforms cannot be had.
    explicit WeightedOverlapAddFft (float sampleRateToUse);
    ~WeightedOverlapAddFft();

    // Takes the block's samples, runs the frames that are due (each calls onFrame once) and
    // replaces the block with the next output samples. An empty onFrame leaves the bins alone.
    void process (Buffer<Float, blockSize>& block, FrameFunction onFrame);

    // Forgets the signal in flight: the output is silent until the input that follows comes out,
    // with the same delay.
    void reset() noexcept;

    float getSampleRate() const noexcept { return sampleRate; }
    int getSize() const noexcept { return size; }
    int getHop() const noexcept { return hop; }
    int getNumBins() const noexcept { return size / 2 + 1; }
    int getLatency() const noexcept { return size - blockSize; }

    WeightedOverlapAddFft (const WeightedOverlapAddFft&) = delete;
    WeightedOverlapAddFft& operator= (const WeightedOverlapAddFft&) = delete;

private:
    struct Free
    {
        void operator() (void* memory) const noexcept;
    };

    struct DestroyPlan
    {
        void operator() (fftwf_plan_s* plan) const noexcept;
    };

    template <typename T>
    using Aligned = std::unique_ptr<T[], Free>;
    using Plan = std::unique_ptr<fftwf_plan_s, DestroyPlan>;

    void processFrame (Float* frame, const FrameFunction& onFrame);

    const float sampleRate;
    const int size;
    const int hop;

    // The frames' samples one after another, and the bins of the frame in hand. Aligned for the
    // transforms' vector code.
    Aligned<Float> frameStorage;
    std::array<Float*, overlap> frames {};
    Aligned<std::complex<Float>> spectrum;
    // Real-only transforms from a frame to the spectrum and back, planned once for all frames.
    Plan forward, inverse;
    DynArray<Float> accumulator;

    DynArray<Float> inputRing;
    uint64_t inputCounter;
    int32_t samplesSinceFrame = 0;

    DynArray<Float> outputRing;
    uint64_t outputCounter;
    int32_t available = 0;

    int32_t currentFrame = 0;
    DynArray<Float> window;
    // The window again with the inverse transform's 1 / size.
    DynArray<Float> synthesisWindow;
};

extern template class WeightedOverlapAddFft<64>;

} // namespace tep
