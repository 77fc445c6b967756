/*
 * Checks that five filtered taps run together through shared TapLanes give the same output as the
 * same taps run one by one through test::referenceProcess. For each channel count, two identical
 * sets of taps read one tape. In each block, the lanes set calls begin for every tap, then a
 * single lanes.run over all lanes, then finish for every tap. The other set goes through the
 * reference. After each block the wet and feedback buffers and every tap's positions, ramps and
 * filter states are compared within a relative tolerance.
 */
#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "units/DescriptionHost.h"
#include "units/time/FilteredTapReference.h"
#include "units/time/TimeDescription.h"
#include "units/time/TimeProcessor.h"

#include <cmath>
#include <memory>
#include <vector>

namespace tep
{
namespace
{

using time::FilteredTap;
using time::TapLanes;
using test::noise;

// The same rate builds the processor and the taps, and it turns seconds into samples for the delay
// in parametersFor.
constexpr float rate = 48000.0f;
constexpr int blockSize = 64;

// Taps whose grains, delays and ramps take every path of a block: grains down to one sample
// (several starts within a block), gliding delays, reads across the tape's end, fades, and the
// last block of a fade-out.
FilteredTap::Parameters parametersFor (int tap, int block)
{
    FilteredTap::Parameters p;
    const float grainLengths[] = { 2.0f, 3.7f, 40.0f, 2400.0f, 9.0f };
    // Each tap moves to the next grain length every seven blocks; for example, tap 1 at block 14
    // picks index (1 + 2) % 5 = 3, which is 2400 samples.
    p.grainLength = grainLengths[(tap + block / 7) % 5];
    p.feedback = 0.2f + 0.1f * (float) tap;
    // The cutoff cycles through eleven values; for example, tap 2 at block 5 gives (6 + 5) % 11 =
    // 0, so the cutoff is 0.001.
    p.cutoff = 0.001f + 0.02f * (float) ((tap * 3 + block) % 11);
    // The delay is in samples times 2^32. Tap 0 at block 0 is 0.001 × 48000 = 48 samples, and
    // every tap grows by 0.0003 × 48000 = 14.4 samples per block.
    p.delay = (int64_t) ((0.001f + 0.013f * (float) tap + 0.0003f * (float) block) * rate * 4294967296.0f);
    p.gain = 0.5f + 0.1f * (float) tap;
    // The spread runs 0, 0.25, 0.5, 0.75 and 1 for taps 0 to 4.
    p.spread = 0.25f * (float) (tap % 5);
    p.q = 0.3f + 2.0f * (float) tap;
    return p;
}

// The lanes against the plain recipe, block by block from the same state: five taps of a unit
// share passes (their rows side by side), and their wet and feedback outputs must agree with the
// reference's within float rounding, as must the filters' states.
TEST (TapLanes, MatchThePlainRecipe)
{
    for (const auto numChannels : { 1, 2, 3, 8, 16 })
    {
        SCOPED_TRACE (testing::Message() << numChannels << " channels");

        test::DescriptionHost<time::Processor> host (time::description);
        auto* processor = host.make (rate, numChannels);
        ASSERT_NE (processor, nullptr);
        auto& tape = processor->tape;

        constexpr int numTaps = 5;
        // There are two sets built from the same arguments, so both start in the same state and
        // read the same tape through their views.
        std::vector<std::unique_ptr<FilteredTap>> lanesTaps, referenceTaps;
        for (int t = 0; t < numTaps; ++t)
        {
            lanesTaps.push_back (std::make_unique<FilteredTap> (rate, numChannels, host.document, t, tape.view()));
            referenceTaps.push_back (std::make_unique<FilteredTap> (rate, numChannels, host.document, t, tape.view()));
        }

        // The lanes hold numTaps × numChannels entries, and tap t's rows start at t × numChannels
        // × blockSize in rows and feedbackRows.
        TapLanes lanes (numChannels, numTaps);
        DynBuffer<Float> lanesFeedback (numChannels, blockSize), referenceFeedback (numChannels, blockSize);
        IOBuffers<Float, 64> lanesWet (numChannels, numChannels), referenceWet (numChannels, numChannels);

        // The tape full of noise, its write head a few blocks before its end.
        const auto size = (int) tape[0].getSize();
        std::vector<float> fill ((size_t) size);
        for (int c = 0; c < numChannels; ++c)
        {
            for (int i = 0; i < size; ++i)
                fill[(size_t) i] = noise (c, i);
            tape[c].write (fill.data(), size - 5 * blockSize);
        }

        int sample = 0;
        for (int b = 0; b < 60; ++b)
        {
            SCOPED_TRACE (testing::Message() << "block " << b);

            // Every tap fades in; tap 2 fades out from block 40 and tap 3 stops at block 50.
            for (int t = 0; t < numTaps; ++t)
                for (auto* tap : { lanesTaps[(size_t) t].get(), referenceTaps[(size_t) t].get() })
                {
                    // The other taps rise by 0.1 per block and reach 1 at block 9. From block 40,
                    // tap 2 falls by 0.1 per block, and std::max keeps it from going below zero.
                    tap->level = t == 2 && b >= 40 ? std::max (0.0f, 1.0f - 0.1f * (float) (b - 39))
                                                   : std::min (1.0f, 0.1f * (float) (b + 1));
                    // Tap 2's stopping flag is set only when its level is exactly zero, so it
                    // takes the last block of the fade-out.
                    tap->stopping = (t == 3 && b == 50) || (t == 2 && tap->level == 0.0f);
                }

            for (int c = 0; c < numChannels; ++c)
            {
                for (int i = 0; i < blockSize; ++i)
                    fill[(size_t) i] = noise (c + 7, sample + i);
                tape[c].write (fill.data(), blockSize);
                for (int i = 0; i < blockSize; ++i)
                {
                    // Both paths start from the same non-zero contents in their output and
                    // feedback buffers, so any difference in how they combine with what is already
                    // there shows up in the comparison.
                    lanesWet.outputs[c][i] = referenceWet.outputs[c][i] = 0.1f;
                    lanesFeedback[c][i] = referenceFeedback[c][i] = -0.2f;
                }
            }
            sample += blockSize;

            // The speed cycles by block: b % 9 == 4 plays backwards at half speed (blocks 4, 13,
            // 22 …), b % 9 == 7 stands still, and every other block runs at normal speed.
            const auto speed = b % 9 == 4 ? -0.5f : (b % 9 == 7 ? 0.0f : 1.0f);
            // The fraction is 0, −2^30 or −2^31 for b % 3 = 0, 1, 2, in the same 2^32-per-sample
            // scale as the delay.
            const auto fraction = -(int64_t) (b % 3) * (int64_t { 1 } << 30);

            for (int t = 0; t < numTaps; ++t)
            {
                // Tap t's rows begin here; with two channels, tap 3 starts at 3 × 2 × 64 = 384.
                const auto row = (size_t) (t * numChannels * blockSize);
                lanesTaps[(size_t) t]->begin (parametersFor (t, b), t, numTaps, speed, fraction,
                                              lanes.lanes.data() + t * numChannels, lanes.rows.data() + row,
                                              lanes.feedbackRows.data() + row);
            }
            // A single run covers every tap's lanes, so it must come after all the begin calls and
            // before any finish.
            lanes.run (lanes.lanes.data(), numTaps * numChannels);
            for (int t = 0; t < numTaps; ++t)
            {
                const auto row = (size_t) (t * numChannels * blockSize);
                lanesTaps[(size_t) t]->finish (lanes.rows.data() + row, lanes.feedbackRows.data() + row,
                                               lanesWet.outputs, lanesFeedback);
                // Each reference tap is processed in the same tap order, into its own buffers,
                // with the same parameters, speed and fraction.
                test::referenceProcess (*referenceTaps[(size_t) t], parametersFor (t, b), t, numTaps, speed, fraction,
                                        referenceWet.outputs, referenceFeedback);
            }

            // The tolerance is relative: an expected 2.0 allows a difference of 1e-5 × 3 = 3e-5,
            // and an expected 0 allows 1e-5.
            const auto near = [] (float actual, float expected) {
                return std::abs (actual - expected) <= 1.0e-5f * (1.0f + std::abs (expected));
            };
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    ASSERT_PRED2 (near, lanesWet.outputs[c][i], referenceWet.outputs[c][i]) << "channel " << c << ", sample " << i;
                    ASSERT_PRED2 (near, lanesFeedback[c][i], referenceFeedback[c][i]) << "channel " << c << ", sample " << i;
                }

            for (int t = 0; t < numTaps; ++t)
            {
                const auto& a = *lanesTaps[(size_t) t];
                const auto& r = *referenceTaps[(size_t) t];
                // Positions are compared exactly, while the ramps and the filter states only need
                // to agree within the float tolerance.
                EXPECT_EQ (a.grainPosition, r.grainPosition);
                EXPECT_EQ (a.delayPosition, r.delayPosition);
                EXPECT_PRED2 (near, a.feedbackRamp.current, r.feedbackRamp.current) << "tap " << t;
                for (int c = 0; c < numChannels; ++c)
                {
                    EXPECT_PRED2 (near, a.filters[c].s1, r.filters[c].s1) << "tap " << t << ", channel " << c;
                    EXPECT_PRED2 (near, a.filters[c].s2, r.filters[c].s2) << "tap " << t << ", channel " << c;
                    EXPECT_PRED2 (near, a.gainRamps[c].current, r.gainRamps[c].current) << "tap " << t << ", channel " << c;
                }
            }
        }
    }
}

} // namespace
} // namespace tep
