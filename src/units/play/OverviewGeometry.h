#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace tep::play
{

// The sums behind the player's sample overview: where a file position lands in the zoomed view
// and back, where the region's time labels go, and the envelope curve in pixels. Positions are
// source frames with 32 fractional bits. Pure; any thread.

inline constexpr double positionsPerFrame = 4294967296.0;
inline constexpr float framesPerPosition = 2.3283064e-10f;

// The file view's window onto its source.
struct OverviewWindow
{
    int32_t length = 0;      // the source's frames
    float sourceRate = 1.0f; // the source's rate
    float sampleRate = 1.0f; // the engine's rate
    float span = 0.0f;       // seconds shown ("region_hrange")
    float offset = 0.0f;     // seconds from the window's right edge to the file's end ("region_hoffset")
    float width = 0.0f;      // pixels

    float duration() const noexcept { return length > 0 ? (float) length / sourceRate : 0.0f; }
};

// The x of a position: a time t lands at width x (t - (duration - offset - span)) / span. 0 for
// an empty source.
float positionToX (const OverviewWindow& window, int64_t position) noexcept;
// The position under x (truncated); the window's start for a view without width.
int64_t xToPosition (const OverviewWindow& window, float x) noexcept;

// Where the region's start and end times are drawn: inside the band when it holds both labels
// (90 pixels for labels of the usual 42), else outside its edges, unless that would take a label
// out of the view. Labels wider than 42 pixels (longer times, wider faces) get their own width, so
// that a time is never cut.
struct RegionLabels
{
    static constexpr float width = 42.0f, height = 12.0f, gap = 3.0f, minimumInsideWidth = 90.0f;

    juce::Rectangle<float> startBox, endBox;
    juce::Justification startJustification { juce::Justification::centredLeft };
    juce::Justification endJustification { juce::Justification::centredRight };
    bool startInside = true, endInside = true;
};

// labelWidth: the wider of the two texts; never taken below the usual 42.
RegionLabels placeRegionLabels (float x0, float x1, float viewWidth, float labelWidth = RegionLabels::width) noexcept;

// A playhead's envelope across its pixels: segment [x0, x1], fades scaled from positions.
struct EnvelopePixels
{
    float segment = 0.0f, fadeIn = 0.0f, fadeOut = 0.0f;
    float inverseIn = 0.0f, inverseOut = 0.0f;
    float exponent = 1.0f;

    // Fades of a length E that is not positive count as zero-length.
    static EnvelopePixels make (float x0, float x1, int64_t length, int64_t fadeIn, int64_t fadeOut, float exponent) noexcept;

    // The gain at t pixels from the segment's start: 0 outside it, the playheads' curve inside.
    float gainAt (float t) const noexcept;
};

// The alpha byte of the envelope fill at the top for n playheads drawn: 0.15 / sqrt (n).
juce::uint8 envelopeFillAlpha (int numDrawn) noexcept;

} // namespace tep::play
