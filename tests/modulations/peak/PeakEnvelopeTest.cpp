/*
 * Tests the peak envelope at three levels. computeSettings turns parameter values, a step rate and
 * a minimum step count into per-step increments, a delay, a cycle length and repeats. shapeLevel
 * maps a linear level onto a curve chosen by ease. stepEnvelope advances an EnvelopeState through
 * its stages one step at a time. The state-machine cases feed trigger patterns through the step
 * helper, which also counts contours, and then read the state's fields. Random outcomes are
 * steered by seeding EnvelopeState so that its next draw is a chosen value.
 */
#include <gtest/gtest.h>

#include "model/RandomSeed.h"
#include "modulations/peak/PeakEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <vector>

namespace tep::peak
{
namespace
{

TEST (PeakEnvelope, Settings)
{
    struct Case
    {
        const char* name;
        ParameterValues values;
        float rate, minimumSteps;
        float riseStep, fallStep, delaySteps, cycleSteps;
        int32_t repeats;
    };

    // Starts from a default ParameterValues and applies only the lambda's changes, so each case
    // names just what it varies.
    const auto with = [] (auto change) {
        ParameterValues v;
        change (v);
        return v;
    };

    // k = m / max (amplitude, 0.001): below 0.001 it is 999.99994 (m = 1) or 1999.9999 (m = 2); a
    // length L under 2k becomes L^2 / (4k) + k.
    const Case cases[] = {
        { "m = 1 below amplitude 0.001", with ([] (auto& v) { v.time = 0.0f; v.amplitude = 0.0005f; }), 750.0f, 1.0f,
          1.0f / 999.99994f, -1.0f / 999.99994f, 0.0f, 2.0f * 999.99994f * 0.0005f, 1 },
        { "m = 2 below amplitude 0.001", with ([] (auto& v) { v.time = 0.0f; v.amplitude = 0.0f; }), 750.0f, 2.0f,
          1.0f / 1999.9999f, -1.0f / 1999.9999f, 0.0f, 0.0f, 1 },
        { "both sides under the floor: 0.75 gives 0.75^2 / 4 + 1", with ([] (auto& v) { v.time = 0.002f; }), 750.0f,
          1.0f, 1.0f / 1.140625f, -1.0f / 1.140625f, 0.0f, 2.28125f, 1 },
        { "a floored fall is taken from the long rise", with ([] (auto& v) { v.time = 0.1f; v.slant = 0.99f; }),
          750.0f, 1.0f, 1.0f / 73.964844f, -1.0f / 1.0351562f, 0.0f, 75.0f, 1 },
        { "a rise of exactly 2k is not compensated", with ([] (auto& v) { v.time = 0.5f; v.slant = 1.0f; }), 4.0f, 1.0f,
          0.5f, -1.0f, 0.0f, 3.0f, 1 },
        { "repeats, delay and amplitude", with ([] (auto& v) {
              // The expected values divide by the four repeats: 2 s at 750 is 1500 steps, so 375 a
              // contour and 187.5 each way; the 3 s delay is 2250 steps, so 562.5.
              v.time = 2.0f;
              v.repeats = 4.0f;
              v.amplitude = 0.5f;
              v.delay = 3.0f;
          }),
          750.0f, 1.0f, 1.0f / 187.5f, -1.0f / 187.5f, 562.5f, 3000.0f, 4 },
        { "repeats truncated", with ([] (auto& v) { v.repeats = 2.7f; }), 100.0f, 1.0f, 0.04f, -0.04f, 0.0f, 100.0f, 2 },
    };

    // Traced for the exact-2k case: 0.5 s at 4 steps per second is 2 steps, all rising at slant 1,
    // so riseStep is 1/2. The empty fall is floored to 0^2/4 + 1 = 1 step, giving fallStep −1 and
    // a cycle of 3. In the floored-fall case the cycle stays 0.1 x 750 = 75, since 73.964844 +
    // 1.0351562 = 75. Repeats 2.7 truncate to 2.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto e = computeSettings (c.values, c.rate, c.minimumSteps);
        EXPECT_FLOAT_EQ (e.riseStep, c.riseStep);
        EXPECT_FLOAT_EQ (e.fallStep, c.fallStep);
        EXPECT_FLOAT_EQ (e.delaySteps, c.delaySteps);
        EXPECT_FLOAT_EQ (e.cycleSteps, c.cycleSteps);
        EXPECT_EQ (e.repeats, c.repeats);
        // The peak is the amplitude unchanged, and shape maps ease −1..1 onto 0..1, so ease 0
        // gives 0.5.
        EXPECT_EQ (e.peak, c.values.amplitude);
        EXPECT_EQ (e.shape, 0.5f * c.values.ease + 0.5f);
    }

    // The floor constant itself, as single-precision arithmetic gives it.
    EXPECT_EQ (1.0f / std::max (0.0005f, 0.001f), 999.99994f);
    EXPECT_EQ (2.0f / std::max (0.0f, 0.001f), 1999.9999f);
}

TEST (PeakEnvelope, ShapeCurves)
{
    struct Curve
    {
        const char* name;
        float ease;
        std::function<float (float)> f;
    };

    // The five exact curves sit at ease −1, −0.5, 0, 0.5 and 1; ease −0.75 falls between the first
    // two.
    const Curve curves[] = {
        { "ease -1: x^9", -1.0f, [] (float x) { return std::pow (x, 9.0f); } },
        { "ease -0.5: 3x^2 - 2x^3", -0.5f, [] (float x) { return 3 * x * x - 2 * x * x * x; } },
        { "ease 0: x", 0.0f, [] (float x) { return x; } },
        { "ease +0.5: 3x(1 - x)^2 + x^3", 0.5f, [] (float x) { return 3 * x * (1 - x) * (1 - x) + x * x * x; } },
        { "ease +1: 1 - (1 - x)^3", 1.0f, [] (float x) { return 1 - (1 - x) * (1 - x) * (1 - x); } },
        // Between the first two points: a = 0, b = 0.5, so 0.5 B + 0.5 B^3 with B = 1.5 (1 - x) x^2 + x^3.
        { "ease -0.75: between x^9 and the S", -0.75f,
          [] (float x) {
              const auto b = 1.5f * (1 - x) * x * x + x * x * x;
              return 0.5f * b + 0.5f * b * b * b;
          } },
    };

    for (const auto& c : curves)
        for (const auto peak : { 1.0f, 0.5f })
            for (const auto x : { 0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f })
            {
                SCOPED_TRACE (c.name);
                // shapeLevel receives the level and the peak, so the curve is read at level / peak
                // and scaled back by the peak. For example, x 0.5 at peak 0.5 passes level 0.25
                // and expects f(0.5) x 0.5.
                EXPECT_NEAR (shapeLevel (x * peak, peak, 0.5f * c.ease + 0.5f), c.f (x) * peak, 1.0e-6f)
                    << "x " << x << ", peak " << peak;
            }

    // A shape outside 0..1 reads an end of the table.
    EXPECT_FLOAT_EQ (shapeLevel (0.5f, 1.0f, 1.5f), 0.875f);
    // Shape 1.5 gave 0.875, which is the ease +1 curve 1 − 0.5^3 at 0.5. Shape −0.5 likewise gives
    // the ease −1 curve, x^9.
    EXPECT_FLOAT_EQ (shapeLevel (0.5f, 1.0f, -0.5f), std::pow (0.5f, 9.0f));
}

// Steps with the trigger as the pattern says (one entry per step, the last repeated), counting
// the contours started (entries into the rising stage).
struct Run
{
    std::vector<float> outputs;
    int contours = 0;
};

Run step (EnvelopeState& s, EnvelopeSettings e, const std::vector<bool>& trigger, int count)
{
    Run run;
    for (int i = 0; i < count; ++i)
    {
        // The settings arrive by value, so the trigger can be set on each step without touching
        // the caller's copy.
        e.trigger = trigger[(size_t) std::min (i, (int) trigger.size() - 1)];
        const auto before = s.stage;
        run.outputs.push_back (stepEnvelope (s, e));
        // Compares against the stage before this step, so a contour restarted while already rising
        // adds no count.
        if (s.stage == Stage::rising && before != Stage::rising)
            ++run.contours;
    }
    return run;
}

// 100 steps per second, 0.4 s at full amplitude: rises and falls of 20 steps (0.05 per step).
EnvelopeSettings settings (std::function<void (ParameterValues&)> change = {})
{
    ParameterValues v;
    v.time = 0.4f;
    if (change)
        change (v);
    // Minimum steps 1 at amplitude 1 put the floor at 2k = 2 steps, far under the 20-step sides,
    // so no compensation applies.
    return computeSettings (v, 100.0f, 1.0f);
}

// Builds `on` true entries followed by `off` false ones; since step repeats the last entry, the
// trigger stays off after the pattern.
std::vector<bool> pulse (int on, int off = 1)
{
    std::vector<bool> pattern ((size_t) on, true);
    pattern.resize ((size_t) (on + off), false);
    return pattern;
}

TEST (PeakEnvelope, StateMachine)
{
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };

    const Case cases[] = {
        { "delay 0 and chance 1: the shaped rise step comes first",
          [] {
              EnvelopeState s (1);
              const auto e = settings ([] (auto& v) { v.ease = 0.5f; });
              const auto r = step (s, e, { true }, 1);
              EXPECT_EQ (s.stage, Stage::rising);
              // The level is linear, 0.05 after one step, while the output is shaped: ease 0.5 is
              // shape 0.75.
              EXPECT_FLOAT_EQ (s.level, 0.05f);
              EXPECT_EQ (r.outputs[0], shapeLevel (e.riseStep, 1.0f, 0.75f));
          } },
        { "a fresh envelope rests at 0", [] {
              EnvelopeState s (1);
              const auto r = step (s, settings(), { false }, 100);
              EXPECT_EQ (r.outputs, std::vector<float> (100, 0.0f));
              // The seed is unchanged, so no random draw is made while resting without a trigger.
              EXPECT_EQ (s.randomState, 1u) << "it drew";
          } },
        { "a trigger held on gives one contour", [] {
              EnvelopeState s (1);
              const auto r = step (s, settings(), { true }, 300);
              EXPECT_EQ (r.contours, 1);
              EXPECT_FLOAT_EQ (*std::max_element (r.outputs.begin(), r.outputs.end()), 1.0f);
              // Rise and fall take 20 steps each, so from step 45 on the output stays 0 although
              // the trigger is still on. Without hold, a held trigger does not start a second
              // contour.
              EXPECT_EQ (std::vector<float> (r.outputs.begin() + 45, r.outputs.end()), std::vector<float> (255, 0.0f));
              EXPECT_EQ (s.stage, Stage::resting);
          } },
        { "hold keeps the amplitude and the release falls from that very step", [] {
              EnvelopeState s (1);
              const auto r = step (s, settings ([] (auto& v) { v.hold = true; }), pulse (60, 30), 90);
              // The 20th step (index 19) reaches 1. The trigger drops at index 60, and that very
              // output is already one fall step lower at 0.95.
              for (int i = 19; i < 60; ++i)
                  EXPECT_FLOAT_EQ (r.outputs[(size_t) i], 1.0f) << i;
              EXPECT_EQ (s.stage, Stage::resting);
              EXPECT_FLOAT_EQ (r.outputs[60], 0.95f);
              EXPECT_FLOAT_EQ (r.outputs[61], 0.9f);
          } },
        { "a release mid-rise falls from the level reached", [] {
              EnvelopeState s (1);
              const auto r = step (s, settings ([] (auto& v) { v.hold = true; }), pulse (10, 30), 12);
              // Ten rise steps reach 0.5 at index 9, and the fall starts at 0.45 on the step the
              // trigger drops.
              EXPECT_FLOAT_EQ (r.outputs[9], 0.5f);
              EXPECT_FLOAT_EQ (r.outputs[10], 0.45f);
              EXPECT_FLOAT_EQ (r.outputs[11], 0.4f);
          } },
        { "while holding, the level follows a lower amplitude", [] {
              EnvelopeState s (1);
              auto e = settings ([] (auto& v) { v.hold = true; });
              step (s, e, { true }, 30);
              // After 30 steps the envelope holds at 1. Lowering the peak moves the next output
              // straight to it without leaving holding.
              e.peak = 0.6f;
              EXPECT_FLOAT_EQ (step (s, e, { true }, 1).outputs[0], 0.6f);
              EXPECT_EQ (s.stage, Stage::holding);
          } },
        { "repeats 3 run three times; only the first draw is tested", [] {
              EnvelopeState s (1);
              auto e = settings ([] (auto& v) { v.repeats = 3.0f; });
              auto r = step (s, e, { true }, 1);
              e.chance = 0.0f; // the later repetitions run whatever they draw
              const auto rest = step (s, e, { false }, 200);
              // One trigger yields three contours. lastDrawPassed being false shows the later
              // repetitions drew, failed and still ran.
              EXPECT_EQ (r.contours + rest.contours, 3);
              EXPECT_FALSE (s.lastDrawPassed);
              EXPECT_EQ (s.stage, Stage::resting);
              EXPECT_EQ (rest.outputs.back(), 0.0f);
          } },
        { "a rising edge during a contour restarts the delay and keeps the level", [] {
              EnvelopeState s (1);
              const auto e = settings ([] (auto& v) { v.delay = 0.1f; }); // 10 steps
              // The single true step starts the 10-step delay, and by the 16th step the contour is
              // rising.
              step (s, e, pulse (1, 15), 16);
              ASSERT_EQ (s.stage, Stage::rising);
              const auto level = s.level;
              step (s, e, { true }, 1);
              // The new rising edge restarts the delay, whose counter reads 1 after this one step,
              // and advances repeatIndex. Meanwhile the level still moves up by one riseStep and
              // the stage stays rising.
              EXPECT_EQ (s.delayCounter, 1.0f);
              EXPECT_EQ (s.repeatIndex, 1);
              EXPECT_EQ (s.stage, Stage::rising);
              EXPECT_FLOAT_EQ (s.level, level + e.riseStep);
          } },
        { "a failed draw leaves the output at 0", [] {
              EnvelopeState s (1);
              const auto r = step (s, settings ([] (auto& v) { v.chance = 0.0f; }), pulse (1, 100), 101);
              EXPECT_EQ (r.outputs, std::vector<float> (101, 0.0f));
              // The failed draw leaves the delay counter at minus infinity, and the output stays 0
              // for the 100 steps that follow.
              EXPECT_EQ (s.delayCounter, -std::numeric_limits<float>::infinity());
          } },
        { "infinite repeat starts from idle by itself", [] {
              EnvelopeState s (1);
              const auto r = step (s, settings ([] (auto& v) { v.infiniteRepeat = true; }), { false }, 400);
              // Without any trigger, the very first step rises by 0.05, and a 40-step cycle over
              // 400 steps gives 10 contours.
              EXPECT_FLOAT_EQ (r.outputs[0], 0.05f);
              EXPECT_EQ (r.contours, 10); // one every 40 steps
          } },
        { "infinite repeat: a failed draw waits a whole cycle", [] {
              EnvelopeState s (1);
              const auto e = settings ([] (auto& v) {
                  v.infiniteRepeat = true;
                  v.chance = 0.0f;
              });
              std::vector<int> draws;
              // A change in randomState marks a draw. The draws fall every 40 steps, one rise plus
              // one fall, even though no contour runs.
              for (int i = 0; i < 200; ++i)
              {
                  const auto state = s.randomState;
                  EXPECT_EQ (stepEnvelope (s, e), 0.0f);
                  if (s.randomState != state)
                      draws.push_back (i);
              }
              EXPECT_EQ (draws, (std::vector<int> { 0, 40, 80, 120, 160 }));
          } },
        { "amplitude 0 outputs 0", [] {
              EnvelopeState s (1);
              const auto r = step (s, settings ([] (auto& v) {
                                       v.amplitude = 0.0f;
                                       v.infiniteRepeat = true;
                                   }),
                                   pulse (50, 50), 500);
              // Zero amplitude keeps every output at 0, even with trigger pulses and infinite
              // repeats.
              EXPECT_EQ (r.outputs, std::vector<float> (500, 0.0f));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.run();
    }
}

TEST (PeakEnvelope, TimeZeroTakesAboutTheMinimumStepsEachWay)
{
    for (const auto m : { 1.0f, 2.0f, 4.0f })
    {
        SCOPED_TRACE (m);
        ParameterValues v;
        v.time = 0.0f;
        const auto e = computeSettings (v, 750.0f, m);
        EXPECT_FLOAT_EQ (e.riseStep, 1.0f / m);
        EXPECT_FLOAT_EQ (e.fallStep, -1.0f / m);

        EnvelopeState s (1);
        const auto r = step (s, e, { true }, 20);
        // At time 0 each side takes m steps: m positive rising values up to 1, then m − 1 positive
        // falling ones before 0. For m = 2 that is 0.5, 1, 0.5, then 0, giving 3 = 2m − 1.
        EXPECT_EQ (std::count_if (r.outputs.begin(), r.outputs.end(), [] (float y) { return y > 0.0f; }), 2 * (int) m - 1);
    }
}

// The states whose next draws are the given values, found by inverting the generator's step.
TEST (PeakEnvelope, ChanceOneAlwaysPassesAndZeroNeverDoes)
{
    struct Case
    {
        uint32_t nextDraw;
        float chance;
        bool passes;
    };

    // The results agree with a draw passing when it is below chance x 2^32. With 0.5, 2147483647
    // passes and 2147483648 does not. A zero draw passes at any chance above 0 but not at 0.
    const Case cases[] = {
        { 4294967295u, 1.0f, true },  { 4294967168u, 1.0f, true }, { 0u, 0.0f, false },
        { 2147483647u, 0.5f, true },  { 2147483648u, 0.5f, false }, { 0u, 1.0e-9f, true },
        { 4294967295u, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.nextDraw) + " against " + std::to_string (c.chance));
        const auto inverse = 4276115653u; // 1664525 x 4276115653 = 1 modulo 2^32
        ASSERT_EQ (1664525u * inverse, 1u);
        // Subtracting 1013904223 and multiplying by the inverse undoes one multiply-and-add step
        // of the generator, so the seeded state's next draw is c.nextDraw; the ASSERT below checks
        // this.
        EnvelopeState s ((c.nextDraw - 1013904223u) * inverse);
        ASSERT_EQ (nextRandom (s.randomState), c.nextDraw);

        // lastDrawPassed records the one draw made on this single triggered step.
        const auto r = step (s, settings ([&] (auto& v) { v.chance = c.chance; }), { true }, 1);
        EXPECT_EQ (s.lastDrawPassed, c.passes);
        EXPECT_EQ (r.contours, c.passes ? 1 : 0);
    }
}

} // namespace
} // namespace tep::peak
