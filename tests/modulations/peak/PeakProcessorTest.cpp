/*
 * Runs the peak modulation source through a SourceFixture at 750 evaluations per second. It checks
 * behaviour that the bare envelope cannot show: separate random states for instances made from one
 * source, state kept across deactivation while parameter readers are released and restored,
 * trigger and repeats driven by another source's modulation, and evaluation without allocation.
 * asPeak casts a generic instance to the peak processor's type so that its state and parameters
 * can be read.
 */
#include <gtest/gtest.h>

#include "modulations/SourceTestSupport.h"
#include "modulations/peak/PeakDescription.h"
#include "modulations/peak/PeakProcessor.h"
#include "support/AllocationGuard.h"

#include <algorithm>
#include <cmath>

namespace tep::peak
{
namespace
{

constexpr float rate = 750.0f;

Processor::Instance& asPeak (ModulationSource::Instance& instance)
{
    return dynamic_cast<Processor::Instance&> (instance);
}

TEST (PeakProcessor, TwoConnectionsOfOneSourceDrawIndependently)
{
    test::SourceFixture fixture (description);
    fixture.set (ids::chance, 0.5f);
    fixture.set (ids::infRepeat, 1.0f);
    fixture.set (ids::time, 0.02f); // 15 evaluations a contour

    auto first = fixture.makeInstance();
    auto second = fixture.makeInstance();
    // Each instance gets its own seed. With chance 0.5 and 15-step cycles, 15000 evaluations cover
    // 1000 cycles, so the counts show the two instances passing and failing apart.
    EXPECT_NE (asPeak (*first).state.randomState, asPeak (*second).state.randomState);

    int onlyOne = 0, both = 0, firstRunning = 0;
    for (int i = 0; i < 15000; ++i)
    {
        const auto a = first->getNextValue (rate) > 0.0f;
        const auto b = second->getNextValue (rate) > 0.0f;
        onlyOne += a != b ? 1 : 0;
        both += a && b ? 1 : 0;
        firstRunning += a ? 1 : 0;
    }
    EXPECT_GT (onlyOne, 3000);
    EXPECT_GT (both, 1000);
    // About half the cycles run.
    EXPECT_NEAR (firstRunning / 15000.0, 0.5, 0.1);
}

TEST (PeakProcessor, DeactivationKeepsTheContour)
{
    test::SourceFixture fixture (description);
    fixture.set (ids::trigger, 1.0f);
    auto instance = fixture.makeInstance();
    auto& peak = asPeak (*instance);

    float output = 0.0f;
    for (int i = 0; i < 100; ++i)
        output = instance->getNextValue (rate);
    // A rise takes 375 evaluations here, so after 100 the contour is still rising.
    ASSERT_EQ (peak.state.stage, Stage::rising);
    const auto level = peak.state.level;

    auto& time = dynamic_cast<ModulatedParameter&> (fixture.parameter (ids::time));
    const auto active = time.getNumActiveReaders();
    // Deactivating releases this instance's reading of the time parameter and reactivating takes
    // it back, one reader each way.
    instance->setActive (false);
    EXPECT_EQ (time.getNumActiveReaders(), active - 1);
    instance->setActive (true);
    EXPECT_EQ (time.getNumActiveReaders(), active);

    // It goes on from where it was: 375 evaluations a rise at 1 s.
    EXPECT_EQ (peak.state.level, level);
    // One linear rise step of 1/375 past the last output; the tolerance covers float rounding.
    EXPECT_NEAR (instance->getNextValue (rate), output + 1.0f / 375.0f, 1.0e-5f);
}

// Another source drives the switches and the repeats: a positive sum of modulations inverts a
// switch, and modulated repeats read whole numbers.
TEST (PeakProcessor, ModulationDrivesTheTrigger)
{
    struct Case
    {
        const char* name;
        float trigger;
        float modulation; // the driving source's value, scale 1
        bool fires;
    };

    const Case cases[] = {
        { "switched on by a modulation", 0.0f, 0.5f, true },
        { "switched off by a modulation", 1.0f, 0.5f, false },
        { "on, with a negative modulation", 1.0f, -0.5f, true },
        { "off, with no modulation", 0.0f, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::SourceFixture fixture (description);
        fixture.set (ids::trigger, c.trigger);
        auto& driver = fixture.sources.add (1);
        // The driver's plain level is the modulation amount, and both trigger and repeats are
        // connected to it.
        test::setPlain (test::TestSources::level (driver), c.modulation);
        for (const auto* id : { &ids::trigger, &ids::repeats })
        {
            auto& parameter = dynamic_cast<ModulatedParameter&> (fixture.parameter (*id));
            ASSERT_TRUE (connectModulation (parameter.connections, driver, parameter, false, false));
        }

        auto instance = fixture.makeInstance();
        float highest = 0.0f;
        for (int i = 0; i < 20; ++i)
            highest = std::max (highest, instance->getNextValue (rate));
        // Trigger 0 + 0.5 switches on and 1 + 0.5 switches off, while −0.5 leaves an on switch on:
        // only a positive sum inverts.
        EXPECT_EQ (highest > 0.0f, c.fires);

        // Repeats from 1 (normalised 0) moved by the modulation, snapped to a whole number.
        const auto repeats = asPeak (*instance).repeats.getLastValue();
        // The modulated repeats must come out rounded to a whole number.
        EXPECT_EQ (repeats, std::round (repeats));
        if (c.modulation == 0.5f)
        {
            EXPECT_EQ (repeats, 5.0f); // 1 + 15 x 0.5^2 = 4.75
        }
    }
}

TEST (PeakProcessor, EvaluationsDoNotAllocate)
{
    test::SourceFixture fixture (description);
    fixture.set (ids::infRepeat, 1.0f);
    fixture.set (ids::time, 0.1f);
    fixture.set (ids::delay, 0.05f);
    fixture.set (ids::repeats, 3.0f);
    fixture.set (ids::chance, 0.7f);
    auto instance = fixture.makeInstance();

    float sum = 0.0f;
    // Delay, repeats, partial chance and infinite repeats together exercise draws, delays and
    // repetitions. A finite, positive sum shows that contours ran.
    EXPECT_NO_ALLOCATION (for (int i = 0; i < 5000; ++i) sum += instance->getNextValue (rate));
    EXPECT_TRUE (std::isfinite (sum));
    EXPECT_GT (sum, 0.0f);
}

} // namespace
} // namespace tep::peak
