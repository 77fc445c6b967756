/*
 * Converts each value kind's plain values to display text and back. Each ...Text function formats
 * through the shared formatters. Each ...Value function trims the typed text and reads a number, a
 * note name, an infinity or a switch word from it.
 */
#include "model/ValueTraits.h"

#include "model/FastMath.h"
#include "model/Formatters.h"
#include "model/PitchMath.h"

#include <cmath>
#include <limits>

namespace tep::valueTexts
{

namespace
{

// An empty text yields its terminating zero here, which is not a digit, so empty input is read as
// a note name.
bool startsWithDigit (const juce::String& trimmedText)
{
    return juce::CharacterFunctions::isDigit (trimmedText[0]);
}

} // namespace

juce::String gainText (float decibels)
{
    return formatDecibels (true, decibels);
}

float gainValue (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    // A minus or plus before the infinity symbol gives the infinity its sign; a bare symbol counts
    // as positive.
    if (trimmed.startsWith ("-" + infinitySymbol))
        return -std::numeric_limits<float>::infinity();
    if (trimmed.startsWith (infinitySymbol) || trimmed.startsWith ("+" + infinitySymbol))
        return std::numeric_limits<float>::infinity();

    auto p = trimmed.getCharPointer();
    return readLeadingNumber (p, true);
}

juce::String percentText (float fraction)
{
    // Scaled by 100 for display, so 0.25 shows as 25 followed by %; percentValue scales back by
    // 0.01.
    return formatNumber (1, fraction * 100.0f, 0.0f) + "%";
}

float percentValue (const juce::String& text)
{
    return FloatParameter::leadingNumber (text) * 0.01f;
}

juce::String timeText (float seconds)
{
    return formatTime (seconds, 0.0f);
}

float timeValue (const juce::String& text)
{
    return parseValueWithUnit (text, "s");
}

juce::String frequencyText (float hertz)
{
    auto text = formatFrequency (hertz, 0.0f) + " (";
    // Above 20 Hz the note is shown, and at or below it the period 1 / hertz, so 2 Hz adds a time
    // of 0.5 s.
    text << (hertz > 20.0f ? formatPitch (pitchOfFrequency (hertz)) : formatTime (1.0f / hertz, 0.0f));
    return text + ")";
}

float frequencyValue (const juce::String& text)
{
    const auto trimmed = text.trim();

    // The parser gives a period, also for a typed frequency.
    if (startsWithDigit (trimmed))
        return 1.0f / parseValueWithUnit (trimmed, "hz");

    return frequencyOfPitch (parseNoteName (trimmed.toRawUTF8()));
}

juce::String pitchText (float pitch)
{
    return formatFrequency (frequencyOfPitch (pitch), 0.0f) + " (" + formatPitch (pitch) + ")";
}

float pitchValue (const juce::String& text)
{
    const auto trimmed = text.trim();

    // Text starting with a digit is a frequency in hertz, turned into a pitch; anything else is
    // read as a note name.
    if (startsWithDigit (trimmed))
        return pitchOfFrequency (FloatParameter::leadingNumber (trimmed));

    return parseNoteName (trimmed.toRawUTF8());
}

juce::String semitonesText (float semitones)
{
    return formatNumber (2, semitones, 0.0f) + " st";
}

juce::String ratioText (float ratio)
{
    return formatNumber (3, ratio, 0.0f) + "x";
}

juce::String boolText (float value)
{
    // Any value above 0.5 counts as on.
    return value > 0.5f ? "On" : "Off";
}

float boolValue (const juce::String& text)
{
    return parseBool (text) ? 1.0f : 0.0f;
}

} // namespace tep::valueTexts
