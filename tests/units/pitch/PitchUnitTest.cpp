#include <gtest/gtest.h>

#include "model/RandomSeed.h"
#include "units/UnitInChain.h"
#include "units/pitch/PitchDescription.h"
#include "units/pitch/PitchProcessor.h"

#include <cmath>
#include <set>

namespace tep
{
namespace
{

// A pitch unit in the chain of a main processor, as the program holds it.
class PitchUnitTest : public ::testing::Test
{
protected:
    common::UnitProcessorWrapper& unit() { return chain.unit(); }
    pitch::Processor& pitchProcessor() { return dynamic_cast<pitch::Processor&> (*unit().getProcessor()); }
    float plain (const juce::String& id) { return chain.plain (id); }

    // Taken before the chain makes the unit's processor.
    const uint32_t seedBefore = randomSeed.load();
    test::UnitInChain chain { pitch::description };
};

TEST_F (PitchUnitTest, InsertedThroughTheMainProcessorItRunsThePitchProcessor)
{
    auto& p = pitchProcessor();
    EXPECT_EQ (p.getNumChannels(), 2);
    EXPECT_EQ (&p.getDocument(), &unit().getDocument());

    // Building it drew the seed once per shifter, in index order.
    auto seed = seedBefore;
    for (int i = 0; i < pitch::numShifters; ++i)
    {
        seed = nextRandom (seed);
        EXPECT_EQ (p.getShifter (i).grainCountdown, (int) (seed & 0x1fffu)) << i;
    }

    // With every shifter off only the dry signal is heard, at 0.75 for the default mix of 0.5.
    chain.run (200, 0.5f);
    for (int c = 0; c < 2; ++c)
        EXPECT_FLOAT_EQ (chain.buffer.getSample (c, 63), 0.75f * 0.5f) << c;
}

TEST_F (PitchUnitTest, FactorySnapshotsRecall)
{
    struct Row
    {
        std::set<int> active;
        float window, mix, feedback, rotate, rate;
        bool freeze;
        float pitch0, delay0;
    };

    // What the program carries for the pitch unit, snapshot by snapshot.
    const Row rows[] = {
        { { 0, 1 }, 0.05f, 0.5f, 0.0f, 0.0f, 1.0f, false, 12.0f, 0.0f },
        { { 0, 1 }, 0.06f, 0.4f, 0.0f, 0.0f, 1.0f, false, 7.0f, 0.02f },
        { { 0, 1, 2, 3 }, 0.08f, 0.5f, 0.0f, 0.0f, 1.0f, false, 0.15f, 0.012f },
        { { 0, 1 }, 0.1f, 0.4f, 0.6f, 0.5f, 1.0f, false, 12.0f, 0.25f },
        { { 0, 1 }, 0.05f, 0.35f, 0.55f, 1.0f, 1.0f, false, 0.0f, 0.375f },
        { { 0, 1 }, 0.4f, 0.5f, 0.3f, 0.25f, -1.0f, false, 0.0f, 0.3f },
        { { 0, 1, 2, 3 }, 0.3f, 0.6f, 0.0f, 0.0f, 1.0f, true, 0.0f, 0.2f },
        { { 0, 1, 2, 3, 4, 5, 6, 7 }, 0.15f, 0.5f, 0.25f, 0.5f, 1.0f, false, -12.0f, 0.1f },
    };

    chain.recallInstantly();
    auto& p = pitchProcessor();

    for (int n = 0; n < (int) std::size (rows); ++n)
    {
        SCOPED_TRACE (n);
        const auto& row = rows[(size_t) n];
        unit().getPresetController().loadPreset (n);
        chain.run (4, 0.5f);

        EXPECT_EQ (unit().getPresetController().currentIndex.load(), n);
        EXPECT_NEAR (plain ("window"), row.window, 1.0e-4f);
        EXPECT_NEAR (plain ("mix"), row.mix, 1.0e-4f);
        EXPECT_NEAR (plain ("feedback"), row.feedback, 1.0e-4f);
        EXPECT_NEAR (plain ("rotate"), row.rotate, 1.0e-4f);
        EXPECT_NEAR (plain ("rate"), row.rate, 1.0e-4f);
        EXPECT_EQ (plain ("global_freeze"), row.freeze ? 1.0f : 0.0f);
        EXPECT_NEAR (plain ("pitch_0"), row.pitch0, 1.0e-3f);
        EXPECT_NEAR (plain ("delay_0"), row.delay0, 1.0e-4f);

        // The processor plays them: exactly the snapshot's shifters render, with its settings.
        for (int i = 0; i < pitch::numShifters; ++i)
            EXPECT_EQ (p.getShifter (i).lastActive, row.active.count (i) == 1) << "shifter " << i;
        const auto& s = p.getShifter (0);
        EXPECT_NEAR (s.drive.rate * s.drive.ratio, row.rate * std::exp2 (row.pitch0 / 12.0f), 1.0e-3f);
        EXPECT_EQ (s.drive.halfGrain, (int) (0.5f * 48000.0f * plain ("window")));
        EXPECT_EQ (s.drive.freeze, row.freeze);
    }

    // Each snapshot is its own.
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            EXPECT_NE (unit().getDocument().getFactoryPreset (a).parameters, unit().getDocument().getFactoryPreset (b).parameters)
                << a << " and " << b;
}

} // namespace
} // namespace tep
