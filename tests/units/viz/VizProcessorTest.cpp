/*
 * Tests a visualisation unit through VizHost, which builds the processor, renders blocks from a
 * Signal function of channel and sample index, and reads the output, display and meter state
 * afterwards. Display channel 0 is the sum of the sounding unit channels, and display channel c +
 * 1 is unit channel c. Channel-mask data can be set before make(), and later changes are still
 * followed. Spectrum parameters set with set() take effect only after flush(), which the fixture
 * calls deliver(). Every check treats a rendered block as 64 samples ending at host.next.
 */
#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "units/viz/VizHost.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace tep
{
namespace
{

using test::VizHost;
using Signal = VizHost::Signal;

constexpr double twoPi = 6.283185307179586;

// Builds a Signal that is the same on every channel; the sample index is divided by the rate, so
// the phase depends only on n.
Signal sine (double frequency, double sampleRate, float amplitude)
{
    return [=] (int, int64_t n) { return amplitude * (float) std::sin (twoPi * frequency * (double) n / sampleRate); };
}

// Reproducible noise in -0.25 … 0.25, the same for every channel at the same index.
float noiseAt (int64_t index)
{
    // The integer arithmetic wraps modulo 2^32 on purpose, so the sequence repeats for every index
    // that is equal modulo 2^32.
    auto x = (uint32_t) index * 2654435761u + 12345u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    // Keeps 24 bits, scales them to [0, 1), centres them to [-0.5, 0.5), then halves them to get
    // the stated range.
    return 0.5f * ((float) (x & 0xffffff) / (float) 0x1000000 - 0.5f);
}

// Channel c is noise times gains[c].
Signal scaledNoise (std::vector<float> gains)
{
    // The gains vector is captured by value, so the Signal stays valid after the caller's vector
    // goes away; a channel past gains.size() is out of range.
    return [gains] (int channel, int64_t n) { return gains[(size_t) channel] * noiseAt (n); };
}

// Channel c counts up from its own offset, never 0.
float distinct (int channel, int64_t n)
{
    // The smallest value is 0.01, so a muted sample (0) can never be taken for a sounding one. For
    // example, channel 1 at sample 5 gives 0.02 + 0.005 = 0.025, and channels never collide at the
    // same index.
    return (float) (channel + 1) * 0.01f + (float) (n % 64) * 0.001f;
}

//==============================================================================
TEST (VizProcessor, SignalPassesWithTheMaskedChannelsMutedAndTheSumInFront)
{
    struct Case
    {
        const char* what;
        juce::var mask;
        std::vector<bool> sounds; // per unit channel
    };

    // Each case pairs a mask value in one of the forms the data can hold with the unit channels
    // expected to sound: -1 sets every bit, and 1 and 2 select bit 0 and bit 1.
    const Case cases[] = {
        { "default", juce::var ((juce::int64) -1), { true, true } },
        { "bit 0 only", juce::var ((juce::int64) 1), { true, false } },
        { "bit 1 only", juce::var ((juce::int64) 2), { false, true } },
        { "none", juce::var ((juce::int64) 0), { false, false } },
        { "integer text, as a patch file stores it", juce::var ("2"), { false, true } },
        { "a number in a double", juce::var (1.0), { true, false } },
        // Not numbers: every channel stays on rather than every channel going silent.
        { "other text", juce::var ("all"), { true, true } },
        { "empty text", juce::var (juce::String()), { true, true } },
        { "not a finite number", juce::var (std::numeric_limits<double>::quiet_NaN()), { true, true } },
        { "void", juce::var(), { true, true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VizHost host;
        // The mask is set before make(), so the new processor must take it up at creation and not
        // only on a later change.
        host.setData ("channel_enabled_id", c.mask);
        host.make (48000.0f, 2);
        host.render (3, distinct);

        for (int k = 0; k < 64; ++k)
        {
            // Only the last rendered block is checked; after three blocks, start is the index of
            // its first sample.
            const auto start = host.next - 64;
            float sum = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto expected = c.sounds[(size_t) ch] ? distinct (ch, start + k) : 0.0f;
                ASSERT_EQ (host.out (ch, k), expected) << "channel " << ch << " sample " << k;
                ASSERT_EQ (host.display (ch + 1, k), expected) << "display channel " << ch + 1;
                sum += expected;
            }
            // The sum is compared with FLOAT_EQ because the processor may add the channels in an
            // order that differs from this loop's.
            ASSERT_FLOAT_EQ (host.display (0, k), sum) << "the sum of the sounding channels";
        }
    }
}

TEST (VizProcessor, MaskFollowsItsDataValueAndWrapsAfter64Channels)
{
    VizHost host;
    // 66 unit channels plus the sum give 67 scope rings, each holding ten seconds, so 1000 Hz
    // keeps each one at 10000 samples.
    auto& processor = host.make (1000.0f, 66); // a low rate keeps 67 scope rings small
    // Before any data is set, the mask has every bit on.
    EXPECT_EQ (processor.channelMask.load(), -1);

    // Bit 0 alone: channel 64 follows channel 0, channel 65 follows channel 1.
    host.setData ("channel_enabled_id", juce::var ((juce::int64) 1));
    EXPECT_EQ (processor.channelMask.load(), 1);
    host.render (1, distinct);
    EXPECT_NE (host.out (0, 5), 0.0f);
    EXPECT_EQ (host.out (1, 5), 0.0f);
    // Channel 64 uses bit 64 mod 64 = 0, and channel 65 uses bit 1.
    EXPECT_NE (host.out (64, 5), 0.0f);
    EXPECT_EQ (host.out (65, 5), 0.0f);

    host.setData ("channel_enabled_id", juce::var ("nonsense"));
    // Text that is not a number resets the mask to all channels on, matching the first test's
    // cases.
    EXPECT_EQ (processor.channelMask.load(), -1);
}

TEST (VizProcessor, NoChannelSoundingGivesSilenceZeroCorrelationAndZeroLevels)
{
    VizHost host;
    host.setData ("channel_enabled_id", juce::var ((juce::int64) 0));
    auto& processor = host.make (48000.0f, 2);
    // 25 blocks of 64 samples are one correlation window at 48 kHz, so a result is published even
    // though every channel is silent.
    host.render (25, scaledNoise ({ 1.0f, 1.0f }));

    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < 64; ++k)
            ASSERT_EQ (host.out (ch, k), 0.0f);

    ASSERT_TRUE (processor.correlation.newData.load());
    // With two channels, pairs[0] is the only pair; silent input yields 0 rather than an undefined
    // ratio.
    EXPECT_EQ (processor.correlation.pairs[0].correlation.load(), 0.0f);
    for (const auto& channel : processor.correlation.channels)
        EXPECT_EQ (channel.rms.load(), 0.0f);
    for (const auto& levels : processor.levels)
        EXPECT_EQ (levels.rms.load(), 0.0f);
}

//==============================================================================
TEST (VizProcessor, CorrelationPublishesOncePerWindowOfWholeBlocks)
{
    struct Case
    {
        float sampleRate;
        int integrationLength;
        int blocksPerWindow;
    };

    // The expected integration lengths are sampleRate / 30: 1600, 1470 and 3200. Blocks per window
    // are the whole blocks needed to reach them: 1600 / 64 = 25, 1470 / 64 ≈ 22.97 rounds up to
    // 23, and 3200 / 64 = 50.
    for (const auto& c : { Case { 48000.0f, 1600, 25 }, Case { 44100.0f, 1470, 23 }, Case { 96000.0f, 3200, 50 } })
    {
        SCOPED_TRACE (c.sampleRate);
        VizHost host;
        auto& correlation = host.make (c.sampleRate, 2).correlation;
        EXPECT_EQ (correlation.integrationLength, c.integrationLength);

        for (int window = 0; window < 3; ++window)
        {
            host.render (c.blocksPerWindow - 1, scaledNoise ({ 1.0f, 1.0f }));
            // exchange (false) reads the flag and clears it, so each window's publication is seen
            // exactly once.
            EXPECT_FALSE (correlation.newData.exchange (false)) << "window " << window << " published early";
            host.render (1, scaledNoise ({ 1.0f, 1.0f }));
            EXPECT_TRUE (correlation.newData.exchange (false)) << "window " << window;
            // The sample count restarts at zero after each publication, so windows do not overlap.
            EXPECT_EQ (correlation.sampleCount, 0);
        }
    }
}

TEST (VizProcessor, CorrelationOfChannelPairs)
{
    // Channel c is noise times a gain: the pair (i, j) has the per-sample similarity 2r / (1 + r^2)
    // with r = gain j / gain i, the same for every sample.
    const auto similarity = [] (float r) { return 2.0f * r / (1.0f + r * r); };

    struct Case
    {
        const char* what;
        std::vector<float> gains;
    };

    const Case cases[] = {
        { "identical", { 1.0f, 1.0f } },
        { "negated", { 1.0f, -1.0f } },
        { "one silent", { 1.0f, 0.0f } },
        { "four channels, six different pairs", { 1.0f, 3.0f, -2.0f, 7.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto n = (int) c.gains.size();
        VizHost host;
        auto& correlation = host.make (48000.0f, n).correlation;
        ASSERT_EQ (correlation.numPairs(), n * (n - 1) / 2);

        host.render (25, scaledNoise (c.gains));
        ASSERT_TRUE (correlation.newData.load());

        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
            {
                const auto gi = c.gains[(size_t) i], gj = c.gains[(size_t) j];
                // With r = gj / gi, gains 1 and 3 give 6 / 10 = 0.6, a negated channel gives -1,
                // and 3 with -2 gives r = -2/3 and -12/13 ≈ -0.923. A zero gain leaves the ratio
                // undefined, so 0 is expected.
                const auto expected = gi == 0.0f || gj == 0.0f ? 0.0f : similarity (gj / gi);
                // The pair index depends on n, so the same (i, j) maps to different slots for
                // different channel counts.
                const auto index = viz::CorrelationMeterProcessor::pairIndex (i, j, n);
                EXPECT_NEAR (correlation.pairs[index].correlation.load(), expected, 1e-5f) << "pair " << i << ", " << j;
            }
    }

    // The pairs in order: (0, 1) (0, 2) (0, 3) (1, 2) (1, 3) (2, 3).
    int expectedIndex = 0;
    // Pairs are numbered row by row over the upper triangle, with i < j, giving n(n-1)/2 = 6 slots
    // for four channels.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_EQ (viz::CorrelationMeterProcessor::pairIndex (i, j, 4), expectedIndex++);
}

TEST (VizProcessor, OneChannelPublishesOnlyItsRms)
{
    VizHost host;
    auto& correlation = host.make (48000.0f, 1).correlation;
    // A single channel has no pairs, but its RMS is still published per window.
    EXPECT_EQ (correlation.numPairs(), 0);

    for (const auto amplitude : { 0.5f, 0.1f })
    {
        // Each round is one 25-block window; the second amplitude shows the RMS is recomputed per
        // window rather than carried over.
        host.render (25, sine (1000.0, 48000.0, amplitude));
        ASSERT_TRUE (correlation.newData.exchange (false));
        // The RMS of a sine is amplitude / √2, so 0.5 gives about 0.354; the tolerance is 1% of
        // the amplitude.
        EXPECT_NEAR (correlation.channels[0].rms.load(), amplitude / std::sqrt (2.0f), 0.01f * amplitude) << amplitude;
    }
}

//==============================================================================
TEST (VizProcessor, MetersReadEachDisplayChannelAndTheSum)
{
    // Two sines of the same phase: the sum is a sine of the summed amplitude.
    const float amplitudes[] = { 0.5f, 0.25f };
    const Signal signal = [&] (int channel, int64_t n) {
        return amplitudes[channel] * (float) std::sin (twoPi * 1000.0 * (double) n / 48000.0);
    };

    VizHost host;
    auto& processor = host.make (48000.0f, 2);
    ASSERT_EQ (processor.levels.size(), 3);
    // 750 × 64 = 48000 samples is one second at 48 kHz.
    host.render (750, signal); // one second: ten time constants

    // Index 0 is the sum: same-phase sines add their amplitudes, 0.5 + 0.25 = 0.75; the two unit
    // channels follow.
    const float expectedPeaks[] = { 0.75f, 0.5f, 0.25f };
    for (int d = 0; d < 3; ++d)
    {
        EXPECT_NEAR (processor.levels[d].rms.load(), expectedPeaks[d] / std::sqrt (2.0f), 0.01f * expectedPeaks[d]) << d;
        EXPECT_NEAR (processor.levels[d].peak.load(), expectedPeaks[d], 0.01f * expectedPeaks[d]) << d;
    }
}

TEST (VizProcessor, ScopeRingsHoldTenSecondsOfEveryDisplayChannel)
{
    struct Case
    {
        float sampleRate;
        int numChannels;
        int capacity;
    };

    // The capacities are ten seconds of samples: 480000 and 441000.
    for (const auto& c : { Case { 48000.0f, 2, 480000 }, Case { 44100.0f, 1, 441000 } })
    {
        VizHost host;
        auto& processor = host.make (c.sampleRate, c.numChannels);
        // There is one ring per display channel, the sum plus every unit channel.
        ASSERT_EQ (processor.scopes.numChannels(), c.numChannels + 1);

        host.render (2, distinct);
        for (int d = 0; d <= c.numChannels; ++d)
        {
            const auto& ring = processor.scopes.rings[d];
            ASSERT_EQ (ring.numLevels(), 14);
            EXPECT_EQ (ring.levels[0].pairs.size(), c.capacity);
            // Level 13 holds capacity >> 13 pairs, for example 480000 >> 13 = 58, consistent with
            // each level halving the one below.
            EXPECT_EQ (ring.levels[13].pairs.size(), c.capacity >> 13);

            // Level 0 holds the display block's samples, newest last.
            const auto& level = ring.levels[0];
            for (int k = 0; k < 64; ++k)
            {
                // Starting 63 before the write position makes k = 63 the newest sample; two
                // rendered blocks put at least 64 samples behind it, and the modulo wraps the
                // index into the ring.
                const auto& pair = level.pairs[(int) ((level.writePosition - 63 + k) % level.pairs.size())];
                // At level 0 each pair covers one sample, so its max equals the display sample.
                ASSERT_EQ (pair.max, host.display (d, k)) << "display channel " << d << " sample " << k;
            }
        }
    }
}

//==============================================================================
class VizSpectrum : public ::testing::Test
{
protected:
    VizHost host;
    // The renderer counts renders; attaching it makes the spectrum feed its queue and worker
    // thread.
    VizHost::CountingRenderer renderer;

    // Takes the parameters' pending changes now, as the message thread would.
    void deliver() { host.processor->spectrum.flush(); }
};

TEST_F (VizSpectrum, SizeHopAndSleepFollowFftSize)
{
    auto& spectrum = host.make (48000.0f, 2).spectrum;
    EXPECT_EQ (spectrum.numChannels(), 3) << "the sum and the two unit channels";
    // The default size is index 4: the cases below fit n = 256 << index.
    EXPECT_EQ (spectrum.fftSize, 4096);
    EXPECT_EQ (spectrum.hop.load(), 1024);
    EXPECT_EQ (spectrum.sleepMs.load(), 21);

    struct Case
    {
        int index;
        int n, hop, sleepMs;
    };

    // The hop is n / 4, and sleepMs is the hop's duration at 48 kHz truncated to whole ms: 64 / 48
    // ≈ 1.33 gives 1, 8192 / 48 ≈ 170.7 gives 170, and 1024 / 48 ≈ 21.3 gives 21.
    for (const auto& c : { Case { 0, 256, 64, 1 }, Case { 7, 32768, 8192, 170 }, Case { 4, 4096, 1024, 21 } })
    {
        host.set ("fft_size", (float) c.index);
        deliver();
        EXPECT_EQ (spectrum.fftSize, c.n) << c.index;
        EXPECT_EQ (spectrum.hop.load(), c.hop) << c.index;
        EXPECT_EQ (spectrum.sleepMs.load(), c.sleepMs) << c.index;
        for (const auto& channel : spectrum.channels)
            EXPECT_EQ (channel.spectrum.size(), c.n / 2);
    }
}

TEST_F (VizSpectrum, SmoothnessAndReleaseReachEveryChannel)
{
    auto& spectrum = host.make (48000.0f, 2).spectrum;

    struct Case
    {
        float smoothness, smoothing, release;
    };

    // The defaults first, as the new processor applied them.
    for (const auto& c : { Case { 0.3f, 0.0054f, 0.167f }, Case { 0.0f, 0.0f, 0.0f }, Case { 1.0f, 0.2f, 20.0f } })
    {
        host.set ("spectrum_smoothness", c.smoothness);
        host.set ("spectrum_release", c.release);
        deliver();
        for (const auto& channel : spectrum.channels)
        {
            EXPECT_NEAR (channel.smoothing.load(), c.smoothing, 1e-7f) << c.smoothness;
            EXPECT_NEAR (channel.release.load(), c.release, 1e-6f) << c.release;
        }
    }
}

TEST_F (VizSpectrum, QueuesUpdatesPerHopOnlyWhileARendererIsAttached)
{
    auto& processor = host.make (48000.0f, 1);
    auto& spectrum = processor.spectrum;
    // Index 0 gives a 256-sample frame with a 64-sample hop, so updates follow block boundaries.
    host.set ("fft_size", 0.0f);
    deliver();

    // No view: nothing is written.
    host.render (8, distinct);
    EXPECT_EQ (spectrum.writeIndex.load(), 0);
    // The ring position is still at its starting value ringMask, so no sample entered the ring
    // while stopped.
    EXPECT_EQ (spectrum.channels[0].writePosition, SpectrumProcessor::ringMask);

    // Feeding without the thread, as the attached view would see it: a frame of 256 samples,
    // then one update per 64-sample block.
    spectrum.stopped.store (false);
    host.render (3, distinct);
    // The eight blocks rendered while stopped do not count toward the frame; three more blocks are
    // still 64 short of 256.
    EXPECT_EQ (spectrum.writeIndex.load(), 0);
    for (int k = 1; k <= 5; ++k)
    {
        host.render (1, distinct);
        EXPECT_EQ (spectrum.writeIndex.load(), k);
    }

    // The largest size: the first update once 32768 new samples are in.
    spectrum.readIndex.store (spectrum.writeIndex.load());
    host.set ("fft_size", 7.0f);
    deliver();
    const auto before = spectrum.writeIndex.load();
    // 32768 / 64 = 512 blocks fill the largest frame; after 511 nothing is queued yet.
    host.render (32768 / 64 - 1, distinct);
    EXPECT_EQ (spectrum.writeIndex.load(), before);
    host.render (1, distinct);
    // writeIndex wraps at queueSize.
    EXPECT_EQ (spectrum.writeIndex.load(), (before + 1) % SpectrumsProcessor::queueSize);
    spectrum.stopped.store (true);
}

TEST_F (VizSpectrum, ASinePeaksAtItsBinOnEveryChannelThatCarriesIt)
{
    auto& spectrum = host.make (48000.0f, 2).spectrum;
    spectrum.addRenderer (&renderer);

    // Fed at about real-time pace so that the thread takes every update.
    const auto tone = sine (1000.0, 48000.0, 0.5f);
    const Signal leftOnly = [&] (int channel, int64_t n) { return channel == 0 ? tone (0, n) : 0.0f; };
    // 6 × 4096 / 64 = 384 blocks; waiting every 16 blocks until the queue is drained keeps the
    // thread from falling behind.
    for (int b = 0; b < 6 * 4096 / 64; ++b)
    {
        host.render (1, leftOnly);
        if (b % 16 == 15)
        {
            ASSERT_TRUE (test::runMessageLoopUntil ([&] { return spectrum.readIndex.load() == spectrum.writeIndex.load(); }));
        }
    }
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return spectrum.readIndex.load() == spectrum.writeIndex.load(); }));
    EXPECT_GT (renderer.renders.load(), 0);

    // round(1000 × 4096 / 48000) = round(85.33) = 85.
    const auto bin = juce::roundToInt (1000.0 * 4096 / 48000.0);
    for (int d = 0; d < 2; ++d)
    {
        auto& channel = spectrum.channels[d];
        // The read lock is held while scanning because the thread writes the spectrum under the
        // same lock.
        const juce::ScopedReadLock sl (channel.lock);
        const auto peak = std::max_element (channel.spectrum.begin(), channel.spectrum.end());
        EXPECT_EQ (peak - channel.spectrum.begin(), bin) << "display channel " << d;
        EXPECT_GT (*peak, -12.0f) << d;
    }
    {
        auto& silent = spectrum.channels[2];
        const juce::ScopedReadLock sl (silent.lock);
        // Display channel 2 is unit channel 1, which gets only zeros in leftOnly.
        EXPECT_LT (*std::max_element (silent.spectrum.begin(), silent.spectrum.end()), -100.0f);
    }

    spectrum.removeRenderer (&renderer);
}

//==============================================================================
TEST (VizProcessor, PauseFreezesTheDisplaysButNotTheMuting)
{
    VizHost host;
    host.setData ("channel_enabled_id", juce::var ((juce::int64) 1));
    auto& processor = host.make (48000.0f, 2);
    auto& spectrum = processor.spectrum;
    host.set ("fft_size", 0.0f);
    spectrum.flush();
    // Without a view the spectrum would not move, and its frozen state would prove nothing.
    spectrum.stopped.store (false); // fed as with a view attached

    const auto signal = scaledNoise ({ 1.0f, 1.0f });
    host.render (10, signal);

    struct Frozen
    {
        float rms, peak;
        int64_t ringPosition;
        uint32_t spectrumPosition;
        int pendingSamples, queued, correlationCount;
        uint32_t triggerPhase;

        bool operator== (const Frozen&) const = default;
    };
    // Each field moves on every unpaused block: the meter on display channel 1, the scope on
    // display channel 2, the spectrum ring, pending samples and queue, the correlation count and
    // the trigger phase.
    const auto capture = [&] {
        return Frozen { processor.levels[1].rms.load(), processor.levels[1].peak.load(),
                        processor.scopes.rings[2].levels[0].writePosition, spectrum.channels[0].writePosition,
                        spectrum.pendingSamples.load(), spectrum.writeIndex.load(), processor.correlation.sampleCount,
                        processor.trigger.frequencyPhase };
    };

    const auto before = capture();
    processor.resume();
    // Equality is exact because no block was rendered between the two captures.
    EXPECT_TRUE (capture() == before) << "resuming a running unit restarts nothing";
    processor.pause();
    host.render (30, signal);
    EXPECT_TRUE (capture() == before) << "something moved while paused";
    EXPECT_FALSE (processor.correlation.newData.load());
    for (int k = 0; k < 64; ++k)
    {
        ASSERT_EQ (host.out (0, k), noiseAt (host.next - 64 + k)) << "passes";
        // Channel 0 passes its noise and channel 1 stays muted by mask 1, so pausing affects only
        // the displays.
        ASSERT_EQ (host.out (1, k), 0.0f) << "still muted";
    }

    // The correlation window goes on from its 10 blocks; the spectrum waits for a whole frame.
    processor.resume();
    // After resume, pending samples restart at hop minus frame size, 64 - 256 = -192. Three blocks
    // bring it to 0 with no update, and the fourth reaches the hop of 64 and queues one.
    EXPECT_EQ (spectrum.pendingSamples.load(), 64 - 256);
    const auto queued = spectrum.writeIndex.load();
    host.render (3, signal);
    EXPECT_EQ (spectrum.writeIndex.load(), queued);
    host.render (1, signal);
    EXPECT_NE (spectrum.writeIndex.load(), queued);

    host.render (10, signal);
    EXPECT_FALSE (processor.correlation.newData.load());
    host.render (1, signal);
    // 10 blocks before the pause plus 3 + 1 + 10 + 1 after it make one 25-block window; the 30
    // paused blocks did not count.
    EXPECT_TRUE (processor.correlation.newData.load()) << "after 25 blocks in all";
    spectrum.stopped.store (true);
}

TEST (VizProcessor, TheTriggerWatchesTheChosenDisplayChannelAndMarksEveryRing)
{
    // Unit channel 0 stays at -1, unit channel 1 rises through 0 at sample 20.25, so the sum
    // rises through 0 at sample 30.25.
    const Signal signal = [] (int channel, int64_t n) { return channel == 0 ? -1.0f : 0.1f * ((float) n - 20.25f); };

    struct Case
    {
        int32_t channel;
        std::optional<double> samples; // before the block's last sample
    };

    // An index outside the display channels (a stale value) watches the sum.
    for (const auto& c : { Case { 0, 63.0 - 30.25 }, Case { 1, std::nullopt }, Case { 2, 63.0 - 20.25 },
                           Case { 7, 63.0 - 30.25 }, Case { -1, 63.0 - 30.25 } })
    {
        SCOPED_TRACE (c.channel);
        VizHost host;
        host.set ("trigger_source", (float) viz::risingEdgeTrigger);
        auto& processor = host.make (48000.0f, 2);
        processor.scopes.triggerChannel.store (c.channel);
        host.render (1, signal);

        // Every ring, not only the watched one, must carry the same trigger mark.
        for (const auto& ring : processor.scopes.rings)
        {
            const auto& record = ring.triggers[3];
            if (! c.samples.has_value())
            {
                EXPECT_TRUE (record.pairs.empty());
                continue;
            }
            // Level 3 holds one pair per 8 samples, so the offset in samples is divided by 8. The
            // position is scaled by 2^32 before the comparison.
            EXPECT_NEAR ((double) record.position / 4294967296.0, *c.samples / 8.0, 1e-5) << "level 3";
            // The mark is tied to level 3's write position at the moment of the trigger.
            EXPECT_EQ (record.writePosition, ring.levels[3].writePosition);
        }
    }
}

TEST (VizProcessor, BlocksNeverAllocateWithASpectrumViewAttached)
{
    for (const auto numChannels : { 1, 2, 16 })
    {
        SCOPED_TRACE (numChannels);
        VizHost host;
        auto& processor = host.make (48000.0f, numChannels);
        // Index 0 makes the spectrum queue an update on every block once its first frame is in,
        // which exercises the most work per block.
        host.set ("fft_size", 0.0f); // an update every block
        processor.spectrum.flush();

        VizHost::CountingRenderer renderer;
        processor.spectrum.addRenderer (&renderer);
        const auto signal = scaledNoise (std::vector<float> ((size_t) numChannels, 1.0f));
        // Two warm-up blocks render before measuring, so one-time setup is kept out of the checks.
        host.render (2, signal);

        for (const auto mode : { viz::autocorrelationTrigger, viz::frequencyTrigger, viz::risingEdgeTrigger })
        {
            host.set ("trigger_source", (float) mode);
            // 60 blocks per trigger mode cover many spectrum updates and trigger searches.
            EXPECT_NO_ALLOCATION (host.render (60, signal));
        }
        processor.pause();
        // Paused blocks are checked too, since they take a different path through the processor.
        EXPECT_NO_ALLOCATION (host.render (2, signal));
        processor.spectrum.removeRenderer (&renderer);
    }
}

} // namespace
} // namespace tep
