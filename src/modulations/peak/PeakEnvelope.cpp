#include "modulations/peak/PeakEnvelope.h"

#include "model/RandomSeed.h"

#include <algorithm>
#include <array>

namespace tep::peak
{

namespace
{
constexpr float noDraw = -std::numeric_limits<float>::infinity();

struct ControlPoints
{
    float a, b;
};

// The inner control values of the five curves the shape selector walks through.
constexpr std::array<ControlPoints, 5> shapeTable { { { 0.0f, 0.0f },
                                                      { 0.0f, 1.0f },
                                                      { 1.0f / 3.0f, 2.0f / 3.0f },
                                                      { 1.0f, 0.0f },
                                                      { 1.0f, 1.0f } } };

// Below 2k a length is raised smoothly so that it never falls under k.
inline float softFloor (float length, float k) noexcept
{
    return length >= 2.0f * k ? length : length * length / (4.0f * k) + k;
}

// One step of the state machine; each member is one of its moves and returns the step's output.
struct Step
{
    EnvelopeState& s;
    const EnvelopeSettings& e;

    float output() const noexcept { return shapeLevel (s.level, e.peak, e.shape); }

    float endRepetition() noexcept
    {
        s.stage = Stage::resting;
        if (s.repeatIndex < e.repeats)
        {
            // The undershoot below 0 in fall steps: the next delay starts with sub-step accuracy.
            s.delayCounter = s.level / e.fallStep;
            ++s.repeatIndex;
        }
        else if (e.infiniteRepeat)
        {
            s.delayCounter = s.level / e.fallStep;
            s.repeatIndex = 1;
        }
        s.level = 0.0f;
        return output();
    }

    float atPeak() noexcept
    {
        if (e.hold && e.trigger)
        {
            s.stage = Stage::holding;
            s.level = e.peak;
            return output();
        }

        // The overshoot above the peak, counted in rise steps, becomes as many fall steps.
        s.stage = Stage::falling;
        s.level = e.peak + e.fallStep * (s.level - e.peak) / e.riseStep;
        return s.level > 0.0f ? output() : endRepetition();
    }

    float peakTest() noexcept { return s.level < e.peak ? output() : atPeak(); }

    float fall() noexcept
    {
        s.level += e.fallStep;
        if (s.level >= e.peak)
            return atPeak();
        if (s.level <= 0.0f)
            return endRepetition();
        return output();
    }

    float continueStage (Stage stage) noexcept
    {
        switch (stage)
        {
            case Stage::falling:
                return fall();
            case Stage::rising:
                s.level += e.riseStep;
                return peakTest();
            case Stage::resting:
            case Stage::holding:
                break;
        }
        return peakTest();
    }

    // The chance draw, with the counter value c of the step that made it.
    float draw (float c, Stage entry) noexcept
    {
        s.randomState = nextRandom (s.randomState);
        // Compared in double: as a float the state rounds up to 2^32 from 4294967168 on, and
        // chance 100 % would then fail.
        const auto passed = (double) s.randomState < (double) e.chance * 4294967296.0;
        s.lastDrawPassed = passed;

        if (s.repeatIndex > 1 || passed)
        {
            s.stage = Stage::rising;
            s.delayCounter = noDraw;
            // The part of a step that the counter overshot the delay is made up.
            s.level += e.riseStep * (c - e.delaySteps);
            s.level += e.riseStep;
            return peakTest();
        }

        // Failed: with infinite repeat the next draw comes one whole cycle later.
        s.delayCounter = e.infiniteRepeat ? c + 1.0f - e.cycleSteps : noDraw;
        return continueStage (entry);
    }
};
} // namespace

EnvelopeSettings computeSettings (const ParameterValues& v, float rate, float minimumSteps) noexcept
{
    // Truncated to the parameter's range 1..16, whatever the caller passes (NaN counts as 1).
    const auto n = v.repeats >= 1.0f ? (int32_t) std::min (v.repeats, 16.0f) : (int32_t) 1;
    const auto repetitions = (float) n;

    const auto steps = v.time * rate;
    const auto rise = (0.5f + 0.5f * v.slant) * steps / repetitions;
    const auto fall = (0.5f - 0.5f * v.slant) * steps / repetitions;

    // The length that makes a rise to the amplitude last minimumSteps steps.
    const auto k = minimumSteps / std::max (v.amplitude, 0.001f);
    const auto flooredRise = softFloor (rise, k);
    const auto flooredFall = softFloor (fall, k);

    // What the floor added to one side is taken from the other, when that one is long enough.
    const auto finalRise = flooredRise > 2.0f * k ? flooredRise + fall - flooredFall : flooredRise;
    const auto finalFall = flooredFall > 2.0f * k ? flooredFall + (rise - flooredRise) : flooredFall;

    EnvelopeSettings e;
    e.trigger = v.trigger;
    e.riseStep = 1.0f / finalRise;
    e.fallStep = -1.0f / finalFall;
    e.delaySteps = v.delay * rate / repetitions;
    e.cycleSteps = ((finalRise + finalFall) * v.amplitude + e.delaySteps) * repetitions;
    e.peak = v.amplitude;
    e.repeats = n;
    e.shape = 0.5f * v.ease + 0.5f;
    e.hold = v.hold;
    e.chance = v.chance;
    e.infiniteRepeat = v.infiniteRepeat;
    return e;
}

float shapeLevel (float level, float peak, float shape) noexcept
{
    ControlPoints p { 1.0f, 1.0f };
    if (! (shape >= 1.0f))
    {
        // Written so that a shape below 0 (or NaN) reads the first entry, never outside the table.
        const auto scaled = 4.0f * shape > 0.0f ? 4.0f * shape : 0.0f;
        const auto i = (size_t) scaled;
        const auto t = scaled - (float) i;
        const auto& from = shapeTable[i];
        const auto& to = shapeTable[i + 1];
        p = { from.a + t * (to.a - from.a), from.b + t * (to.b - from.b) };
    }

    const auto x = level / std::max (peak, 0.001f);
    const auto y = 1.0f - x;
    const auto bezier = 3.0f * y * (y * x * p.a + x * x * p.b) + x * x * x;
    const auto g = p.a == 0.0f ? 1.0f - p.b : 0.0f;
    return (bezier + (bezier * bezier * bezier - bezier) * g) * peak;
}

float stepEnvelope (EnvelopeState& s, const EnvelopeSettings& e) noexcept
{
    const auto entry = s.stage;

    // While holding, the level follows the amplitude as long as it sits on the peak recorded at
    // the previous holding step.
    if (entry == Stage::holding)
    {
        const auto previousPeak = s.heldPeak;
        s.heldPeak = e.peak;
        if (s.level == previousPeak)
            s.level = e.peak;
    }

    const auto risingEdge = e.trigger && ! s.previousTrigger;
    const auto fallingEdge = ! e.trigger && s.previousTrigger;
    s.previousTrigger = e.trigger;

    const auto c = s.delayCounter;
    const auto idle = entry == Stage::resting && c == noDraw;

    Step step { s, e };

    // A start restarts the delay and the repetitions, not the level: a running contour goes on.
    if (risingEdge || (idle && e.infiniteRepeat))
    {
        s.delayCounter = 0.0f;
        s.repeatIndex = 1;
        if (e.delaySteps > 0.0f)
        {
            s.delayCounter = 1.0f;
            return step.continueStage (entry);
        }
        return step.draw (0.0f, entry);
    }

    // Releasing a held trigger falls from this very step.
    if (e.hold && fallingEdge && s.lastDrawPassed)
    {
        s.stage = Stage::falling;
        s.delayCounter = noDraw;
        return step.fall();
    }

    if (c >= e.delaySteps)
        return step.draw (c, entry);

    if (c != noDraw)
        s.delayCounter = c + 1.0f;

    return step.continueStage (entry);
}

} // namespace tep::peak
