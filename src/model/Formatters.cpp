/*
 * Turns parameter values into display texts and back: numbers with as few decimals as show them,
 * decibels, times split into calendar units, frequencies, note names and clock durations, plus
 * parsers for note names, numbers, values with units and switches. formatNumber underlies every
 * numeric text and readLeadingNumber the numeric parses; values that are not finite or lie far out
 * of range come out as the ∞ texts rather than digits.
 */
#include "model/Formatters.h"

#include "model/FastMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace tep
{

namespace
{

juce::String plusInfinity()  { return "+" + infinitySymbol; }
juce::String minusInfinity() { return "-" + infinitySymbol; }

// Fixed notation as the C library writes it in the "C" locale, whatever the process locale.
juce::String fixedText (double x, int decimals)
{
    // 400 characters hold any double in fixed notation, a little over 300 integer digits at most,
    // together with the few decimals asked for in this file.
    char buffer[400];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), x, std::chars_format::fixed, decimals);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

struct TimeUnit
{
    float seconds;
    float reciprocal; // single-precision 1 / seconds, so that whole multiples divide exactly
    const char* name;
};

// Largest first, so formatTime takes the biggest unit that fits; under a minute it falls through
// to seconds.
constexpr TimeUnit timeUnits[] = {
    { 31536000.0f, 3.1709792e-8f, "y" },
    { 604800.0f, 1.6534392e-6f, "w" },
    { 86400.0f, 1.1574074e-5f, "d" },
    { 3600.0f, 0.00027777778f, "h" },
    { 60.0f, 0.016666668f, "min" },
};

} // namespace

juce::String formatNumber (int maxDecimals, float x, float tolerance)
{
    int decimals = 0;

    if (maxDecimals >= 1)
    {
        // Tries 0, 1, 2… decimals and stops at the first for which x·10^d lies within tolerance of
        // a whole number; fma forms that distance without rounding the product first. With x = 2.5
        // and tolerance 0, d = 0 leaves 0.5 and d = 1 leaves 0, so one decimal. NaN stops at once
        // because the comparison fails.
        for (float m = 1.0f; decimals < maxDecimals; m *= 10.0f, ++decimals)
            if (! (std::abs (std::fma (m, x, -std::round (m * x))) > tolerance))
                break;
    }
    else
    {
        // Zero or fewer decimals skip the search and round to a whole number below.
        decimals = maxDecimals;
    }

    if (x == 0.0f)
        return "0";

    // Converting a non-finite value to digits would be undefined; show it as the time texts do.
    if (std::isnan (x))
        return minusInfinity();
    if (std::isinf (x))
        return x > 0.0f ? plusInfinity() : minusInfinity();

    if (decimals <= 0)
        return fixedText ((double) std::round (x) + 0.0, 0); // + 0.0 turns -0 into 0: no "-0"

    return fixedText ((double) x, decimals);
}

juce::String formatDecibels (bool appendUnit, float decibels)
{
    // Levels at or below -120 dB, and NaN, read as -∞.
    auto text = decibels > -120.0f ? formatNumber (2, decibels, 0.0f) : minusInfinity();

    if (appendUnit)
        text << " dB";

    return text;
}

juce::String formatTime (float seconds, float tolerance)
{
    if (seconds > 1.0e10f)
        return plusInfinity();
    if (seconds < -1.0e10f || std::isnan (seconds))
        return minusInfinity();
    if (seconds == 0.0f)
        return "0 s";

    const auto a = std::abs (seconds);

    if (a < 0.001f)
        return formatNumber (2, seconds * 1.0e6f, tolerance) + " " + microSymbol + "s";

    // 999.99994 is the single-precision reciprocal of 0.001: 0.001 s still reads as a whole 1 ms.
    if (a < 1.0f)
        return formatNumber (2, seconds * 999.99994f, tolerance) + " ms";

    for (const auto& unit : timeUnits)
    {
        if (a >= unit.seconds)
        {
            // The whole count of the unit and what remains: 3725 s gives 1 h with 125 s left,
            // which the recursion writes as 2 min 5 s. For -90 s it is -1 min with -30 s left,
            // passed on as its magnitude: "-1 min 30 s".
            const auto whole = std::trunc (seconds * unit.reciprocal);
            const auto rest = std::fma (-whole, unit.seconds, seconds);
            auto text = formatNumber (0, whole, 0.0f) + " " + unit.name;

            if (rest != 0.0f)
                text << " " << formatTime (std::abs (rest), tolerance);

            return text;
        }
    }

    return formatNumber (2, seconds, tolerance) + " s";
}

juce::String formatFrequency (float hertz, float tolerance)
{
    if (hertz >= 1.0e6f)
        return formatNumber (2, hertz * 1.0e-6f, tolerance) + " MHz";
    if (hertz >= 1000.0f)
        return formatNumber (2, hertz * 0.001f, tolerance) + " kHz";

    // One more decimal for each decade down, so that low rates keep their significant digits.
    constexpr float limits[] = { 1.0e-5f, 1.0e-4f, 0.001f, 0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1000.0f };
    // Each limit the frequency reaches removes one decimal: 440 Hz passes eight limits and keeps
    // one decimal, 0.5 Hz passes five and keeps four.
    int decimals = 9;

    for (auto limit : limits)
    {
        if (! (hertz >= limit)) // not a number stops at the first limit too
            break;
        --decimals;
    }

    return formatNumber (decimals, hertz, tolerance) + " Hz";
}

juce::String formatPitch (float semitones)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // The offset puts C-11 at k = 0 and C-1 at k = 120.
    const auto k = semitones + 120.0f;

    // Far beyond any audible pitch the integer conversion below would overflow.
    if (! (std::abs (k) < 1.0e9f))
        return k > 0.0f ? plusInfinity() : minusInfinity();

    // Floor, not truncation, so that pitches below C-11 keep a valid name, octave and cents.
    const auto n = (int) std::floor (k);
    // Floor division: n = -1 gives octave -1 and index 11, a B, where truncation would give octave
    // 0 and index -1.
    const auto octave = (n >= 0 ? n / 12 : (n - 11) / 12);
    const auto index = n - octave * 12;
    // Cents are truncated, 0 to 99: -0.5 semitones gives k = 119.5, n = 119, octave 9, index 11,
    // so "B-2+50c".
    const auto cents = (int) ((k - (float) n) * 100.0f);

    juce::String text (names[index]);
    text << (octave - 11);

    if (cents != 0)
        text << "+" << cents << "c";

    return text;
}

juce::String formatDuration (float seconds, bool withMilliseconds)
{
    // Truncated to whole milliseconds: 65.25 s gives 65250 ms, shown as 1:05, or 1:05.250 with
    // milliseconds. The sign is written once, before the magnitude's fields.
    const auto scaled = std::trunc (seconds * 1000.0f);
    // Clamped so the conversion stays defined; no real duration comes near it.
    const auto ms = std::isnan (scaled) ? int64_t { 0 } : (int64_t) std::clamp (scaled, -9.0e18f, 9.0e18f);
    const auto magnitude = ms < 0 ? -ms : ms;
    const auto wholeSeconds = magnitude / 1000;
    const auto hours = wholeSeconds / 3600;
    const auto minutes = (wholeSeconds / 60) % 60;
    const auto secs = wholeSeconds % 60;

    juce::String text;

    if (ms < 0)
        text << "-";

    if (hours >= 1)
        text << juce::String (hours) << ":";

    text << juce::String::formatted ("%i:%02d", (int) minutes, (int) secs);

    if (withMilliseconds)
        text << juce::String::formatted (".%03d", (int) (magnitude % 1000));

    return text;
}

float parseNoteName (const char* utf8Text)
{
    if (utf8Text == nullptr)
        utf8Text = "";

    int semitone = -1;

    if (*utf8Text != 0)
    {
        // An unknown or missing letter leaves the semitone at -1; a '#' after it then raises it by
        // one.
        switch (*utf8Text++)
        {
            case 'c': case 'C': semitone = 0; break;
            case 'd': case 'D': semitone = 2; break;
            case 'e': case 'E': semitone = 4; break;
            case 'f': case 'F': semitone = 5; break;
            case 'g': case 'G': semitone = 7; break;
            case 'a': case 'A': semitone = 9; break;
            case 'b': case 'B': semitone = 11; break;
            default: break;
        }
    }

    if (*utf8Text == '#')
    {
        ++semitone;
        ++utf8Text;
    }

    // The octave is read as a whole number, 0 when none follows; the + 12 makes this the inverse
    // of formatPitch: "A4" gives 9 + 48 + 12 = 69, which formatPitch writes back as A4.
    const auto octave = std::strtol (utf8Text, nullptr, 10);
    return (float) semitone + 12.0f * (float) octave + 12.0f;
}

float readLeadingNumber (juce::String::CharPointerType& text, bool withInfinity)
{
    // The framework's reader takes the words "nan" and "inf" as numbers: those are screened here.
    auto first = text.findEndOfWhitespace();
    if (*first == '-' || *first == '+')
        ++first;

    const auto c = juce::CharacterFunctions::toLowerCase (*first);
    if (c == 'n' || (c == 'i' && ! withInfinity))
        return 0.0f;

    // Advances text past the number read, which parseValueWithUnit uses to find a unit written
    // right after it; the screened cases above return without moving text.
    const auto number = juce::CharacterFunctions::readDoubleValue (text);

    // Out of the float range the conversion would be undefined.
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    if (number > largest)
        return std::numeric_limits<float>::infinity();
    if (number < -largest)
        return -std::numeric_limits<float>::infinity();
    return (float) number;
}

float parseValueWithUnit (const juce::String& text, const juce::String& defaultUnit)
{
    auto pieces = juce::StringArray::fromTokens (text, " ", "");
    pieces.removeEmptyStrings (true);

    float total = 0.0f;

    for (int i = 0; i < pieces.size(); ++i)
    {
        auto number = pieces[i].getCharPointer();
        const auto value = readLeadingNumber (number, true);

        juce::String unit;
        // The unit is what follows the number in the same piece, else the next piece, else the
        // default unit.
        if (! number.isEmpty())
            unit = juce::String (number);
        else if (i + 1 < pieces.size())
            unit = pieces[i + 1];
        else
            unit = defaultUnit;

        unit = unit.toLowerCase();

        if (unit == "-" + infinitySymbol)
            return -std::numeric_limits<float>::infinity();
        if (unit == "+" + infinitySymbol)
            return std::numeric_limits<float>::infinity();

        // A frequency unit ends parsing at once with its period in seconds, ignoring the other
        // pieces: "2 kHz" gives 1 / 2000 = 0.0005.
        if (unit == "hz")
            return 1.0f / value;
        if (unit == "khz")
            return 1.0f / (value * 1000.0f);
        if (unit == "mhz")
            return 1.0f / (value * 1.0e6f);

        auto factor = 1.0f;

        // Unknown units count as seconds. Pieces add up: "1min 30s" gives 60 + 30 = 90.
        if (unit == "y")                                    factor = 31536000.0f;
        else if (unit == "w")                               factor = 604800.0f;
        else if (unit == "d")                               factor = 86400.0f;
        else if (unit == "h")                               factor = 3600.0f;
        else if (unit == "min")                             factor = 60.0f;
        else if (unit == "ms")                              factor = 0.001f;
        else if (unit == "us" || unit == microSymbol + "s") factor = 1.0e-6f;

        total += value * factor;
    }

    return total;
}

bool parseBool (const juce::String& text)
{
    static const juce::StringArray trueWords { juce::translate ("on"), juce::translate ("yes"), juce::translate ("true") };
    static const juce::StringArray falseWords { juce::translate ("off"), juce::translate ("no"), juce::translate ("false") };

    // The translated words match regardless of case; any other text is true only when it reads as
    // a number above 0, so "2" is true and "maybe" false.
    if (trueWords.contains (text, true))
        return true;
    if (falseWords.contains (text, true))
        return false;

    return text.getDoubleValue() > 0.0;
}

} // namespace tep
