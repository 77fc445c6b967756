#include <gtest/gtest.h>

#include "model/RandomSeed.h"
#include "units/DescriptionHost.h"
#include "units/gen/EnvelopeFollower.h"
#include "units/gen/GenDescription.h"
#include "units/gen/GenProcessor.h"
#include "units/gen/Oscillator.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace tep
{
namespace
{

using gen::EnvelopeFollower;
using gen::Oscillator;
using gen::RenderParameters;
using test::noise;

const int laneCounts[] = { 1, 2, 3, 8, 16 };

// Within float rounding; a state left not a number by a non-finite input is so on both sides.
bool near (float actual, float expected)
{
    return actual == expected || std::abs (actual - expected) <= 1.0e-5f * (1.0f + std::abs (expected))
           || (std::isnan (actual) && std::isnan (expected));
}

// Follower j's values in block b: amounts up and down, 0 now and then (its state must then rest),
// ducking for some, and bandwidths, frequencies and reactivities across their ranges.
RenderParameters followerParameters (int j, int b)
{
    RenderParameters p;
    p.frequency = 0.0005f + 0.031f * (float) ((j * 5 + b / 4) % 16);
    p.bandwidth = (float[]) { 0.005f, 0.3f, 1.0f, 7.0f, 32.0f }[(j + b / 9) % 5];
    p.reactivity = (float[]) { std::numeric_limits<float>::infinity(), 1.0e-4f, 0.03f, 0.2f }[(j * 3 + b / 6) % 4];
    const auto phase = (j + b / 5) % 6;
    p.follow = phase == 5 ? 0.0f : 0.15f * (float) (phase + 1) + 0.01f * (float) j;
    p.duck = (j + b / 11) % 3 == 1;
    return p;
}

// The followers side by side against each one alone, over blocks of noise at levels from -140 to
// 0 dB, with a non-finite input in one block.
TEST (GenLanes, FollowersMatchThePlainRecipe)
{
    for (const auto count : laneCounts)
    {
        SCOPED_TRACE (testing::Message() << count << " followers");
        std::vector<EnvelopeFollower> lanes ((size_t) count), reference ((size_t) count);
        std::vector<RenderParameters> parameters ((size_t) count);
        std::vector<std::array<float, 64>> x ((size_t) count), lanesGains ((size_t) count), referenceGains ((size_t) count);

        for (int b = 0; b < 80; ++b)
        {
            SCOPED_TRACE (testing::Message() << "block " << b);
            std::vector<EnvelopeFollower::Job> jobs;
            for (int j = 0; j < count; ++j)
            {
                const auto jj = (size_t) j;
                parameters[jj] = followerParameters (j, b);
                const auto level = std::pow (10.0f, -0.35f * (float) ((j + b / 3) % 8));
                for (int n = 0; n < 64; ++n)
                    x[jj][(size_t) n] = level * noise (j, n + 64 * b);
                if (b == 30 && j % 3 == 0)
                    x[jj][17] = j % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
                jobs.push_back ({ &lanes[jj], x[jj].data(), lanesGains[jj].data(), &parameters[jj] });
                reference[jj].process (x[jj].data(), referenceGains[jj].data(), parameters[jj]);
            }
            EnvelopeFollower::processAll (jobs.data(), count);

            for (size_t j = 0; j < (size_t) count; ++j)
            {
                for (size_t n = 0; n < 64; ++n)
                    ASSERT_PRED2 (near, lanesGains[j][n], referenceGains[j][n]) << "follower " << j << ", sample " << n;
                EXPECT_PRED2 (near, lanes[j].getEnvelope(), reference[j].getEnvelope()) << "follower " << j;
                EXPECT_PRED2 (near, lanes[j].getAmount(), reference[j].getAmount()) << "follower " << j;
            }
        }
    }
}

// Oscillator j's mask in block b: every mask in turn, each for 50 blocks, long enough for the
// components that fall silent to die away.
unsigned maskOf (int j, int b)
{
    return (unsigned) (j * 7 + b / 50) % 16;
}

// An oscillator mid-way with the mask it starts with: every component's delayed samples filled,
// the gains of the components outside the mask at 0 and, for every other j, their timbres too (as
// after switching on, where a triangle's rise of 0 is not a number).
Oscillator busyOscillator (int j)
{
    Oscillator o;
    auto seed = 977u * (uint32_t) j + 5u;
    gen::initNoiseFilter (o.noiseState, seed, 0.01f);
    const auto next = [&seed] { return (float) (seed = nextRandom (seed)) * 2.3283064e-10f; };
    o.phase = seed;
    for (size_t b = 0; b < 4; ++b)
        o.ramps[b] = { (maskOf (j, 0) & (1u << b)) != 0 ? next() : 0.0f, 0.0f };
    o.ramps[4] = { 3.0f * next(), 0.0f };
    o.ramps[5] = { 0.05f + 0.4f * next(), 0.0f };
    o.ramps[6] = { 0.05f + 0.4f * next(), 0.0f };
    o.ramps[7] = { next(), 0.0f };
    o.triangleDelayed = next();
    o.rectangleDelayed = next() - 0.5f;
    for (size_t b = 0; b < 4; ++b)
        if (j % 2 == 0 && (maskOf (j, 0) & (1u << b)) == 0)
            o.ramps[b + 4].current = 0.0f;
    return o;
}

// Oscillator j's values in block b: the gains of its mask's components, frequencies up to 0.5
// and down to 0, timbres across their ranges.
RenderParameters oscillatorParameters (int j, int b)
{
    RenderParameters p;
    const float frequencies[] = { 0.0f, 0.0003f, 0.0071f, 0.0213f, 0.093f, 0.31f, 0.5f };
    p.frequency = frequencies[(j + b / 7) % 7];
    for (size_t w = 0; w < 4; ++w)
        p.gains[w] = (maskOf (j, b) & (1u << w)) != 0 ? 0.2f + 0.1f * (float) w : 0.0f;
    const auto f = std::max (p.frequency, 1.0e-4f);
    p.timbres[0] = std::min (0.06944445f / f - 0.1388889f, 16.0f * (float) ((j + b) % 5) / 4.0f);
    p.timbres[1] = f + (0.5f - f) * (float) ((j + b / 3) % 5) / 4.0f;
    p.timbres[2] = f + (0.5f - f) * (float) ((j * 3 + b / 2) % 5) / 4.0f;
    p.timbres[3] = (float) ((j + b / 4) % 3) / 2.0f;
    return p;
}

// The oscillators side by side against each one's own kernel: the samples, and the states of the
// components the mask renders (the others are left alone).
TEST (GenLanes, OscillatorsMatchTheKernels)
{
    for (const auto count : laneCounts)
    {
        SCOPED_TRACE (testing::Message() << count << " oscillators");
        std::vector<Oscillator> lanes, reference;
        for (int j = 0; j < count; ++j)
        {
            lanes.push_back (busyOscillator (j));
            reference.push_back (lanes.back());
        }
        std::vector<RenderParameters> parameters ((size_t) count);
        std::vector<std::array<float, 64>> lanesOut ((size_t) count), referenceOut ((size_t) count);

        for (int b = 0; b < 200; ++b)
        {
            SCOPED_TRACE (testing::Message() << "block " << b);
            std::vector<gen::RenderJob> jobs;
            for (int j = 0; j < count; ++j)
            {
                const auto jj = (size_t) j;
                parameters[jj] = oscillatorParameters (j, b);
                for (size_t n = 0; n < 64; ++n)
                    lanesOut[jj][n] = referenceOut[jj][n] = 0.5f + 0.4f * std::sin (0.3f * (float) (n + jj));
                jobs.push_back ({ &lanes[jj], lanesOut[jj].data(), &parameters[jj] });
                gen::renderKernels[reference[jj].mask (parameters[jj])](reference[jj], referenceOut[jj].data(), parameters[jj]);
            }
            gen::renderAll (jobs.data(), count);

            for (size_t j = 0; j < (size_t) count; ++j)
            {
                for (size_t n = 0; n < 64; ++n)
                    ASSERT_PRED2 (near, lanesOut[j][n], referenceOut[j][n]) << "oscillator " << j << ", sample " << n;

                const auto& a = lanes[j];
                const auto& r = reference[j];
                EXPECT_EQ (a.phase, r.phase) << j;
                EXPECT_EQ (a.increment, r.increment) << j;
                for (size_t k = 0; k < a.ramps.size(); ++k)
                {
                    EXPECT_PRED2 (near, a.ramps[k].current, r.ramps[k].current) << j << ", ramp " << k;
                    EXPECT_PRED2 (near, a.ramps[k].step, r.ramps[k].step) << j << ", ramp " << k;
                }
                EXPECT_PRED2 (near, a.triangleDelayed, r.triangleDelayed) << j;
                EXPECT_PRED2 (near, a.rectangleDelayed, r.rectangleDelayed) << j;
                EXPECT_EQ (a.noiseState.seed, r.noiseState.seed) << j;
                EXPECT_PRED2 (near, a.noiseState.filter.s1, r.noiseState.filter.s1) << j;
                EXPECT_PRED2 (near, a.noiseState.filter.s2, r.noiseState.filter.s2) << j;
                EXPECT_PRED2 (near, a.noiseState.filter.g, r.noiseState.filter.g) << j;
            }
        }
    }
}

// The wet path as each generator alone renders it: its follower, then its kernel.
void plainWet (gen::Processor& processor, IOBuffers<Float, 64>& block, std::vector<Buffer<Float, 64>>& inputCopy)
{
    const auto numInputs = block.inputs.numChannels;
    for (int c = 0; c < numInputs; ++c)
        std::copy_n (block.inputs[c], 64, inputCopy[(size_t) c].data());
    for (int c = 0; c < block.outputs.numChannels; ++c)
        std::fill_n (block.outputs[c], 64, 0.0f);

    std::vector<int> sounding;
    for (int i = 0; i < gen::numGenerators; ++i)
        if (processor.getGenerator (i).prepare())
            sounding.push_back (i);

    const auto numSounding = (int) sounding.size();
    for (int k = 0; k < numSounding; ++k)
    {
        auto& generator = processor.getGenerator (sounding[(size_t) k]);
        const auto follow = generator.beginRender (k, numSounding, inputCopy.data(), numInputs);
        follow.follower->process (follow.x, follow.gains, *follow.p);
        const auto render = generator.shapeGains();
        gen::renderKernels[render.oscillator->mask (*render.p)](*render.oscillator, render.buffer, *render.p);
        generator.finishRender (block);
    }
}

// Two processors of one document, one through processWet and one generator by generator, over
// channel counts: generators switching on and off, of different masks, following, ducking and
// resting. The noise stays silent (each processor seeds its own).
TEST (GenLanes, TheProcessorMatchesEachGeneratorAlone)
{
    for (const auto channels : laneCounts)
    {
        SCOPED_TRACE (testing::Message() << channels << " channels");
        test::DescriptionHost<gen::Processor> host { gen::description };
        host.set ("drywet", 1.0f);
        host.set ("gain_sine", 0.0f);
        host.set ("gain_triangle", -20.0f);
        host.set ("gain_rectangle", -90.0f);
        host.set ("gain_noise", -120.0f);
        host.set ("morph_sine", 0.4f);
        host.set ("morph_triangle", 0.3f);
        host.set ("morph_rectangle", 0.7f);
        host.set ("reactivity", 0.01f);
        host.set ("bandwidth", 2.0f);
        for (int i = 0; i < gen::numGenerators; ++i)
        {
            const juce::String n (i);
            host.set ("active_" + n, i % 5 == 3 ? 0.0f : 1.0f);
            host.set ("freq_" + n, 30.0f + 6.0f * (float) i);
            host.set ("spread_" + n, 0.07f * (float) i);
            // Some generators sound the rectangle too, some only the sine, some nothing at all.
            host.set ("gain_" + n, (float[]) { 0.0f, -10.0f, -80.0f, -120.0f }[i % 4]);
        }
        for (auto* p : host.getParameters())
            dynamic_cast<FloatParameter&> (*p).prepare (48000.0f);

        const ProcessorSettings settings { 48000.0f, channels, channels };
        gen::Processor lanes (settings, host.document), reference (settings, host.document);
        IOBuffers<Float, 64> lanesBlock (channels, channels), referenceBlock (channels, channels);
        std::vector<Buffer<Float, 64>> inputCopy ((size_t) channels);

        for (int b = 0; b < 200; ++b)
        {
            SCOPED_TRACE (testing::Message() << "block " << b);
            if (b % 40 == 20)
                host.set ("active_" + juce::String (b / 20), b % 80 == 20 ? 0.0f : 1.0f);
            host.set ("envelope_follow", (float[]) { 0.0f, 0.6f, -0.8f, 1.0f, 0.3f }[(b / 30) % 5]);
            host.advanceParameters();

            for (auto* block : { &lanesBlock, &referenceBlock })
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < 64; ++i)
                        block->inputs[c][i] = 0.3f * noise (c, i + 64 * b);
            lanes.processWet (lanesBlock);
            plainWet (reference, referenceBlock, inputCopy);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 64; ++i)
                    ASSERT_PRED2 (near, lanesBlock.outputs[c][i], referenceBlock.outputs[c][i]) << "channel " << c << ", sample " << i;
            for (int i = 0; i < gen::numGenerators; ++i)
                EXPECT_PRED2 (near, lanes.getGenerator (i).level.load(), reference.getGenerator (i).level.load()) << i;
        }
    }
}

} // namespace
} // namespace tep
