#include <gtest/gtest.h>

#include "model/RandomSeed.h"
#include "model/SmoothedParameter.h"
#include "support/AllocationGuard.h"
#include "units/DescriptionHost.h"
#include "units/pitch/PitchDescription.h"
#include "units/pitch/PitchShifter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace tep::pitch
{
namespace
{

constexpr int64_t one = PitchShifter::one;
const double twoPi = juce::MathConstants<double>::twoPi;

using Signal = std::function<float (int channel, int64_t n)>;

float silence (int, int64_t)
{
    return 0.0f;
}

float noiseSignal (int channel, int64_t n)
{
    return test::noise (channel, (int) n);
}

Signal sine (double hertz, double sampleRate, float amplitude = 1.0f)
{
    return [=] (int, int64_t n) { return amplitude * (float) std::sin (twoPi * hertz * (double) n / sampleRate); };
}

// Magnitude of one frequency in a signal (a single DFT bin at any frequency), by a rotating phasor.
double magnitudeAt (const std::vector<float>& x, double hertz, double sampleRate)
{
    const auto step = std::polar (1.0, -twoPi * hertz / sampleRate);
    std::complex<double> phasor (1.0, 0.0), sum (0.0, 0.0);
    for (const auto sample : x)
    {
        sum += (double) sample * phasor;
        phasor *= step;
    }
    return std::abs (sum) / (double) x.size();
}

// The strongest frequency between the limits, to half a hertz: a 10 Hz scan, then a finer one.
double strongestFrequency (const std::vector<float>& x, double sampleRate, double from, double to)
{
    const auto scan = [&] (double a, double b, double step) {
        double best = -1.0, bestHertz = a;
        for (auto f = a; f <= b; f += step)
            if (const auto m = magnitudeAt (x, f, sampleRate); m > best)
                best = m, bestHertz = f;
        return bestHertz;
    };
    const auto coarse = scan (from, to, 10.0);
    return scan (coarse - 10.0, coarse + 10.0, 0.5);
}

struct FlagListener : Notifier::ListenerBase
{
    void notifierCallback() override {}
};

// One shifter of a pitch unit's document, driven block by block as the processor drives a
// rendering shifter, without channel weights and feedback: input straight into writeInput, the
// two grains summed into the output.
class PitchShifterTest : public ::testing::Test
{
protected:
    PitchShifter& make (float sampleRate, int numChannels, int index = 0)
    {
        shifter.reset();
        rate = sampleRate;
        for (auto* p : host.getParameters())
            if (auto* smoothed = dynamic_cast<SmoothedParameter*> (p))
                smoothed->prepare (sampleRate);

        shifter = std::make_unique<PitchShifter> (ProcessorSettings { sampleRate, numChannels, numChannels }, host.document, index);
        input.assign ((size_t) numChannels * 64, 0.0f);
        output.assign ((size_t) numChannels * 64, 0.0f);
        sample = 0;
        return *shifter;
    }

    // The first half of a block: parameters advance, the shifter prepares and, when it takes part,
    // writes the input. Returns whether it takes part.
    bool beginBlock (const Signal& signal)
    {
        host.advanceParameters();
        std::fill (output.begin(), output.end(), 0.0f);
        blockStart = sample;
        sample += 64;
        if (! shifter->prepare())
            return false;

        for (int c = 0; c < shifter->getNumChannels(); ++c)
            for (int i = 0; i < 64; ++i)
                input[(size_t) (64 * c + i)] = signal (c, blockStart + i);
        shifter->writeInput (input.data());
        return true;
    }

    void step()
    {
        if (shifter->needsWindDown())
            shifter->windDown();
        else
            shifter->updateParameters();
    }

    void endBlock()
    {
        for (auto& grain : shifter->grains)
            shifter->readGrain (grain, output.data());
    }

    bool block (const Signal& signal)
    {
        if (! beginBlock (signal))
            return false;
        step();
        endBlock();
        return true;
    }

    void run (int numBlocks, const Signal& signal)
    {
        for (int b = 0; b < numBlocks; ++b)
            block (signal);
    }

    // The output of one channel over the blocks.
    std::vector<float> record (int numBlocks, const Signal& signal, int channel = 0)
    {
        std::vector<float> y;
        for (int b = 0; b < numBlocks; ++b)
        {
            block (signal);
            y.insert (y.end(), output.begin() + 64 * channel, output.begin() + 64 * (channel + 1));
        }
        return y;
    }

    void activate (float window = 0.05f)
    {
        host.set ("window", window);
        host.set ("active_0", 1.0f);
    }

    // Bytes a clear zeroes: the lines, the mono history and the display ring's twelve levels.
    size_t clearedBytes() const
    {
        size_t bytes = 0;
        for (const auto& line : shifter->buffers)
            bytes += (size_t) line.getSize() * sizeof (float);
        bytes += (size_t) shifter->monoRing.size() * sizeof (float);
        for (const auto& level : shifter->displayRing.levels)
            bytes += (size_t) level.pairs.size() * sizeof (MinMaxRing::Pair);
        return bytes;
    }

    bool allZero() const
    {
        for (const auto& line : shifter->buffers)
            for (const auto x : line.data)
                if (x != 0.0f)
                    return false;
        for (const auto x : shifter->monoRing)
            if (x != 0.0f)
                return false;
        for (const auto& level : shifter->displayRing.levels)
            for (const auto& pair : level.pairs)
                if (pair.min != 0.0f || pair.max != 0.0f)
                    return false;
        return true;
    }

    test::DescriptionHost<> host { description };
    std::unique_ptr<PitchShifter> shifter;
    std::vector<float> input, output;
    int64_t sample = 0, blockStart = 0;
    float rate = 48000.0f;
};

TEST_F (PitchShifterTest, ANewShifterIsSilentInactiveAndDrawsItsFirstCountdown)
{
    for (const auto index : { 0, 3, 7 })
    {
        const auto seed = randomSeed.load();
        auto& s = make (48000.0f, 2, index);
        EXPECT_EQ (randomSeed.load(), nextRandom (seed)) << "one draw per shifter";
        EXPECT_EQ (s.grainCountdown, (int) (nextRandom (seed) & 0x1fffu));

        EXPECT_EQ (s.maxDelaySamples, 480000);
        EXPECT_EQ (s.rampLength, 480);
        EXPECT_EQ (s.restartLength, 960);
        EXPECT_EQ (s.displayPeriod, 1600);
        EXPECT_EQ (s.maxDelay, (int64_t) (480000 - 131) * one);
        EXPECT_EQ (s.buffers.size(), 2);
        EXPECT_EQ (s.buffers[1].getSize(), 480000u + 960u);
        EXPECT_EQ (s.monoRing.size(), 480000 + 1024);
        EXPECT_EQ (s.displayRing.numLevels(), 12);
        EXPECT_EQ (s.grains[0].buffers.data(), s.buffers.data());
        EXPECT_FALSE (s.grains[1].buffers.isOwned());

        // Nothing plays, nothing is pending but the first restart; no clear waits.
        EXPECT_FALSE (s.rendering);
        EXPECT_TRUE (s.restartPending);
        EXPECT_FALSE (s.clearRequested.load());
        EXPECT_FALSE (s.frozen.load());
        for (const auto& grain : s.grains)
        {
            EXPECT_FALSE (grain.current.isPlaying());
            EXPECT_FALSE (grain.idle.isPlaying());
            EXPECT_EQ (grain.window[0], 0.0f);
            EXPECT_NEAR (grain.window[511], 1.0f, 1.0e-5f);
        }

        // Its readers are registered and switched off until the shifter is.
        for (const auto& id : { ids::pitch[(size_t) index], ids::rate, ids::freeze[(size_t) index] })
            EXPECT_EQ (host.modulated (id.toString()).getNumActiveReaders(), 0) << id.toString();
        EXPECT_EQ (s.pitchReader.getLastValue(), -std::numeric_limits<float>::infinity());
    }
}

TEST_F (PitchShifterTest, WhatCannotBeMadeLeavesNoReaderBehind)
{
    shifter.reset();
    auto& pitch = host.modulated ("pitch_0");
    auto& rateParameter = host.modulated ("rate");
    const auto readersBefore = rateParameter.getReaders().size();

    if (test::allocationsAreCounted)
    {
        // Each line of 10 s at 48 kHz takes almost 2 MB.
        const test::AllocationLimit limit (1024 * 1024);
        EXPECT_THROW (PitchShifter ({ 48000.0f, 2, 2 }, host.document, 0), std::bad_alloc);
    }
    EXPECT_TRUE (pitch.getReaders().empty());
    EXPECT_EQ (rateParameter.getReaders().size(), readersBefore);
    EXPECT_EQ (pitch.getNumActiveReaders(), 0);

    EXPECT_THROW (PitchShifter ({ 48000.0f, 0, 0 }, host.document, 0), std::invalid_argument);
    EXPECT_THROW (PitchShifter ({ 100.0f, 2, 2 }, host.document, 0), std::invalid_argument);
    EXPECT_THROW (PitchShifter ({ 48000.0f, 2, 2 }, host.document, 8), std::invalid_argument);
    EXPECT_TRUE (rateParameter.getReaders().empty());
}

TEST_F (PitchShifterTest, AGrainStartsEveryHalfWindow)
{
    struct Case
    {
        float sampleRate, window;
        int halfGrain;
    };

    const Case cases[] = {
        { 48000.0f, 0.004f, 96 }, { 8000.0f, 0.004f, 64 },    { 44100.0f, 0.05f, 1102 },
        { 48000.0f, 0.05f, 1200 }, { 96000.0f, 0.2f, 9600 },  { 22050.0f, 2.0f, 22050 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, window " << c.window);
        auto& s = make (c.sampleRate, 1);
        activate (c.window);

        std::vector<int64_t> starts;
        auto grain = s.currentGrain;
        while (starts.size() < 5)
        {
            ASSERT_TRUE (block (noiseSignal));
            if (s.currentGrain != grain)
            {
                grain = s.currentGrain;
                // The switch came switchCountdown + 64 samples into the block.
                starts.push_back (blockStart + s.grains[(size_t) grain].switchCountdown + 64);
                const auto& set = s.grains[(size_t) grain].current;
                EXPECT_EQ (set.phaseIncrement, (uint32_t) (0xFFFFFFFF00000000ull / (uint64_t) (2 * c.halfGrain) >> 32));
            }
        }

        EXPECT_LE (starts[0], 8191 + 64) << "the first countdown is below 8192";
        for (size_t k = 1; k < starts.size(); ++k)
            EXPECT_EQ (starts[k] - starts[k - 1], c.halfGrain) << k;
    }
}

TEST_F (PitchShifterTest, GrainStartsAreCentredOnTheDelayAndStayInsideTheLine)
{
    struct Case
    {
        float sampleRate, rate, pitch, delay, delayRatio, window;
        int64_t start;    // samples, at detection 0
        double increment; // samples per sample
    };

    const auto M44 = (int64_t) 441000 - 131 - 1024;

    const Case cases[] = {
        // No drift: at the delay.
        { 48000.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.05f, 24000, -1.0 },
        // The delay shrinks by one sample per sample (an octave up): the grain starts half a drift above.
        { 48000.0f, 1.0f, 12.0f, 0.5f, 1.0f, 0.05f, 25200, -2.0 },
        { 48000.0f, 2.0f, 0.0f, 0.5f, 1.0f, 0.05f, 25200, -2.0 },
        // Backwards: the delay grows by two per sample; the grain starts half a drift below.
        { 48000.0f, -1.0f, 0.0f, 0.5f, 1.0f, 0.05f, 21600, 1.0 },
        // The delay ratio scales the delay.
        { 48000.0f, 1.0f, 0.0f, 0.25f, 2.0f, 0.05f, 24000, -1.0 },
        // Too close to the write head for half the drift: the whole drift above it.
        { 48000.0f, 1.0f, 12.0f, 0.0f, 1.0f, 0.05f, 2400, -2.0 },
        // 5 s x 2 and two octaves up: held 1024 samples below the farthest delay.
        { 44100.0f, 1.0f, 24.0f, 5.0f, 2.0f, 0.05f, M44, -4.0 },
        { 44100.0f, 4.0f, 24.0f, 5.0f, 2.0f, 2.0f, M44, -16.0 },
        // Backwards with a drift longer than the line: held at the write head, never ahead of it.
        { 48000.0f, -2.0f, 24.0f, 0.1f, 1.0f, 2.0f, 0, 8.0 },
    };

    for (const auto detection : { 0.0f, 1.0f })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, rate " << c.rate << ", pitch " << c.pitch << ", delay "
                                             << c.delay << " x " << c.delayRatio << ", detection " << detection);
            host.set ("rate", c.rate);
            host.set ("pitch_0", c.pitch);
            host.set ("delay_0", c.delay);
            host.set ("delay_ratio", c.delayRatio);
            host.set ("detection", detection);
            auto& s = make (c.sampleRate, 1);
            activate (c.window);
            s.grainCountdown = 0;

            for (int grains = 0; grains < 3;)
            {
                ASSERT_TRUE (beginBlock (noiseSignal));
                const auto before = s.currentGrain;
                step();
                if (s.currentGrain != before)
                {
                    ++grains;
                    const auto& started = s.grains[(size_t) s.currentGrain].pending;
                    EXPECT_NEAR ((double) started.increment / (double) one, c.increment, 1.0e-5);
                    EXPECT_GE (started.position, 0);
                    EXPECT_LT (started.position, s.maxDelay);
                    if (detection == 0.0f)
                    {
                        // Plain values come back from the parameters within a float's rounding.
                        EXPECT_NEAR ((double) started.position / (double) one, (double) c.start, 0.01);
                    }
                    else
                    {
                        // The search looks up to 1024 samples further, in whole samples.
                        EXPECT_EQ (started.position % one, 0);
                        EXPECT_GE (started.position, (c.start - 1) * one);
                        EXPECT_LT (started.position, (c.start + 1024) * one);
                    }
                }
                endBlock();
            }
        }
}

TEST_F (PitchShifterTest, WithoutShiftOrDelayTheOutputIsTheInputTwoSamplesLate)
{
    struct Case
    {
        float sampleRate;
        int numChannels;
        float window;
    };

    const Case cases[] = { { 48000.0f, 1, 0.05f }, { 44100.0f, 2, 0.004f }, { 96000.0f, 2, 0.2f }, { 8000.0f, 3, 0.01f } };

    host.set ("detection", 0.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.numChannels << " channels, window " << c.window);
        auto& s = make (c.sampleRate, c.numChannels);
        activate (c.window);

        // The first grain fades in within 8192 samples plus its half; the restart takes 20 ms.
        const auto halfGrain = std::max ((int) (0.5f * c.sampleRate * c.window), 64);
        run ((8192 + halfGrain + s.restartLength) / 64 + 2, noiseSignal);

        for (int b = 0; b < 40; ++b)
        {
            block (noiseSignal);
            for (int ch = 0; ch < c.numChannels; ++ch)
                for (int i = 0; i < 64; ++i)
                    ASSERT_NEAR (output[(size_t) (64 * ch + i)], noiseSignal (ch, blockStart + i - 2), 1.0e-3f)
                        << "block " << b << ", channel " << ch << ", sample " << i;
        }
    }
}

TEST_F (PitchShifterTest, TranspositionAndRateMoveTheFrequency)
{
    struct Case
    {
        float pitch, rate;
        double hertz;
    };

    // 440 Hz in.
    const Case cases[] = {
        { 12.0f, 1.0f, 880.0 }, { 0.0f, 2.0f, 880.0 }, { -12.0f, 4.0f, 880.0 }, { 7.0f, 1.0f, 440.0 * std::exp2 (7.0 / 12.0) },
        { -12.0f, 1.0f, 220.0 },
    };

    constexpr double sr = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "pitch " << c.pitch << ", rate " << c.rate);
        host.set ("pitch_0", c.pitch);
        host.set ("rate", c.rate);
        host.set ("delay_0", 0.1f);
        make ((float) sr, 1);
        activate (0.05f);

        const auto in = sine (440.0, sr);
        run (300, in);
        const auto y = record (375, in); // half a second

        const auto found = strongestFrequency (y, sr, 100.0, 2000.0);
        EXPECT_NEAR (found, c.hertz, 1.5);
        EXPECT_LT (magnitudeAt (y, 440.0, sr), 0.05 * magnitudeAt (y, found, sr)) << "no trace of the input's frequency";
    }
}

TEST_F (PitchShifterTest, AGrainReadsItsLinesAtItsOwnSpeedAndDirection)
{
    struct Case
    {
        int64_t increment; // 32.32 per sample
        float samplesPerSample; // of the read position, forward in time
    };

    // -1: the pitch as it is; 0: one place held (rate 0); +1: backwards (rate -1); fractions.
    const Case cases[] = { { -one, 1.0f }, { 0, 0.0f }, { one, -1.0f }, { -2 * one, 2.0f }, { -one / 2, 0.5f }, { 3 * one, -3.0f } };

    auto& s = make (48000.0f, 2);
    activate();
    s.restartPending = false;

    // A ramp written in: sample n holds n / 1000 (channel 1: its negative).
    for (int b = 0; b < 100; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                input[(size_t) (64 * c + i)] = (c == 0 ? 1.0f : -1.0f) * (float) (64 * b + i) * 1.0e-3f;
        s.writeInput (input.data());
    }
    const auto newest = 6399.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.samplesPerSample);
        auto& grain = s.grains[0];
        // A window held near its middle: weight w throughout the block.
        grain.current = { 1000 * one, c.increment, one, 0x40000000u, 1u };
        grain.switchCountdown = -1;
        const auto w = grain.windowAt (0x40000000u);
        EXPECT_NEAR (w, 0.5f, 1.0e-3f);

        std::fill (output.begin(), output.end(), 0.0f);
        s.readGrain (grain, output.data());

        for (int k = 0; k < 64; ++k)
        {
            // The delay at sample k is the position moved on by the block's advance and k increments,
            // read one sample further back by the interpolation.
            const auto delay = 1000.0 + 64.0 - (double) c.samplesPerSample * k + 1.0;
            const auto expected = (float) ((newest - delay) * 1.0e-3) * w;
            ASSERT_NEAR (output[(size_t) k], expected, 2.0e-5f) << k;
            ASSERT_NEAR (output[(size_t) (64 + k)], -expected, 2.0e-5f) << k;
        }
        EXPECT_EQ (grain.current.position, 1000 * one + 64 * one + 64 * c.increment);
    }
}

TEST_F (PitchShifterTest, OnAPeriodicInputGrainsStartWholePeriodsFromTheGrainTheyReplace)
{
    const double period = 109.0;
    host.set ("pitch_0", 5.0f);
    host.set ("delay_0", 0.1f);
    auto& s = make (48000.0f, 2);
    activate (0.05f);
    s.grainCountdown = 0;

    const auto in = sine (48000.0 / period, 48000.0, 0.5f);
    int checked = 0;
    for (int b = 0; b < 600; ++b)
    {
        ASSERT_TRUE (beginBlock (in));
        const auto& old = s.grains[(size_t) s.currentGrain];
        const auto C = (int64_t) s.grainCountdown;
        const auto reference = old.current.position + (old.current.increment + old.current.advance) * C;
        const auto oldWasPlaying = old.current.isPlaying();
        const auto before = s.currentGrain;
        step();

        if (s.currentGrain != before && oldWasPlaying && b > 200)
        {
            const auto chosen = (double) s.grains[(size_t) s.currentGrain].pending.position / (double) one;
            const auto d = std::abs (chosen - std::ceil ((double) reference / (double) one));
            EXPECT_LE (std::min (std::fmod (d, period), period - std::fmod (d, period)), 1.0) << "block " << b;
            ++checked;
        }
        endBlock();
    }
    EXPECT_GT (checked, 20);
}

TEST_F (PitchShifterTest, FreezingWaitsForAGrainReplaysTheLinesAndResumesThroughTheRestart)
{
    auto& s = make (48000.0f, 1);
    host.set ("detection", 0.0f);
    activate (0.05f);
    FlagListener frozenChanged;
    frozenChanged.subscribe (s.frozenNotifier, false);

    run (300, sine (440.0, 48000.0));
    ASSERT_FALSE (s.frozen.load());

    // Switched on mid-grain: writing goes on up to the next grain, which starts frozen.
    host.set ("freeze_0", 1.0f);
    int blocksToFreeze = 0;
    while (! s.frozen.load())
    {
        const auto written = s.buffers[0].writeCount;
        ASSERT_TRUE (block (sine (440.0, 48000.0)));
        EXPECT_EQ (s.buffers[0].writeCount, written + 64);
        ASSERT_LE (++blocksToFreeze, 1200 / 64 + 1);
    }
    EXPECT_TRUE (frozenChanged.poll());

    // Over silent input it sounds from the lines, which stay as they are.
    const auto written = s.buffers[0].writeCount;
    const auto counter = s.monoCounter;
    const auto y = record (200, silence);
    double sum = 0.0;
    for (const auto x : y)
        sum += (double) x * x;
    EXPECT_GT (std::sqrt (sum / (double) y.size()), 0.5) << "the sine, replayed";
    EXPECT_EQ (s.buffers[0].writeCount, written);
    EXPECT_EQ (s.monoCounter, counter);
    EXPECT_TRUE (s.restartPending);

    // Switched off: at the next grain writing resumes, fading the new input in over 20 ms.
    host.set ("freeze_0", 0.0f);
    const auto dc = [] (int, int64_t) { return 0.5f; };
    while (s.frozen.load())
        ASSERT_TRUE (block (dc));
    EXPECT_TRUE (frozenChanged.poll());
    EXPECT_EQ (s.buffers[0].writeCount, written);

    block (dc);
    EXPECT_EQ (s.buffers[0].restartRemaining, (uint32_t) (s.restartLength - 64));
    EXPECT_EQ (s.buffers[0].writeCount, written) << "the write head waits while the restart runs";
    EXPECT_FALSE (s.restartPending);

    run ((s.restartLength + 2 * 1200) / 64 + 2, dc);
    for (int b = 0; b < 20; ++b)
    {
        block (dc);
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR (output[(size_t) i], 0.5f, 1.0e-3f) << b << ", " << i;
    }
}

TEST_F (PitchShifterTest, SwitchedOffAShifterFinishesItsGrainThenLeavesTheBlocks)
{
    auto& s = make (48000.0f, 2);
    // Further back than a grain lasts: after the switch the grain plays on over the noise the lines
    // held before it, not over the silence written since. (At no delay, a grain that the search
    // placed within a block of the write head plays that silence; where it lies follows from when
    // the first grain starts, which each process draws at random.)
    host.set ("delay_0", 0.1f);
    activate (0.05f);
    run (300, noiseSignal);
    ASSERT_TRUE (s.rendering);

    host.set ("active_0", 0.0f);
    EXPECT_TRUE (block (silence));
    EXPECT_EQ (s.pitchReader.getLastValue(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ (host.modulated ("pitch_0").getNumActiveReaders(), 0);

    // The grain plays on over the lines, past this first block (it has at least half its window
    // left); then the shifter is out.
    const auto anySound = [this] { return std::any_of (output.begin(), output.end(), [] (float x) { return x != 0.0f; }); };
    EXPECT_TRUE (anySound());
    bool sounded = false;
    int windingDown = 1;
    while (block (silence))
    {
        sounded = sounded || anySound();
        ASSERT_LE (++windingDown, 2 * 1200 / 64 + 2);
    }
    EXPECT_TRUE (sounded);
    EXPECT_FALSE (s.rendering);
    EXPECT_TRUE (s.restartPending);
    EXPECT_EQ (s.grainCountdown, 0);

    // Back on: a grain starts in the first block.
    host.set ("active_0", 1.0f);
    const auto grain = s.currentGrain;
    EXPECT_TRUE (block (noiseSignal));
    EXPECT_NE (s.currentGrain, grain);
    EXPECT_EQ (host.modulated ("pitch_0").getNumActiveReaders(), 1);
}

TEST_F (PitchShifterTest, AClearWaitsForTheGrainThenEmptiesEverythingInSlicesAndGoesOnFromSilence)
{
    for (const auto numChannels : { 1, 2 })
    {
        SCOPED_TRACE (numChannels);
        auto& s = make (48000.0f, numChannels);
        host.set ("feedback", 0.0f);
        activate (0.05f);
        run (400, noiseSignal);

        FlagListener displayChanged;
        displayChanged.subscribe (s.displayNotifier, false);
        s.clearRequested.store (true);

        // The current grain ends first.
        int blocks = 0;
        while (! s.isClearing())
        {
            ASSERT_TRUE (block (noiseSignal));
            ASSERT_LE (++blocks, 2 * 1200 / 64 + 2);
        }
        EXPECT_FALSE (s.clearRequested.load());

        // Then a slice a block, neither writing nor playing.
        const auto slices = (int) ((clearedBytes() + PitchShifter::clearSliceBytes - 1) / PitchShifter::clearSliceBytes);
        const auto written = s.buffers[0].writeCount;
        int clearing = 1;
        while (s.isClearing())
        {
            ASSERT_TRUE (block (noiseSignal));
            EXPECT_EQ (s.buffers[0].writeCount, written);
            for (const auto x : output)
                ASSERT_EQ (x, 0.0f);
            ++clearing;
        }
        EXPECT_EQ (clearing, slices);
        EXPECT_TRUE (allZero());
        EXPECT_TRUE (displayChanged.poll());
        EXPECT_TRUE (s.restartPending);
        EXPECT_TRUE (s.rendering);

        // Over silence nothing of the old content comes back.
        for (int b = 0; b < 300; ++b)
        {
            ASSERT_TRUE (block (silence));
            for (const auto x : output)
                ASSERT_EQ (x, 0.0f) << b;
        }
    }
}

TEST_F (PitchShifterTest, AClearOnceBegunCompletesAndAShifterOutOfTheBlocksClearsToo)
{
    auto& s = make (44100.0f, 2);
    activate (0.004f);
    run (200, noiseSignal);

    // Switched off halfway through a clear: the clear completes, then the shifter leaves.
    s.clearRequested.store (true);
    while (! s.isClearing())
        ASSERT_TRUE (block (noiseSignal));
    for (int b = 0; b < 20; ++b)
        ASSERT_TRUE (block (noiseSignal));
    host.set ("active_0", 0.0f);
    while (s.isClearing())
        ASSERT_TRUE (block (noiseSignal));
    EXPECT_TRUE (allZero());
    // One more block finds no grain playing and no clear: out.
    EXPECT_TRUE (block (noiseSignal));
    EXPECT_FALSE (s.rendering);
    EXPECT_FALSE (block (noiseSignal));

    // Out of the blocks: fill the lines again, then a clear runs from prepare alone.
    activate (0.004f);
    run (200, noiseSignal);
    host.set ("active_0", 0.0f);
    while (block (noiseSignal)) {}
    ASSERT_FALSE (allZero());

    s.clearRequested.store (true);
    EXPECT_FALSE (block (noiseSignal));
    EXPECT_TRUE (s.isClearing());
    while (s.isClearing())
        EXPECT_FALSE (block (noiseSignal));
    EXPECT_TRUE (allZero());
    EXPECT_FALSE (s.clearRequested.load());
}

TEST_F (PitchShifterTest, TheDisplayFollowsTheMonoInputAboutThirtyTimesASecondWithoutWaiting)
{
    auto& s = make (48000.0f, 2);
    activate();
    FlagListener displayChanged;
    displayChanged.subscribe (s.displayNotifier, false);
    const auto steady = [] (int c, int64_t) { return c == 0 ? 0.1f : 0.2f; };

    // Every 1600 samples (25 blocks), from the 26th block on: 30 times a second.
    std::vector<int> rearmed;
    auto position = s.displayRing.cursors[0].writePosition;
    for (int b = 0; b < 750; ++b)
    {
        block (steady);
        if (s.displayRing.cursors[0].writePosition != position)
        {
            position = s.displayRing.cursors[0].writePosition;
            rearmed.push_back (b);
        }
    }
    ASSERT_EQ (rearmed.size(), 29u);
    EXPECT_EQ (rearmed[0], 25);
    for (size_t k = 1; k < rearmed.size(); ++k)
        EXPECT_EQ (rearmed[k] - rearmed[k - 1], 25) << k;
    EXPECT_TRUE (displayChanged.poll());

    // The history holds the sum of the channels.
    const auto& level0 = s.displayRing.levels[0];
    const auto newest = level0.pairs[(int) (level0.writePosition % level0.pairs.size())];
    EXPECT_FLOAT_EQ (newest.min, 0.3f);
    EXPECT_FLOAT_EQ (newest.max, 0.3f);
    EXPECT_FLOAT_EQ (s.monoRing[(int) (s.monoCounter % s.monoRing.size())], 0.3f);

    // While a reader holds the lock the blocks go on without re-arming.
    {
        const juce::SpinLock::ScopedLockType reading (s.displayLock);
        for (int b = 0; b < 100; ++b)
            block (steady);
        EXPECT_EQ (s.displayRing.cursors[0].writePosition, position);
        EXPECT_FALSE (displayChanged.poll());
    }
    run (30, steady);
    EXPECT_NE (s.displayRing.cursors[0].writePosition, position);
}

TEST_F (PitchShifterTest, NonFiniteInputIsWrittenAsSilence)
{
    auto& s = make (48000.0f, 2);
    host.set ("detection", 1.0f);
    activate (0.01f);
    const auto spoiled = [] (int c, int64_t n) {
        if (n == 20000 + c)
            return c == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        return noiseSignal (c, n);
    };

    for (int b = 0; b < 800; ++b)
    {
        block (spoiled);
        for (const auto x : output)
            ASSERT_TRUE (std::isfinite (x)) << "block " << b;
    }
    for (const auto& line : s.buffers)
        for (const auto x : line.data)
            ASSERT_TRUE (std::isfinite (x));
}

TEST_F (PitchShifterTest, BlockOperationsNeverAllocate)
{
    for (const auto numChannels : { 2, 16 })
    {
        SCOPED_TRACE (numChannels);
        auto& s = make (48000.0f, numChannels);
        host.set ("detection", 1.0f);
        host.set ("pitch_0", 7.0f);
        host.set ("delay_0", 0.3f);
        activate (0.05f);
        run (2, noiseSignal); // the readers' first values

        EXPECT_NO_ALLOCATION (run (200, noiseSignal));

        host.set ("freeze_0", 1.0f);
        EXPECT_NO_ALLOCATION (run (100, noiseSignal));
        host.set ("freeze_0", 0.0f);
        EXPECT_NO_ALLOCATION (run (100, noiseSignal));

        s.clearRequested.store (true);
        EXPECT_NO_ALLOCATION ({
            run (40, noiseSignal);
            while (s.isClearing())
                block (noiseSignal);
            run (40, noiseSignal);
        });
        EXPECT_TRUE (s.rendering);

        host.set ("active_0", 0.0f);
        EXPECT_NO_ALLOCATION ({
            run (60, noiseSignal);
            s.reset();
        });
        EXPECT_FALSE (s.rendering);
    }
}

} // namespace
} // namespace tep::pitch
