/*
 * Checks composite parameters, whose text shows their own plain value combined with another
 * parameter's current value. Pitch is added, time is multiplied or divided (or both when nested),
 * and relative or absolute pitch is scaled by a rate. valueToText applies the combination, and
 * textToValue undoes it, so typed text is read back as the parameter's own value. A zero partner
 * is its own case. On reading, multiplying by it or a rate of 0 keeps the current value, and
 * dividing by it gives 0.
 */
#include <gtest/gtest.h>

#include "model/CompositeParameters.h"
#include "model/ValueTraits.h"

#include <cmath>

namespace tep
{
namespace
{

// Builds expected texts from UTF-8 bytes so that they compare equal with the strings the
// parameters produce.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

using Pitch = PitchTrait<FloatParameter>;
using Time = TimeTrait<FloatParameter>;
using Semitones = SemitonesTrait<FloatParameter>;

// The parameters a composite combines with, and one composite of each kind.
struct Composites
{
    // Default 12, so transposed shows its 60 as 72 and reads typed pitches 12 lower.
    FloatParameter transpose { "transpose", "Transpose", {}, { -24.0f, 24.0f }, 12.0f, 0.0f };
    FloatParameter noTranspose { "none", "None", {}, { -24.0f, 24.0f }, 0.0f, 0.0f };
    FloatParameter factor { "factor", "Factor", {}, { 0.0f, 4.0f }, 2.0f, 0.0f };
    // The partner in every case named Zero, Still or ByZero.
    FloatParameter zero { "zero", "Zero", {}, { -4.0f, 4.0f }, 0.0f, 0.0f };
    FloatParameter divisor { "divisor", "Divisor", {}, { 0.0f, 8.0f }, 4.0f, 0.0f };
    // Rates of -2 and 2: relative shows 0 st as 12 st, and absolute shows pitch 60 as pitch 72.
    FloatParameter rate { "rate", "Rate", {}, { -4.0f, 4.0f }, -2.0f, 0.0f };
    FloatParameter doubleRate { "rate2", "Rate", {}, { -4.0f, 4.0f }, 2.0f, 0.0f };

    const juce::NormalisableRange<float> pitchRange { 0.0f, 127.0f };
    const juce::NormalisableRange<float> timeRange { 0.0f, 10.0f };
    const juce::NormalisableRange<float> shiftRange { -24.0f, 24.0f };

    WithParameterAdded<Pitch> transposed { &transpose, "p1", "Pitch", "", pitchRange, 60.0f, 0.0f };
    WithParameterAdded<Pitch> untransposed { &noTranspose, "p2", "Pitch", "", pitchRange, 60.0f, 0.0f };
    WithParameterMultiplied<Time> scaled { &factor, "t1", "Time", "", timeRange, 1.0f, 0.0f };
    WithParameterMultiplied<Time> scaledByZero { &zero, "t2", "Time", "", timeRange, 0.7f, 0.0f };
    WithParameterDivided<Time> divided { &divisor, "t3", "Time", "", timeRange, 1.0f, 0.0f };
    WithParameterDivided<Time> dividedByZero { &zero, "t4", "Time", "", timeRange, 1.0f, 0.0f };
    // Two partners, outer first: factor multiplies and divisor divides, so 1 shows as 1 × 2 / 4 =
    // 0.5 s.
    WithParameterMultiplied<WithParameterDivided<Time>> nested { &factor, &divisor, "t5", "Time", "", timeRange, 1.0f, 0.0f };
    WithParameterMultiplied<WithParameterDivided<Time>> nestedByZero { &factor, &zero, "t6", "Time", "", timeRange, 1.0f, 0.0f };
    // Multiplies by zero after dividing by 4. Reading text back cannot solve for the value, so 0.7
    // is kept.
    WithParameterMultiplied<WithParameterDivided<Time>> nestedTimesZero { &zero, &divisor, "t7", "Time", "", timeRange, 0.7f, 0.0f };
    WithRelativePitchParameterMultipliedByRate<Semitones> relative { &rate, "s1", "Shift", "", shiftRange, 0.0f, 0.0f, false };
    WithRelativePitchParameterMultipliedByRate<Semitones> relativeStill { &zero, "s2", "Shift", "", shiftRange, 3.0f, 0.0f, false };
    WithAbsolutePitchParameterMultipliedByRate<Pitch> absolute { &doubleRate, "a1", "Pitch", "", pitchRange, 60.0f, 0.0f };
    // Rate 0 shows any pitch as 0 Hz.
    WithAbsolutePitchParameterMultipliedByRate<Pitch> absoluteStill { &zero, "a2", "Pitch", "", pitchRange, 61.0f, 0.0f };
};

} // namespace

TEST (CompositeParameters, TextsShowTheEffectiveValue)
{
    Composites c;
    struct Case { const char* what; const FloatParameter& p; float value; juce::String text; };
    const Case cases[] = {
        { "pitch 60 + 12", c.transposed, 60.0f, valueTexts::pitchText (72.0f) },
        { "pitch + 0", c.untransposed, 60.0f, valueTexts::pitchText (60.0f) },
        { "time x 2", c.scaled, 1.5f, "3 s" },
        { "time x 0", c.scaledByZero, 1.5f, "0 s" },
        { "time / 4", c.divided, 1.0f, "250.00 ms" },
        { "time / 0", c.dividedByZero, 1.0f, utf8 ("\xe2\x88\x9e") },
        { "time x 2 / 4", c.nested, 1.0f, "500.00 ms" },
        { "time x 2 / 0", c.nestedByZero, 1.0f, utf8 ("\xe2\x88\x9e") },
        { "0 st at rate -2", c.relative, 0.0f, "12 st" },
        { "3 st at rate 0", c.relativeStill, 3.0f, utf8 ("-\xe2\x88\x9e") },
        { "pitch 60 at rate 2", c.absolute, 60.0f, valueTexts::pitchText (72.0f) },
        { "pitch at rate 0", c.absoluteStill, 61.0f, "0 Hz" },
    };
    for (const auto& k : cases)
        EXPECT_EQ (k.p.valueToText (k.value), k.text) << k.what;

    // The framework's path goes through the composite too.
    EXPECT_EQ (c.nested.getText (c.nested.convertTo0to1 (1.0f), 100), "500.00 ms");
}

TEST (CompositeParameters, TypedTextIsReadAsTheEffectiveValue)
{
    Composites c;
    struct Case { const char* what; const FloatParameter& p; juce::String text; float value; };
    // Each typed text is read as the effective value and then undone: 3 s / 2 = 1.5, 250 ms × 4 =
    // 1, and 0.5 s × 4 / 2 = 1. C5 read on transposed gives 72 − 12 = 60.
    const Case cases[] = {
        { "pitch C5 - 12", c.transposed, "C5", 60.0f },
        { "pitch 523.25 Hz - 12", c.transposed, "523.2511 Hz", 60.0f },
        { "time 3 s / 2", c.scaled, "3 s", 1.5f },
        { "time x 0 keeps the value", c.scaledByZero, "3 s", 0.7f },
        { "time 250 ms x 4", c.divided, "250 ms", 1.0f },
        { "time / 0 gives 0", c.dividedByZero, "250 ms", 0.0f },
        { "time 0.5 s x 4 / 2", c.nested, "0.5 s", 1.0f },
        { "time x 0 / 4 keeps the value", c.nestedTimesZero, "0.5 s", 0.7f },
        { "12 st at rate -2", c.relative, "12 st", 0.0f },
        { "rate 0 keeps the value", c.relativeStill, "12 st", 3.0f },
        { "pitch 72 at rate 2", c.absolute, "C5", 60.0f },
        { "pitch at rate 0 keeps the value", c.absoluteStill, "C5", 61.0f },
    };
    for (const auto& k : cases)
        EXPECT_NEAR (k.p.textToValue (k.text), k.value, 1.0e-4f) << k.what;

    // getValueForText gives the normalised form of the same reading: 1.5 in the range 0 to 10 is
    // 0.15.
    EXPECT_EQ (c.scaled.getValueForText ("3 s"), c.scaled.convertTo0to1 (1.5f));
}

TEST (CompositeParameters, ReadTheOtherParametersCurrentValue)
{
    Composites c;
    // The partner's current value counts, not its default: with factor 3, the value 1 shows as 3 s
    // rather than 2 s.
    c.factor.setValue (c.factor.convertTo0to1 (3.0f));
    EXPECT_EQ (c.scaled.valueToText (1.0f), "3 s");
    // With transpose at -12, C4 reads as 72, because 72 + (-12) = 60 is the pitch that C4 names.
    c.transpose.setValue (c.transpose.convertTo0to1 (-12.0f));
    EXPECT_NEAR (c.transposed.textToValue ("C4"), 72.0f, 1.0e-4f);
}

} // namespace tep
