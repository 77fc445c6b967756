#include "ui/FftSpectrums.h"

#include "model/FiniteGuard.h"
#include "model/Levels.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace tep
{

namespace
{
constexpr int blockSize = 64;
constexpr float floorDecibels = -150.0f;
constexpr float initialDecibels = -120.0f;
constexpr float log2Of1000 = 9.965784f; // a fall of 60 dB

// 4-term Blackman-Harris, symmetric over n points.
DynArray<float> makeBlackmanHarris (int n)
{
    DynArray<float> w (n);
    const auto step = 2.0 * juce::MathConstants<double>::pi / (double) (n - 1);
    for (int i = 0; i < n; ++i)
    {
        const auto x = step * i;
        w[i] = (float) (0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x));
    }
    return w;
}

// Two one-pole stages over bins first to last and back again, narrower at low bins.
void smoothAcrossBins (float* bins, int numBins, float smoothing) noexcept
{
    const auto coefficient = [smoothing] (int k) { return 1.0f - std::exp2 (-1.0f / ((float) (k + 1) * smoothing)); };

    auto y1 = bins[0], y2 = bins[0];
    for (int k = 0; k < numBins; ++k)
    {
        const auto c = coefficient (k);
        y1 += c * (bins[k] - y1);
        y2 += c * (y1 - y2);
        bins[k] = y2;
    }

    if (numBins < 2)
        return;

    y1 = y2 = bins[numBins - 1];
    for (int k = numBins - 1; k >= 1; --k)
    {
        const auto c = coefficient (k);
        y1 += c * (bins[k] - y1);
        y2 += c * (y1 - y2);
        bins[k] = y2;
    }
}
} // namespace

//==============================================================================
SpectrumProcessor::SpectrumProcessor (float sampleRateToUse)
    : sampleRate (sampleRateToUse)
{
}

void SpectrumProcessor::setFftSize (int n)
{
    fftSize = n;
    frameCount = historySize;
    frameStride = 2 * n;
    frameStorage = DynArray<float> (frameCount * frameStride);
    frames = DynArray<float*> (frameCount);
    for (int i = 0; i < frameCount; ++i)
        frames[i] = frameStorage.data() + (std::ptrdiff_t) i * frameStride;

    releaseState = DynArray<float> (n / 2);
    spectrum = DynArray<float> (n / 2, initialDecibels);
}

void SpectrumProcessor::analyse (const float* ringToRead, uint32_t position, int frameIndex,
                                 const juce::dsp::FFT& fft, const Window& window) noexcept
{
    const auto n = fftSize;
    if (ringToRead == nullptr || n <= 0 || fft.getSize() != n || window.values.size() != n)
        return;

    // The n samples ending at `position`, in two pieces when they wrap at the ring's start.
    auto* frame = frames[frameIndex % frameCount];
    const auto end = (int) ((position + 1) & ringMask);
    const auto m = std::min (end, n);
    std::copy (ringToRead + end - m, ringToRead + end, frame + n - m);
    if (n > end)
        std::copy (ringToRead + ringSize - (n - m), ringToRead + ringSize, frame);

    juce::FloatVectorOperations::multiply (frame, window.values.data(), n);
    fft.performFrequencyOnlyForwardTransform (frame, true);

    // The mean of the last frames, scaled so that a sine on a bin reads its amplitude.
    const auto numBins = n / 2;
    auto* bins = spectrum.data();
    std::copy (frames[0], frames[0] + numBins, bins);
    for (int i = 1; i < frameCount; ++i)
        juce::FloatVectorOperations::add (bins, frames[i], numBins);
    juce::FloatVectorOperations::multiply (bins, 2.0f * window.gain / (float) (historySize * n), numBins);

    if (const auto s = smoothing.load (std::memory_order_relaxed); s > 0.0f)
        smoothAcrossBins (bins, numBins, s);

    // Rises at once; falls 60 dB per release time, one step per analysis.
    const auto r = release.load (std::memory_order_relaxed);
    auto* followers = releaseState.data();
    if (r > 0.0f && sampleRate > 0.0f)
    {
        const auto stepSamples = (float) n / (float) historySize;
        const auto fall = 1.0f - std::exp2 (-log2Of1000 * stepSamples / (sampleRate * r));
        for (int k = 0; k < numBins; ++k)
        {
            // A bin that is no finite number is silence to the follower, which would keep it.
            const auto d = finiteOrSilence (bins[k]) - followers[k];
            followers[k] += d * (d > 0.0f ? 1.0f : fall);
            bins[k] = followers[k];
        }
    }
    else
    {
        for (int k = 0; k < numBins; ++k)
            followers[k] = finiteOrSilence (bins[k]);
    }

    // The views draw from these: an infinity shows as silence too.
    for (int k = 0; k < numBins; ++k)
        bins[k] = std::max (levelToDecibels (finiteOrSilence (bins[k])), floorDecibels);
}

//==============================================================================
SpectrumsProcessor::SpectrumsProcessor (float sampleRateToUse, int numChannelsToAnalyse)
    : juce::Thread ("FFT Thread"),
      channels (numChannelsToAnalyse, sampleRateToUse),
      sampleRate (sampleRateToUse),
      staging (numChannelsToAnalyse),
      current (numChannelsToAnalyse)
{
    for (auto& slot : queue)
        slot = DynArray<RingPosition> (numChannelsToAnalyse);
}

SpectrumsProcessor::~SpectrumsProcessor()
{
    // No renderer is called once destruction has begun (a running pass finishes first).
    {
        const juce::ScopedLock sl (renderersLock);
        renderers.clear();
    }

    stopThread (-1);
    stopped.store (true);
}

void SpectrumsProcessor::setFftSize (int orderOffset)
{
    jassert (orderOffset >= 0 && orderOffset < numFftSizes);
    const auto order = minOrder + std::clamp (orderOffset, 0, numFftSizes - 1);
    const auto n = 1 << order;

    {
        const juce::ScopedWriteLock pl (processingLock);

        fftSize = n;
        for (auto& channel : channels)
        {
            // Views may read a channel's spectrum outside the spectrum thread.
            const juce::ScopedWriteLock cl (channel.lock);
            channel.setFftSize (n);
        }

        fft = std::make_unique<juce::dsp::FFT> (order);

        auto newWindow = std::make_unique<SpectrumProcessor::Window>();
        newWindow->values = makeBlackmanHarris (n);
        window = std::move (newWindow);

        const auto newHop = n / overlap;
        // The count first, so that a push reading the new hop also sees the restarted count.
        pendingSamples.store (newHop - n);
        hop.store (newHop);
        sleepMs.store (sampleRate > 0.0f ? (int) ((float) newHop * 1000.0f / sampleRate) : 1);

        sendChangeMessage();
    }
}

void SpectrumsProcessor::push (const Float* block) noexcept
{
    const auto numChannelsToPush = channels.size();
    if (numChannelsToPush == 0 || stopped.load (std::memory_order_acquire))
        return;

    for (int c = 0; c < numChannelsToPush; ++c)
    {
        auto& channel = channels[c];
        const auto* samples = block + (std::ptrdiff_t) blockSize * c;
        const auto p = (int) ((channel.writePosition + 1) & SpectrumProcessor::ringMask);
        const auto first = std::min (blockSize, SpectrumProcessor::ringSize - p);
        std::copy (samples, samples + first, channel.ring.data() + p);
        std::copy (samples + first, samples + blockSize, channel.ring.data());
        channel.writePosition += (uint32_t) blockSize;
    }

    // No size yet: nothing to analyse.
    const auto h = hop.load (std::memory_order_acquire);
    if (h <= 0)
        return;

    auto pending = pendingSamples.fetch_add (blockSize) + blockSize;
    while (pending >= h)
    {
        // A size change may restart the count meanwhile: then `pending` is reloaded and the
        // loop goes on from the new count.
        if (! pendingSamples.compare_exchange_weak (pending, pending - h))
            continue;
        pending -= h;

        // The newest sample of the frame that ended `pending` samples ago.
        for (int c = 0; c < numChannelsToPush; ++c)
            staging[c] = { channels[c].ring.data(), channels[c].writePosition - (uint32_t) pending };

        const auto w = writeIndex.load (std::memory_order_relaxed);
        const auto next = (w + 1) % queueSize;
        if (next == readIndex.load (std::memory_order_acquire))
            continue; // full: dropped, the next hop queues again

        std::copy (staging.begin(), staging.end(), queue[(size_t) w].begin());
        writeIndex.store (next, std::memory_order_release);
    }
}

void SpectrumsProcessor::addRenderer (Renderer* renderer)
{
    bool wasEmpty;
    {
        const juce::ScopedLock sl (renderersLock);
        wasEmpty = renderers.isEmpty();
        renderers.add (renderer);
    }

    if (wasEmpty)
    {
        startThread (juce::Thread::Priority::normal);
        stopped.store (false, std::memory_order_release);
    }
}

void SpectrumsProcessor::removeRenderer (Renderer* renderer)
{
    bool nowEmpty;
    {
        const juce::ScopedLock sl (renderersLock);
        renderers.remove (renderer);
        nowEmpty = renderers.isEmpty();
    }

    if (nowEmpty)
    {
        stopThread (-1);
        stopped.store (true, std::memory_order_release);
    }
}

void SpectrumsProcessor::processQueuedUpdates()
{
    while (readIndex.load (std::memory_order_relaxed) != writeIndex.load (std::memory_order_acquire))
    {
        // Copy the slot before giving it back to the audio thread.
        const auto r = readIndex.load (std::memory_order_relaxed);
        std::copy (queue[(size_t) r].begin(), queue[(size_t) r].end(), current.begin());
        readIndex.store ((r + 1) % queueSize, std::memory_order_release);

        if (threadShouldExit())
            return;

        const juce::ScopedReadLock pl (processingLock);
        if (fft == nullptr || window == nullptr)
            continue;

        for (int c = 0; c < channels.size(); ++c)
        {
            auto& channel = channels[c];
            if (! channel.enabled.load (std::memory_order_relaxed))
                continue;

            const juce::ScopedWriteLock cl (channel.lock);
            channel.analyse (current[c].ring, current[c].position, frameIndex, *fft, *window);
        }

        frameIndex = (frameIndex + 1) % overlap;

        // Still under processingLock, so that no size change frees what a renderer reads.
        const juce::ScopedLock sl (renderersLock);
        renderers.call ([] (Renderer& renderer) { renderer.render(); });
    }
}

void SpectrumsProcessor::run()
{
    while (! threadShouldExit())
    {
        processQueuedUpdates();

        // About one hop between passes; wait() wakes at once when the thread is stopped.
        if (const auto ms = sleepMs.load (std::memory_order_relaxed); ms >= 1)
            wait (ms);
        else
            std::this_thread::yield();
    }
}

} // namespace tep
