#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "units/DescriptionHost.h"
#include "units/comb/CombDescription.h"
#include "units/comb/CombLanes.h"
#include "units/comb/CombReference.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tep
{
namespace
{

using comb::CombFilter;
using comb::CombLanes;
using comb::FilterParameters;

constexpr int numFilters = comb::numFilters;
constexpr float lowestHertz = 30.0f;
constexpr float longestPreDelay = 0.04f;

struct Scenario
{
    const char* what;
    float spread;
    bool switching; // filters fall silent and sound again, so the channel assignment changes
    bool edges = false; // some delays at the ends of their lines: reads meet the newest write
};

// Filter f's parameters for block b: pitches over six octaves gliding by ±2 semitones, the last
// one close to a third of the rate (its loop line at the shortest delay), ramping warp, damping
// and tap position, pre-delays jumping between 0, 20 and 40 ms, one loop that never fades and one
// that passes each sample once. A gain of 0 leaves the filter silent for the block. At the edges,
// every fourth filter has the longest pre-delay and period its lines hold (their reads come round
// to the sample just written, across the end of the line) and its tap at 0, and the next one an
// allpass delay of less than a sample.
FilterParameters parametersOf (int f, int b, float rate, const comb::LineLengths& lengths, const Scenario& scenario)
{
    const auto fb = (float) f;
    const auto bb = (float) b;
    const auto glide = 2.0f * std::sin (0.05f * bb + fb);
    const auto hertz = f == 15 ? rate / 3.5f : 35.0f * std::exp2 ((4.8f * fb + glide) / 12.0f);
    const auto x = hertz / rate;
    const auto loopLength = std::max (1.0f / x - 2.0f, 2.0f);
    const auto warp = 0.5f + 0.5f * std::sin (0.03f * bb + 0.7f * fb);
    const auto damping = 0.5f + 0.5f * std::sin (0.04f * bb + 1.3f * fb);

    FilterParameters p;
    p.gain = 0.3f + 0.05f * fb;
    if (scenario.switching && ((b / (4 + f % 5)) + f) % 4 == 0)
        p.gain = 0.0f;

    p.spread = scenario.spread;
    p.loopGain = f == 3 ? 1.0f : f == 4 ? 0.0f : f == 15 ? 0.9f : 0.999f - 0.001f * fb;
    p.allpassDelay = (1.0f + warp) * 0.5f * loopLength;
    p.period = std::max (loopLength - 2.0f - p.allpassDelay, 0.5f);
    p.allpassCoefficient = 0.618f * warp;
    p.tapPosition = 0.4945f * (0.5f + 0.5f * std::sin (0.02f * bb + fb));
    p.preDelay = f % 2 == 0 ? 0.0f : (float) (b / 40 % 3) * 0.5f * longestPreDelay * rate;
    p.resonance = 0.0002f + damping * damping * damping * damping;
    p.highPassFrequency = p.dampingFrequency = x;

    if (scenario.edges && f % 4 == 1)
    {
        p.preDelay = (float) lengths.preDelay;
        p.period = (float) lengths.loop;
        p.tapPosition = 0.0f;
    }
    else if (scenario.edges && f % 4 == 2)
    {
        p.allpassDelay = 0.25f;
    }
    return p;
}

const char* nameOf (CombLanes::InstructionSet set)
{
    switch (set)
    {
        case CombLanes::InstructionSet::avx512: return "AVX-512";
        case CombLanes::InstructionSet::avx2: return "AVX2";
        default: return "plain";
    }
}

// Whether some filter has channels that share interleaved lines but no longer write at the same
// place (one of them kept still while it had no weight).
bool someGroupDiverged (std::vector<CombFilter::Channels>& filters)
{
    for (auto& channels : filters)
        for (int c = 1; c < channels.size(); ++c)
            if (channels[c].lane != 0 && channels[c].loopWrite != channels[c - 1].loopWrite)
                return true;
    return false;
}

// The lanes against the filters run one channel state at a time: the same output within 1e-5 of
// each block's peak (5e-4 where the instruction set fuses multiply-adds, whose single rounding the
// filters' loops carry on from block to block), at the channel counts that fill the lanes in every way (one group of one,
// two, groups of two and one, one and two groups of eight) and at every rate a device may run.
// Spread 0 with filters switching leaves channels still while their neighbours go on, so that
// groups split and some lanes only ride along; a filter memory that overflows must be cleared on
// its own channel only. Every instruction set the processor runs is compared.
TEST (CombLanes, MatchTheOneStateRecipe)
{
    const Scenario scenarios[] = {
        { "every channel weighted", 0.5f, false },
        { "spread 0, filters switching", 0.0f, true },
        { "spread 0.3, filters switching", 0.3f, true },
        { "delays at the ends of their lines", 0.3f, true, true },
    };
    const CombLanes::InstructionSet instructionSets[] = { CombLanes::InstructionSet::plain, CombLanes::InstructionSet::avx2,
                                                          CombLanes::InstructionSet::avx512 };
    const int channelCounts[] = { 1, 2, 3, 8, 16 };
    const float rates[] = { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f };
    constexpr int numBlocks = 160;
    constexpr int overflowBlock = 90;

    for (const auto set : instructionSets)
    {
        if (! CombLanes::supports (set))
            continue;

#if defined(__x86_64__)
        const auto fuses = set != CombLanes::InstructionSet::plain;
#else
        const auto fuses = true;
#endif
        const auto tolerance = fuses ? 5.0e-4f : 1.0e-5f;

        for (const auto& scenario : scenarios)
        {
            for (const auto numChannels : channelCounts)
            {
                for (const auto rate : rates)
                {
                    SCOPED_TRACE (testing::Message() << nameOf (set) << ", " << scenario.what << ", " << numChannels << " channels, "
                                                     << rate << " Hz");

                    const auto lengths = comb::LineLengths::forSampleRate (rate, 12.0f * std::log2 (lowestHertz / 8.175799f),
                                                                           longestPreDelay);
                    std::vector<CombFilter::Channels> filters;
                    for (int f = 0; f < numFilters; ++f)
                        filters.emplace_back (numChannels, lengths);
                    CombLanes lanes (set);
                    test::ReferenceCombBank reference (numFilters, numChannels, lengths);

                    std::vector<Buffer<Float, 64>> input ((size_t) numChannels);
                    IOBuffers<Float, 64> lanesOut (numChannels, numChannels), referenceOut (numChannels, numChannels);
                    bool diverged = false;
                    float loudest = 0.0f;

                    for (int b = 0; b < numBlocks; ++b)
                    {
                        for (int c = 0; c < numChannels; ++c)
                            for (int i = 0; i < 64; ++i)
                                input[(size_t) c][i] = b % 50 < 40 ? 0.5f * test::noise (c, 64 * b + i) : 0.0f;

                        std::vector<CombLanes::Sounding> sounding;
                        std::vector<std::pair<int, FilterParameters>> referenceSounding;
                        for (int f = 0; f < numFilters; ++f)
                        {
                            const auto p = parametersOf (f, b, rate, lengths, scenario);
                            if (p.gain > 0.0f)
                            {
                                sounding.push_back ({ &filters[(size_t) f], p });
                                referenceSounding.emplace_back (f, p);
                            }
                        }

                        if (b == overflowBlock)
                        {
                            const auto f = referenceSounding.front().first;
                            filters[(size_t) f][numChannels - 1].s2 = std::numeric_limits<float>::infinity();
                            reference.state (f, numChannels - 1).s2 = std::numeric_limits<float>::infinity();
                        }

                        for (int c = 0; c < numChannels; ++c)
                        {
                            std::fill_n (lanesOut.outputs[c], 64, 0.0f);
                            std::fill_n (referenceOut.outputs[c], 64, 0.0f);
                        }

                        EXPECT_NO_ALLOCATION (lanes.process (sounding.data(), (int) sounding.size(), input.data(), lanesOut));
                        reference.process (referenceSounding, input.data(), referenceOut);
                        diverged = diverged || someGroupDiverged (filters);

                        // The block of the overflow is not finite in either: cleared after it.
                        if (b == overflowBlock)
                            continue;

                        for (int c = 0; c < numChannels; ++c)
                        {
                            float peak = 0.0f, difference = 0.0f;
                            for (int i = 0; i < 64; ++i)
                            {
                                const auto expected = referenceOut.outputs[c][i];
                                ASSERT_TRUE (std::isfinite (lanesOut.outputs[c][i])) << "block " << b << ", channel " << c;
                                peak = std::max (peak, std::abs (expected));
                                difference = std::max (difference, std::abs (lanesOut.outputs[c][i] - expected));
                            }
                            ASSERT_LE (difference, tolerance * peak) << "block " << b << ", channel " << c;
                            loudest = std::max (loudest, peak);
                        }
                    }

                    EXPECT_GT (loudest, 0.1f);
                    if (scenario.spread == 0.0f && numChannels > 1)
                    {
                        EXPECT_TRUE (diverged) << "the scenario never split a group";
                    }
                }
            }
        }
    }
}

// Channels share interleaved lines in groups of the widest width that fits, each channel at its
// own place in the group; the lines of all channels (with their guards) take no more room than
// lines of their own.
TEST (CombLanes, ChannelsShareLinesInGroupsOfEightFourTwoAndOne)
{
    struct Case
    {
        int numChannels;
        std::vector<uint32_t> strides;
    };

    const Case cases[] = {
        { 1, { 1 } },
        { 2, { 2, 2 } },
        { 3, { 2, 2, 1 } },
        { 7, { 4, 4, 4, 4, 2, 2, 1 } },
        { 8, { 8, 8, 8, 8, 8, 8, 8, 8 } },
        { 13, { 8, 8, 8, 8, 8, 8, 8, 8, 4, 4, 4, 4, 1 } },
    };

    const auto lengths = comb::LineLengths::forSampleRate (48000.0f, 36.0f, 0.01f);
    constexpr auto guard = comb::LineLengths::guard;
    for (const auto& c : cases)
    {
        CombFilter::Channels channels (c.numChannels, lengths);
        const auto* start = channels[0].preDelayLine;
        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            const auto& s = channels[ch];
            ASSERT_EQ (s.lineStride, c.strides[(size_t) ch]) << c.numChannels << " channels, channel " << ch;
            EXPECT_EQ (s.loopLine - s.preDelayLine, (std::ptrdiff_t) ((lengths.preDelay + guard) * s.lineStride));
            EXPECT_EQ (s.allpassLine - s.loopLine, (std::ptrdiff_t) ((lengths.loop + guard) * s.lineStride));
            if (ch > 0 && s.lane > 0)
            {
                EXPECT_EQ (s.preDelayLine - channels[ch - 1].preDelayLine, 1);
            }
        }

        const auto& last = channels[c.numChannels - 1];
        const auto end = last.allpassLine - last.lane + (std::ptrdiff_t) ((lengths.allpass + guard) * last.lineStride);
        EXPECT_EQ (end - start, (std::ptrdiff_t) c.numChannels * lengths.total()) << c.numChannels << " channels";
    }
}

} // namespace
} // namespace tep
