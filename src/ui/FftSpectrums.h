#pragma once

// The spectrum engine: per-channel analysis (tep::SpectrumProcessor) and the background thread that
// runs it for the spectrum views (tep::SpectrumsProcessor).

#include "model/DynArray.h"
#include "model/Float.h"
#include "model/OrderedListenerList.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tep
{

// The analysis state of one channel: its input ring, the last few magnitude frames and the
// published spectrum in decibels.
struct SpectrumProcessor
{
    static constexpr int ringSize = 1 << 17; // four frames of the largest size
    static constexpr uint32_t ringMask = (uint32_t) ringSize - 1;

    // The analysis window and the factor that makes a sine on a bin read its amplitude.
    struct Window
    {
        DynArray<float> values;
        float gain = 2.8f;
    };

    explicit SpectrumProcessor (float sampleRate);

    // Message thread, with the spectrum thread held off: fresh zeroed frames, release followers
    // at zero and a spectrum of -120 dB, all for frames of n samples.
    void setFftSize (int n);

    // Spectrum thread, holding `lock` for writing: analyses the n samples of `ringToRead` that end
    // at `position` into frame `frameIndex`, then averages the frames, smooths across bins,
    // applies the release and converts to decibels.
    void analyse (const float* ringToRead, uint32_t position, int frameIndex,
                  const juce::dsp::FFT& fft, const Window& window) noexcept;

    // Taken for writing by the analysis; readers of `spectrum` on other threads take it for reading.
    juce::ReadWriteLock lock;

    std::array<float, ringSize> ring {};
    // Newest written sample, free-running and unsigned so that it wraps cleanly; the first
    // block lands at index 0.
    uint32_t writePosition = ringMask;

    std::atomic<bool> enabled { true };
    std::atomic<float> smoothing { 0.0f }; // across bins; 0 = none
    std::atomic<float> release { 0.0f };   // seconds for a 60 dB fall; 0 = none

    float sampleRate;
    int historySize = 4; // frames averaged
    int fftSize = 0;
    int frameCount = 0;
    int frameStride = 0;
    DynArray<float> frameStorage;
    DynArray<float*> frames;
    DynArray<float> releaseState; // linear
    DynArray<float> spectrum;     // dB, bin k at k * sampleRate / fftSize Hz; no Nyquist bin

    SpectrumProcessor (const SpectrumProcessor&) = delete;
    SpectrumProcessor& operator= (const SpectrumProcessor&) = delete;
};

// Running magnitude spectra of several channels. The audio thread copies its blocks into the
// channels' rings and queues an analysis every hop; the spectrum thread ("FFT Thread") analyses
// the queued frames and calls the registered renderers. The thread runs only while at least
// one renderer is registered; until then pushes are ignored.
// Lock order: processingLock, then a renderer's own lock, then a channel's lock.
class SpectrumsProcessor : public juce::ChangeBroadcaster,
                           public juce::Thread
{
public:
    // A view that copies or draws the spectra. render() runs on the spectrum thread after every
    // analysis, with the spectra stable until it returns.
    class Renderer
    {
    public:
        virtual ~Renderer() = default;
        virtual void render() = 0;
    };

    // A view's registration as a member of the view: the thread calls the view's (non-virtual)
    // render() through it. A view that were the renderer itself would have its dispatch pointer
    // rewritten by its destructor's first step, before its body could unregister it, while the
    // thread may be calling it.
    template <typename View>
    class RendererLink final : public Renderer
    {
    public:
        explicit RendererLink (View& viewToRender) : view (viewToRender) {}
        void render() override { view.render(); }

    private:
        View& view;
    };

    // The frame to analyse for one channel: its ring and the newest sample of the frame,
    // free-running and taken modulo the ring size on use.
    struct RingPosition
    {
        float* ring = nullptr;
        uint32_t position = SpectrumProcessor::ringMask;
    };

    static constexpr int queueSize = 16;   // holds at most 15 pending updates
    static constexpr int minOrder = 8;     // 256 points
    static constexpr int numFftSizes = 8;  // up to 32768 points

    SpectrumsProcessor (float sampleRate, int numChannels);
    ~SpectrumsProcessor() override;

    // Message thread: frames of 2^(orderOffset + 8) points. Waits for a running analysis pass,
    // replaces every buffer, restarts the count so that the next analysis waits for a whole
    // frame of new samples, then sends a change message.
    void setFftSize (int orderOffset);

    // Audio thread, once per block: numChannels() blocks of 64 samples, channel after channel.
    // Never waits or allocates; a full queue drops the update.
    void push (const Float* block) noexcept;

    // Message thread. The first renderer starts the spectrum thread, removing the last stops it
    // and waits for it to end; the caller must not hold a lock its render() takes.
    void addRenderer (Renderer* renderer);
    void removeRenderer (Renderer* renderer);

    // Analyses every queued update, calling the renderers after each. The spectrum thread's
    // work; it returns early when the thread is told to exit.
    void processQueuedUpdates();

    int numChannels() const noexcept { return channels.size(); }

    DynArray<SpectrumProcessor> channels;

    juce::ReadWriteLock processingLock;
    float sampleRate;
    int overlap = 4; // analyses per frame length
    int fftSize = 0;
    int frameIndex = 0; // spectrum thread

    std::array<DynArray<RingPosition>, queueSize> queue;
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
    DynArray<RingPosition> staging; // audio thread
    DynArray<RingPosition> current; // spectrum thread

    std::atomic<int> hop { 0 };
    std::atomic<int> sleepMs { 0 };
    std::atomic<int> pendingSamples { 0 };

    std::unique_ptr<juce::dsp::FFT> fft;
    std::unique_ptr<SpectrumProcessor::Window> window;

    // Called in registration order; the lock is held through every pass over the list.
    juce::CriticalSection renderersLock;
    OrderedListenerList<Renderer> renderers;

    std::atomic<bool> stopped { true };

private:
    void run() override;
};

} // namespace tep
