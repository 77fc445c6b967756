/*
 * Checks the text formatters and parsers against fixed cases, and checks that formatted times,
 * frequencies and pitches parse back to the values they came from. Each table row pairs a label
 * with the actual and expected result. All rows are checked in one loop, so a failure message
 * names the row by its label instead of by its position. Parsing cases also cover odd input:
 * non-note text, mixed units, words in place of numbers, and values beyond the float range.
 */
#include <gtest/gtest.h>

#include "model/Formatters.h"

#include <cmath>
#include <limits>

namespace tep
{

namespace
{

// Expected texts that hold non-ASCII bytes go through this helper, so the bytes are read as UTF-8
// and not as plain characters.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

} // namespace

TEST (Formatters, Texts)
{
    // The call is evaluated once, when the table is built; the label is only used to name the
    // failing row.
    struct Case { const char* call; juce::String actual; juce::String expected; };
    const Case cases[] = {
        // Fewest decimals that show the single-precision value exactly, then C-library rounding.
        { "number 2, 0.1", formatNumber (2, 0.1f, 0.0f), "0.10" },
        { "number 2, 0.5", formatNumber (2, 0.5f, 0.0f), "0.5" },
        { "number 2, -3", formatNumber (2, -3.0f, 0.0f), "-3" },
        { "number 3, 0", formatNumber (3, 0.0f, 0.0f), "0" },
        { "number 3, -0", formatNumber (3, -0.0f, 0.0f), "0" },
        { "number 2, 1.005 tol 0.01", formatNumber (2, 1.005f, 0.01f), "1" },
        { "number 2, -6.0206", formatNumber (2, -6.0206f, 0.0f), "-6.02" },
        { "number 2, 0.125 (half to even)", formatNumber (2, 0.125f, 0.0f), "0.12" },
        { "number 2, 2.675 (below the half in binary)", formatNumber (2, 2.675f, 0.0f), "2.67" },
        { "number 0, 2.5 (half away from zero)", formatNumber (0, 2.5f, 0.0f), "3" },
        { "number 0, -0.3 (no minus zero)", formatNumber (0, -0.3f, 0.0f), "0" },
        { "number 1, 1e20", formatNumber (1, 1.0e20f, 0.0f), "100000002004087734272" },
        { "number 2, +inf", formatNumber (2, inf, 0.0f), utf8 ("+\xe2\x88\x9e") },
        { "number 2, -inf", formatNumber (2, -inf, 0.0f), utf8 ("-\xe2\x88\x9e") },
        { "number 2, nan", formatNumber (2, nan, 0.0f), utf8 ("-\xe2\x88\x9e") },

        { "time 0.0005", formatTime (0.0005f, 0.0f), utf8 ("500.00 \xc2\xb5s") },
        { "time -0.0005", formatTime (-0.0005f, 0.0f), utf8 ("-500.00 \xc2\xb5s") },
        { "time 0.001", formatTime (0.001f, 0.0f), "1 ms" },
        { "time 0.5", formatTime (0.5f, 0.0f), "500.00 ms" },
        { "time 0", formatTime (0.0f, 0.0f), "0 s" },
        { "time 1.5", formatTime (1.5f, 0.0f), "1.5 s" },
        { "time 60", formatTime (60.0f, 0.0f), "1 min" },
        { "time 90", formatTime (90.0f, 0.0f), "1 min 30 s" },
        { "time 3725", formatTime (3725.0f, 0.0f), "1 h 2 min 5 s" },
        { "time -90", formatTime (-90.0f, 0.0f), "-1 min 30 s" },
        { "time 1 y 1 d", formatTime (31536000.0f + 86400.0f, 0.0f), "1 y 1 d" },
        { "time 2 w", formatTime (2.0f * 604800.0f, 0.0f), "2 w" },
        { "time 2e10", formatTime (2.0e10f, 0.0f), utf8 ("+\xe2\x88\x9e") },
        { "time -2e10", formatTime (-2.0e10f, 0.0f), utf8 ("-\xe2\x88\x9e") },
        { "time nan", formatTime (nan, 0.0f), utf8 ("-\xe2\x88\x9e") },

        { "dB -6", formatDecibels (true, -6.0f), "-6 dB" },
        { "dB -200", formatDecibels (false, -200.0f), utf8 ("-\xe2\x88\x9e") },
        { "dB -120", formatDecibels (true, -120.0f), utf8 ("-\xe2\x88\x9e dB") },
        { "dB -119.5", formatDecibels (false, -119.5f), "-119.5" },

        { "Hz 440", formatFrequency (440.0f, 0.0f), "440 Hz" },
        { "Hz 0.25", formatFrequency (0.25f, 0.0f), "0.25 Hz" },
        { "Hz 0.001234", formatFrequency (0.001234f, 0.0f), "0.001234 Hz" },
        { "Hz 1000", formatFrequency (1000.0f, 0.0f), "1 kHz" },
        { "Hz 1500", formatFrequency (1500.0f, 0.0f), "1.50 kHz" },
        { "Hz 2000000", formatFrequency (2000000.0f, 0.0f), "2 MHz" },
        { "Hz 44100.0001 tol 0.01", formatFrequency (44100.0f, 0.01f), "44.1 kHz" },
        { "Hz nan", formatFrequency (nan, 0.0f), utf8 ("-\xe2\x88\x9e Hz") },

        { "pitch 60", formatPitch (60.0f), "C4" },
        { "pitch 69", formatPitch (69.0f), "A4" },
        { "pitch 59", formatPitch (59.0f), "B3" },
        { "pitch 0", formatPitch (0.0f), "C-1" },
        { "pitch 60.5", formatPitch (60.5f), "C4+50c" },
        { "pitch 60.999", formatPitch (60.999f), "C4+99c" },
        { "pitch -120", formatPitch (-120.0f), "C-11" },
        // Below C-11 names, octaves and cents keep counting down instead of indexing out of range.
        { "pitch -120.5", formatPitch (-120.5f), "B-12+50c" },
        { "pitch -130", formatPitch (-130.0f), "D-12" },
        { "pitch -1000", formatPitch (-1000.0f), "G#-85" },
        { "pitch -1000.25", formatPitch (-1000.25f), "G-85+75c" },
        { "pitch -inf", formatPitch (-inf), utf8 ("-\xe2\x88\x9e") },

        { "duration 7.25 ms", formatDuration (7.25f, true), "0:07.250" },
        { "duration 65", formatDuration (65.0f, false), "1:05" },
        { "duration 3725", formatDuration (3725.0f, false), "1:2:05" },
        { "duration 0", formatDuration (0.0f, true), "0:00.000" },
        { "duration 2 days", formatDuration (172800.0f, false), "48:0:00" },
        { "duration -7.25 ms", formatDuration (-7.25f, true), "-0:07.250" },
    };

    // Every row is checked even after one fails, and each message carries its row's label.
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.call;
}

TEST (Formatters, Parsing)
{
    // Notes read as semitone + 12 × (octave + 1), and a missing octave counts as 0. For example,
    // "C4" gives 0 + 12 × 5 = 60, "C" gives 0 + 12 = 12, and "x5" gives -1 + 12 × 6 = 71. In "Bb3"
    // the 'b' ends the read, so the result is 11 + 12 = 23, while "B#3" gives 12 + 48 = 60.
    struct NoteCase { const char* text; float expected; };
    const NoteCase notes[] = {
        { "C4", 60.0f }, { "A4", 69.0f }, { "c#-1", 1.0f }, { "C", 12.0f }, { "B#3", 60.0f },
        // Not a note: the semitone reads as -1 and the octave as whatever leading integer follows.
        { "", 11.0f }, { "x5", 71.0f }, { "maybe", 11.0f }, { "Bb3", 23.0f },
    };
    for (const auto& c : notes)
        EXPECT_EQ (parseNoteName (c.text), c.expected) << c.text;
    // A null pointer gives the same result as an empty string: semitone -1 and octave 0.
    EXPECT_EQ (parseNoteName (nullptr), 11.0f);

    // A frequency piece is read as its period, so "440 hz" gives 1/440, and a bare number takes
    // the default unit. An explicit unit overrides the default, so "2 ms" with default "hz" still
    // gives 0.002. Units ignore case, so "MS" reads as ms. In "1 min 30 s 10 hz" the 90 seconds
    // are not added in; the result is 1/10. Text with no number gives 0.
    struct UnitCase { const char* text; const char* defaultUnit; float expected; };
    const UnitCase units[] = {
        { "1 h 30 min", "s", 5400.0f },
        { "1.5h", "s", 5400.0f },
        { "10ms", "s", 0.01f },
        { "440 hz", "s", 1.0f / 440.0f },
        { "100 Hz", "s", 0.01f },
        { "2 khz", "s", 0.0005f },
        { "1 MHz", "s", 1.0e-6f },
        { "3", "hz", 1.0f / 3.0f },
        { "3", "s", 3.0f },
        { "2 ms", "hz", 0.002f },
        { "1 y 1 d", "s", 31536000.0f + 86400.0f },
        { "2w", "s", 1209600.0f },
        { "500 us", "s", 0.0005f },
        { "500 \xc2\xb5s", "s", 0.0005f },
        { "1.5e3 MS", "s", 1.5f },
        { "  1   min    30 ", "s", 90.0f },
        { "1 min 30 s 10 hz", "s", 0.1f },
        { "abc", "s", 0.0f },
        { "", "s", 0.0f },
    };
    for (const auto& c : units)
        EXPECT_FLOAT_EQ (parseValueWithUnit (utf8 (c.text), c.defaultUnit), c.expected) << c.text;

    // The two infinity texts that the formatters produce are read back as infinities. One infinite
    // piece after a finite one makes the whole result infinite.
    EXPECT_EQ (parseValueWithUnit (utf8 ("-\xe2\x88\x9e"), "s"), -inf);
    EXPECT_EQ (parseValueWithUnit (utf8 ("+\xe2\x88\x9e"), "s"), inf);
    EXPECT_EQ (parseValueWithUnit (utf8 ("5 min -\xe2\x88\x9e"), "s"), -inf);

    // A number counts as true only when it is above zero, units after it allowed. A word must
    // match exactly: "yes please" is false.
    struct BoolCase { const char* text; bool expected; };
    const BoolCase bools[] = {
        { "on", true }, { "Yes", true }, { "TRUE", true }, { "0.5", true }, { "2 dB", true },
        { "off", false }, { "No", false }, { "false", false }, { "-1", false }, { "0", false },
        { "maybe", false }, { "", false }, { "yes please", false },
    };
    for (const auto& c : bools)
        EXPECT_EQ (parseBool (c.text), c.expected) << c.text;
}

// readLeadingNumber moves the pointer past what it reads. When nothing is read, the pointer stays
// at the start, leading spaces included. "nan" is never read as a number, and "inf" is read only
// when withInfinity is set. A number too large for a float becomes an infinity of its sign.
TEST (Formatters, LeadingNumbersAreDecimalNotationOnly)
{
    struct Case { const char* text; bool withInfinity; float expected; const char* rest; };
    const Case cases[] = {
        { "  -1.5e2x", false, -150.0f, "x" },
        { "+.5 dB", false, 0.5f, " dB" },
        { "dB", false, 0.0f, "dB" },
        { "nan", false, 0.0f, "nan" },
        { " -NaN", true, 0.0f, " -NaN" },
        { "inf", false, 0.0f, "inf" },
        { "-Infinity", false, 0.0f, "-Infinity" },
        { "inf", true, inf, "" },
        { "-inf s", true, -inf, " s" },
        { "1e999", false, inf, "" },
        { "-1e40", false, -inf, "" },
    };
    for (const auto& c : cases)
    {
        // The pointer refers into this string, so the string must stay alive until the leftover
        // text is compared.
        const auto text = juce::String (c.text);
        auto p = text.getCharPointer();
        EXPECT_EQ (readLeadingNumber (p, c.withInfinity), c.expected) << c.text;
        EXPECT_EQ (juce::String (p), c.rest) << c.text;
    }

    // A time's pieces are read the same way: a word among them is no number.
    EXPECT_EQ (parseValueWithUnit ("5 nan", "s"), 5.0f);
    // Unlike "nan", "inf" on its own is read here as infinity.
    EXPECT_EQ (parseValueWithUnit ("nan", "s"), 0.0f);
    EXPECT_EQ (parseValueWithUnit ("inf", "s"), inf);
}

// What the time and frequency texts show must read back as the same value.
TEST (Formatters, TextsReadBack)
{
    // 1.0e10 still reads back as itself, while 2.0e10 is formatted as +infinity. The cutoff
    // therefore lies between the two values.
    for (float seconds : { 0.0005f, 0.25f, 1.5f, 90.0f, 3725.0f, 31536000.0f + 86400.0f, 1.0e10f })
        EXPECT_FLOAT_EQ (parseValueWithUnit (formatTime (seconds, 0.0f), "s"), seconds) << seconds;

    // The frequency text is parsed with "hz" as the default unit, which gives a period. Its
    // reciprocal must equal the original frequency.
    for (float hertz : { 0.25f, 440.0f, 1500.0f, 2.0e6f })
        EXPECT_FLOAT_EQ (1.0f / parseValueWithUnit (formatFrequency (hertz, 0.0f), "hz"), hertz) << hertz;

    // Each whole pitch from -130 to 140 must read back exactly, including the names below C-11.
    for (int pitch = -130; pitch <= 140; ++pitch)
        EXPECT_EQ (parseNoteName (formatPitch ((float) pitch).toRawUTF8()), (float) pitch) << pitch;
}

} // namespace tep
