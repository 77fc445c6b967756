/*
 * Checks the agitation generator in three stages. computeConstants turns parameter values and an
 * evaluation rate into per-step constants, seedGenerator makes six draws from a seed to set the
 * direction, phase, start, target and jitter factor, and stepGenerator advances one evaluation and
 * returns the output. runSteps cuts a run into steps by watching the generator's state, because
 * that state changes only when draws are made at the start of a new step. The last tests check the
 * edge cases: a frequency of 0, and stopping a generator and starting it again.
 */
#include <gtest/gtest.h>

#include "modulations/agitation/AgitationGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tep::agitation
{
namespace
{

// The period is rate / frequency in evaluations. The default period of 3000 is 4 s at this rate,
// and 200 Hz gives 750 / 200 = 3.75.
constexpr float rate = 750.0f; // evaluations per second at 48 kHz
constexpr uint32_t someSeed = 0x12345678u;

TEST (AgitationGenerator, Constants)
{
    struct Case
    {
        const char* name;
        ParameterValues values;
        float period, halfAmplitude, easeExponent, cyclicityExponent, upFraction;
    };

    constexpr auto infinity = std::numeric_limits<float>::infinity();
    // Starts from the default ParameterValues and changes one field, so each case differs from the
    // defaults in that field only.
    const auto with = [] (auto change) {
        ParameterValues v;
        change (v);
        return v;
    };

    // halfAmplitude is amp / 2 (0.3 gives 0.15) and upFraction is (1 + slant) / 2 (0.6 gives 0.8).
    // The ease exponents listed fit (1 - ease)^2 for ease of 0 or more and 1 / (1 + ease)^2 below
    // 0, so that +100 % gives 0 and -100 % gives infinity.
    const Case cases[] = {
        { "defaults: a rise and a fall in 4 s", {}, 3000.0f, 0.5f, 1.0f, 1.0f, 0.5f },
        { "amplitude 30 %", with ([] (auto& v) { v.amp = 0.3f; }), 3000.0f, 0.15f, 1.0f, 1.0f, 0.5f },
        { "ease +50 %", with ([] (auto& v) { v.ease = 0.5f; }), 3000.0f, 0.5f, 0.25f, 1.0f, 0.5f },
        { "ease +100 % jumps", with ([] (auto& v) { v.ease = 1.0f; }), 3000.0f, 0.5f, 0.0f, 1.0f, 0.5f },
        { "ease -50 %", with ([] (auto& v) { v.ease = -0.5f; }), 3000.0f, 0.5f, 4.0f, 1.0f, 0.5f },
        { "ease -100 % holds", with ([] (auto& v) { v.ease = -1.0f; }), 3000.0f, 0.5f, infinity, 1.0f, 0.5f },
        { "cyclicity 75 %", with ([] (auto& v) { v.periodicity = 0.75f; }), 3000.0f, 0.5f, 1.0f, 0.125f, 0.5f },
        { "cyclicity 100 %", with ([] (auto& v) { v.periodicity = 1.0f; }), 3000.0f, 0.5f, 1.0f, 0.0f, 0.5f },
        { "slant -100 %", with ([] (auto& v) { v.slant = -1.0f; }), 3000.0f, 0.5f, 1.0f, 1.0f, 0.0f },
        { "slant +60 %", with ([] (auto& v) { v.slant = 0.6f; }), 3000.0f, 0.5f, 1.0f, 1.0f, 0.8f },
        { "200 Hz", with ([] (auto& v) { v.freq = 200.0f; }), 3.75f, 0.5f, 1.0f, 1.0f, 0.5f },
        { "0 Hz: a period of 7.5e13", with ([] (auto& v) { v.freq = 0.0f; }), 7.5e13f, 0.5f, 1.0f, 1.0f, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto k = computeConstants (c.values, rate);
        EXPECT_FLOAT_EQ (k.period, c.period);
        EXPECT_FLOAT_EQ (k.halfAmplitude, c.halfAmplitude);
        EXPECT_FLOAT_EQ (k.easeExponent, c.easeExponent);
        EXPECT_FLOAT_EQ (k.cyclicityExponent, c.cyclicityExponent);
        EXPECT_FLOAT_EQ (k.upFraction, c.upFraction);
        // jitter and run pass into the constants unchanged.
        EXPECT_EQ (k.jitter, c.values.jitter);
        EXPECT_EQ (k.run, c.values.run);
    }
}

// The draws r1 ... r6 of the seed, worked out by hand: r(k + 1) = r(k) x 1664525 + 1013904223 mod
// 2^32, the fractions r / 2^32, the bent draws u^0.125 (cyclicity 75 %) and the jitter factor
// 1 + 0.5 x (r6 as signed) / 2^31.
TEST (AgitationGenerator, SeedingTakesSixDraws)
{
    struct Case
    {
        uint32_t seed;
        bool direction;
        uint32_t phase;
        // start and target are in -1..1, before the half amplitude scales them.
        float start, target, jitterFactor;
        uint32_t state;
    };

    // Slant 0.2 gives an upFraction of 0.6, which is the threshold for r1. For the first seed the
    // jitter factor is 1 + 0.5 x (-492145858 / 2^31) = 1 - 0.1146 = 0.8854.
    const Case cases[] = {
        // r1 = 1967335287 (0.458 < 0.6: rising), r2 = 3442499178, r3 = 635173569 (0.1479^0.125 =
        // 0.78748), r5 = 2229145243 (0.5190^0.125 = 0.92129), r6 = 3802821438 (-492145858 signed).
        { 0x12345678u, false, 3442499178u, -0.574967384f, 0.842584014f, 0.885413349f, 3802821438u },
        // r1 = 4257646975 (0.991 > 0.6: falling), r2 = 2813561042, r3 = 2777846281, r5 = 42323235,
        // r6 = 3043053606 (-1251913690 signed).
        { 100000u, true, 2813561042u, 0.89397192f, -0.122618914f, 0.708516121f, 3043053606u },
    };

    ParameterValues values;
    values.slant = 0.2f;
    values.periodicity = 0.75f;
    values.jitter = 0.5f;
    const auto constants = computeConstants (values, 1000.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seed);
        Generator g;
        // Cleared first, so that the later check shows seeding sets running itself.
        g.running = false;
        seedGenerator (g, c.seed, constants);
        EXPECT_EQ (g.direction, c.direction);
        EXPECT_EQ (g.phase, c.phase);
        EXPECT_FLOAT_EQ (g.start, c.start);
        EXPECT_FLOAT_EQ (g.target, c.target);
        EXPECT_FLOAT_EQ (g.jitterFactor, c.jitterFactor);
        // After seeding, the state is the sixth draw, so the next step's draws continue from r6.
        EXPECT_EQ (g.state, c.state);
        EXPECT_TRUE (g.running);
    }
}

// One step of a run: where it went and how many evaluations it took.
struct Step
{
    float start, target;
    int length;
    std::vector<float> outputs;
    // Uses >=, so a step whose start equals its target counts as rising.
    bool rising() const { return target >= start; }
};

// Runs a seeded generator and cuts its output into steps; the first (entered at a random
// phase) and the last (unfinished) are left out.
std::vector<Step> runSteps (const ParameterValues& values, int evaluations, uint32_t seed = someSeed)
{
    const auto constants = computeConstants (values, rate);
    Generator g;
    seedGenerator (g, seed, constants);

    std::vector<Step> steps;
    // This placeholder is replaced and never stored, because the first change of state discards
    // the partial step that ran from the random seeded phase.
    Step current { g.start, g.target, 0, {} };
    bool first = true;
    for (int i = 0; i < evaluations; ++i)
    {
        const auto state = g.state;
        const auto output = stepGenerator (g, constants);
        // The step's start and target are read only after this evaluation, so they describe the
        // step that has just begun.
        if (g.state != state) // two draws: a new step began with this evaluation
        {
            if (! first)
                steps.push_back (current);
            first = false;
            current = { g.start, g.target, 0, {} };
        }
        current.outputs.push_back (output);
        ++current.length;
    }
    // The step in progress when the loop ends is never pushed, so every step returned is complete.
    return steps;
}

TEST (AgitationGenerator, ParametersShapeTheSteps)
{
    struct Case
    {
        const char* name;
        std::function<void (ParameterValues&)> change;
        std::function<void (const std::vector<Step>&)> expect;
    };

    // 2^32 / length is truncated, so a step may take one evaluation more than its nominal length.
    const auto lasts = [] (const Step& s, int nominal) { return s.length == nominal || s.length == nominal + 1; };

    const Case cases[] = {
        { "defaults: steps of 1500 evaluations, anywhere within +-0.5", [] (ParameterValues&) {},
          [&] (const std::vector<Step>& steps) {
              // 100000 evaluations at 1500 per step give about 66 steps, so 60 leaves room for the
              // two steps that are dropped.
              ASSERT_GE (steps.size(), 60u);
              float lowest = 1.0f, highest = -1.0f;
              for (const auto& s : steps)
              {
                  EXPECT_TRUE (lasts (s, 1500)) << s.length;
                  for (size_t i = 0; i < s.outputs.size(); ++i)
                  {
                      EXPECT_LE (std::abs (s.outputs[i]), 0.5f);
                      if (i > 0) // a smooth, monotonic move to the target
                      {
                          EXPECT_TRUE (s.rising() ? s.outputs[i] >= s.outputs[i - 1] : s.outputs[i] <= s.outputs[i - 1]);
                      }
                  }
                  // At the end of a step the output has reached the target times the half
                  // amplitude of 0.5.
                  EXPECT_NEAR (s.outputs.back(), s.target * 0.5f, 1.0e-5f);
                  lowest = std::min (lowest, s.target);
                  highest = std::max (highest, s.target);
              }
              // The targets must spread over nearly all of -1..1, not cluster in one place.
              EXPECT_LT (lowest, -0.8f);
              EXPECT_GT (highest, 0.8f);
          } },
        { "cyclicity 100 %: targets +1 and -1 in turn", [] (ParameterValues& v) { v.periodicity = 1.0f; },
          [] (const std::vector<Step>& steps) {
              ASSERT_GE (steps.size(), 60u);
              for (size_t i = 1; i < steps.size(); ++i)
              {
                  // Cyclicity 100 % gives a cyclicity exponent of 0, which bends every draw to an
                  // extreme, so the direction alone picks +1 or -1.
                  EXPECT_EQ (std::abs (steps[i].target), 1.0f);
                  EXPECT_EQ (steps[i].target, -steps[i - 1].target);
              }
          } },
        // A draw towards the high end may still land lower: two falls can follow each other.
        { "slant -100 %: rises of 2, falls of 2998", [] (ParameterValues& v) { v.slant = -1.0f; },
          [&] (const std::vector<Step>& steps) {
              // Each rise and fall pair takes 3000 evaluations, so 100000 evaluations hold about
              // 33 pairs, roughly 66 steps.
              ASSERT_GE (steps.size(), 40u);
              for (const auto& s : steps)
                  EXPECT_TRUE (s.rising() ? s.length == 2 : lasts (s, 2998)) << s.rising() << " " << s.length;
          } },
        { "slant +100 %: rises of 2998, falls of 2", [] (ParameterValues& v) { v.slant = 1.0f; },
          [&] (const std::vector<Step>& steps) {
              ASSERT_GE (steps.size(), 40u);
              for (const auto& s : steps)
                  EXPECT_TRUE (s.rising() ? lasts (s, 2998) : s.length == 2) << s.rising() << " " << s.length;
          } },
        { "ease +100 %: at the target from the step's start", [] (ParameterValues& v) { v.ease = 1.0f; },
          [] (const std::vector<Step>& steps) {
              for (const auto& s : steps)
                  for (const auto output : s.outputs)
                      EXPECT_FLOAT_EQ (output, s.target * 0.5f);
          } },
        { "ease -100 %: at the start until the step ends", [] (ParameterValues& v) { v.ease = -1.0f; },
          [] (const std::vector<Step>& steps) {
              for (const auto& s : steps)
                  for (const auto output : s.outputs)
                      EXPECT_EQ (output, s.start * 0.5f);
          } },
        { "jitter 100 %: from 2 up to twice the nominal length", [] (ParameterValues& v) { v.jitter = 1.0f; },
          [] (const std::vector<Step>& steps) {
              // With full jitter a step lasts between 2 and 2 x 1500 evaluations, plus one for
              // truncation, hence the bound of 3001.
              ASSERT_GE (steps.size(), 30u);
              int shortest = 3001, longest = 0;
              for (const auto& s : steps)
              {
                  EXPECT_GE (s.length, 2);
                  EXPECT_LE (s.length, 3001);
                  shortest = std::min (shortest, s.length);
                  longest = std::max (longest, s.length);
              }
              // These bounds show that the jitter actually spreads the lengths towards both ends.
              EXPECT_LT (shortest, 750);
              EXPECT_GT (longest, 2250);
          } },
        { "amplitude 0: silent", [] (ParameterValues& v) { v.amp = 0.0f; },
          [] (const std::vector<Step>& steps) {
              // Steps still begin and make their draws at zero amplitude, so the state changes and
              // steps are found even though every output is 0.
              ASSERT_FALSE (steps.empty());
              for (const auto& s : steps)
                  for (const auto output : s.outputs)
                      EXPECT_EQ (output, 0.0f);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ParameterValues values;
        c.change (values);
        c.expect (runSteps (values, 100000));
    }
}

// A frequency of 0 truncates the phase increment to 0: the generator stands still, without error.
TEST (AgitationGenerator, FrequencyZeroHoldsTheOutput)
{
    ParameterValues values;
    values.freq = 0.0f;
    const auto constants = computeConstants (values, rate);
    Generator g;
    seedGenerator (g, someSeed, constants);
    const auto first = stepGenerator (g, constants);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ (stepGenerator (g, constants), first) << i;
}

TEST (AgitationGenerator, StoppingFinishesTheStepThenHolds)
{
    // Both sets of constants differ only in run, so any change in behaviour below comes from the
    // stop alone.
    const auto running = computeConstants ({}, rate);
    auto stopped = running;
    stopped.run = false;

    Generator g;
    seedGenerator (g, someSeed, running);
    // 100 evaluations, far fewer than a 1500-evaluation step, so the generator is mid-step when it
    // is stopped.
    for (int i = 0; i < 100; ++i)
        stepGenerator (g, running);

    // Switched off mid-step: the step goes on to its target.
    const auto target = g.target;
    const auto state = g.state;
    float output = 0.0f;
    int evaluations = 0;
    // Stepping ends when the state changes, which marks the end of the step. The 2000 cap exceeds
    // one step's length and only guards against a hang.
    while (g.state == state && evaluations < 2000)
    {
        output = stepGenerator (g, stopped);
        ++evaluations;
    }
    ASSERT_LT (evaluations, 2000);
    EXPECT_FALSE (g.running);
    // A stopped generator rests at phase 0 with its start moved onto the target it reached.
    EXPECT_EQ (g.phase, 0u);
    EXPECT_EQ (g.start, target);
    EXPECT_EQ (output, target * 0.5f);

    // It then holds there; the next target, drawn already, waits.
    const auto next = g.target;
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ (stepGenerator (g, stopped), target * 0.5f);
    // The target drawn at the step boundary is kept while the generator is stopped, so no draws
    // are made while it holds.
    EXPECT_EQ (g.target, next);

    // Running again, it sets off from phase 0 towards that target.
    const auto resumed = stepGenerator (g, running);
    EXPECT_TRUE (g.running);
    EXPECT_EQ (g.start, target);
    EXPECT_EQ (g.target, next);
    EXPECT_GT (g.phase, 0u);
    // One evaluation after restarting, the move has barely begun, so the output is still close to
    // the held value.
    EXPECT_NEAR (resumed, target * 0.5f, 0.001f);
}

} // namespace
} // namespace tep::agitation
