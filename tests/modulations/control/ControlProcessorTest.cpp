/*
 * Tests the Control processor's arithmetic and per-instance state. The slew coefficients and loop
 * gain are checked as free functions, then the ring of past evaluations sized to twenty seconds,
 * then an instance driven one evaluation at a time. Tests set parameters on the fixture and call
 * getNextValue with the evaluation rate. They read both the returned value and the instance's
 * state: ring, write index and the two smoothing stages.
 */
#include <gtest/gtest.h>

#include "modulations/SourceTestSupport.h"
#include "modulations/control/ControlDescription.h"
#include "modulations/control/ControlProcessor.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <functional>
#include <vector>

namespace tep::control
{
namespace
{

// 48000 / 64. The ring test passes sampleRate / 64 as well, so one evaluation stands for 64
// samples.
constexpr float rate = 750.0f; // evaluations per second at 48 kHz

TEST (ControlEvaluation, SlewCoefficients)
{
    struct Case
    {
        const char* name;
        float smooth, slant, rate, rise, fall;
    };

    // A coefficient is 6.284 divided by rate x time, so 1 s at 750 gives 0.008379. Slant stretches
    // the rise time by 1 + slant and the fall time by 1 - slant: +50 % gives 1.5 s and 0.5 s, and
    // -100 % gives a zero rise time (coefficient 1) and 2 s of fall. Too short a time gives 1:
    // 0.005 s is 3.75 evaluations and 6.284 / 3.75 exceeds 1, while 0.0084 s is 6.3 evaluations
    // and gives a coefficient just under 1.
    const Case cases[] = {
        { "no smoothing follows at once", 0.0f, 0.0f, 750.0f, 1.0f, 1.0f },
        { "1 s at 48 kHz", 1.0f, 0.0f, 750.0f, 6.284f / 750.0f, 6.284f / 750.0f },
        { "1 s at 44.1 kHz", 1.0f, 0.0f, 689.0625f, 6.284f / 689.0625f, 6.284f / 689.0625f },
        { "slant -100 %: immediate rises, falls over twice the time", 1.0f, -1.0f, 750.0f, 1.0f, 6.284f / 1500.0f },
        { "slant +100 %: the reverse", 1.0f, 1.0f, 750.0f, 6.284f / 1500.0f, 1.0f },
        { "slant +50 %: 1.5 s and 0.5 s", 1.0f, 0.5f, 750.0f, 6.284f / 1125.0f, 6.284f / 375.0f },
        { "too short to smooth", 0.005f, 0.0f, 750.0f, 1.0f, 1.0f },
        { "just long enough", 0.0084f, 0.0f, 750.0f, 6.284f / 6.3f, 6.284f / 6.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto k = computeSlewCoefficients (c.smooth, c.slant, c.rate);
        EXPECT_FLOAT_EQ (k.rise, c.rise);
        EXPECT_FLOAT_EQ (k.fall, c.fall);
    }

    // No coefficient is ever above 1, however short the time.
    for (float t = 0.0f; t < 0.05f; t += 1.0e-6f)
    {
        const auto k = computeSlewCoefficients (t, 0.3f, rate);
        ASSERT_LE (k.rise, 1.0f) << t;
        ASSERT_LE (k.fall, 1.0f) << t;
        // The fall coefficient also stays above 0, so even at time 0 the output moves.
        ASSERT_GT (k.fall, 0.0f) << t;
    }
}

TEST (ControlEvaluation, LoopGainIsASmoothstep)
{
    // 3x² - 2x³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    for (const auto& [loop, gain] : { std::pair { 0.0f, 0.0f }, { 0.25f, 0.15625f }, { 0.5f, 0.5f }, { 1.0f, 1.0f } })
        EXPECT_FLOAT_EQ (computeLoopGain (loop), gain) << loop;
}

TEST (ControlProcessor, TheRingHoldsTwentySecondsOfEvaluations)
{
    // 20 s of evaluations at rate / 64. 48000 gives 15000, 44100 gives 13781.25 rounded up to
    // 13782, and 192000 gives 60000. The ring holds two more slots than that.
    for (const auto& [sampleRate, n] : { std::pair { 48000.0f, 15000 }, { 44100.0f, 13782 }, { 192000.0f, 60000 } })
    {
        SCOPED_TRACE (sampleRate);
        test::SourceFixture fixture (description, sampleRate);
        fixture.set (ids::amp, 0.6f);
        auto instance = fixture.makeInstance();
        auto& state = dynamic_cast<Processor::Instance&> (*instance).state;

        ASSERT_EQ (state.ring.size(), n + 2);
        // The write index starts at the last slot, n + 1, so the first evaluation advances it to n
        // + 2, which wraps to slot 0.
        EXPECT_EQ (state.writeIndex, (uint64_t) n + 1);
        for (const auto value : state.ring)
            ASSERT_EQ (value, 0.0f);

        // The first value goes to index 0.
        EXPECT_FLOAT_EQ (instance->getNextValue (sampleRate / 64.0f), 0.3f);
        EXPECT_EQ (state.writeIndex % (uint64_t) state.ring.size(), 0u);
        EXPECT_FLOAT_EQ (state.ring[0], 0.3f);
    }
}

class ControlInstanceTest : public ::testing::Test
{
protected:
    // fixture is declared before instance and state, so it is built first and both initializers
    // can use it.
    ControlInstanceTest()
        : instance (fixture.makeInstance()),
          state (dynamic_cast<Processor::Instance&> (*instance).state)
    {
    }

    // `count` evaluations with "Value" at `value`.
    std::vector<float> run (float value, int count)
    {
        // Value is set once before the loop, so every evaluation in a call sees the same input.
        fixture.set (ids::amp, value);
        std::vector<float> outputs;
        for (int i = 0; i < count; ++i)
            outputs.push_back (instance->getNextValue (rate));
        return outputs;
    }

    test::SourceFixture fixture { description };
    std::unique_ptr<ModulationSource::Instance> instance;
    // Refers into the instance, so it is valid only while instance lives.
    ControlState& state;
};

TEST_F (ControlInstanceTest, WithNothingElseSetTheOutputIsHalfTheValueAtOnce)
{
    // With no smoothing, delay or loop, every output is half the value from the first evaluation:
    // 1 gives 0.5 and -0.4 gives -0.2.
    for (const auto value : { 1.0f, -0.4f, 0.0f, -1.0f })
        for (const auto output : run (value, 3))
            EXPECT_FLOAT_EQ (output, value * 0.5f) << value;
}

TEST_F (ControlInstanceTest, SmoothingGlidesThroughTwoEqualStages)
{
    struct Case
    {
        const char* name;
        float slant;
        float riseCoefficient, fallCoefficient;
    };

    const Case cases[] = {
        { "slant 0", 0.0f, 6.284f / 750.0f, 6.284f / 750.0f },
        { "slant -100 %", -1.0f, 1.0f, 6.284f / 1500.0f },
        { "slant +100 %", 1.0f, 6.284f / 1500.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::SourceFixture f (description);
        // A fresh fixture for each case, so the instance is built with this slant already set.
        f.set (ids::smooth, 1.0f);
        f.set (ids::skew, c.slant);
        auto fresh = f.makeInstance();
        auto& s = dynamic_cast<Processor::Instance&> (*fresh).state;

        // From 0 up to 0.5: both stages rise with the rise coefficient.
        f.set (ids::amp, 1.0f);
        const auto first = fresh->getNextValue (rate);
        for (const auto* k : { &s.stage1Coefficients, &s.stage2Coefficients })
        {
            EXPECT_NEAR (k->rise, c.riseCoefficient, 1.0e-6f);
            EXPECT_NEAR (k->fall, c.fallCoefficient, 1.0e-6f);
        }
        // From rest, the first stage moves by 0.5 x k and the second by k times that, giving
        // 0.5k². With slant -100 %, k is 1 and the first output is already 0.5.
        EXPECT_NEAR (first, 0.5f * c.riseCoefficient * c.riseCoefficient, 1.0e-7f);

        float output = first;
        // 7500 evaluations are 10 s, long enough to settle within 0.001.
        for (int i = 0; i < 7500; ++i)
            output = fresh->getNextValue (rate);
        EXPECT_NEAR (output, 0.5f, 1.0e-3f);

        // Back down to 0 with the fall coefficient.
        f.set (ids::amp, 0.0f);
        const auto fallen = fresh->getNextValue (rate);
        // Both stages sit at about the output, so one falling step removes about kf² of the gap to
        // 0.
        EXPECT_NEAR (fallen, output - (output - 0.0f) * c.fallCoefficient * c.fallCoefficient, 1.0e-5f);
    }
}

TEST_F (ControlInstanceTest, DelayLagsBehindByWholeAndFractionalEvaluations)
{
    // 2 s at 750 evaluations per second.
    fixture.set (ids::delay, 2.0f);
    // Ten evaluations at 0 before the step to 1, so the step's arrival is measured from a known
    // rest.
    run (0.0f, 10);
    const auto outputs = run (1.0f, 1600);
    // 2 s x 750 = 1500 evaluations of lag. Outputs 0 to 1498 stay at 0 and from 1500 on they are
    // 0.5; 1499 is not checked.
    for (int i = 0; i < 1499; ++i)
        ASSERT_NEAR (outputs[(size_t) i], 0.0f, 1.0e-3f) << i;
    for (int i = 1500; i < 1600; ++i)
        ASSERT_NEAR (outputs[(size_t) i], 0.5f, 1.0e-3f) << i;

    // Half an evaluation: the mean of the current and the previous input.
    fixture.set (ids::delay, 0.5f / rate);
    const float values[] = { 0.2f, 0.8f, -0.4f, -1.0f, 1.0f };
    float previous = -1.0f;
    // Two evaluations at -1, so the first comparison has -1 as its previous input.
    run (previous, 2);
    for (const auto value : values)
    {
        // For example, 0.2 after -1 gives 0.25 x (0.2 - 1) = -0.2: the mean, halved like every
        // output.
        EXPECT_NEAR (run (value, 1)[0], 0.25f * (value + previous), 1.0e-4f) << value;
        previous = value;
    }
}

TEST_F (ControlInstanceTest, FullLoopRepeatsTheLastDelayForEver)
{
    fixture.set (ids::delay, 1.0f);

    // A second of movement is recorded; then the loop closes and Value goes on changing.
    std::vector<float> outputs;
    for (int i = 0; i < 750; ++i)
        outputs.push_back (run (std::sin ((float) i * 0.05f), 1)[0]);
    // From here the loop is at 100 %, while Value keeps alternating between 1 and -1.
    fixture.set (ids::loop, 1.0f);
    for (int i = 0; i < 3000; ++i)
        outputs.push_back (run (i % 2 == 0 ? 1.0f : -1.0f, 1)[0]);

    // From then on the output repeats what the ring held. The feedback takes the value read one
    // evaluation before, so a loop lasts the delay and one evaluation.
    constexpr size_t loopLength = 751;
    // Checking starts one full loop after it closed, at 750 + 751.
    float largest = 0.0f;
    for (size_t i = 750 + loopLength; i < outputs.size(); ++i)
    {
        ASSERT_NEAR (outputs[i], outputs[i - loopLength], 2.0e-3f) << i;
        largest = std::max (largest, std::abs (outputs[i]));
    }
    EXPECT_GT (largest, 0.4f) << "the loop lost the movement";
}

TEST_F (ControlInstanceTest, ActivationSwitchesOnlyTheReaders)
{
    fixture.set (ids::smooth, 1.0f);
    // 100 evaluations at 1 with 1 s of smoothing leave stage2 far below its 0.5 target, so a later
    // rise is visible.
    run (1.0f, 100);
    const auto ring = std::vector<float> (state.ring.begin(), state.ring.end());
    const auto stage2 = state.stage2;
    auto& amp = dynamic_cast<ModulatedParameter&> (fixture.parameter (ids::amp));
    const auto active = amp.getNumActiveReaders();

    // Deactivating drops one active reader from each of the five parameters.
    instance->setActive (false);
    EXPECT_EQ (amp.getNumActiveReaders(), active - 1);
    for (const auto* id : { &ids::delay, &ids::smooth, &ids::skew, &ids::loop })
        EXPECT_EQ (dynamic_cast<ModulatedParameter&> (fixture.parameter (*id)).getNumActiveReaders(), active - 1);

    instance->setActive (true);
    EXPECT_EQ (amp.getNumActiveReaders(), active);
    // The switch leaves the ring and the stages as they were.
    EXPECT_EQ (std::vector<float> (state.ring.begin(), state.ring.end()), ring);
    EXPECT_EQ (state.stage2, stage2);
    // The next output rises above the saved stage2, so smoothing continues from where it stopped.
    EXPECT_GT (run (1.0f, 1)[0], stage2);
}

TEST_F (ControlInstanceTest, EvaluationsDoNotAllocate)
{
    fixture.set (ids::smooth, 0.5f);
    fixture.set (ids::delay, 3.0f);
    fixture.set (ids::loop, 0.5f);
    fixture.set (ids::amp, 0.7f);
    float sum = 0.0f;
    // 5000 evaluations through smoothing, a 3 s delay and a half loop, with no heap allocation
    // allowed during them.
    EXPECT_NO_ALLOCATION (for (int i = 0; i < 5000; ++i) sum += instance->getNextValue (rate));
    // Accumulating keeps every result in use and lets the test reject a NaN or infinite one.
    EXPECT_TRUE (std::isfinite (sum));
}

} // namespace
} // namespace tep::control
