/*
 * Tests SpectrumsProcessor, which writes pushed blocks into a ring per channel and queues an
 * update once a whole frame, and then each hop, of new samples has arrived. It analyses queued
 * updates with a Blackman-Harris window into per-channel spectra averaged over four frames, with
 * optional release and smoothing. ManualSpectrums drives push and processQueuedUpdates by hand
 * through a Feed. The SpectrumsThread tests let the processor's own thread run, which the tests
 * show happens only while a renderer is registered through addRenderer.
 */
#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/SpectrumFeed.h"
#include "ui/Levels.h"
#include "ui/FftSpectrums.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tep
{
namespace
{

constexpr int blockSize = 64;
constexpr double twoPi = 6.283185307179586;

using test::Feed;
using test::silence;
using test::sine;

// Counts renders and records whether every call so far came from the thread named "FFT Thread";
// once the flag is false it stays false.
class CountingRenderer : public SpectrumsProcessor::Renderer
{
public:
    void render() override
    {
        onFftThread = onFftThread.load()
                      && juce::Thread::getCurrentThread() != nullptr
                      && juce::Thread::getCurrentThread()->getThreadName() == "FFT Thread";
        if (onRender)
            onRender();
        renders.fetch_add (1);
    }

    std::atomic<int> renders { 0 };
    std::atomic<bool> onFftThread { true };
    std::function<void()> onRender;
};

float blackmanHarris (int i, int n)
{
    // The symmetric four-term Blackman-Harris window over n points, with its ends at i = 0 and i =
    // n − 1, used as the reference for the processor's window.
    const auto x = twoPi * i / (n - 1);
    return (float) (0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x));
}

// A processor driven by hand: no spectrum thread, pushes accepted, analyses run by the test.
class ManualSpectrums : public ::testing::Test
{
protected:
    void make (float sampleRate, int numChannels, int orderOffset)
    {
        processor = std::make_unique<SpectrumsProcessor> (sampleRate, numChannels);
        processor->setFftSize (orderOffset);
        // Stopped is cleared by hand because pushes are ignored while it is set and no thread is
        // started here.
        processor->stopped.store (false);
        feed = std::make_unique<Feed> (*processor);
    }

    int numAnalysed() const
    {
        return renderer.renders.load();
    }

    // The renderer goes into the list directly rather than through addRenderer, so renders are
    // counted without starting the thread.
    void countRenders() { processor->renderers.add (&renderer); }

    std::unique_ptr<SpectrumsProcessor> processor;
    std::unique_ptr<Feed> feed;
    CountingRenderer renderer;
};

TEST (SpectrumsProcessor, SizesHopAndSleepFollowTheOrderAndSampleRate)
{
    struct Case { float sampleRate; int orderOffset; int n; int hop; int sleepMs; };
    // The size is 256 << orderOffset and the hop is a quarter of it. The sleep is the hop's
    // duration in whole milliseconds, rounded down: 1024 samples at 48 kHz last 21.3 ms and give
    // 21. A zero rate still gives 1 ms.
    const Case cases[] = {
        { 48000.0f, 0, 256, 64, 1 },
        { 96000.0f, 0, 256, 64, 0 },      // a hop under 1 ms: the thread does not sleep
        { 44100.0f, 3, 2048, 512, 11 },
        { 48000.0f, 4, 4096, 1024, 21 },
        { 48000.0f, 7, 32768, 8192, 170 },
        { 0.0f, 2, 1024, 256, 1 },
    };

    for (const auto& c : cases)
    {
        SpectrumsProcessor p (c.sampleRate, 2);
        EXPECT_EQ (p.fftSize, 0);
        p.setFftSize (c.orderOffset);

        EXPECT_EQ (p.fftSize, c.n) << c.orderOffset;
        EXPECT_EQ (p.hop.load(), c.hop);
        EXPECT_EQ (p.sleepMs.load(), c.sleepMs) << c.sampleRate << " Hz, " << c.n;
        // PendingSamples starts at hop − n, which is −192 for 256 points, so the first update
        // needs a whole frame and each later one a hop.
        EXPECT_EQ (p.pendingSamples.load(), c.hop - c.n);
        ASSERT_NE (p.fft, nullptr);
        EXPECT_EQ (p.fft->getSize(), c.n);
        ASSERT_NE (p.window, nullptr);
        ASSERT_EQ (p.window->values.size(), c.n);
        // The window's gain of 2.8 lifts a full-scale sine on a bin to about 0 dB, as the
        // amplitude test below checks.
        EXPECT_EQ (p.window->gain, 2.8f);
        EXPECT_NEAR (p.window->values[c.n / 3], blackmanHarris (c.n / 3, c.n), 1e-6f);
        EXPECT_NEAR (p.window->values[c.n - 1], p.window->values[0], 1e-6f) << "symmetric";

        for (const auto& channel : p.channels)
        {
            EXPECT_EQ (channel.fftSize, c.n);
            EXPECT_EQ (channel.frameCount, 4);
            // Each channel holds four frames of n points, placed 2n apart.
            EXPECT_EQ (channel.frameStride, 2 * c.n);
            ASSERT_EQ (channel.spectrum.size(), c.n / 2);
            ASSERT_EQ (channel.releaseState.size(), c.n / 2);
            // Every bin reads −120 dB before any analysis.
            EXPECT_TRUE (std::all_of (channel.spectrum.begin(), channel.spectrum.end(), [] (float v) { return v == -120.0f; }));
        }
    }
}

TEST (SpectrumsProcessor, EverySizeChangeIsBroadcast)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } counter;

    SpectrumsProcessor p (48000.0f, 1);
    p.addChangeListener (&counter);
    p.setFftSize (1);
    // Listeners hear of the change through the message loop, so each change is waited for.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return counter.changes == 1; }));
    p.setFftSize (2);
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return counter.changes == 2; }));
    p.removeChangeListener (&counter);
}

TEST_F (ManualSpectrums, NothingIsAnalysedBeforeAWholeFrameOfNewSamples)
{
    struct Case { int orderOffset; int n; };
    for (const auto& c : { Case { 0, 256 }, Case { 2, 1024 } })
    {
        make (48000.0f, 1, c.orderOffset);
        // One hop in blocks of 64 samples: 1 block for 256 points, 4 blocks for 1024.
        const auto hopBlocks = c.n / 4 / blockSize;

        feed->push (c.n / blockSize - 1, sine (1000.0, 48000.0));
        // One block short of a frame leaves the queue empty, and processing it then changes
        // nothing.
        EXPECT_EQ (processor->writeIndex.load(), 0) << c.n;
        processor->processQueuedUpdates();
        EXPECT_EQ (processor->channels[0].spectrum[21], -120.0f);

        feed->push (1, sine (1000.0, 48000.0));
        EXPECT_EQ (processor->writeIndex.load(), 1) << "the first frame is complete";
        feed->push (hopBlocks - 1, sine (1000.0, 48000.0));
        EXPECT_EQ (processor->writeIndex.load(), 1);
        feed->push (1, sine (1000.0, 48000.0));
        EXPECT_EQ (processor->writeIndex.load(), 2) << "then one update per hop";

        processor->processQueuedUpdates();
        EXPECT_EQ (processor->readIndex.load(), 2);
        // c.n · 1000 / 48000 is the bin at or just below 1000 Hz: 5 for 256 points and 21 for
        // 1024.
        EXPECT_GT (processor->channels[0].spectrum[c.n * 1000 / 48000], -40.0f);

        // A new size waits for a whole frame again.
        processor->setFftSize (c.orderOffset);
        feed->push (c.n / blockSize - 1, sine (1000.0, 48000.0));
        EXPECT_EQ (processor->writeIndex.load(), 2) << c.n;
    }
}

TEST_F (ManualSpectrums, FullScaleSineOnABinReadsItsAmplitudeAfterFourAnalyses)
{
    constexpr int n = 4096;
    constexpr int hopBlocks = n / 4 / blockSize;
    make (48000.0f, 2, 4);
    // The disabled second channel shows that analysis skips it.
    processor->channels[1].enabled.store (false);
    countRenders();

    constexpr int bin = 128; // 1500 Hz
    // 128 · 48000 / 4096 = 1500 Hz lies exactly on a bin.
    const auto signal = sine (bin * 48000.0 / n, 48000.0);

    // The average ramps up over the frames it holds: a quarter after the first analysis.
    feed->pushAndAnalyse (n / blockSize, signal);
    ASSERT_EQ (numAnalysed(), 1);
    // The gain times the window's mean over n points is what the average reaches once all four
    // frames hold the sine.
    const auto expected = levelToDecibels (2.8f * (0.35875f - 0.35869f / (float) n)); // the window's mean
    const auto& spectrum = processor->channels[0].spectrum;
    // With one of four frames filled the average is a quarter: 20 · log10 (0.25) ≈ −12.04 dB.
    EXPECT_NEAR (spectrum[bin], expected - 12.041f, 0.01f);

    feed->pushAndAnalyse (3 * hopBlocks, signal);
    ASSERT_EQ (numAnalysed(), 4);
    EXPECT_NEAR (spectrum[bin], expected, 0.01f);
    EXPECT_NEAR (spectrum[bin], 0.04f, 0.005f);
    EXPECT_LT (spectrum[bin + 6], -90.0f) << "well outside the window's main lobe";
    EXPECT_LT (spectrum[bin - 6], -90.0f);
    EXPECT_EQ (*std::max_element (spectrum.begin(), spectrum.end()), spectrum[bin]);

    EXPECT_EQ (processor->channels[1].spectrum[bin], -120.0f) << "a disabled channel is left as it was";
    // Four analyses have filled the four frames, so the frame index has wrapped back to 0.
    EXPECT_EQ (processor->frameIndex, 0);

    // Silence: once no averaged frame holds the sine, with no release, every bin reads the floor.
    feed->pushAndAnalyse (6 * hopBlocks, silence());
    EXPECT_GT (spectrum[bin], -150.0f) << "the oldest frame still overlaps the sine";
    feed->pushAndAnalyse (hopBlocks, silence());
    // With no release every bin then sits at the floor of −150 dB, below the −120 dB start.
    EXPECT_TRUE (std::all_of (spectrum.begin(), spectrum.end(), [] (float v) { return v == -150.0f; }));
}

// An impulse reads flat at the window's value where it sits in the frame, which shows that the
// frame ends exactly at the newest sample, also where it wraps at the ring's end and where the
// free-running position wraps at 2^32.
TEST_F (ManualSpectrums, FrameEndsAtTheNewestSampleWhereverTheRingStands)
{
    constexpr int n = 256;
    struct Case { const char* name; uint32_t start; int impulseAt; };
    const Case cases[] = {
        { "ring start", SpectrumProcessor::ringMask, n / 2 },
        { "ring start, off centre", SpectrumProcessor::ringMask, n / 4 + 3 },
        { "wrapping at the ring's end", (uint32_t) SpectrumProcessor::ringSize - 101, n / 4 + 3 },
        { "wrapping at the ring's end, late", (uint32_t) SpectrumProcessor::ringSize - 201, n - 7 },
        { "counter wrapping at 2^32", 0xFFFFFFFFu - 100u, n / 4 + 3 },
        { "counter wrapping at 2^32, early", 0xFFFFFFFFu - 100u, 9 },
    };

    for (const auto& c : cases)
    {
        make (48000.0f, 1, 0);
        processor->channels[0].writePosition = c.start;
        // The impulse sits at sample index impulseAt, counted from the start of the feed.
        const auto impulse = [&] (int, int64_t index) { return index == c.impulseAt ? 1.0f : 0.0f; };

        feed->push (n / blockSize, impulse);
        processor->processQueuedUpdates();

        // An impulse's spectrum is flat at its window value. That value is multiplied by the gain
        // and by 2 for one side, then divided by n, and by 4 because the single analysis fills one
        // of the four averaged frames.
        const auto expected = levelToDecibels (2.0f * 2.8f * blackmanHarris (c.impulseAt, n) / (4.0f * n));
        const auto& spectrum = processor->channels[0].spectrum;
        for (const int k : { 0, 1, 40, n / 2 - 1 })
            EXPECT_NEAR (spectrum[k], expected, 0.01f) << c.name << ", bin " << k;
        // The position runs freely and advances by n even across the wrap at 2^32.
        EXPECT_EQ (processor->channels[0].writePosition, c.start + (uint32_t) n) << c.name;
    }
}

TEST_F (ManualSpectrums, ReleaseFallsSixtyDecibelsPerReleaseTimeToTheFloor)
{
    make (48000.0f, 1, 0); // 256 points, one analysis per block
    processor->channels[0].release.store (0.1f);
    constexpr int bin = 16;
    const auto signal = sine (bin * 48000.0 / 256.0, 48000.0);
    auto& spectrum = processor->channels[0].spectrum;

    // Rises are immediate: the same ramp as without release.
    feed->pushAndAnalyse (4, signal);
    const auto first = spectrum[bin];
    feed->pushAndAnalyse (3, signal);
    // Three more analyses fill the other frames, which quadruples the level: about 12.04 dB.
    EXPECT_NEAR (spectrum[bin] - first, 12.04f, 0.05f);

    // Once the averaged frames are silent (seven hops: four until the newest frame is, three more
    // for the oldest), each analysis falls by 60 dB * hop / (sr * release).
    feed->pushAndAnalyse (7, silence());
    auto previous = spectrum[bin];
    for (int i = 0; i < 20; ++i)
    {
        feed->pushAndAnalyse (1, silence());
        // 60 dB · 64 / (48000 · 0.1) = 0.8 dB per analysis.
        EXPECT_NEAR (spectrum[bin] - previous, -0.8f, 0.01f) << i;
        previous = spectrum[bin];
    }

    // 150 analyses would fall 120 dB, more than the distance to the floor, where the level stops.
    feed->pushAndAnalyse (150, silence());
    EXPECT_EQ (spectrum[bin], -150.0f);
}

// A NaN or an infinity in the analysed frames used to stay in the release followers for good.
TEST_F (ManualSpectrums, NonFiniteSamplesLeaveNoTraceInTheRelease)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        make (48000.0f, 1, 0); // 256 points, one analysis per block
        constexpr int bin = 16;
        const auto signal = sine (bin * 48000.0 / 256.0, 48000.0);
        auto& channel = processor->channels[0];
        auto& spectrum = channel.spectrum;

        // With and without release: a follower filled while the release was off is used later.
        for (const auto release : { 0.0f, 0.1f })
        {
            channel.release.store (release);
            feed->pushAndAnalyse (8, signal);
            const auto level = spectrum[bin];

            // What the views draw stays finite while the sample passes through the frames too.
            feed->pushAndAnalyse (1, [&] (int c, int64_t n) { return n % 64 == 5 ? bad : signal (c, n); });
            for (int a = 0; a < 40; ++a)
            {
                for (int k = 0; k < spectrum.size(); ++k)
                    ASSERT_TRUE (std::isfinite (spectrum[k])) << "bin " << k << ", release " << release << ", analysis " << a;
                feed->pushAndAnalyse (1, signal);
            }
            // Once the bad sample has left every frame, the level is back where it was before.
            EXPECT_NEAR (spectrum[bin], level, 0.1f) << "release " << release;
        }
    }
}

TEST_F (ManualSpectrums, SmoothingSpreadsAPeakAcrossBins)
{
    make (48000.0f, 2, 2);
    // The smoothing of 0.025 is set on the second channel only, so the first channel stays as a
    // plain reference.
    processor->channels[1].smoothing.store (0.2f * 0.5f * 0.5f * 0.5f);
    constexpr int bin = 100;
    feed->pushAndAnalyse (1024 / blockSize + 12, sine (bin * 48000.0 / 1024.0, 48000.0));

    const auto& plain = processor->channels[0].spectrum;
    const auto& smoothed = processor->channels[1].spectrum;
    EXPECT_LT (smoothed[bin], plain[bin] - 1.0f);
    EXPECT_GT (smoothed[bin + 5], plain[bin + 5] + 10.0f);
    EXPECT_GT (smoothed[bin - 5], plain[bin - 5] + 10.0f);
    // The smoothed peak still sits on its own bin.
    EXPECT_EQ (*std::max_element (smoothed.begin(), smoothed.end()), smoothed[bin]);
}

TEST_F (ManualSpectrums, AFullQueueDropsTheSixteenthUpdate)
{
    make (48000.0f, 2, 0); // one update per block once the first frame is in
    countRenders();

    // Four blocks complete the first frame and each of the 14 further blocks adds one update: 15
    // are queued and none read.
    feed->push (4 + 14, sine (1000.0, 48000.0));
    ASSERT_EQ (processor->writeIndex.load(), 15);
    ASSERT_EQ (processor->readIndex.load(), 0);
    // Each queued slot keeps every channel's write position at its hop, so the newest slot matches
    // channel 1's current position.
    const auto newestQueued = processor->queue[14][1].position;
    EXPECT_EQ (newestQueued, processor->channels[1].writePosition);

    feed->push (1, sine (1000.0, 48000.0));
    // The 16-slot queue holds at most 15 updates, so this one is dropped and slot 14 keeps its
    // content.
    EXPECT_EQ (processor->writeIndex.load(), 15) << "dropped";
    EXPECT_EQ (processor->queue[14][1].position, newestQueued);

    processor->processQueuedUpdates();
    EXPECT_EQ (numAnalysed(), 15);
    EXPECT_EQ (processor->readIndex.load(), 15);

    // The next hop queues again, into the slot that wraps round.
    feed->push (1, sine (1000.0, 48000.0));
    // The new update goes into slot 15 and the write index wraps to 0.
    EXPECT_EQ (processor->writeIndex.load(), 0);
    processor->processQueuedUpdates();
    EXPECT_EQ (numAnalysed(), 16);
}

TEST (SpectrumsProcessor, PushIsIgnoredWhileStoppedOrWithoutASize)
{
    SpectrumsProcessor p (48000.0f, 1);
    Feed f (p);

    f.push (8, sine (1000.0, 48000.0));
    // While stopped, a push leaves the write position at its start and writes nothing into the
    // ring.
    EXPECT_EQ (p.channels[0].writePosition, SpectrumProcessor::ringMask) << "stopped";
    EXPECT_EQ (p.channels[0].ring[0], 0.0f);

    p.stopped.store (false);
    f.push (8, sine (1000.0, 48000.0)); // no size yet: samples kept, nothing queued
    EXPECT_EQ (p.channels[0].writePosition, SpectrumProcessor::ringMask + 8u * blockSize);
    EXPECT_EQ (p.writeIndex.load(), 0);
    // Without a size, samples go into the ring, but pendingSamples stays at 0 and nothing is
    // queued.
    EXPECT_EQ (p.pendingSamples.load(), 0);

    SpectrumsProcessor none (48000.0f, 0);
    none.setFftSize (0);
    none.stopped.store (false);
    none.push (nullptr); // no channel: nothing to read
    // With no channel, pendingSamples stays at its starting value of hop − n.
    EXPECT_EQ (none.pendingSamples.load(), 64 - 256);
}

TEST_F (ManualSpectrums, PushNeverAllocates)
{
    make (48000.0f, 4, 0);
    processor->channels[0].writePosition = SpectrumProcessor::ringMask - 10; // the copy wraps
    std::vector<Float> block (4 * blockSize, 0.25f);

    // Forty blocks fill the queue with 15 updates and the rest are dropped; none of the queuing,
    // the dropping or the wrapped copy may allocate.
    EXPECT_NO_ALLOCATION (for (int i = 0; i < 40; ++i) processor->push (block.data()));
    EXPECT_EQ (processor->writeIndex.load(), 15) << "queued and then dropped";
}

TEST (SpectrumsThread, RunsWhileRenderersAreRegistered)
{
    constexpr auto timeoutMs = test::defaultWaitMs;
    // Outlive the processor, whose thread may call them until it is destroyed.
    CountingRenderer first, second;
    std::mutex orderLock;
    std::vector<int> order;

    SpectrumsProcessor p (48000.0f, 2);
    p.setFftSize (0);
    Feed feed (p);
    first.onRender = [&] { const std::lock_guard l (orderLock); order.push_back (1); };
    second.onRender = [&] { const std::lock_guard l (orderLock); order.push_back (2); };

    // Pushes a block now and then until the condition holds or the time runs out.
    const auto feedUntil = [&] (const std::function<bool()>& condition) {
        // Each turn pushes one block and then sleeps 0.5 ms, so the thread keeps getting new hops
        // to analyse.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            feed.push (1, sine (1000.0, 48000.0));
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
        return true;
    };

    EXPECT_FALSE (p.isThreadRunning());
    EXPECT_TRUE (p.stopped.load());
    EXPECT_EQ (p.getThreadName(), "FFT Thread");

    // Adding the first renderer starts the thread and clears stopped.
    p.addRenderer (&first);
    EXPECT_TRUE (p.isThreadRunning());
    EXPECT_FALSE (p.stopped.load());
    ASSERT_TRUE (feedUntil ([&] { return first.renders.load() >= 3; }));
    EXPECT_TRUE (first.onFftThread.load());
    {
        // The spectrum is read under the channel's read lock because the thread may be writing it.
        const juce::ScopedReadLock l (p.channels[0].lock);
        EXPECT_GT (p.channels[0].spectrum[5], -120.0f) << "analysed";
    }

    p.addRenderer (&second);
    p.addRenderer (&second); // no duplicates
    ASSERT_TRUE (feedUntil ([&] { return second.renders.load() >= 3; }));

    {
        // Every pass since the second renderer came calls the first, then the second.
        const std::lock_guard l (orderLock);
        const auto firstOfSecond = std::find (order.begin(), order.end(), 2);
        // The second renderer must have arrived after some renders of the first one alone.
        ASSERT_NE (firstOfSecond, order.begin());
        ASSERT_NE (firstOfSecond, order.end());
        for (auto it = firstOfSecond; it != order.end(); ++it)
            EXPECT_EQ (*it, (it - firstOfSecond) % 2 == 0 ? 2 : 1) << "call " << (it - order.begin());
    }

    p.removeRenderer (&first);
    EXPECT_TRUE (p.isThreadRunning()) << "one renderer is left";

    p.removeRenderer (&second);
    // Removing the last renderer stops the thread and sets stopped again.
    EXPECT_FALSE (p.isThreadRunning());
    EXPECT_TRUE (p.stopped.load());

    const auto position = p.channels[0].writePosition;
    const auto renders = second.renders.load();
    feed.push (20, sine (1000.0, 48000.0));
    EXPECT_EQ (p.channels[0].writePosition, position) << "pushes are ignored while stopped";
    EXPECT_EQ (second.renders.load(), renders);

    // It starts again, and stops on destruction with a renderer still registered.
    p.addRenderer (&second);
    EXPECT_TRUE (p.isThreadRunning());
    ASSERT_TRUE (feedUntil ([&] { return second.renders.load() >= renders + 3; }));
    // Once the thread runs again, pushes are accepted again.
    EXPECT_NE (p.channels[0].writePosition, position);
}

TEST (SpectrumsThread, DestructionStopsARunningThread)
{
    CountingRenderer renderer;
    {
        SpectrumsProcessor p (96000.0f, 1); // a hop under 1 ms: the thread polls
        p.setFftSize (0);
        p.addRenderer (&renderer);
        Feed feed (p);
        feed.push (100, sine (1000.0, 96000.0));
        ASSERT_TRUE (test::runMessageLoopUntil ([&] { return renderer.renders.load() > 0; }));
    }
    const auto renders = renderer.renders.load();
    EXPECT_GT (renders, 0);
    std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // No render happens after destruction, because the thread has stopped by then.
    EXPECT_EQ (renderer.renders.load(), renders);
}

} // namespace
} // namespace tep
