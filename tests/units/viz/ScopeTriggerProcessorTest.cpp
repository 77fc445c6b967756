#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "ui/ScopesProcessor.h"
#include "units/viz/ScopeTriggerProcessor.h"
#include "units/viz/VizHost.h"

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace tep
{
namespace
{

using test::VizHost;
using viz::ScopeTriggerProcessor;

constexpr double twoPi = 6.283185307179586;
constexpr double oneSample = 4294967296.0; // a position of one sample

// A trigger on a viz document, with a one-ring scope feed to record into, fed block by block from
// a signal of the absolute sample index.
class Trigger
{
public:
    using Signal = std::function<float (int64_t)>;

    explicit Trigger (float sampleRate = 48000.0f) : trigger (host.document, { sampleRate, 1, 1 }) {}

    void setMode (viz::TriggerMode mode) { host.set ("trigger_source", (float) mode); }

    // One block; the trigger's position, if it fired.
    std::optional<int64_t> run (const Signal& signal)
    {
        for (int k = 0; k < 64; ++k)
            block[(size_t) k] = signal (next + k);
        next += 64;
        return trigger.process (block.data(), scopes);
    }

    // The blocks that fired, by index from now on, with their positions.
    std::vector<std::pair<int, int64_t>> runMany (int numBlocks, const Signal& signal)
    {
        std::vector<std::pair<int, int64_t>> fired;
        for (int b = 0; b < numBlocks; ++b)
            if (const auto position = run (signal))
                fired.emplace_back (b, *position);
        return fired;
    }

    VizHost host;
    ScopesProcessor scopes { 1, 1 << 13, 14, 48000.0f };
    ScopeTriggerProcessor trigger;
    std::array<float, 64> block {};
    int64_t next = 0;
};

float samplesOf (int64_t position)
{
    return (float) ((double) position / oneSample);
}

//==============================================================================
TEST (ScopeTrigger, ParametersReachTheTriggerAtOnce)
{
    Trigger t (48000.0f);
    EXPECT_EQ (t.trigger.mode.load(), viz::frequencyTrigger) << "the parameter's default";
    EXPECT_EQ (t.trigger.frequencyIncrement.load(), 39370532u);
    EXPECT_EQ (t.trigger.lagRate, 12000.0f);

    struct Case
    {
        float sampleRate, frequency;
        uint32_t increment;
    };

    // f 2^32 / rate in float, truncated, saturating at the largest increment.
    for (const auto& c : { Case { 48000.0f, 440.0f, 39370532u }, Case { 48000.0f, 750.0f, 67108864u },
                           Case { 48000.0f, 0.0f, 0u }, Case { 44100.0f, 1000.0f, 97391552u },
                           Case { 8000.0f, 8000.0f, 4294967295u }, Case { 8000.0f, 10000.0f, 4294967295u },
                           Case { 0.0f, 0.0f, 0u } })
        EXPECT_EQ (ScopeTriggerProcessor::frequencyIncrementFor (c.frequency, c.sampleRate), c.increment)
            << c.frequency << " Hz at " << c.sampleRate;

    // A change reaches the trigger as the parameter's value (a skewed range stores 1000 Hz as a
    // hair less).
    t.host.set ("trigger_freq", 1000.0f);
    EXPECT_EQ (t.trigger.frequencyIncrement.load(),
               ScopeTriggerProcessor::frequencyIncrementFor (t.host.param ("trigger_freq").convertFrom0to1 (
                                                                 t.host.param ("trigger_freq").getValue()),
                                                             48000.0f));
    EXPECT_NEAR ((double) t.trigger.frequencyIncrement.load(), 89478485.0, 100.0);

    t.setMode (viz::risingEdgeTrigger);
    EXPECT_EQ (t.trigger.mode.load(), viz::risingEdgeTrigger);
    t.host.set ("trigger_threshold", -0.25f);
    EXPECT_EQ (t.trigger.threshold.load(), -0.25f);
}

TEST (ScopeTrigger, FrequencyModeFiresOncePerTurnAtMostOncePerBlock)
{
    struct Case
    {
        float frequency;
        uint32_t increment;
        int expectedFirings; // of 5000 blocks
    };

    for (const auto& c : { Case { 440.0f, 39370532u, 2933 }, Case { 750.0f, 67108864u, 5000 }, Case { 0.0f, 0u, 0 } })
    {
        SCOPED_TRACE (c.frequency);
        Trigger t;
        ASSERT_EQ (ScopeTriggerProcessor::frequencyIncrementFor (c.frequency, 48000.0f), c.increment);
        t.trigger.frequencyIncrement.store (c.increment);

        const auto fired = t.runMany (5000, [] (int64_t) { return 0.0f; });
        EXPECT_EQ ((int) fired.size(), c.expectedFirings);

        // The turns end every 2^32 / increment samples; a block fires when one ends inside it, and
        // the position is the time from that end to the block's end.
        const auto period = oneSample / (double) c.increment;
        size_t f = 0;
        for (int b = 0; b < 5000 && c.increment != 0; ++b)
        {
            const auto end = 64.0 * (b + 1);
            const auto turnsAtEnd = std::floor ((double) (64 * (b + 1)) * c.increment / oneSample);
            const auto turnsAtStart = std::floor ((double) (64 * b) * c.increment / oneSample);
            if (turnsAtEnd == turnsAtStart && c.increment < 67108863u)
                continue;

            ASSERT_LT (f, fired.size());
            EXPECT_EQ (fired[f].first, b);
            EXPECT_NEAR (samplesOf (fired[f].second), end - turnsAtEnd * period, 1e-3) << "block " << b;
            ++f;
        }
    }
}

//==============================================================================
TEST (ScopeTrigger, RisingEdgeFiresAtTheFirstUpwardCrossingOfABlock)
{
    // Sines whose upward crossings fall between samples; a period of 40 samples puts two
    // crossings into some blocks, of which only the first counts.
    for (const auto period : { 100.0, 40.0 })
    {
        SCOPED_TRACE (period);
        Trigger t;
        t.setMode (viz::risingEdgeTrigger);
        const auto offset = 0.3;
        const Trigger::Signal signal = [&] (int64_t n) { return 0.5f * (float) std::sin (twoPi * ((double) n + offset) / period); };

        const auto fired = t.runMany (200, signal);

        // A crossing at time c is seen at the first sample after it, ceil (c): the block of that
        // sample fires at its first crossing only, at the distance from c to the block's last
        // sample. A block that fired looks no further, so a crossing just before the next block's
        // first sample goes unseen.
        size_t f = 0;
        int lastFired = -1;
        for (int m = 1;; ++m)
        {
            const auto crossing = m * period - offset;
            const auto seenAt = (int) std::ceil (crossing);
            const auto b = seenAt / 64;
            if (b >= 200)
                break;
            if (b == lastFired || (seenAt % 64 == 0 && lastFired == b - 1))
                continue;

            ASSERT_LT (f, fired.size());
            EXPECT_EQ (fired[f].first, b);
            EXPECT_NEAR (samplesOf (fired[f].second), 64.0 * b + 63.0 - crossing, 2e-3) << "block " << b;
            lastFired = b;
            ++f;
        }
        EXPECT_EQ (f, fired.size());
    }
}

TEST (ScopeTrigger, RisingEdgeInterpolatesBetweenSamples)
{
    struct Case
    {
        float threshold;
        double expectedSamples; // before the block's last sample
    };

    // A ramp of 0.1 per sample through 0 at sample 20.25.
    for (const auto& c : { Case { 0.0f, 63.0 - 20.25 }, Case { 0.5f, 63.0 - 25.25 }, Case { -1.0f, 63.0 - 10.25 } })
    {
        Trigger t;
        t.setMode (viz::risingEdgeTrigger);
        t.host.set ("trigger_threshold", c.threshold);
        const auto position = t.run ([] (int64_t n) { return 0.1f * ((float) n - 20.25f); });
        ASSERT_TRUE (position.has_value()) << c.threshold;
        EXPECT_NEAR (samplesOf (*position), c.expectedSamples, 1e-5) << c.threshold;
    }
}

TEST (ScopeTrigger, RisingEdgeNeedsASampleStrictlyBelowAndCarriesAcrossBlocks)
{
    Trigger t;
    t.setMode (viz::risingEdgeTrigger);
    t.host.set ("trigger_threshold", 0.25f);

    // Sitting on the threshold never fires.
    EXPECT_TRUE (t.runMany (4, [] (int64_t) { return 0.25f; }).empty());

    // Below for a whole block, then above: the first sample compares with the block before.
    EXPECT_FALSE (t.run ([] (int64_t) { return -0.75f; }).has_value());
    const auto position = t.run ([] (int64_t) { return 1.25f; });
    ASSERT_TRUE (position.has_value());
    EXPECT_NEAR (samplesOf (*position), 63.5, 1e-5);

    // Up at sample 10, down again and below at the block's end: the rest of the block after the
    // trigger is not looked at, so the next block's first sample compares with sample 10.
    EXPECT_FALSE (t.run ([] (int64_t) { return -0.75f; }).has_value());
    const auto base = t.next;
    const auto fired = t.run ([base] (int64_t n) { return n - base == 10 ? 1.25f : -0.75f; });
    ASSERT_TRUE (fired.has_value());
    EXPECT_NEAR (samplesOf (*fired), 53.5, 1e-5);
    EXPECT_FALSE (t.run ([] (int64_t) { return 1.25f; }).has_value());
}

//==============================================================================
TEST (ScopeTrigger, AutocorrelationOfAConstantSettles)
{
    // 100 is near the fixed point's limit: the decimator's second integrator wraps around after
    // about 1600 blocks, and the filter must not mind.
    for (const auto c : { 0.25f, -0.5f, 100.0f })
    {
        SCOPED_TRACE (c);
        Trigger t;
        t.setMode (viz::autocorrelationTrigger);

        t.runMany (96, [c] (int64_t) { return c; }); // 6144 samples: a whole window
        const auto fixed = (int64_t) (c * 16777216.0f);
        for (const auto d : t.trigger.decimated)
            EXPECT_EQ (d, fixed) << "the decimator settles at the input";
        for (const auto j : { 0, 1, 100, 511 })
            EXPECT_NEAR ((double) t.trigger.acf[(size_t) j], (1536.0 - j) * c * c * 16777216.0, 1e-3 * 1536.0 * 16777216.0 * c * c)
                << "lag " << j;

        // Once the start-up is out of the window, exactly the sum of the floored products.
        t.runMany (1700, [c] (int64_t) { return c; });
        for (const auto d : t.trigger.decimated)
            ASSERT_EQ (d, fixed);
        for (int j = 0; j < ScopeTriggerProcessor::numLags; ++j)
            ASSERT_EQ (t.trigger.acf[(size_t) j], (1536 - j) * ((fixed * fixed) >> 24)) << "lag " << j;
    }
}

TEST (ScopeTrigger, AutocorrelationOfASinePeaksAtItsPeriod)
{
    Trigger t;
    t.setMode (viz::autocorrelationTrigger);
    t.runMany (200, [] (int64_t n) { return 0.5f * (float) std::sin (twoPi * (double) n / 400.0); });

    // The first maximum after lag 0 (a lag is 4 samples).
    const auto& acf = t.trigger.acf;
    int firstMaximum = -1;
    bool fallen = false;
    for (int j = 1; j + 1 < ScopeTriggerProcessor::numLags && firstMaximum < 0; ++j)
    {
        fallen = fallen || acf[(size_t) j] < 0;
        if (fallen && acf[(size_t) j] > acf[(size_t) j - 1] && acf[(size_t) j] >= acf[(size_t) j + 1])
            firstMaximum = j;
    }
    EXPECT_EQ (firstMaximum, 100);
}

TEST (ScopeTrigger, AutocorrelationModeTriggersOncePerStoredPeriod)
{
    Trigger t;
    t.setMode (viz::autocorrelationTrigger);
    const Trigger::Signal silence = [] (int64_t) { return 0.0f; };

    // No period found yet: every block.
    EXPECT_EQ (t.runMany (20, silence).size(), 20u);
    EXPECT_EQ (t.trigger.periodIncrement.load(), 429496729u);

    struct Case
    {
        float lags;
        uint32_t increment;
        int expectedFirings; // of 400 blocks
    };

    // One turn per 4p samples.
    for (const auto& c : { Case { 40.0f, 26843546u, 160 }, Case { 100.0f, 10737418u, 64 }, Case { 16.0f, 67108864u, 400 } })
    {
        t.trigger.period.store (c.lags);
        const auto fired = t.runMany (400, silence);
        EXPECT_EQ (t.trigger.periodIncrement.load(), c.increment) << c.lags;
        EXPECT_NEAR ((double) fired.size(), (double) c.expectedFirings, 1.0) << c.lags;
    }
}

TEST (ScopeTrigger, AutocorrelationResumesAfterAnotherModeAndPublishesIntoTheNamedFrame)
{
    const Trigger::Signal tone = [] (int64_t n) { return 0.3f * (float) std::sin (twoPi * (double) n / 123.0); };
    const Trigger::Signal other = [] (int64_t n) { return (float) (n % 7) * 0.1f; };

    // One trigger switches to rising edge for a while, the other keeps correlating the same tone.
    Trigger interrupted, reference;
    interrupted.setMode (viz::autocorrelationTrigger);
    reference.setMode (viz::autocorrelationTrigger);
    interrupted.runMany (40, tone);
    reference.runMany (40, tone);

    const auto frozen = interrupted.trigger.acf;
    interrupted.setMode (viz::risingEdgeTrigger);
    interrupted.runMany (30, other);
    EXPECT_EQ (interrupted.trigger.acf, frozen) << "nothing moves in another mode";

    interrupted.setMode (viz::autocorrelationTrigger);
    interrupted.next = reference.next;
    interrupted.runMany (40, tone);
    reference.runMany (40, tone);
    EXPECT_EQ (interrupted.trigger.acf, reference.trigger.acf) << "the curve went on from where it stopped";

    // The view flips the index to take a frame; the audio thread fills the one named.
    auto& t = reference.trigger;
    EXPECT_EQ (t.acfFrames[0], t.acf);
    const auto published = t.acfFrames[0];
    t.frameIndex.store (1);
    reference.run (tone);
    EXPECT_EQ (t.acfFrames[1], t.acf);
    EXPECT_EQ (t.acfFrames[0], published);
}

//==============================================================================
TEST (ScopeTrigger, EveryTriggerIsRecordedInTheRings)
{
    Trigger t;
    t.trigger.frequencyIncrement.store (67108864u); // 750 Hz: every block
    const auto position = t.run ([] (int64_t) { return 0.0f; });
    ASSERT_TRUE (position.has_value());

    const auto& ring = t.scopes.rings[0];
    for (int k = 0; k < ring.numLevels(); ++k)
    {
        const auto& record = ring.triggers[k];
        EXPECT_EQ (record.position, *position >> k) << k;
        EXPECT_EQ (record.writePosition, ring.levels[k].writePosition) << k;
    }
}

TEST (ScopeTrigger, TheBlockNeverAllocates)
{
    for (const auto mode : { viz::autocorrelationTrigger, viz::frequencyTrigger, viz::risingEdgeTrigger })
    {
        Trigger t;
        t.setMode (mode);
        const Trigger::Signal tone = [] (int64_t n) { return (float) std::sin ((double) n * 0.05); };
        EXPECT_NO_ALLOCATION (for (int b = 0; b < 50; ++b) t.run (tone));
    }
}

} // namespace
} // namespace tep
