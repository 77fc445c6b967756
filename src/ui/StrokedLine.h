#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tep
{

// The outline of the line stroked with the stroke type, at accuracy 1, as a path of its own
// (non-zero winding). A line of zero length with rounded ends gives a disc, with butt ends nothing.
juce::Path strokedLine (juce::Line<float> line, const juce::PathStrokeType& stroke);

// The line with both ends moved towards each other by the distance, each by at most the line's
// length (a negative distance lengthens it); a line of zero length is returned as it is.
juce::Line<float> shortenedLine (juce::Line<float> line, float distance);

} // namespace tep
