#include "units/band/WeightedOverlapAddFft.h"

#include <juce_core/juce_core.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

namespace tep
{
namespace
{

static_assert (std::is_same_v<Float, float>, "the transforms are FFTW's single-precision ones");

// FFTW's planner is not thread-safe by itself, and the framework's FFT objects plan with it too,
// under a lock of their own: made safe once, before anything can plan.
[[maybe_unused]] const bool plannerIsThreadSafe = [] {
    fftwf_make_planner_thread_safe();
    return true;
}();

template <typename T>
T* allocateAligned (std::size_t count)
{
    auto* memory = fftwf_malloc (count * sizeof (T));
    if (memory == nullptr)
        throw std::bad_alloc();
    return static_cast<T*> (memory);
}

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
void WeightedOverlapAddFft<blockSize>::Free::operator() (void* memory) const noexcept
{
    fftwf_free (memory);
}

template <int blockSize>
void WeightedOverlapAddFft<blockSize>::DestroyPlan::operator() (fftwf_plan_s* plan) const noexcept
{
    fftwf_destroy_plan (plan);
}

template <int blockSize>
WeightedOverlapAddFft<blockSize>::WeightedOverlapAddFft (float sampleRateToUse)
    : sampleRate (sampleRateToUse),
      size (1 << fftOrder),
      hop (size / overlap),
      frameStorage (allocateAligned<Float> ((std::size_t) (overlap * size))),
      spectrum (allocateAligned<std::complex<Float>> ((std::size_t) getNumBins())),
      accumulator (hop),
      inputRing (2 * size + blockSize),
      inputCounter ((uint64_t) inputRing.size() - 1),
      outputRing (size + 2 * blockSize),
      outputCounter ((uint64_t) outputRing.size() - 1),
      window (size),
      synthesisWindow (size)
{
    std::fill_n (frameStorage.get(), overlap * size, Float());
    std::fill_n (spectrum.get(), getNumBins(), std::complex<Float>());
    for (int f = 0; f < overlap; ++f)
        frames[(size_t) f] = frameStorage.get() + size * f;

    // Out of place: FFTW's in-place real transforms allocate a work buffer on every call. Every
    // frame starts as aligned as the first, so the plans serve them all.
    auto* bins = reinterpret_cast<fftwf_complex*> (spectrum.get());
    forward.reset (fftwf_plan_dft_r2c_1d (size, frames[0], bins, FFTW_ESTIMATE));
    inverse.reset (fftwf_plan_dft_c2r_1d (size, bins, frames[0], FFTW_ESTIMATE));
    if (forward == nullptr || inverse == nullptr)
        throw std::bad_alloc();

    // Square root of a Hann curve of period size - 1: analysis and synthesis both apply it.
    const auto c = (float) (juce::MathConstants<double>::pi / (double) (size - 1));
    for (int k = 0; k < size; ++k)
    {
        window[k] = std::sqrt (0.5f - 0.5f * std::cos (2.0f * (float) k * c));
        synthesisWindow[k] = window[k] / (float) size;
    }
}

template <int blockSize>
WeightedOverlapAddFft<blockSize>::~WeightedOverlapAddFft() = default;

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

    auto* bins = reinterpret_cast<fftwf_complex*> (spectrum.get());
    fftwf_execute_dft_r2c (forward.get(), frame, bins);

    if (onFrame)
        onFrame (Bins::view (spectrum.get(), getNumBins()));

    // The imaginary parts of DC and Nyquist do not reach a real signal: the inverse ignores them.
    fftwf_execute_dft_c2r (inverse.get(), bins, frame);

    const auto* ws = synthesisWindow.data();
    for (int k = 0; k < size; ++k)
        frame[k] *= ws[k];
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
