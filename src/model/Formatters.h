#pragma once

#include <juce_core/juce_core.h>

namespace tep
{

// Texts of values for sliders, pop-ups and read-outs, and the reverse. All of them are pure and
// safe on any thread; they compute in single precision so that texts are stable across builds.

// x with as few decimals as show it to within tolerance, at most maxDecimals.
juce::String formatNumber (int maxDecimals, float x, float tolerance);

// A level in dB; -120 dB and below read as minus infinity.
juce::String formatDecibels (bool appendUnit, float decibels);

// A time in the largest fitting unit, from microseconds to years ("1 h 2 min 5 s").
juce::String formatTime (float seconds, float tolerance);

// A frequency in Hz, kHz or MHz; low frequencies get more decimals.
juce::String formatFrequency (float hertz, float tolerance);

// A note name with octave and cents ("C4", "A#3+25c"); 60 is middle C.
juce::String formatPitch (float semitones);

// A clock-style duration, "m:ss" or "h:m:ss", optionally with ".mmm".
juce::String formatDuration (float seconds, bool withMilliseconds);

// The pitch of a note name such as "C4", "c#-1" or "A"; no flats.
float parseNoteName (const char* utf8Text);

// The decimal number at the start of the text (C locale, leading white space skipped, optional
// sign and exponent), with the text moved past it; 0, with the text left where it was, when there
// is none. "nan" is never a number; "inf" is one (an infinity) only where withInfinity is set, for
// values whose texts show infinities. A number too large for a float reads as an infinity.
float readLeadingNumber (juce::String::CharPointerType& text, bool withInfinity);

// A typed time ("1 h 30 min", "10ms") in seconds; a typed frequency ("440 hz") gives its period.
float parseValueWithUnit (const juce::String& text, const juce::String& defaultUnit);

// "on", "yes", "true" (or a positive number) are true; "off", "no", "false" are false.
bool parseBool (const juce::String& text);

} // namespace tep
