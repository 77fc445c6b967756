/*
 * Tests for the gen processor, its envelope follower and its noise seed draw, mostly driven
 * through a DescriptionHost built from the gen description, which sets parameters by id and
 * renders 64-sample blocks. The usual order is: set parameters, call make, then render or record
 * blocks and inspect the outputs or a generator's state (fade, weights, readers, level, render
 * parameters). Sets made before make shape the processor as it is built. Sets made afterwards are
 * expected to show from the next rendered block on. Tests that vary the sample rate or the channel
 * counts build their own host per case.
 */
#include <gtest/gtest.h>

#include "engine/ModulatedParameter.h"
#include "support/AllocationGuard.h"
#include "units/DescriptionHost.h"
#include "units/comb/CombDescription.h"
#include "units/gen/GenDescription.h"
#include "units/gen/GenProcessor.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace tep
{
namespace
{

using GenHost = test::DescriptionHost<gen::Processor>;
using gen::Generator;
using test::noise;

// Used to build test sines, whose phase at sample n is twoPi * f * n.
const float twoPi = juce::MathConstants<float>::twoPi;

// Counts the raises of one Notifier, polled by hand.
class RaiseCounter : public Notifier::ListenerBase
{
public:
    // Subscribes on construction. Tests read the count through the inherited poll(), not through
    // the callback.
    explicit RaiseCounter (Notifier& notifier) { subscribe (notifier, false); }
    // Does nothing: the raises are only read by polling.
    void notifierCallback() override {}
};

// A gen unit all wet, the sine alone at 0 dB, made by the description's factory.
class GenProcessorTest : public ::testing::Test
{
protected:
    // Sets drywet to 1 and switches on the listed generators before host.make, so the processor is
    // built with them. Passing {} leaves every active_ parameter as the host already has it.
    gen::Processor& make (float sampleRate, int numChannels, std::initializer_list<int> generatorsOn = { 0 })
    {
        host.set ("drywet", 1.0f);
        for (const auto i : generatorsOn)
            host.set ("active_" + juce::String (i), 1.0f);
        auto* p = host.make (sampleRate, numChannels);
        EXPECT_NE (p, nullptr);
        return *p;
    }

    // Renders count blocks from input(channel, sample), silence by default. Tests use it to let
    // fades and ramps settle before measuring.
    void renderBlocks (int count, const std::function<float (int, int)>& input = GenHost::silence)
    {
        for (int b = 0; b < count; ++b)
            host.render (input);
    }

    // Channel 0 of count blocks.
    std::vector<float> record (int count, const std::function<float (int, int)>& input = GenHost::silence)
    {
        // Appends channel 0 of each block in turn, so the result holds 64 * count samples in time
        // order.
        std::vector<float> out;
        for (int b = 0; b < count; ++b)
        {
            host.render (input);
            for (int i = 0; i < 64; ++i)
                out.push_back (host.out (0, i));
        }
        return out;
    }

    // Reads through host.processor, so it is only usable after make.
    Generator& generator (int i) { return host.processor->getGenerator (i); }

    // Each test gets a fresh fixture, and with it a fresh host and document.
    GenHost host { gen::description };
};

// With no generator on, full wet must give exact zeros and full dry must give the exact input,
// with no mixing residue.
TEST_F (GenProcessorTest, AllGeneratorsOffTheWetPathIsSilent)
{
    // Each pass calls make again on the same host, first at mix 1, then at mix 0.
    for (const auto mix : { 1.0f, 0.0f })
    {
        SCOPED_TRACE ("drywet " + std::to_string (mix));
        make (48000.0f, 2, {});
        host.set ("drywet", mix);

        // The mixer starts from dry and settles within a block.
        renderBlocks (2, noise);
        // The expected dry output comes from the same input lambda, so ASSERT_EQ compares bit for
        // bit.
        for (int b = 0; b < 8; ++b)
        {
            const auto input = [b] (int c, int i) { return noise (c, i + 64 * b); };
            host.render (input);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (host.out (c, i), mix == 1.0f ? 0.0f : input (c, i)) << c << ", " << i;
        }
    }
}

TEST_F (GenProcessorTest, PitchAndRatioSetTheFrequency)
{
    struct Case
    {
        float sampleRate, pitch, ratio, hertz;
    };

    const Case cases[] = {
        { 48000.0f, 69.0f, 1.0f, 440.0f },
        { 44100.0f, 69.0f, 1.0f, 440.0f },
        { 48000.0f, 57.0f, 2.0f, 440.0f },
        { 48000.0f, 69.0f, 0.5f, 220.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.pitch) + " at ratio " + std::to_string (c.ratio));
        host.set ("freq_0", c.pitch);
        host.set ("ratio", c.ratio);
        make (c.sampleRate, 1);
        // 100 blocks let the fade-in and the gain ramps finish before counting.
        renderBlocks (100);

        // Upward zero crossings over one second.
        const auto blocks = (int) (c.sampleRate / 64.0f);
        // blocks is truncated: 750 blocks at 48 kHz, 689 at 44.1 kHz. The estimate below therefore
        // divides by the samples actually recorded, not by the sample rate.
        const auto x = record (blocks);
        int crossings = 0;
        for (size_t n = 1; n < x.size(); ++n)
            crossings += x[n - 1] < 0.0f && x[n] >= 0.0f ? 1 : 0;
        // Crossings times sampleRate over the recorded sample count gives hertz. A 1.5 Hz
        // tolerance allows for a crossing gained or lost at each end.
        EXPECT_NEAR ((float) crossings * c.sampleRate / (float) (blocks * 64), c.hertz, 1.5f);
    }
}

// Target weights per generator and channel, read straight after the first block.
TEST_F (GenProcessorTest, ChannelWeightsDealTheSoundingGeneratorsOverTheChannels)
{
    const float half = std::sqrt (0.5f);

    struct Case
    {
        int channels;
        float spread;
        std::vector<int> on;
        std::vector<std::vector<float>> weights; // per generator on, per channel
    };

    // One generator owns every channel, whatever the spread; two share four channels in turn.
    const Case cases[] = {
        { 2, 0.0f, { 3 }, { { 1.0f, 1.0f } } },
        { 2, 1.0f, { 3 }, { { 1.0f, 1.0f } } },
        { 4, 0.0f, { 3 }, { { half, half, half, half } } },
        { 4, 0.7f, { 3 }, { { half, half, half, half } } },
        { 4, 0.0f, { 2, 9 }, { { 1.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 0.0f, 1.0f } } },
        // Spread 1: everyone everywhere, scaled so that the squares sum to 2.
        { 4, 1.0f, { 2, 9 }, { { half, half, half, half }, { half, half, half, half } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.channels) + " channels, spread " + std::to_string (c.spread) + ", "
                      + std::to_string (c.on.size()) + " on");
        // A fresh host per case, since the channel count and the set of generators on differ
        // between cases.
        GenHost h { gen::description };
        h.set ("global_spread", c.spread);
        for (const auto i : c.on)
            h.set ("active_" + juce::String (i), 1.0f);
        auto& processor = *h.make (48000.0f, c.channels);
        // A single silent block is rendered before the targets are read.
        h.render (GenHost::silence);

        for (size_t g = 0; g < c.on.size(); ++g)
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_NEAR (processor.getGenerator (c.on[g]).getTargetWeight (ch), c.weights[g][(size_t) ch], 1.0e-6f)
                    << "generator " << c.on[g] << ", channel " << ch;
    }
}

// Weights start at 0 and close a fixed share of the gap each block, so after b + 1 blocks they
// reach 1 - (1 - share)^(b + 1).
TEST_F (GenProcessorTest, WeightsMoveAFixedShareOfTheRemainingDistancePerBlock)
{
    for (const auto rate : { 44100.0f, 48000.0f })
    {
        SCOPED_TRACE (rate);
        GenHost h { gen::description };
        h.set ("active_0", 1.0f);
        auto& g = h.make (rate, 2)->getGenerator (0);

        // 64 of (int) (0.02 sr) samples: 64 / 882 at 44.1 kHz, 64 / 960 at 48 kHz.
        const auto share = 64.0f / (float) (int) (0.02f * rate);
        // At 48 kHz, share = 64 / 960 ≈ 0.0667: 0.0667 after one block, 0.0667 + 0.9333 * 0.0667 ≈
        // 0.1289 after two.
        auto expected = 0.0f;
        for (int b = 0; b < 5; ++b)
        {
            h.render (GenHost::silence);
            expected += (1.0f - expected) * share;
            EXPECT_NEAR (g.getCurrentWeight (0), expected, 1.0e-5f) << "block " << b;
            EXPECT_NEAR (g.getCurrentWeight (1), expected, 1.0e-5f) << "block " << b;
        }
    }
}

// The fade climbs by 3200 / sr per 64-sample block, that is 64 / (0.02 sr), so 20 ms, until it is
// clamped at 1.
TEST_F (GenProcessorTest, SwitchingOnFadesInOver20MsInWholeBlocks)
{
    struct Case
    {
        float sampleRate;
        int blocks; // to the full fade
    };

    for (const auto c : { Case { 44100.0f, 14 }, Case { 48000.0f, 15 } })
    {
        SCOPED_TRACE (c.sampleRate);
        GenHost h { gen::description };
        h.set ("active_4", 1.0f);
        auto& g = h.make (c.sampleRate, 1)->getGenerator (4);
        // 44.1 kHz: step ≈ 0.07256 and 1 / step ≈ 13.78, so 1 is reached in block 14. 48 kHz: step
        // ≈ 0.0667, exactly 15 blocks.
        const auto step = 3200.0f / c.sampleRate;

        for (int b = 1; b <= c.blocks; ++b)
        {
            h.render (GenHost::silence);
            EXPECT_NEAR (g.getFade(), std::min ((float) b * step, 1.0f), 1.0e-5f) << "block " << b;
            // The fade must equal exactly 1 in the last block of the case and in no block before
            // it.
            EXPECT_EQ (g.getFade() == 1.0f, b == c.blocks) << "block " << b;
        }
    }
}

// Switching off, then on again mid-fade: the fade reverses from its current value, while the
// oscillator's gain ramp restarts from 0.
TEST_F (GenProcessorTest, SwitchingOnAgainWhileFadingOutRestartsTheRampsNotTheFade)
{
    auto& processor = make (48000.0f, 1);
    auto& g = processor.getGenerator (0);
    renderBlocks (40);
    const auto phaseBefore = g.getOscillator().phase;
    // One block's fade step at 48 kHz, 1/15.
    const auto step = 3200.0f / 48000.0f;

    host.set ("active_0", 0.0f);
    renderBlocks (3);
    // Three blocks of fading out from 1.
    EXPECT_NEAR (g.getFade(), 1.0f - 3.0f * step, 1.0e-5f);

    host.set ("active_0", 1.0f);
    host.render (GenHost::silence);
    // One block back up: 1 - 3 step + step = 1 - 2 step.
    EXPECT_NEAR (g.getFade(), 1.0f - 2.0f * step, 1.0e-5f) << "the fade goes on from where it was";
    // The sine's gain ramp started again from 0 and covered half of the way to its target.
    EXPECT_NEAR (g.getOscillator().ramps[0].current, 0.5f * g.getRenderParameters().gains[0], 1.0e-6f);
    // The block ramped from silence: its first sample is at most 1/64 of the fade.
    EXPECT_LE (std::abs (host.out (0, 0)), g.getFade() / 64.0f + 1.0e-6f);
    EXPECT_NE (g.getOscillator().phase, phaseBefore) << "the phase runs on";
}

// After switching off, a generator keeps rendering with the parameters it had until its fade
// reaches 0, then goes exactly silent.
TEST_F (GenProcessorTest, SwitchingOffSoundsOnWithFrozenParametersDownToAnExactZero)
{
    for (const auto rate : { 44100.0f, 48000.0f })
    {
        SCOPED_TRACE (rate);
        GenHost h { gen::description };
        h.set ("drywet", 1.0f);
        h.set ("active_0", 1.0f);
        h.set ("active_1", 1.0f);
        auto& processor = *h.make (rate, 2);
        auto& g = processor.getGenerator (1);
        for (int b = 0; b < 40; ++b)
            h.render (GenHost::silence);
        // Only generator 1 sounds from here on, so the peak below measures it alone.
        h.set ("active_0", 0.0f); // silence the other one for good

        // 30 blocks: longer than the 14 or 15 blocks generator 0 needs to fade out.
        for (int b = 0; b < 30; ++b)
            h.render (GenHost::silence);
        // Captured before active_1 goes off. The frequency and gain changes that follow must not
        // reach the render parameters while the generator fades.
        const auto frozen = g.getRenderParameters();

        h.set ("active_1", 0.0f);
        h.set ("freq_1", 90.0f);
        h.set ("gain_1", -3.0f);

        int rendered = 0;
        bool silent = false;
        for (int b = 0; b < 40; ++b)
        {
            h.render (GenHost::silence);
            float peak = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    peak = std::max (peak, std::abs (h.out (c, i)));

            // Once the fade has reached 0, every later block must be exactly silent on both
            // channels.
            if (silent)
            {
                ASSERT_EQ (peak, 0.0f) << "block " << b << " after the fade";
                continue;
            }

            ASSERT_GT (peak, 0.0f) << "block " << b;
            ++rendered;
            EXPECT_EQ (g.getRenderParameters().frequency, frozen.frequency);
            EXPECT_EQ (g.getRenderParameters().gains[0], frozen.gains[0]);
            if (g.getFade() == 0.0f)
            {
                // The last rendered block ends on an exact 0.
                EXPECT_EQ (h.out (0, 63), 0.0f);
                EXPECT_EQ (h.out (1, 63), 0.0f);
                silent = true;
            }
        }

        EXPECT_TRUE (silent);
        // 20 ms in whole blocks: the last one reaches 0 although 3200 / sr does not divide 1.
        const auto step = 3200.0f / rate;
        // Blocks that sounded must be within one of ceil(1 / step): 14 at 44.1 kHz, 15 at 48 kHz.
        EXPECT_GE (rendered, (int) std::ceil (1.0f / step) - 1);
        EXPECT_LE (rendered, (int) std::ceil (1.0f / step) + 1);
    }
}

// All of a generator's readers are expected to turn active and inactive together. While inactive,
// each reports -infinity as its last value.
TEST_F (GenProcessorTest, TheSeventeenReadersSwitchTogetherAndPublishMinusInfinityWhileOff)
{
    auto& processor = make (48000.0f, 2, {});
    auto& g = processor.getGenerator (6);
    // Runs check on every reader index from 0 to numReaders - 1.
    const auto allReaders = [&] (const std::function<void (const ModulatedValueReader&, int)>& check) {
        for (int r = 0; r < Generator::numReaders; ++r)
            check (g.getReader ((Generator::Reader) r), r);
    };

    renderBlocks (1);
    allReaders ([] (const ModulatedValueReader& reader, int r) {
        EXPECT_FALSE (reader.isActive()) << r;
        EXPECT_EQ (reader.getLastValue(), -std::numeric_limits<float>::infinity()) << r;
    });
    // With generator 6 off, nothing reads freq_6.
    EXPECT_EQ (host.modulated ("freq_6").getNumActiveReaders(), 0);

    host.set ("active_6", 1.0f);
    host.set ("freq_6", 60.0f);
    renderBlocks (1);
    allReaders ([] (const ModulatedValueReader& reader, int r) {
        EXPECT_TRUE (reader.isActive()) << r;
        EXPECT_TRUE (std::isfinite (reader.getLastValue())) << r;
    });
    // The pitch reader carries freq_6's value of 60.
    EXPECT_NEAR (g.getReader (Generator::pitch).getLastValue(), 60.0f, 1.0e-3f);
    EXPECT_EQ (host.modulated ("freq_6").getNumActiveReaders(), 1);
    // Shared parameters have a reader per generator: one of sixteen is on.
    EXPECT_EQ (host.modulated ("ratio").getNumActiveReaders(), 1);

    host.set ("active_6", 0.0f);
    renderBlocks (1);
    allReaders ([] (const ModulatedValueReader& reader, int r) {
        EXPECT_FALSE (reader.isActive()) << r;
        EXPECT_EQ (reader.getLastValue(), -std::numeric_limits<float>::infinity()) << r;
    });
}

// Attack is 31.42 r below limit / 5 and is clamped to 1 from limit / 5 up. Release is 6.284 r and
// reaches 1 at limit. For example, r = 0.001 gives 0.03142 and 0.006284.
TEST (GenEnvelopeFollower, SmoothingCoefficients)
{
    struct Case
    {
        float r, attack, release;
    };

    // limit is taken as given. The cases probe just below it / 5, at it / 5, and at it.
    const auto limit = 0.15913431f;
    const Case cases[] = {
        { 0.001f, 0.03142f, 0.006284f },
        { limit / 5.0f - 1.0e-6f, 31.42f * (limit / 5.0f - 1.0e-6f), 6.284f * (limit / 5.0f - 1.0e-6f) },
        { limit / 5.0f, 1.0f, 6.284f * limit / 5.0f },
        { 0.1f, 1.0f, 0.6284f },
        { limit, 1.0f, 1.0f },
        { std::numeric_limits<float>::infinity(), 1.0f, 1.0f }, // reactivity 0
    };

    for (const auto& c : cases)
    {
        const auto k = gen::EnvelopeFollower::coefficientsFor (c.r);
        EXPECT_FLOAT_EQ (k.attack, c.attack) << c.r;
        EXPECT_FLOAT_EQ (k.release, c.release) << c.r;
    }
}

TEST (GenEnvelopeFollower, AtReactivity0FullFollowTracksTheRectifiedBandPassedInput)
{
    gen::RenderParameters p;
    p.frequency = 0.02f;
    p.bandwidth = 2.0f;
    p.follow = 1.0f;
    p.reactivity = std::numeric_limits<float>::infinity();

    gen::EnvelopeFollower follower;
    // Two filters with equal coefficients in series. Centre frequency p.frequency and second
    // argument 1 / bandwidth model the follower's band-pass.
    StateVariableFilter a, b;
    a.setCoefficients (p.frequency, 1.0f / p.bandwidth);
    b = a;

    for (int block = 0; block < 20; ++block)
    {
        std::array<float, 64> x, gains;
        for (int n = 0; n < 64; ++n)
            x[(size_t) n] = 0.3f * std::sin (0.11f * (float) (n + 64 * block)) + 0.2f * noise (0, n + 64 * block);
        follower.process (x.data(), gains.data(), p);

        for (int n = 0; n < 64; ++n)
        {
            float b1, b2, low;
            a.tick (x[(size_t) n], b1, low);
            b.tick (b1, b2, low);
            // The expected envelope is the second stage's magnitude scaled by (bw + 1) / bw². At
            // bandwidth 2 that is 0.75 |b2|.
            const auto e = std::abs (b2) * (p.bandwidth + 1.0f) / (p.bandwidth * p.bandwidth);
            // After the amount's first ramp every sample follows on its own.
            if (block > 0)
            {
                // The expected gain is floored at 1e-6. The tolerance is 0.3% of e plus 2e-6, for
                // float drift between the two filter paths.
                EXPECT_NEAR (gains[(size_t) n], std::max (e, 1.0e-6f), 3.0e-3f * e + 2.0e-6f) << block << ", " << n;
            }
        }
    }
}

TEST (GenEnvelopeFollower, DuckingAtFullAmountLowersByEveryDecibelAbove80)
{
    gen::RenderParameters p;
    p.frequency = 0.01f;
    p.bandwidth = 1.0f;
    p.follow = 1.0f;
    p.duck = true;
    // Reactivity 1 / 24000 ≈ 4.17e-5, inside the range where the coefficients scale with r.
    p.reactivity = 1.0f / (0.5f * 48000.0f);

    struct Case
    {
        float amplitude;
        float envelopeFrom, envelopeTo; // dB
    };

    // A sine at the generator's frequency: the envelope lies near its amplitude.
    const Case cases[] = { { 1.0e-5f, -110.0f, -90.0f }, { 1.5e-4f, -76.0f, -68.0f }, { 0.06f, -21.0f, -19.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amplitude);
        gen::EnvelopeFollower follower;
        std::array<float, 64> x, gains;
        // 2000 blocks, 128000 samples, so the envelope settles on the sine's level.
        for (int block = 0; block < 2000; ++block)
        {
            for (int n = 0; n < 64; ++n)
                x[(size_t) n] = c.amplitude * std::sin (twoPi * p.frequency * (float) (n + 64 * block));
            follower.process (x.data(), gains.data(), p);
        }

        const auto envelope = 20.0f * std::log10 (follower.getEnvelope());
        EXPECT_GT (envelope, c.envelopeFrom);
        EXPECT_LT (envelope, c.envelopeTo);

        const auto gain = 20.0f * std::log10 (gains[63]);
        // Below -80 dB the gain must be exactly 1. Above it, the gain in dB is -80 - envelope: an
        // envelope at -20 dB gives -60 dB.
        if (envelope < -80.0f)
        {
            EXPECT_EQ (gains[63], 1.0f) << "below -80 dB the generator is left alone";
        }
        else
        {
            EXPECT_NEAR (gain, -80.0f - envelope, 0.05f);
        }
    }
}

// The published level triggers the notifier only when it moves by at least 0.001. Smaller moves
// leave level unchanged.
TEST_F (GenProcessorTest, LevelIsRepublishedOnlyOnAMoveOf0001)
{
    auto& g = make (48000.0f, 1).getGenerator (0);
    // Subscribed before any render, so the first block's change from 0 to 1 is counted.
    RaiseCounter raised (g.notifier);

    struct Step
    {
        float follow;
        bool raise;
    };

    // Silence in: following turns the -120 dB envelope into a gain of 2^(-19.93 a).
    const Step steps[] = {
        { 0.0f, true },     // from 0 to exactly 1
        { 0.0f, false },    // stays 1
        { 0.005f, false },  // a = 2.5e-5: 0.99966, within 0.001
        { 0.5f, true },     // a ramps to 0.25: the first sample already moves by more
        { 0.5f, true },
    };

    for (size_t s = 0; s < std::size (steps); ++s)
    {
        host.set ("envelope_follow", steps[s].follow);
        // Read before the block, to measure how far that block moved the level.
        const auto before = g.level.load();
        renderBlocks (1);
        EXPECT_EQ (raised.poll(), steps[s].raise) << "step " << s;
        if (steps[s].raise)
        {
            EXPECT_GE (std::abs (g.level.load() - before), 0.001f) << "step " << s;
        }
        else
        {
            EXPECT_EQ (g.level.load(), before) << "step " << s;
        }
        // The first three steps must hold level at exactly 1, including the sub-threshold move of
        // step 2.
        if (s < 3)
        {
            EXPECT_EQ (g.level.load(), 1.0f) << "step " << s;
        }
    }
}

// Follows with separate input and output counts. Only zero inputs should leave the generator
// unheard.
TEST_F (GenProcessorTest, FollowingHearsTheInputsBelowBothChannelCounts)
{
    struct Case
    {
        int inputs, outputs;
    };

    for (const auto c : { Case { 0, 2 }, Case { 1, 2 }, Case { 2, 1 }, Case { 2, 2 } })
    {
        SCOPED_TRACE (std::to_string (c.inputs) + " in, " + std::to_string (c.outputs) + " out");
        GenHost h { gen::description };
        h.set ("drywet", 1.0f);
        h.set ("active_0", 1.0f);
        h.set ("envelope_follow", 1.0f);
        h.set ("reactivity", 0.0f);
        h.set ("bandwidth", 1.0f);
        // Parameters are prepared by hand, as the processor here is created through
        // createProcessor rather than host.make.
        for (auto* p : h.getParameters())
            dynamic_cast<FloatParameter&> (*p).prepare (48000.0f);
        // createProcessor takes distinct input and output counts, which host.make's single channel
        // count does not allow.
        auto made = gen::description.createProcessor ({ 48000.0f, c.inputs, c.outputs }, h.document, juce::File());
        auto& processor = dynamic_cast<gen::Processor&> (*made);
        IOBuffers<Float, 64> block (c.inputs, c.outputs);
        juce::MidiBuffer midi;

        // A loud 440 Hz sine on every input: what the generator follows when it hears it.
        float peak = 0.0f;
        for (int b = 0; b < 50; ++b)
        {
            for (int ch = 0; ch < c.inputs; ++ch)
                for (int i = 0; i < 64; ++i)
                    block.inputs[ch][i] = 0.5f * std::sin (twoPi * 440.0f * (float) (i + 64 * b) / 48000.0f);
            // Parameters advance before each processWet call, as host.render's callers rely on.
            h.advanceParameters();
            processor.processWet (block);
            for (int ch = 0; ch < c.outputs; ++ch)
                for (int i = 0; i < 64; ++i)
                {
                    ASSERT_TRUE (std::isfinite (block.outputs[ch][i]));
                    // Only blocks 40 to 49 count towards the peak, once the follower has settled.
                    if (b >= 40)
                        peak = std::max (peak, std::abs (block.outputs[ch][i]));
                }
        }

        // Heard: about the input's envelope times the generator's -12 dB; unheard: -120 dB down.
        if (c.inputs == 0)
            EXPECT_LT (peak, 1.0e-5f);
        else
            EXPECT_GT (peak, 0.01f);
    }
}

// A single NaN or infinity in the input must not leave the follower or the output broken beyond
// the next block.
TEST_F (GenProcessorTest, ANonFiniteInputIsForgottenWithinABlock)
{
    make (48000.0f, 2);
    host.set ("envelope_follow", 0.5f);
    const auto sine = [] (int, int i) { return 0.5f * std::sin (0.0576f * (float) i); };
    // 300 blocks of a 0.5 sine settle the follower. before is channel 0's peak in the last of
    // them.
    renderBlocks (300, sine);
    const auto peak = [this] {
        float p = 0.0f;
        for (int i = 0; i < 64; ++i)
            p = std::max (p, std::abs (host.out (0, i)));
        return p;
    };
    const auto before = peak();

    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // host.fill writes the block with one bad sample at channel 0, sample 10. The comma then
        // passes host.block to processWet.
        host.processor->processWet ((host.fill ([&] (int c, int i) { return c == 0 && i == 10 ? bad : sine (c, i); }),
                                     host.block));
        for (int b = 0; b < 300; ++b)
        {
            host.renderWet (sine);
            // Block 0 after the bad one is not checked. From block 1 on, every output sample must
            // be finite.
            for (int c = 0; c < 2 && b >= 1; ++c)
                for (int i = 0; i < 64; ++i)
                    ASSERT_TRUE (std::isfinite (host.out (c, i))) << "block " << b;
        }
        // The follower hears the sine again, rather than keeping a broken envelope for good.
        EXPECT_TRUE (std::isfinite (generator (0).getFollower().getEnvelope()));
        // Within 10% of the peak measured before the bad sample.
        EXPECT_NEAR (peak(), before, 0.1f * before);
    }
}

// Every generator and waveform on, with following, for 1, 2 and 16 channels: process must not
// allocate.
TEST_F (GenProcessorTest, SixteenGeneratorsWithEveryWaveformAndFollowingNeverAllocate)
{
    for (const auto channels : { 1, 2, 16 })
    {
        SCOPED_TRACE (channels);
        GenHost h { gen::description };
        h.set ("envelope_follow", 0.5f);
        for (const auto& w : gen::waveforms)
        {
            h.set ("gain_" + w.id, 0.0f);
            h.set ("morph_" + w.id, 0.5f);
        }
        for (int i = 0; i < gen::numGenerators; ++i)
        {
            h.set ("active_" + juce::String (i), 1.0f);
            h.set ("freq_" + juce::String (i), 40.0f + 5.0f * (float) i);
        }
        auto& processor = *h.make (48000.0f, channels);
        // Four warm-up blocks, rendered outside the allocation check.
        for (int b = 0; b < 4; ++b)
            h.render (noise);

        for (int b = 0; b < 20; ++b)
        {
            h.fill ([b] (int c, int i) { return noise (c, i + 64 * b); });
            h.advanceParameters();
            // fill and advanceParameters run outside the guard, so only process itself is checked.
            EXPECT_NO_ALLOCATION (processor.process (h.block, h.midi));
        }

        // Every generator and every waveform sounded.
        for (int i = 0; i < gen::numGenerators; ++i)
            EXPECT_EQ (processor.getGenerator (i).getOscillator().mask (processor.getGenerator (i).getRenderParameters()), 15u) << i;
        float energy = 0.0f;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 64; ++i)
                energy += h.out (c, i) * h.out (c, i);
        EXPECT_GT (energy, 0.0f);
    }
}

TEST (GenProcessor, ADocumentOfAnotherUnitTypeIsRefused)
{
    test::DescriptionHost<> comb { comb::description };
    // A document built from the comb description must make the gen constructor throw
    // invalid_argument.
    EXPECT_THROW (gen::Processor ({ 48000.0f, 2, 2 }, comb.document), std::invalid_argument);
}

TEST (GenNoiseSeed, AMissingRandomDeviceFallsBackToTheSharedSeed)
{
    // With a path that cannot be opened, drawNoiseSeed must not throw, and two draws must still
    // differ.
    uint32_t a = 0, b = 0;
    EXPECT_NO_THROW (a = gen::drawNoiseSeed ("/no/such/random/device"));
    EXPECT_NO_THROW (b = gen::drawNoiseSeed ("/no/such/random/device"));
    EXPECT_NE (a, b);

    // The usual device works too.
    EXPECT_NO_THROW (gen::drawNoiseSeed());
}

} // namespace
} // namespace tep
