/*
 * Checks how each kind of parameter turns a plain value into text and typed text back into a
 * value. It also covers typed NaN and infinity, ranges, origins, snap values, and the steps of
 * switch and choice parameters. Kinds builds one parameter of each kind. Each test runs a table of
 * cases through valueToText, textToValue or getValueForText and names the parameter and input when
 * a case fails.
 */
#include <gtest/gtest.h>

#include "model/BoolParameter.h"
#include "model/ChoiceParameter.h"
#include "model/ValueTraits.h"

#include <cmath>

namespace tep
{
namespace
{

// Wraps juce::String::fromUTF8 so that the escaped multibyte literals in the tables are read as
// UTF-8.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// One parameter of every value kind.
struct Kinds
{
    // The gain range of -60 to 12 is what the infinity cases below clamp to: typed "inf" reads as
    // 12 and "-inf" as -60.
    GainTrait<FloatParameter> gain { "gain", "Gain", {}, { -60.0f, 12.0f }, 0.0f, 0.01f, std::nullopt };
    PercentTrait<FloatParameter> percent { "mix", "Mix", {}, 0.5f, 0.01f, 1.0f, { 0.0f, 1.0f }, std::nullopt, {} };
    BipolarPercentTrait<FloatParameter> bipolar { "pan", "Pan", {}, 0.0f, 0.01f, {} };
    TimeTrait<FloatParameter> time { "time", "Time", {}, { 0.001f, 10.0f }, 0.5f, 0.0f };
    FrequencyTrait<FloatParameter> frequency { "freq", "Frequency", {}, { 1.0f, 20000.0f }, 440.0f, 0.0f };
    PitchTrait<FloatParameter> pitch { "pitch", "Pitch", {}, { 0.0f, 127.0f }, 60.0f, 0.0f };
    SemitonesTrait<FloatParameter> semitones { "transpose", "Transpose", {}, { -24.0f, 24.0f }, 0.0f, 0.0f, true };
    RatioTrait<FloatParameter> ratio { "ratio", "Ratio", {}, { 0.25f, 4.0f }, 1.0f, 0.0f, 1.0f, {} };
    BoolParameter onOff { "on", "On", {}, false, 1.0f };
    ChoiceParameter shape { "shape", "Shape", {}, { "sine", "triangle" }, 0 };
};

} // namespace

TEST (ValueTraits, TextOfPlainValues)
{
    Kinds k;
    // Binding the case to a FloatParameter reference lets every kind, including the switch and the
    // choice, sit in one table.
    struct Case { const FloatParameter& p; float value; juce::String text; };
    const Case cases[] = {
        { k.gain, -6.0f, "-6 dB" },
        { k.gain, -200.0f, utf8 ("-\xe2\x88\x9e dB") },
        { k.percent, 0.5f, "50%" },
        { k.percent, 0.125f, "12.5%" },
        { k.bipolar, -0.25f, "-25%" },
        { k.time, 0.5f, "500.00 ms" },
        { k.time, 90.0f, "1 min 30 s" },
        { k.frequency, 10.0f, "10 Hz (100.00 ms)" },
        { k.frequency, 20.0f, "20 Hz (50.00 ms)" },
        { k.frequency, 440.0f, "440 Hz (A4)" },
        { k.frequency, 1000.0f, "1 kHz (B5+21c)" },
        { k.pitch, 69.0f, "440.0 Hz (A4)" },
        { k.pitch, 60.0f, "261.6 Hz (C4)" },
        { k.semitones, 7.0f, "7 st" },
        { k.semitones, -0.5f, "-0.5 st" },
        { k.ratio, 1.5f, "1.5x" },
        { k.ratio, 1.0f / 3.0f, "0.333x" },
        { k.onOff, 1.0f, "On" },
        { k.onOff, 0.51f, "On" },
        { k.onOff, 0.5f, "Off" },
        { k.shape, 0.4f, "sine" },
        { k.shape, 0.6f, "triangle" },
        { k.shape, 2.0f, "" },
        { k.shape, -1.0f, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.p.valueToText (c.value), c.text) << c.p.getName (100) << " " << c.value;
}

// Units are optional, surrounding spaces are skipped, and unit and note names match in any case.
// Time takes hz as a period (4 hz gives 0.25 s), and frequency takes ms (2 ms gives 500 Hz). Pitch
// takes Hz (440 gives 69) and note names. Choice names match only in their exact case, and an
// unknown name gives -1.
TEST (ValueTraits, ValueOfTypedTexts)
{
    Kinds k;
    struct Case { const FloatParameter& p; const char* text; float value; };
    const Case cases[] = {
        { k.gain, "-6 dB", -6.0f },
        { k.gain, " 3.5", 3.5f },
        { k.percent, "12.5", 0.125f },
        { k.percent, "12.5%", 0.125f },
        { k.bipolar, "-25 %", -0.25f },
        { k.time, "10ms", 0.01f },
        { k.time, "1 min 30", 90.0f },
        { k.time, "4 hz", 0.25f },
        { k.frequency, "2 ms", 500.0f },
        { k.frequency, "A4", 440.0f },
        { k.frequency, " 440", 440.0f },
        { k.frequency, "1.5 khz", 1500.0f },
        { k.frequency, " a4 ", 440.0f },
        { k.pitch, "440", 69.0f },
        { k.pitch, "C4", 60.0f },
        { k.pitch, " c#4", 61.0f },
        { k.semitones, "7 st", 7.0f },
        { k.ratio, "1.5x", 1.5f },
        { k.onOff, "on", 1.0f },
        { k.onOff, "yes", 1.0f },
        { k.onOff, "true", 1.0f },
        { k.onOff, "off", 0.0f },
        { k.onOff, "no", 0.0f },
        { k.onOff, "false", 0.0f },
        { k.shape, "triangle", 1.0f },
        { k.shape, "Triangle", -1.0f },
        { k.shape, "square", -1.0f },
    };
    // The tolerance is relative, abs(value) * 1e-5, so cases that expect 0 (off, no, false) must
    // match exactly.
    for (const auto& c : cases)
        EXPECT_NEAR (c.p.textToValue (c.text), c.value, std::abs (c.value) * 1.0e-5f) << c.p.getName (100) << " '" << c.text << "'";
}

// Typed "nan" must never become a value, and "inf" only where the kind shows infinities (gain
// and time); elsewhere a word is no number and reads as 0, clamped to the range.
TEST (ValueTraits, NanAndInfinityTyped)
{
    Kinds k;
    // A plain float parameter with no unit shows the default handling: "inf" and "nan" are no
    // number, read as 0, and 0 lies inside -10 to 10.
    FloatParameter plain { "plain", "Plain", {}, { -10.0f, 10.0f }, 3.0f, 0.0f };
    // The gain text for a value below its range; the case using it checks that it reads back as
    // the range's bottom.
    const auto minusInfinityDb = utf8 ("-\xe2\x88\x9e dB");

    // The expected value is plain, after the normalised result is turned back, so any clamping to
    // the range shows in it.
    struct Case { const FloatParameter& p; juce::String text; float plain; };
    const Case cases[] = {
        { plain, "nan", 0.0f },
        { plain, "inf", 0.0f },
        { plain, "-inf", 0.0f },
        { k.gain, "nan", 0.0f },
        { k.gain, " NaN dB", 0.0f },
        { k.gain, "inf", 12.0f },
        { k.gain, "-inf", -60.0f },
        { k.gain, minusInfinityDb, -60.0f },
        { k.bipolar, "nan", 0.0f },
        { k.bipolar, "inf%", 0.0f },
        { k.semitones, "-nan st", 0.0f },
        { k.semitones, "inf", 0.0f },
        { k.ratio, "inf", 0.25f },
        { k.ratio, "nan", 0.25f },
        { k.time, "nan", 0.001f },
        { k.time, "5 nan", 5.0f },
        { k.time, "inf", 10.0f },
        { k.frequency, "1 nan", 1.0f },
        { k.pitch, "nan", 11.0f },
    };
    for (const auto& c : cases)
    {
        // The normalised value must be finite before it is turned back. A NaN would make the
        // comparison that follows meaningless.
        const auto normalised = c.p.getValueForText (c.text);
        ASSERT_TRUE (std::isfinite (normalised)) << c.p.getName (100) << " '" << c.text << "'";
        // Examples: for ratio, "nan" reads as 0 and clamps to the start, 0.25. For time, "nan"
        // clamps to 0.001, while "5 nan" keeps the leading 5.
        EXPECT_NEAR (c.p.convertFrom0to1 (normalised), c.plain, 1.0e-4f) << c.p.getName (100) << " '" << c.text << "'";
    }
}

TEST (ValueTraits, RangesOriginsAndSteps)
{
    Kinds k;

    // A percent over 0 to 2 keeps its skew of 0.5 and no interval. Its snap set holds 0 as well as
    // the listed 1.
    PercentTrait<FloatParameter> skewed { "p", "P", {}, 0.1f, 0.0f, 0.5f, { 0.0f, 2.0f }, 0.0f, { 1.0f } };
    EXPECT_EQ (skewed.getNormalisableRange().end, 2.0f);
    EXPECT_EQ (skewed.getNormalisableRange().skew, 0.5f);
    EXPECT_EQ (skewed.getNormalisableRange().interval, 0.0f);
    EXPECT_EQ (skewed.getSnapValues(), (std::set<float> { 0.0f, 1.0f }));

    // Bipolar percents span -1 to 1 with 0 as origin.
    EXPECT_EQ (k.bipolar.getNormalisableRange().start, -1.0f);
    EXPECT_EQ (k.bipolar.getOrigin(), std::optional<float> (0.0f));
    EXPECT_EQ (k.semitones.getOrigin(), std::optional<float> (0.0f));
    // With the last flag false, semitones have no origin.
    SemitonesTrait<FloatParameter> noOrigin { "s", "S", {}, { -24.0f, 24.0f }, 5.0f, 0.0f, false };
    EXPECT_FALSE (noOrigin.getOrigin().has_value());
    EXPECT_EQ (k.ratio.getSnapValues(), (std::set<float> { 1.0f }));

    // A switch has two steps, counts as both boolean and discrete, and is never smoothed.
    EXPECT_EQ (k.onOff.getNumSteps(), 2);
    EXPECT_TRUE (k.onOff.isBoolean());
    EXPECT_TRUE (k.onOff.isDiscrete());
    EXPECT_EQ (k.onOff.getSmoothingSeconds(), 0.0f);
    // Built on, the switch defaults to normalised 1 and shows "On".
    BoolParameter onByDefault { "b", "B", {}, true, 1.0f };
    EXPECT_EQ (onByDefault.getDefaultValue(), 1.0f);
    EXPECT_EQ (onByDefault.getText (onByDefault.getValue(), 10), "On");

    // With a large skew any normalised value above 0 reads as on.
    BoolParameter skewedSwitch { "v", "V", {}, false, 100000.0f };
    EXPECT_EQ (skewedSwitch.getText (0.001f, 10), "On");
    EXPECT_EQ (skewedSwitch.getText (0.0f, 10), "Off");
    // Typed words still give exactly 1, whatever the skew.
    EXPECT_EQ (skewedSwitch.getValueForText ("yes"), 1.0f);
}

// Five choices with default index 2 give a default of 2/4 = 0.5. A normalised 0.3 is 1.2 choices
// and snaps to index 1, "b". "d" is index 3, so 0.75. An unknown name reads as index -1, which
// clamps to 0.
TEST (ChoiceParameter, TextsStepsAndUnknownChoices)
{
    ChoiceParameter p { "mode", "Mode", {}, { "a", "b", "c", "d", "e" }, 2 };
    EXPECT_EQ (p.getNumSteps(), 5);
    EXPECT_TRUE (p.isDiscrete());
    EXPECT_FALSE (p.isBoolean());
    EXPECT_EQ (p.getDefaultValue(), 0.5f);
    EXPECT_EQ (p.getText (p.convertTo0to1 (4.0f), 10), "e");
    EXPECT_EQ (p.getText (0.3f, 10), "b") << "snapped to the nearest choice";
    EXPECT_EQ (p.getValueForText ("d"), 0.75f);
    EXPECT_EQ (p.getValueForText ("z"), 0.0f) << "no choice is clamped to the first";
}

} // namespace tep
