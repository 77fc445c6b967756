#include <gtest/gtest.h>

#include "model/FastMath.h"
#include "support/AllocationGuard.h"
#include "units/DescriptionHost.h"
#include "units/UnitMath.h"
#include "units/time/TimeDescription.h"
#include "units/time/TimeProcessor.h"

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace tep
{
namespace
{

using TimeHost = test::DescriptionHost<time::Processor>;
using test::noise;

constexpr float rate = 48000.0f;
constexpr int64_t oneSample = int64_t { 1 } << 32;
const float minusInfinity = -std::numeric_limits<float>::infinity();

// A time unit at 48 kHz, full speed, all wet, with the taps the test switches on.
class FilteredTapTest : public ::testing::Test
{
protected:
    time::Processor& make (int numChannels = 2)
    {
        host.set ("mix", 1.0f);
        auto* made = host.make (rate, numChannels);
        EXPECT_NE (made, nullptr);
        return *made;
    }

    time::FilteredTap& tap (int i) { return host.processor->taps[(size_t) i]; }

    void switchOn (int i, float delaySeconds = 0.0f, float gainDecibels = 0.0f)
    {
        host.set ("active_" + juce::String (i), 1.0f);
        host.set ("delay_" + juce::String (i), delaySeconds);
        host.set ("gain_" + juce::String (i), gainDecibels);
    }

    // Renders blocks of the wet path and returns channel `channel` of all of them; the input is
    // input (channel, sample counted from the first of these blocks).
    std::vector<float> render (int numBlocks, const std::function<float (int, int)>& input, int channel = 0)
    {
        std::vector<float> out;
        for (int b = 0; b < numBlocks; ++b)
        {
            host.renderWet ([&input, b] (int c, int i) { return input (c, b * 64 + i); });
            for (int i = 0; i < 64; ++i)
                out.push_back (host.out (channel, i));
        }
        return out;
    }

    // Where the largest magnitude is.
    static int peakIndex (const std::vector<float>& x)
    {
        int best = 0;
        for (int i = 1; i < (int) x.size(); ++i)
            if (std::abs (x[(size_t) i]) > std::abs (x[(size_t) best]))
                best = i;
        return best;
    }

    static float rms (const std::vector<float>& x, size_t from)
    {
        double sum = 0.0;
        for (auto i = from; i < x.size(); ++i)
            sum += (double) x[i] * x[i];
        return (float) std::sqrt (sum / (double) (x.size() - from));
    }

    // The steady output level of channel 0 over the input's, for a sine of the frequency.
    float sineGain (float hertz, int settleBlocks = 200, int measureBlocks = 200)
    {
        const auto sine = [hertz] (int, int n) {
            return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hertz * n / rate);
        };
        const auto out = render (settleBlocks + measureBlocks, sine);
        std::vector<float> in;
        for (int n = 0; n < (settleBlocks + measureBlocks) * 64; ++n)
            in.push_back (sine (0, n));
        const auto from = (size_t) settleBlocks * 64;
        return rms (out, from) / rms (in, from);
    }

    TimeHost host { time::description };
};

TEST_F (FilteredTapTest, GrainsOfTheCrossfadeTime)
{
    struct Case
    {
        float crossfade;
        float grainLength;
        uint32_t increment;
        int grainSpacing; // samples between grain starts
    };
    const Case cases[] = {
        { 0.1f, 4802.0f, 1788823u, 2401 },
        { 0.05f, 2402.0f, 3576157u, 1201 },
        { 0.0f, 2.0f, 0xFFFFFFFFu, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.crossfade);
        host.set ("crossfade_time", c.crossfade);
        switchOn (0);
        make();

        // The start of the current grain, from its phase after each block.
        std::set<int64_t> starts;
        for (int b = 0; b < 300; ++b)
        {
            host.renderWet ([b] (int ch, int i) { return noise (ch, b * 64 + i); });
            const auto& t = tap (0);
            const auto last = (int64_t) b * 64 + 63;
            if (t.grainIncrement == c.increment)
                starts.insert (last - (int64_t) (t.grainPhase / t.grainIncrement));

            // Every grain starts at least G + 1 samples behind the write head, where the tap
            // holds it at full speed.
            ASSERT_GE (t.grainPosition, (int64_t) (t.lastParameters.grainLength * 4294967296.0f) + oneSample)
                << "block " << b;
        }

        EXPECT_NEAR (tap (0).lastParameters.grainLength, c.grainLength, 1.0e-3f);
        EXPECT_EQ (tap (0).grainIncrement, c.increment);

        if (c.grainSpacing > 1)
        {
            // Skip the first grain, which began from the tap's initial phase.
            ASSERT_GE (starts.size(), 5u);
            std::vector<int64_t> spacings;
            for (auto i = std::next (starts.begin(), 2); i != starts.end(); ++i)
                spacings.push_back (*i - *std::prev (i));
            for (const auto s : spacings)
                EXPECT_NEAR ((double) s, (double) c.grainSpacing, 1.0) << "grains " << s << " samples apart";
        }
        else
        {
            // A grain every sample: the previous grain began one sample before the current one,
            // at the same place on the tape.
            EXPECT_EQ (tap (0).previousGrainPosition, tap (0).grainPosition);
            EXPECT_EQ (tap (0).previousGrainIncrement, 0xFFFFFFFFu);
        }
    }
}

TEST_F (FilteredTapTest, ImpulsesComeOutAtTheDelayLessSixtyOneSamples)
{
    struct Case
    {
        const char* name;
        float crossfade, delaySeconds, delayScale;
        int lag; // samples from input to output
    };
    const Case cases[] = {
        { "delay 0", 0.0f, 0.0f, 1.0f, 4 },
        { "65 samples or less", 0.0f, 60.0f / rate, 1.0f, 4 },
        { "1000 samples", 0.0f, 1000.0f / rate, 1.0f, 939 },
        { "100 ms with grains of 50 ms", 0.05f, 0.1f, 1.0f, 4800 - 61 },
        { "delay 0 with grains of 100 ms: G + 1", 0.1f, 0.0f, 1.0f, 4803 - 61 },
        { "the longest: 1.5 s x 8", 0.02f, 1.5f, 8.0f, 576000 - 61 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        host.set ("crossfade_time", c.crossfade);
        host.set ("delay_scale", c.delayScale);
        switchOn (0, c.delaySeconds);
        make();

        // The grains reach the delay first.
        render (400, TimeHost::silence);
        const auto out = render (c.lag / 64 + 8, [] (int, int n) { return n == 0 ? 1.0f : 0.0f; });
        EXPECT_EQ (peakIndex (out), c.lag);
        EXPECT_GT (out[(size_t) c.lag], 0.5f);
    }
}

TEST_F (FilteredTapTest, DelayChangesRepitchOnlyWithoutCrossfade)
{
    // The delay grows by 0.1 s per second: a continuous read plays 0.9 times as fast.
    for (const auto& [crossfade, ratio] : { std::pair { 0.0f, 0.9f }, std::pair { 0.1f, 1.0f } })
    {
        SCOPED_TRACE (crossfade);
        host.set ("crossfade_time", crossfade);
        switchOn (0, 0.1f);
        make();

        constexpr float hertz = 1000.0f;
        const auto sine = [] (int, int n) { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * hertz * n / rate); };
        int sample = 0;
        int crossings = 0;
        float previous = 0.0f;
        for (int b = 0; b < 750; ++b) // 1 s
        {
            host.set ("delay_0", 0.1f + 0.1f * (float) (b * 64) / rate);
            host.renderWet ([&sample, &sine] (int c, int i) { return sine (c, sample + i); });
            sample += 64;
            for (int i = 0; i < 64; ++i)
            {
                const auto x = host.out (0, i);
                // Counted once the first grains and the glide have settled.
                if (b >= 250 && (previous < 0.0f) != (x < 0.0f))
                    ++crossings;
                previous = x;
            }
        }

        const auto measured = (float) crossings / 2.0f / (500.0f * 64.0f / rate);
        EXPECT_NEAR (measured, hertz * ratio, 4.0f);
    }
}

TEST_F (FilteredTapTest, ADelayChangeWaitsForTheNextGrain)
{
    host.set ("crossfade_time", 0.1f);
    switchOn (0, 0.2f);
    make();
    render (200, TimeHost::silence);
    const auto oldPosition = tap (0).grainPosition;
    ASSERT_NEAR ((double) oldPosition / (double) oneSample, 9600.0, 1.0);

    host.set ("delay_0", 0.3f);
    int blocksUntilTheGrain = 0;
    while (tap (0).grainPosition == oldPosition && blocksUntilTheGrain < 100)
    {
        const auto previousPhase = tap (0).grainPhase;
        render (1, TimeHost::silence);
        ++blocksUntilTheGrain;
        if (tap (0).grainPosition == oldPosition)
        {
            EXPECT_GT (tap (0).grainPhase, previousPhase) << "still the old grain";
        }
    }

    // The grain of the new delay begins within the next 2401 samples and fades in over itself
    // from the old one.
    EXPECT_LE (blocksUntilTheGrain, 2401 / 64 + 1);
    EXPECT_NEAR ((double) tap (0).grainPosition / (double) oneSample, 14400.0, 1.0);
    EXPECT_EQ (tap (0).previousGrainPosition, oldPosition);
}

TEST_F (FilteredTapTest, BandPassResponse)
{
    // At resonance 0 the tap is flat; at 50 it rings at its cutoff with a gain of 1 + q.
    const auto cutoffHertz = 8.175799f * std::exp2 (102.0f / 12.0f);
    // The frequency the filter's coefficient stands for.
    const auto centreHertz = std::atan (prewarpedCoefficient (cutoffHertz / rate)) / juce::MathConstants<float>::pi * rate;

    struct Case
    {
        float resonance, hertz, gain, tolerance;
    };
    const auto flat = 1.0f;
    const auto halfDecibel = 0.0593f; // 10^(0.5 / 20) - 1
    const Case cases[] = {
        { 0.0f, 50.0f, flat, halfDecibel },      { 0.0f, 200.0f, flat, halfDecibel },
        { 0.0f, cutoffHertz, flat, halfDecibel }, { 0.0f, 8000.0f, flat, halfDecibel },
        { 0.0f, 15000.0f, flat, halfDecibel },   { 50.0f, centreHertz, 51.005f, 0.3f },
        { 50.0f, cutoffHertz, 51.005f, 0.8f },
    };

    for (const auto& c : cases)
    {
        host.set ("filter_resonance", c.resonance);
        switchOn (0);
        make();
        EXPECT_NEAR (sineGain (c.hertz, c.resonance > 0.0f ? 400 : 200), c.gain, c.tolerance)
            << "resonance " << c.resonance << ", " << c.hertz << " Hz";
    }
}

TEST_F (FilteredTapTest, SpreadWeights)
{
    struct Case
    {
        const char* name;
        int numChannels, numTaps;
        float spread;
        std::vector<std::vector<float>> weights; // per running tap, per channel
    };
    const float r2 = std::sqrt (2.0f);
    const Case cases[] = {
        { "spread 0, one tap on two channels", 2, 1, 0.0f, { { 1, 1 } } },
        { "spread 0, two taps on two channels", 2, 2, 0.0f, { { r2, 0 }, { 0, r2 } } },
        { "spread 1, two channels", 2, 1, 1.0f, { { 1, 1 } } },
        { "spread 1, four channels", 4, 2, 1.0f, { { 0.70711f, 0.70711f, 0.70711f, 0.70711f }, { 0.70711f, 0.70711f, 0.70711f, 0.70711f } } },
        { "spread 1, one channel", 1, 1, 1.0f, { { r2 } } },
        { "spread 0.5, three taps on two channels", 2, 3, 0.5f,
          { { 1.37199f, 0.34300f }, { 0.34300f, 1.37199f }, { 1.37199f, 0.34300f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int i = 0; i < time::numTaps; ++i)
            host.set ("active_" + juce::String (i), 0.0f);
        host.set ("spread", c.spread);
        // Taps 3, 9 and 20: the ordinals count running taps only.
        const int indices[] = { 3, 9, 20 };
        for (int t = 0; t < c.numTaps; ++t)
            switchOn (indices[t]);
        make (c.numChannels);
        render (60, [] (int ch, int n) { return 0.1f * noise (ch, n); });

        for (int t = 0; t < c.numTaps; ++t)
            for (int ch = 0; ch < c.numChannels; ++ch)
                EXPECT_NEAR (tap (indices[t]).channelWeights[ch], c.weights[(size_t) t][(size_t) ch], 1.0e-4f)
                    << "tap " << t << ", channel " << ch;

        // The settled gain ramps follow the weights.
        for (int ch = 0; ch < c.numChannels; ++ch)
            EXPECT_NEAR (tap (indices[0]).gainRamps[ch].current, c.weights[0][(size_t) ch], 1.0e-4f);
    }
}

TEST_F (FilteredTapTest, GainsBelowTheSilenceLineAreSilent)
{
    for (const auto& [total, silent] : { std::pair { -115.0f, true }, std::pair { -114.0f, false }, std::pair { 0.0f, false } })
    {
        host.set ("global_gain", -55.0f);
        switchOn (0, 0.0f, total + 55.0f);
        make();
        const auto out = render (40, [] (int ch, int n) { return noise (ch, n); });
        bool allZero = true;
        for (const auto x : out)
            allZero = allZero && x == 0.0f;
        EXPECT_EQ (allZero, silent) << total << " dB";
    }
}

TEST_F (FilteredTapTest, SwitchingOffFadesFor50MsThenStops)
{
    host.set ("feedback", 0.5f);
    host.set ("filter_resonance", 2.0f);
    switchOn (0, 0.01f);
    make();
    const auto input = [] (int ch, int n) { return 0.3f * noise (ch, n); };
    render (100, input);
    ASSERT_TRUE (tap (0).isRunning());
    const auto frozen = tap (0).lastParameters;

    // Switched off, with its gain and delay moved in the same moment: they no longer count.
    host.set ("active_0", 0.0f);
    host.set ("gain_0", 12.0f);
    host.set ("delay_0", 1.0f);

    int runningBlocks = 0;
    float previousLevel = 1.0f;
    for (int b = 0; b < 60; ++b)
    {
        render (1, input);
        const auto& t = tap (0);

        // The readers show nothing from the first block on.
        for (const auto* reader : { &t.delayReader, &t.cutoffReader, &t.gainReader, &t.spreadReader, &t.globalGainReader,
                                    &t.delayScaleReader, &t.transpositionReader, &t.feedbackReader, &t.resonanceReader,
                                    &t.crossfadeTimeReader })
        {
            EXPECT_EQ (reader->getLastValue(), minusInfinity) << "block " << b;
            EXPECT_FALSE (reader->isActive());
        }

        // Never a negative gain on the way down.
        EXPECT_GE (t.level, 0.0f);
        EXPECT_LE (t.level, previousLevel);
        previousLevel = t.level;
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_GE (t.gainRamps[ch].current, 0.0f) << "block " << b;
        EXPECT_GE (t.feedbackRamp.current, 0.0f);

        if (t.isRunning())
        {
            ++runningBlocks;
            EXPECT_EQ (t.lastParameters.gain, frozen.gain) << "frozen";
            EXPECT_EQ (t.lastParameters.delay, frozen.delay) << "frozen";
            EXPECT_NE (host.out (0, 10), 0.0f) << "still sounding in block " << b;

            // The last block of the fade ends on exactly 0, in the output and the feedback.
            if (t.stopping)
                for (int ch = 0; ch < 2; ++ch)
                {
                    EXPECT_EQ (host.out (ch, 63), 0.0f);
                    EXPECT_EQ (host.processor->feedbackBuffer[ch][63], 0.0f);
                }
        }
        else
        {
            // The last block of the fade ended every ramp at exactly 0.
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (t.gainRamps[ch].current, 0.0f);
            EXPECT_EQ (t.feedbackRamp.current, 0.0f);
        }
    }

    // 50 ms at 48 kHz is 37.5 blocks: the level reaches 0 in the 38th, the tap stops after it.
    EXPECT_EQ (runningBlocks, 38);

    // Stopped, the wet path is exact silence.
    const auto out = render (4, input);
    for (const auto x : out)
        ASSERT_EQ (x, 0.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < 64; ++k)
            ASSERT_EQ (host.processor->feedbackBuffer[ch][k], 0.0f);
}

TEST_F (FilteredTapTest, SwitchingOnDuringAFadeOutJumpsTheDelayAndRaisesTheLevelFromThere)
{
    switchOn (0, 0.01f);
    make();
    render (60, [] (int ch, int n) { return noise (ch, n); });
    ASSERT_EQ (tap (0).level, 1.0f);

    host.set ("active_0", 0.0f);
    render (10, TimeHost::silence);
    const auto level = tap (0).level;
    EXPECT_NEAR (level, 1.0f - 10.0f * 1280.0f / rate, 1.0e-5f);

    host.set ("active_0", 1.0f);
    host.set ("delay_0", 0.5f);
    render (1, TimeHost::silence);
    EXPECT_TRUE (tap (0).isRunning());
    EXPECT_NEAR (tap (0).level, level + 1280.0f / rate, 1.0e-5f);
    EXPECT_EQ (tap (0).delayPosition, tap (0).lastParameters.delay) << "no glide";
    EXPECT_NEAR ((double) tap (0).delayPosition / (double) oneSample, 24000.0, 1.0);
    EXPECT_NE (tap (0).delayReader.getLastValue(), minusInfinity);

    // Switched on in the very block its fade-out ends, it starts again too.
    host.set ("active_0", 0.0f);
    int blocks = 0;
    while (! tap (0).stopping && blocks++ < 100)
        render (1, TimeHost::silence);
    ASSERT_TRUE (tap (0).stopping);
    host.set ("active_0", 1.0f);
    render (1, TimeHost::silence);
    EXPECT_TRUE (tap (0).isRunning());
    EXPECT_NEAR (tap (0).level, 1280.0f / rate, 1.0e-6f);
}

TEST_F (FilteredTapTest, FeedbackIsNormalisedByTheRunningTapsResonances)
{
    struct Case
    {
        int numTaps;
        float resonance;
    };

    for (const auto c : { Case { 1, 0.0f }, Case { 1, 10.0f }, Case { 8, 3.0f }, Case { 8, 50.0f } })
    {
        SCOPED_TRACE (std::to_string (c.numTaps) + " taps at resonance " + std::to_string (c.resonance));
        for (int i = 0; i < time::numTaps; ++i)
            host.set ("active_" + juce::String (i), i < c.numTaps ? 1.0f : 0.0f);
        host.set ("filter_resonance", c.resonance);
        host.set ("feedback", 0.5f);
        host.set ("spread", 1.0f); // every tap weighs 1 on each of the two channels
        for (int i = 0; i < c.numTaps; ++i)
            switchOn (i, 0.002f);
        make();
        render (150, [] (int ch, int n) { return 0.05f * noise (ch, n); });

        // Settled, each tap's feedback is its output less the gain 1 + k, times feedback / q:
        // the sum before normalisation is -wet x 0.5 / (q + 1).
        const auto q = host.param ("filter_resonance").convertFrom0to1 (host.param ("filter_resonance").getValue()) + 0.005f;
        const auto expectedSum = 1.0e-8f + (float) c.numTaps / std::sqrt (q + 1.0f);
        const auto g = 1.0f / std::sqrt (expectedSum);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 64; ++n)
            {
                const auto raw = -host.out (ch, n) * 0.5f / (q + 1.0f);
                ASSERT_NEAR (host.processor->feedbackBuffer[ch][n], time::softClip (raw * g), 2.0e-4f)
                    << "channel " << ch << ", sample " << n;
            }
    }
}

TEST_F (FilteredTapTest, AllTapsOnNeverAllocate)
{
    host.set ("crossfade_time", 0.05f);
    host.set ("filter_resonance", 10.0f);
    host.set ("feedback", 0.5f);
    host.set ("rotate", 0.5f);
    for (int i = 0; i < time::numTaps; ++i)
    {
        switchOn (i, 0.01f + 0.04f * (float) i, -6.0f);
        host.set ("cutoff_" + juce::String (i), 40.0f + 3.0f * (float) i);
    }

    for (const auto numChannels : { 2, 16 })
    {
        SCOPED_TRACE (numChannels);
        host.set ("mix", 0.7f);
        host.make (rate, numChannels);

        bool sounded = false;
        for (int b = 0; b < 40; ++b)
        {
            host.fill ([b] (int ch, int i) { return noise (ch, b * 64 + i); });
            host.advanceParameters();
            if (b == 20)
                host.set ("active_7", 0.0f);
            if (b == 30)
                host.set ("active_7", 1.0f);
            EXPECT_NO_ALLOCATION (host.processor->process (host.block, host.midi));
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < 64; ++i)
                {
                    ASSERT_TRUE (std::isfinite (host.out (ch, i)));
                    sounded = sounded || host.out (ch, i) != 0.0f;
                }
        }
        EXPECT_TRUE (sounded);
        for (int i = 0; i < time::numTaps; ++i)
            EXPECT_TRUE (host.processor->taps[(size_t) i].isRunning()) << i;
    }
}

TEST_F (FilteredTapTest, ANonFiniteFilterStateStartsAgain)
{
    host.set ("filter_resonance", 5.0f);
    switchOn (0);
    make();
    render (10, [] (int ch, int n) { return noise (ch, n); });

    tap (0).filters[1].s1 = std::numeric_limits<float>::quiet_NaN();
    render (1, [] (int ch, int n) { return noise (ch, n); });
    EXPECT_TRUE (std::isfinite (tap (0).filters[1].s1));
    EXPECT_TRUE (std::isfinite (tap (0).filters[1].s2));

    const auto out = render (4, [] (int ch, int n) { return noise (ch, n); }, 1);
    for (const auto x : out)
        ASSERT_TRUE (std::isfinite (x));
}

} // namespace
} // namespace tep
