#pragma once

#include "engine/Buffers.h"
#include "model/DynArray.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <complex>
#include <cstdint>
#include <functional>

namespace tep
{

// Short-time Fourier processing of one channel fed in fixed blocks. Every hop (1024 samples)
// the last 2048 input samples are windowed, transformed and handed to a function that may
// change the bins in place; the result is transformed back, windowed again and overlap-added
// into the output. The two windows multiply to a Hann curve of period 2047, and two such
// curves a hop apart sum to 1 within 0.00077, so a function that leaves the bins alone gives
// back the input delayed by exactly `getLatency()` (1984) samples.
//
// One object serves one channel on the audio thread. Everything is allocated by the
// constructor; process() and reset() never allocate.
template <int blockSize>
class WeightedOverlapAddFft
{
public:
    // The bins of one frame: bin k (0 = DC … size/2 = Nyquist) has its real part at float 2k of
    // the frame and its imaginary part at float 2k + 1. A view on the frame's memory, valid only
    // during the call.
    using Bins = DynArray<std::complex<Float>>;
    using FrameFunction = std::function<void (Bins)>;

    static constexpr int fftOrder = 11;
    static constexpr int overlap = 2;

    explicit WeightedOverlapAddFft (float sampleRateToUse);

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
    void processFrame (Float* frame, const FrameFunction& onFrame);
    void forwardTransform (Float* frame) noexcept;
    void inverseTransform (Float* frame) noexcept;

    const float sampleRate;
    juce::dsp::FFT fft;
    const int size;
    const int hop;

    // Each frame is 2·size floats: its samples, then room for the transform's bins.
    DynArray<Float> frameStorage;
    std::array<Float*, overlap> frames {};
    DynArray<std::complex<Float>> spectrum; // the full complex spectrum of a frame
    DynArray<Float> accumulator;

    DynArray<Float> inputRing;
    uint64_t inputCounter;
    int32_t samplesSinceFrame = 0;

    DynArray<Float> outputRing;
    uint64_t outputCounter;
    int32_t available = 0;

    int32_t currentFrame = 0;
    DynArray<Float> window;
};

extern template class WeightedOverlapAddFft<64>;

} // namespace tep
