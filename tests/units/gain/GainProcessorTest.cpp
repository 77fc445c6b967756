/*
 * Tests the gain processor through a DescriptionHost. The host sets parameters by id and rebuilds
 * a processor with make for a rate and channel count. It runs 64-sample blocks from an input
 * function through render and reads the results back with out. Most tests also inspect a channel's
 * ChannelState fields directly. plainPaths is a sample-by-sample reference for
 * ChannelState::runPaths and is compared with it bit for bit. responseDecibels and muffleCutoff
 * turn the unit's frequency response and the gain law's muffle cutoff into numbers that the tests
 * compare against each other.
 */
#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "units/DescriptionHost.h"
#include "units/gain/GainDescription.h"
#include "units/gain/GainProcessor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tep
{
namespace
{

using GainHost = test::DescriptionHost<gain::Processor>;

// Used both to compute a cutoff's coefficient and to turn a settled coefficient back into hertz.
const float twoPi = juce::MathConstants<float>::twoPi;

using test::noise;

// A block of noise that differs from block to block.
struct Noise
{
    // Offsetting the sample index by 64 per block gives each block a fresh stretch of test::noise;
    // callers advance block themselves, and where they pass std::ref (input) every render reads
    // the same counter.
    float operator() (int channel, int sample) { return noise (channel, sample + 64 * block); }
    int block = 0;
};

// The direct low-pass's coefficient at full cutoff, 1 - exp(-2π 30 kHz / sr).
float fullCutoffCoefficient (float sampleRate)
{
    // At 48 kHz, 2π × 30000 / 48000 = 3.927 and exp(-3.927) = 0.0197, so the coefficient is
    // 0.98030; at 44.1 kHz it is 0.98608, the two values the impulse test expects.
    return 1.0f - std::exp (-twoPi * 30000.0f / sampleRate);
}

class GainProcessorTest : public ::testing::Test
{
protected:
    // The default input is silence, which lets smoothed parameters and coefficients settle without
    // feeding the echo line.
    void renderBlocks (int count, const std::function<float (int, int)>& input = GainHost::silence)
    {
        for (int b = 0; b < count; ++b)
            host.render (input);
    }

    // Each TEST_F gets its own fixture; make builds a new processor from whatever parameter values
    // are set at that moment.
    GainHost host { gain::description };
};

TEST_F (GainProcessorTest, LevelFollowsGainAndTrimDownToExactSilence)
{
    struct Case
    {
        float sampleRate, trim;
        // Zero marks the cases where every output sample must be exactly 0, not just small.
        float level; // linear, for gain -120 dB
    };

    // -120 dB is below 2^-19 and becomes 0; 24 dB of trim bring it back to -96 dB.
    const Case cases[] = {
        { 44100.0f, 0.0f, 0.0f },
        { 48000.0f, 0.0f, 0.0f },
        { 44100.0f, 24.0f, 1.585e-5f },
        { 48000.0f, 24.0f, 1.585e-5f },
    };

    // Parameters are reset and the processor rebuilt for every case, so no state carries over from
    // the previous one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, trim " << c.trim);
        host.set ("gain", 0.0f);
        host.set ("trim", 0.0f);
        // The echo is on so that the reverberation path also has to fall to exact silence.
        host.set ("echo", 0.3f);
        // The reference stays valid only until the next make replaces the processor.
        auto& state = host.make (c.sampleRate, 2)->getChannelState (1);

        Noise input;
        // Eight blocks of different noise fill the lines and settle the glides at unity level
        // before the step.
        for (; input.block < 8; ++input.block)
            host.render (std::ref (input));

        // The step: the level glides to its target over one block, then holds it.
        host.set ("gain", -120.0f);
        host.set ("trim", c.trim);
        host.render (std::ref (input));
        // The step's own block still sounds, because the level glides to the new target over it
        // instead of jumping.
        EXPECT_NE (host.out (1, 0), 0.0f);

        for (int b = 0; b < 4; ++b)
        {
            ++input.block;
            host.render (std::ref (input));
            // Both channels are checked, including the echo's tail, because the level multiplies
            // the reverberation as well as the direct path.
            if (c.level == 0.0f)
            {
                EXPECT_EQ (state.level, 0.0f);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 64; ++i)
                        ASSERT_EQ (host.out (ch, i), 0.0f) << "block " << b << ", channel " << ch << ", sample " << i;
            }
        }

        if (c.level > 0.0f)
        {
            // The tolerance is relative: 0.1 % of 1.585e-5.
            EXPECT_NEAR (state.level, c.level, 1.0e-3f * c.level);

            // A steady input comes out at the level: the direct path passes 0 Hz unchanged.
            host.set ("echo", 0.0f);
            // 400 blocks give the delays and low-pass time to settle on a constant input of 1; the
            // last sample of the last block should then equal the level.
            renderBlocks (400, [] (int, int) { return 1.0f; });
            EXPECT_NEAR (host.out (1, 63), c.level, 1.0e-3f * c.level);
        }
    }
}

TEST_F (GainProcessorTest, ANewProcessorFadesInOverItsFirstBlock)
{
    for (const auto rate : { 44100.0f, 48000.0f })
    {
        SCOPED_TRACE (rate);
        host.set ("echo", 0.5f);
        host.set ("muffle", 0.5f);
        host.set ("gain", -6.0f);
        // This processor has not rendered anything yet, so its level still starts from zero.
        auto& fresh = *host.make (rate, 2);

        // The same processor, already at its level: 2^(-6 × 0.1660964).
        gain::Processor atLevel ({ rate, 2, 2 }, host.document);
        for (int c = 0; c < 2; ++c)
            atLevel.getChannelState (c).level = std::exp2 (-6.0f * 0.1660964f);

        // The second processor needs its own buffers, filled with a copy of the same noise.
        IOBuffers<Float, 64> other (2, 2);
        host.fill (noise);
        for (int c = 0; c < 2; ++c)
            std::copy_n (host.block.inputs[c], 64, other.inputs[c]);

        // Advanced once, before both process calls, so both processors read the same parameter
        // block.
        host.advanceParameters();
        fresh.process (host.block, host.midi);
        atLevel.process (other, host.midi);

        bool sounded = false;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
            {
                const auto full = other.outputs[c][i];
                // Sample i of the fresh processor should be (i + 1) / 64 of the full one: 1/64 at
                // sample 0, full at sample 63. The small absolute term covers samples where the
                // full output is zero.
                ASSERT_NEAR (host.out (c, i), full * (float) (i + 1) / 64.0f, 1.0e-5f * std::abs (full) + 1.0e-9f) << i;
                sounded = sounded || full != 0.0f;
            }
        // This keeps the test from passing on two outputs that are both all zero.
        EXPECT_TRUE (sounded);
    }
}

TEST_F (GainProcessorTest, WithoutDistanceOrMuffleAnImpulseComesOutThreeSamplesLateUnchanged)
{
    struct Case
    {
        float sampleRate, c;
    };

    // Each expected coefficient is also checked against fullCutoffCoefficient on the next line.
    const Case cases[] = { { 44100.0f, 0.98608f }, { 48000.0f, 0.98030f } };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.sampleRate);
        EXPECT_NEAR (fullCutoffCoefficient (k.sampleRate), k.c, 1.0e-5f);

        auto& state = host.make (k.sampleRate, 1)->getChannelState (0);
        // Forty blocks of silence let the low-pass coefficient reach its full-cutoff target with
        // nothing yet in the lines.
        renderBlocks (40); // the low-pass coefficient settles on its target; at 30 kHz it is open
        EXPECT_NEAR (state.lowpass, k.c, 1.0e-4f);

        // An impulse at sample 0, followed by one silent block, gives a 128-sample response.
        host.render ([] (int, int i) { return i == 0 ? 1.0f : 0.0f; });
        std::vector<float> response;
        for (int i = 0; i < 64; ++i)
            response.push_back (host.out (0, i));
        host.render (GainHost::silence);
        for (int i = 0; i < 64; ++i)
            response.push_back (host.out (0, i));

        for (size_t j = 0; j < response.size(); ++j)
        {
            // Only sample 3 may carry the impulse, at full height; every other sample stays within
            // 1e-5 of zero.
            ASSERT_NEAR (response[j], j == 3 ? 1.0f : 0.0f, 1.0e-5f) << j;
        }
        EXPECT_EQ (response[0], 0.0f);
    }
}

TEST_F (GainProcessorTest, MuffleCutoffRunsFrom1HzTo30kHz)
{
    // With muffle 1, w = p^4: at about -19.1 dB p^4 is one half, and the cutoff sits halfway
    // between the ends in pitch, √30000 Hz.
    const auto halfway = (std::pow (0.5f, 0.25f) - 0.99999994f) / 0.0083263945f;

    struct Case
    {
        float gain, muffle, hertz;
    };

    const Case cases[] = {
        { 0.0f, 1.0f, 30000.0f }, // w = 1
        { -60.0f, 0.0f, 30000.0f }, // no muffle: w = 1 at any gain
        { -120.0f, 1.0f, 1.0f }, // w = p^4, about 5e-13
        { halfway, 1.0f, std::sqrt (30000.0f) },
    };

    for (const auto rate : { 44100.0f, 48000.0f })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, gain " << c.gain << ", muffle " << c.muffle);
            host.set ("gain", c.gain);
            host.set ("muffle", c.muffle);
            auto& state = host.make (rate, 1)->getChannelState (0);
            renderBlocks (40);

            // The exp2 table's 13-bit steps leave the decay within 2^-13 of its value: about 0.6 Hz.
            const auto hertz = -std::log (1.0f - state.lowpass) * rate / twoPi;
            EXPECT_NEAR (hertz, c.hertz, 0.7f);
        }
}

// The steady level of a sine through the unit at the host's settings, in dB: the amplitude of a
// least-squares fit of a sine and a cosine to the output, after the unit has settled.
double responseDecibels (GainHost& host, double rate, double hertz)
{
    // w is in radians per sample. n counts samples across blocks, so the sine stays continuous
    // from block to block; its amplitude is 0.5.
    const auto w = juce::MathConstants<double>::twoPi * hertz / rate;
    int64_t n = 0;
    const auto sine = [&] (int, int i) { return (float) (0.5 * std::sin (w * (double) (n + i))); };

    // Settling takes at least 50 ms or two periods, whichever is longer, in whole blocks. At 48
    // kHz and 20 Hz that is max(2400, 4800) samples, or 75 blocks.
    const auto settle = (int) std::ceil (std::max (0.05 * rate, 2.0 * rate / hertz) / 64.0);
    for (int b = 0; b < settle; ++b, n += 64)
        host.render (sine);

    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    // Measuring takes at least 4096 samples or four periods. At 48 kHz and 20 Hz that is 9600
    // samples, or 150 blocks.
    const auto measure = (int) std::ceil (std::max (4096.0, 4.0 * rate / hertz) / 64.0);
    for (int b = 0; b < measure; ++b, n += 64)
    {
        host.render (sine);
        for (int i = 0; i < 64; ++i)
        {
            const auto s = std::sin (w * (double) (n + i)), c = std::cos (w * (double) (n + i));
            const auto y = (double) host.out (0, i);
            // These sums are the normal equations of the least-squares fit y ≈ a sin + b cos over
            // every measured sample.
            ss += s * s, cc += c * c, sc += s * c, ys += y * s, yc += y * c;
        }
    }

    const auto det = ss * cc - sc * sc;
    // The 2 × 2 system is solved by Cramer's rule.
    const auto a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    // The fitted amplitude is divided by the input's 0.5, so 0 dB means the sine passes unchanged.
    return 20.0 * std::log10 (std::sqrt (a * a + b * b) / 0.5);
}

// The muffle cutoff of the gain law, in Hz: 1 Hz to 30 kHz, by the proximity to the power 4m.
double muffleCutoff (double gain, double muffle)
{
    // The base is near 1 at 0 dB and near 0.00083 at -120 dB. With the exponent 4m, a muffle of 0
    // gives w = 1 at any gain, and muffle 1 at -120 dB gives about 5e-13.
    const auto w = std::pow (0.99999994 + 0.0083263945 * gain, 4.0 * muffle);
    // w = 1 gives 8.1758 × 2^(142.09578 / 12) ≈ 30000 Hz, and w = 0 gives 8.1758 × 2^(-36.37632 /
    // 12) ≈ 1 Hz; in between, the cutoff moves linearly in pitch with w.
    return 8.175799 * std::exp2 ((-36.37632 + (142.09578 + 36.37632) * w) / 12.0);
}

TEST_F (GainProcessorTest, WithoutMuffleFlatAndMuffledAlikeAtEveryRateNeverAboveGainAndTrim)
{
    struct Setting
    {
        float gain, trim, muffle;
    };

    // Without muffle; then cutoffs of about 11 kHz, 4.4 kHz, 144 Hz and 97 Hz.
    const Setting flat[] = { { 0.0f, 0.0f, 0.0f }, { -20.0f, 0.0f, 0.0f }, { -6.0f, 6.0f, 0.0f } };
    const Setting muffled[] = { { -3.0f, 0.0f, 1.0f }, { -6.0f, 0.0f, 1.0f }, { -20.0f, 0.0f, 1.0f }, { -40.0f, 24.0f, 0.5f } };
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    const double frequencies[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 8000, 12000, 16000, 20000 };

    // The echo is off so that only the direct path is measured. The nominal gain plus trim is
    // subtracted, so 0 dB means the unit is exactly at its set level.
    const auto measure = [&] (const Setting& s, double rate) {
        host.set ("gain", s.gain);
        host.set ("trim", s.trim);
        host.set ("muffle", s.muffle);
        host.set ("echo", 0.0f);
        host.make ((float) rate, 1);
        std::vector<double> decibels;
        for (const auto f : frequencies)
            decibels.push_back (responseDecibels (host, rate, f) - (double) (s.gain + s.trim));
        return decibels;
    };

    for (const auto& s : flat)
        for (const auto rate : rates)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, gain " << s.gain << ", trim " << s.trim);
            const auto decibels = measure (s, rate);
            for (size_t k = 0; k < decibels.size(); ++k)
                EXPECT_NEAR (decibels[k], 0.0, 0.01) << frequencies[k] << " Hz";
        }

    for (const auto& s : muffled)
    {
        SCOPED_TRACE (testing::Message() << "gain " << s.gain << ", trim " << s.trim << ", muffle " << s.muffle);
        const auto cutoff = muffleCutoff (s.gain, s.muffle);
        std::vector<std::vector<double>> byRate;

        for (const auto rate : rates)
        {
            SCOPED_TRACE (rate);
            byRate.push_back (measure (s, rate));
            for (size_t k = 0; k < byRate.back().size(); ++k)
                EXPECT_LE (byRate.back()[k], 0.005) << frequencies[k] << " Hz";

            // At its cutoff in Hz the low-pass is 3 dB down, less what its opening at the top
            // cutoff, 30 kHz, gives back: (1 + j f / 30 kHz) / (1 + j f / cutoff); near the
            // Nyquist frequency the digital filter strays a little from that.
            const auto expected = 10.0 * std::log10 ((1.0 + std::pow (cutoff / 30000.0, 2.0)) / 2.0);
            // For example, at an 11 kHz cutoff the expected value is 10 log10((1 + 0.134) / 2) ≈
            // -2.46 dB. responseDecibels continues on the processor that measure has just built.
            EXPECT_NEAR (responseDecibels (host, rate, cutoff) - (double) (s.gain + s.trim), expected, 0.3) << cutoff << " Hz";
        }

        for (size_t r = 0; r < byRate.size(); ++r)
            for (size_t k = 0; k < byRate[r].size(); ++k)
                EXPECT_NEAR (byRate[r][k], byRate[1][k], 0.5) << rates[r] << " against 48000 Hz, at " << frequencies[k] << " Hz";
    }
}

TEST_F (GainProcessorTest, AStepOfGainAtFullDistanceGlidesTheDirectDelayHalfwayEveryBlock)
{
    for (const auto rate : { 44100.0f, 48000.0f })
    {
        SCOPED_TRACE (rate);
        host.set ("gain", 0.0f);
        host.set ("echo", 1.0f);
        auto& state = host.make (rate, 1)->getChannelState (0);
        renderBlocks (40, noise);
        // At 0 dB with full echo the direct delay has settled close to zero samples.
        EXPECT_LT (state.directDelay, 0.01f);

        // q = (1 - p) × e at -120 dB.
        const auto q = 5.9604645e-8f + 0.0083263945f * 120.0f;
        // At 48 kHz, q ≈ 0.99917, so the target is about 2398 samples.
        const auto target = 0.05f * q * rate;
        host.set ("gain", -120.0f);

        // Each block must leave half of the previous distance to the target, so after 16 blocks
        // only 2^-16 of the step remains.
        auto distance = target - state.directDelay;
        for (int b = 0; b < 16; ++b)
        {
            host.render (noise);
            const auto next = target - state.directDelay;
            ASSERT_NEAR (next, 0.5f * distance, 1.0e-4f * target) << "block " << b;
            distance = next;
        }

        // The reflection moves from 100 ms × e towards (0.1 e - 0.05 q) × sr. Both ramps stop
        // short by the steps too small to move them: 128 half-ulps.
        renderBlocks (30, noise);
        EXPECT_NEAR (state.directDelay, target, 0.02f);
        // At 48 kHz the reflection settles near (0.1 - 0.04996) × 48000 ≈ 2402 samples.
        EXPECT_NEAR (state.reflectionDelay, (0.1f - 0.05f * q) * rate, 0.04f);
    }
}

// The plain recipe of ChannelState::runPaths: every ramp, read and filter of one sample before the
// next sample's.
void plainPaths (gain::Processor::ChannelState& st, float* x, float q)
{
    // Indices wrap by masking with echoLineSize - 1, so the masking takes the line's size to be a
    // power of two.
    constexpr uint32_t mask = gain::Processor::ChannelState::echoLineSize - 1;
    // Reads count backwards from the write index; the unsigned subtraction wraps before the mask
    // is applied.
    const auto last = (uint32_t) st.echoWriteIndex;
    const auto* line = st.echoLine.data();
    // position is a delay in 12-bit fixed point, with 4096 steps per sample. For example, 0x1800
    // reads halfway between 1 + back and 2 + back samples behind the write index.
    const auto readLinear = [&] (int32_t position, uint32_t back) {
        const auto n = (uint32_t) (position >> 12) + back;
        const auto f = (float) (position & 0xFFF) * (1.0f / 4096.0f);
        const auto u = line[(last - n) & mask];
        const auto v = line[(last - 1 - n) & mask];
        return u + f * (v - u);
    };

    for (int i = 0; i < 64; ++i)
    {
        // Every ramp steps before its sample is computed, so sample 0 already uses the value plus
        // one step, and sample 63 ends on the value the block leaves behind.
        st.directDelay += st.directDelayStep;
        st.reflectionDelay += st.reflectionDelayStep;
        st.lowpass += st.lowpassStep;
        st.directShape += st.directShapeStep;
        st.level += st.levelStep;
        const auto c = st.lowpass;
        // back places sample 0 64 positions behind the write index and sample 63 one position
        // behind it.
        const auto back = (uint32_t) (64 - i);

        // The delay is converted to fixed point by truncation; the whole samples choose the taps
        // and the low 12 bits the fraction.
        const auto fixedDelay = (int32_t) (st.directDelay * 4096.0f);
        const auto base = last - ((uint32_t) (fixedDelay >> 12) + back);
        float s[6];
        for (uint32_t k = 0; k < 6; ++k)
            s[k] = line[(base - k) & mask];
        // A fraction of 0 gives t = -0.5, which lands exactly on s[2] in the kernel's grid at k -
        // 2.5. A fraction just below 1 gives t close to 0.5.
        const auto direct = gain::interpolateSixPoints (s, (float) (fixedDelay & 0xFFF) * (1.0f / 4096.0f) - 0.5f);
        // A one-pole low-pass with coefficient c works on the average of this direct sample and
        // the previous one, and directShape adds a share of their difference.
        st.directState += c * (0.5f * (direct + st.directPrevious) - st.directState) + st.directShape * (direct - st.directPrevious);
        st.directPrevious = direct;

        // The two reflection taps sit at about 0.618 and at 1 times the reflection delay, both
        // read with linear interpolation.
        const auto tapA = readLinear ((int32_t) (st.reflectionDelay * 2531.4673f), back);
        const auto tapB = readLinear ((int32_t) (st.reflectionDelay * 4096.0f), back);
        // The send follows tapB + 2 tapA through a one-pole filter whose coefficient is q times
        // the low-pass coefficient.
        st.sendState += (q * c) * ((tapB + 2.0f * tapA) - st.sendState);

        // A first-order high-pass in recursive form; it keeps its last input and last output for
        // the next sample.
        const auto h = st.highpassFeedback * st.highpassLastOutput + st.highpassGain * (st.sendState - st.highpassLastInput);
        st.highpassLastInput = st.sendState;
        st.highpassLastOutput = h;

        // Each allpass takes the sample's offset within the block. Their counters advance by 64
        // only after the block, as runPaths's counters must.
        const auto r = st.allpass2.process (st.allpass1.process (h, i), i);
        st.reverbBlock[(size_t) i] = r;
        x[i] = (r + st.directState) * st.level;
    }
    // This mirrors the block-wise advance, so the counters match runPaths after each block.
    st.allpass1.counter += 64;
    st.allpass2.counter += 64;
}

// The paths read the echo line several samples at a time where a block's delays keep their whole
// samples and its reads do not wrap round the line, else sample by sample: both give the plain
// recipe's samples and states, bit for bit.
TEST (GainPaths, BlocksMatchThePlainRecipe)
{
    GainHost host { gain::description };
    // 48 kHz, mono; the host only supplies the document the states read.
    const ProcessorSettings settings { 48000.0f, 1, 1 };

    struct Case
    {
        const char* what;
        float directDelay, directDelayStep, reflectionDelay, reflectionDelayStep;
        uint16_t echoWriteIndex;
    };

    // The cases vary delays, steps and write index so that both the several-sample reads and the
    // sample-by-sample fallback run, including reads that cross index 0 of the line.
    const Case cases[] = {
        { "at rest", 0.0f, 0.0f, 0.0f, 0.0f, 30000 },
        { "far away, at rest", 1234.567f, 0.0f, 3456.789f, 0.0f, 20000 },
        { "a glide within whole samples", 100.1f, 0.003f, 700.2f, 0.004f, 40000 },
        { "a glide across whole samples", 100.9f, 0.25f, 700.95f, -0.3f, 12345 },
        { "a fast glide", 2000.0f, 9.5f, 4000.0f, -7.25f, 5000 },
        { "reads that wrap round the line", 10.5f, 0.0f, 20.25f, 0.0f, 40 },
        { "the reflection's reads wrap", 1.5f, 0.0f, 200.0f, 0.0f, 230 },
        { "the newest sample at the line's end", 3.0f, 0.001f, 5.0f, 0.0f, 65535 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Two states built alike are then given identical lines and starting values, so any
        // difference can only come from how the block is run.
        gain::Processor::ChannelState paths (settings, host.document), plain (settings, host.document);
        for (auto* st : { &paths, &plain })
        {
            for (size_t i = 0; i < st->echoLine.size(); ++i)
                st->echoLine[i] = test::noise (1, (int) i);
            for (int i = 0; i < st->allpass1.line.size(); ++i)
                st->allpass1.line[i] = test::noise (2, i);
            for (int i = 0; i < st->allpass2.line.size(); ++i)
                st->allpass2.line[i] = test::noise (3, i);
            st->echoWriteIndex = c.echoWriteIndex;
            st->directDelay = c.directDelay;
            st->directDelayStep = c.directDelayStep;
            st->reflectionDelay = c.reflectionDelay;
            st->reflectionDelayStep = c.reflectionDelayStep;
            st->lowpass = 0.3f;
            st->lowpassStep = 0.001f;
            st->directShape = 0.2f;
            st->directShapeStep = -0.0005f;
            st->level = 0.5f;
            st->levelStep = 0.002f;
            st->directState = 0.1f;
            st->directPrevious = -0.2f;
            st->sendState = 0.05f;
        }

        // Three blocks check that the carried-over states keep matching, not only the first
        // block's samples.
        for (int b = 0; b < 3; ++b)
        {
            float x[64], y[64];
            for (int i = 0; i < 64; ++i)
                x[i] = y[i] = test::noise (4, 64 * b + i);
            paths.runPaths (x, 0.7f);
            plainPaths (plain, y, 0.7f);

            for (int i = 0; i < 64; ++i)
            {
                // Exact equality: the block-wise path must reproduce the reference bit for bit.
                ASSERT_EQ (x[i], y[i]) << "block " << b << ", sample " << i;
                ASSERT_EQ (paths.reverbBlock[(size_t) i], plain.reverbBlock[(size_t) i]) << "block " << b << ", sample " << i;
            }
            // Member pointers let one loop compare every carried scalar state of the two.
            for (const auto member : { &gain::Processor::ChannelState::directDelay, &gain::Processor::ChannelState::reflectionDelay,
                                       &gain::Processor::ChannelState::lowpass, &gain::Processor::ChannelState::directShape,
                                       &gain::Processor::ChannelState::level, &gain::Processor::ChannelState::directState,
                                       &gain::Processor::ChannelState::directPrevious, &gain::Processor::ChannelState::sendState,
                                       &gain::Processor::ChannelState::highpassLastInput,
                                       &gain::Processor::ChannelState::highpassLastOutput })
                ASSERT_EQ (paths.*member, plain.*member) << "block " << b;
            ASSERT_EQ (paths.allpass1.counter, plain.allpass1.counter);
            ASSERT_EQ (paths.allpass2.counter, plain.allpass2.counter);
        }
    }
}

TEST (GainInterpolation, SixPointKernelReproducesPolynomialsUpToTheFourthDegree)
{
    using Polynomial = float (*) (float);
    const Polynomial polynomials[] = {
        [] (float) { return 0.75f; },
        [] (float x) { return 2.0f * x - 1.0f; },
        [] (float x) { return x * x - 0.5f * x; },
        [] (float x) { return x * x * x + 0.25f; },
        [] (float x) { return x * x * x * x - 2.0f * x * x; },
        [] (float x) { return 0.1f * x * x * x * x - 0.3f * x * x * x + x * x - 0.7f * x + 0.2f; },
    };

    for (size_t n = 0; n < std::size (polynomials); ++n)
    {
        const auto f = polynomials[n];
        float s[6];
        for (int k = 0; k < 6; ++k)
            s[k] = f ((float) k - 2.5f);

        for (const auto t : { -0.5f, -0.3f, 0.0f, 0.125f, 0.4f, 0.5f })
            EXPECT_NEAR (gain::interpolateSixPoints (s, t), f (t), 2.0e-5f) << "polynomial " << n << " at " << t;
    }

    // The fifth degree is beyond it.
    float s[6];
    for (int k = 0; k < 6; ++k)
        s[k] = std::pow ((float) k - 2.5f, 5.0f);
    // For x^5 the error at 0.25 must exceed 0.01, which shows the kernel's exactness ends at
    // degree four.
    EXPECT_GT (std::abs (gain::interpolateSixPoints (s, 0.25f) - std::pow (0.25f, 5.0f)), 0.01f);
}

TEST_F (GainProcessorTest, EachChannelHasItsOwnReadersAndLines)
{
    const char* const ids[] = { "gain", "trim", "muffle", "echo" };

    host.set ("gain", -20.0f);
    host.set ("echo", 1.0f);
    host.set ("muffle", 0.7f);
    host.make (48000.0f, 4);
    // Each modulated parameter holds one reader per channel of the current processor.
    for (const auto* id : ids)
        EXPECT_EQ (host.modulated (id).getReaders().size(), 4u) << id;

    // Channel 2 alone carries the noise: the others stay exactly silent, and channel 2 sounds as a
    // processor with one channel does.
    const auto onlyChannel2 = [] (int c, int i) { return c == 2 ? noise (0, i) : 0.0f; };
    std::vector<float> four;
    for (int b = 0; b < 80; ++b)
    {
        host.render (onlyChannel2);
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 64; ++i)
                if (c != 2)
                    ASSERT_EQ (host.out (c, i), 0.0f) << c;
                else
                    four.push_back (host.out (c, i));
    }

    host.make (48000.0f, 1);
    // After make rebuilds the processor with one channel, the parameters keep exactly one reader
    // each.
    for (const auto* id : ids)
        EXPECT_EQ (host.modulated (id).getReaders().size(), 1u) << id;

    std::vector<float> one;
    for (int b = 0; b < 80; ++b)
    {
        host.render ([] (int, int i) { return noise (0, i); });
        for (int i = 0; i < 64; ++i)
            one.push_back (host.out (0, i));
    }
    // Channel 2 of four must match the one-channel processor bit for bit, which shows the channels
    // share no state.
    EXPECT_EQ (one, four);

    // The reverberation sounds within the 80 blocks.
    EXPECT_NE (host.processor->getChannelState (0).reverbBlock[10], 0.0f);
}

TEST_F (GainProcessorTest, TheFirstAllpassDelaysByAHundredthOfASecondAtEveryRate)
{
    struct Case
    {
        float sampleRate;
        uint32_t lineSize;
        // At 44.1 kHz, int(441) + 1 = 442.
        int delay; // int(0.01 sr) + 1
    };

    // 2048 samples hold the delay up to 204.8 kHz; beyond, the next power of two.
    const Case cases[] = {
        { 44100.0f, 2048, 442 },
        { 192000.0f, 2048, 1921 },
        { 204800.0f, 4096, 2049 },
        { 384000.0f, 4096, 3841 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        auto& allpass = host.make (c.sampleRate, 1)->getChannelState (0).allpass1;
        EXPECT_EQ ((uint32_t) allpass.line.size(), c.lineSize);

        // An impulse: 0.6 at once, then 1 - 0.6² after the delay, nothing in between.
        std::vector<float> response;
        // delay / 64 + 2 blocks always reach past the delay; at 442 that is 8 blocks, or 512
        // samples.
        for (int b = 0; b < c.delay / 64 + 2; ++b)
        {
            for (int i = 0; i < 64; ++i)
                response.push_back (allpass.process (b == 0 && i == 0 ? 1.0f : 0.0f, i));
            allpass.counter += 64;
        }

        // The impulse comes out at once scaled by 0.6, and returns after the delay as 1 - 0.36 =
        // 0.64.
        EXPECT_FLOAT_EQ (response[0], 0.6f);
        for (int j = 1; j < c.delay; ++j)
            ASSERT_NEAR (response[(size_t) j], 0.0f, 1.0e-6f) << j;
        EXPECT_FLOAT_EQ (response[(size_t) c.delay], 0.64f);
    }

    // The second allpass, 0.00236068 × sr, fits 2048 samples at every one of these rates.
    EXPECT_EQ (host.make (384000.0f, 1)->getChannelState (0).allpass2.line.size(), 2048);
}

TEST_F (GainProcessorTest, BlocksNeverAllocate)
{
    host.set ("gain", -20.0f);
    host.set ("trim", 6.0f);
    host.set ("muffle", 0.5f);
    host.set ("echo", 0.7f);

    // One, two and sixteen channels are each built outside the check; only the process calls are
    // checked.
    for (const auto numChannels : { 1, 2, 16 })
    {
        SCOPED_TRACE (numChannels);
        host.make (48000.0f, numChannels);

        // Far away, the direct path arrives after a few blocks.
        bool sounded = false;
        for (int b = 0; b < 12; ++b)
        {
            host.fill (noise);
            host.advanceParameters();
            // Filling the block and advancing the parameters stay outside the check; only process
            // must not allocate.
            EXPECT_NO_ALLOCATION (host.processor->process (host.block, host.midi));

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < 64; ++i)
                {
                    ASSERT_TRUE (std::isfinite (host.out (c, i)));
                    sounded = sounded || host.out (c, i) != 0.0f;
                }
        }
        // This guards against a pass where the output is simply silent.
        EXPECT_TRUE (sounded);
    }
}

// One NaN or infinite input sample used to stay in the echo line's reverberation loop for good.
TEST_F (GainProcessorTest, AStateThatIsNoLongerFiniteStartsAgainAfterItsBlock)
{
    // What a parameter read as NaN, or a fault inside the loop, would leave behind.
    struct Case { const char* what; std::function<void (gain::Processor::ChannelState&)> spoil; };
    // Each case corrupts a different part of channel 0's state, after it has warmed up, before the
    // next block.
    const Case cases[] = {
        { "direct low-pass", [] (auto& s) { s.directState = std::numeric_limits<float>::quiet_NaN(); } },
        { "reverberation", [] (auto& s) { s.reverbBlock[5] = std::numeric_limits<float>::infinity(); } },
        { "allpass line", [] (auto& s) {
            std::fill (s.allpass2.line.begin(), s.allpass2.line.end(), std::numeric_limits<float>::quiet_NaN());
        } },
        { "level", [] (auto& s) { s.level = std::numeric_limits<float>::quiet_NaN(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.set ("gain", -6.0f);
        host.set ("echo", 0.7f);
        auto* processor = host.make (48000.0f, 2);

        Noise input;
        for (; input.block < 16; ++input.block)
            host.render (input);
        c.spoil (processor->getChannelState (0));
        // The block right after the corruption is not checked; from the next block on, every
        // sample must be finite.
        host.render (input);

        for (int b = 0; b < 100; ++b)
        {
            ++input.block;
            host.render (input);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    ASSERT_TRUE (std::isfinite (host.out (ch, i))) << "block " << b << ", channel " << ch;
        }
        // The channel sounds again, so recovery does not leave it muted.
        EXPECT_NE (host.out (0, 63), 0.0f);
    }
}

TEST_F (GainProcessorTest, LackOfMemoryRefusesTheConfiguration)
{
    if (! test::allocationsAreCounted)
        GTEST_SKIP() << "the sanitizer's allocator cannot be limited";

    // Smoothed parameters are prepared outside the allocation limit.
    for (auto* p : host.getParameters())
        if (auto* smoothed = dynamic_cast<SmoothedParameter*> (p))
            smoothed->prepare (48000.0f);

    {
        // Within this scope allocations are capped at 64 KiB, and building a stereo processor must
        // then return null.
        test::AllocationLimit limit (64 * 1024);
        EXPECT_EQ (gain::description.createProcessor ({ 48000.0f, 2, 2 }, host.document, juce::File()), nullptr);
    }

    // A refused processor leaves no readers registered on any parameter.
    for (const auto* id : { "gain", "trim", "muffle", "echo" })
        EXPECT_TRUE (host.modulated (id).getReaders().empty()) << id;

    // Without the limit, the same configuration builds.
    EXPECT_NE (host.make (48000.0f, 2), nullptr);
}


TEST_F (GainProcessorTest, NonFiniteInputLeavesNoTraceAfterItsBlock)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case { const char* what; std::function<float (int, int)> bad; };
    const Case cases[] = {
        { "one NaN sample", [] (int c, int i) { return c == 0 && i == 10 ? nan : 0.0f; } },
        { "one infinite sample", [] (int c, int i) { return c == 1 && i == 63 ? inf : 0.0f; } },
        { "a block of both kinds", [] (int, int i) { return i % 2 == 0 ? nan : -inf; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.set ("gain", -10.0f);
        host.set ("echo", 0.8f);
        host.set ("muffle", 0.5f);
        host.make (48000.0f, 2);

        // A 0.5 sine, continuous across blocks, with a phase offset per channel.
        const auto sine = [] (int b, int ch, int i) { return 0.5f * std::sin (0.05f * (float) (64 * b + i) + (float) ch); };
        for (int b = 0; b < 16; ++b)
            host.render ([&] (int ch, int i) { return sine (b, ch, i); });
        // Block 16 carries the bad values added onto the sine; NaN or infinity plus the sine stays
        // non-finite.
        host.render ([&] (int ch, int i) { return sine (16, ch, i) + c.bad (ch, i); });

        // One second of the sine: finite from the next block on, and sounding again.
        float lastPeak = 0.0f;
        // 750 blocks of 64 samples are 48000 samples, one second at 48 kHz.
        for (int b = 17; b < 17 + 750; ++b)
        {
            host.render ([&] (int ch, int i) { return sine (b, ch, i); });
            // The peak is reset each block, so it describes only the last block.
            lastPeak = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                {
                    ASSERT_TRUE (std::isfinite (host.out (ch, i))) << "block " << b << ", channel " << ch << ", sample " << i;
                    lastPeak = std::max (lastPeak, std::abs (host.out (ch, i)));
                }
        }
        // At -10 dB the 0.5 sine comes out near 0.158, so 0.05 shows that the signal has clearly
        // returned.
        EXPECT_GT (lastPeak, 0.05f);
    }
}

} // namespace
} // namespace tep
