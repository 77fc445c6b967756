#include "units/band/WeightedOverlapAddFft.h"

#include <algorithm>
#include <cmath>

namespace tep
{
namespace
{

// Copies count samples into a ring starting at position start, continuing at 0 past the end.
void writeRing (const Float* source, int count, DynArray<Float>& ring, uint64_t start) noexcept
{
    const auto first = (int) std::min<uint64_t> ((uint64_t) count, (uint64_t) ring.size() - start);
    std::copy_n (source, first, ring.data() + start);
    std::copy_n (source + first, count - first, ring.data());
}

// Copies count ring samples starting at position start, continuing at 0 past the end.
void readRing (const DynArray<Float>& ring, uint64_t start, int count, Float* destination) noexcept
{
    const auto first = (int) std::min<uint64_t> ((uint64_t) count, (uint64_t) ring.size() - start);
    std::copy_n (ring.data() + start, first, destination);
    std::copy_n (ring.data(), count - first, destination + first);
}

} // namespace

template <int blockSize>
WeightedOverlapAddFft<blockSize>::WeightedOverlapAddFft (float sampleRateToUse)
    : sampleRate (sampleRateToUse),
      fft (fftOrder),
      size (fft.getSize()),
      hop (size / overlap),
      frameStorage (overlap * 2 * size),
      spectrum (size),
      accumulator (hop),
      inputRing (2 * size + blockSize),
      inputCounter ((uint64_t) inputRing.size() - 1),
      outputRing (size + 2 * blockSize),
      outputCounter ((uint64_t) outputRing.size() - 1),
      window (size)
{
    for (int f = 0; f < overlap; ++f)
        frames[(size_t) f] = frameStorage.data() + 2 * size * f;

    // Square root of a Hann curve of period size - 1: analysis and synthesis both apply it.
    const auto c = (float) (juce::MathConstants<double>::pi / (double) (size - 1));
    for (int k = 0; k < size; ++k)
        window[k] = std::sqrt (0.5f - 0.5f * std::cos (2.0f * (float) k * c));
}

template <int blockSize>
void WeightedOverlapAddFft<blockSize>::process (Buffer<Float, blockSize>& block, FrameFunction onFrame)
{
    const auto inputSize = (uint64_t) inputRing.size();
    const auto outputSize = (uint64_t) outputRing.size();

    writeRing (block.data(), blockSize, inputRing, (inputCounter + 1) % inputSize);
    inputCounter += blockSize;
    samplesSinceFrame += blockSize;

    while (samplesSinceFrame >= hop)
    {
        samplesSinceFrame -= hop;

        // The frame is the size samples that precede the samplesSinceFrame newest ones.
        const auto end = (inputSize - (uint64_t) samplesSinceFrame + inputCounter + 1) % inputSize;
        auto* frame = frames[(size_t) currentFrame];
        readRing (inputRing, (end + inputSize - (uint64_t) size) % inputSize, size, frame);

        processFrame (frame, onFrame);

        // The first hop of the new frame overlaps the later hops of the frames before it.
        std::fill_n (accumulator.data(), hop, Float());
        for (int j = 0; j < overlap; ++j)
        {
            const auto* segment = frames[(size_t) j] + hop * ((overlap - j + currentFrame) % overlap);
            auto* sum = accumulator.data();
            for (int k = 0; k < hop; ++k)
                sum[k] += segment[k];
        }

        writeRing (accumulator.data(), hop, outputRing, (outputCounter + 1) % outputSize);
        outputCounter += (uint64_t) hop;
        currentFrame = (currentFrame + 1) % overlap;
        available += hop;
    }

    available -= std::min (available, (int32_t) blockSize);
    const auto readEnd = (outputSize - (uint64_t) available + outputCounter + 1) % outputSize;
    readRing (outputRing, (readEnd + outputSize - blockSize) % outputSize, blockSize, block.data());
}

template <int blockSize>
void WeightedOverlapAddFft<blockSize>::processFrame (Float* frame, const FrameFunction& onFrame)
{
    const auto* w = window.data();

    for (int k = 0; k < size; ++k)
        frame[k] *= w[k];

    forwardTransform (frame);

    if (onFrame)
        onFrame (Bins::view (reinterpret_cast<std::complex<Float>*> (frame), getNumBins()));

    inverseTransform (frame);

    for (int k = 0; k < size; ++k)
        frame[k] *= w[k];
}

// FFTW's in-place real transforms, which the framework's real-only calls run, allocate a work
// buffer on every call. Its out-of-place complex transform does not, so the real frame goes
// through that one instead; the bins come out as the real-only forward transform lays them out,
// and the inverse carries the 1/size scale in the same way.
template <int blockSize>
void WeightedOverlapAddFft<blockSize>::forwardTransform (Float* frame) noexcept
{
    // Spread the samples into complex values with zero imaginary parts, from the end backwards
    // so that nothing is overwritten before it is read.
    for (int k = size - 1; k >= 0; --k)
    {
        frame[2 * k] = frame[k];
        frame[2 * k + 1] = 0.0f;
    }

    fft.perform (reinterpret_cast<const std::complex<Float>*> (frame), spectrum.data(), false);

    // Keep the non-negative frequencies, packed at the start of the frame.
    std::copy_n (reinterpret_cast<const Float*> (spectrum.data()), 2 * getNumBins(), frame);
}

template <int blockSize>
void WeightedOverlapAddFft<blockSize>::inverseTransform (Float* frame) noexcept
{
    const auto* bins = reinterpret_cast<const std::complex<Float>*> (frame);
    const auto half = size / 2;
    auto* full = spectrum.data();

    // Rebuild the negative frequencies as the conjugates of the positive ones. The imaginary
    // parts of DC and Nyquist only reach the imaginary output, which is dropped below.
    std::copy_n (bins, half + 1, full);
    for (int k = 1; k < half; ++k)
        full[size - k] = std::conj (bins[k]);

    fft.perform (full, reinterpret_cast<std::complex<Float>*> (frame), true);

    // Keep the real parts, front to back so that nothing is overwritten before it is read.
    for (int k = 0; k < size; ++k)
        frame[k] = frame[2 * k];
}

template <int blockSize>
void WeightedOverlapAddFft<blockSize>::reset() noexcept
{
    std::fill (inputRing.begin(), inputRing.end(), Float());
    std::fill (outputRing.begin(), outputRing.end(), Float());
    for (auto* frame : frames)
        std::fill_n (frame, size, Float());

    samplesSinceFrame = 0;
    available = 0;
}

template class WeightedOverlapAddFft<64>;

} // namespace tep
