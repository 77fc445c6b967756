#pragma once

// The arithmetic of the analyser views, kept apart from their components so that it can be
// checked without drawing: opacities, the spectrum's interpolation and scale, and the choice of
// the min/max ring level that serves one column of a waveform.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace tep
{

// An opacity as a byte: 0 when the value is not above 0 (NaN included), 255 from 1 on, else
// 255 x value rounded to the nearest integer, ties to even.
juce::uint8 opacityByte (float value) noexcept;

// The alpha of a per-channel fill that fades with the channel index: 255 x fill / (channel + 2),
// limited and rounded as opacityByte does, so later channels are fainter (fill 0.5: 42 for
// channel 1, 32 for channel 2).
juce::uint8 fadedAlpha (float fill, int channel) noexcept;

// Catmull-Rom interpolation of a spectrum in dB between bins i + 1 and i + 2, i the integer part
// of position and t its fraction: the value belongs to bin position + 1. Reads bins i .. i + 3;
// the caller keeps position within 0 .. bins - 4.
float interpolateSpectrum (const float* decibels, float position) noexcept;

// The y of a level in a spectrum view height pixels high showing minDb at the bottom and maxDb at
// the top; a range that is empty or reversed shows minDb .. minDb + 0.01 instead.
float spectrumY (float decibels, float minDb, float maxDb, float height) noexcept;

// What one pixel column of a waveform view reads: the samples from `from` to `to` back from the
// newest shown sample, and the ring level (2^level samples per min/max pair) whose resolution
// matches that span.
struct WaveformColumn
{
    double from = 0.0;
    double to = 0.0;
    int level = 0;
};

// Column `column` of a view `width` pixels wide (at least 2) showing samplesAcross samples, the
// newest at column 0, on a time axis bent by the exponent skew (1 = linear, above 1 finer near the
// newest edge), read from a ring of numLevels levels.
WaveformColumn waveformColumn (int column, int width, float skew, double samplesAcross, int numLevels) noexcept;

} // namespace tep
