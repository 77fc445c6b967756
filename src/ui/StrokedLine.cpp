/*
 * Turns a single segment into a filled outline path, and pulls a segment's ends inwards.
 */
#include "ui/StrokedLine.h"

#include <algorithm>

namespace tep
{

juce::Path strokedLine (juce::Line<float> line, const juce::PathStrokeType& stroke)
{
    juce::Path centre;
    centre.startNewSubPath (line.getStart());
    centre.lineTo (line.getEnd());

    juce::Path outline;
    stroke.createStrokedPath (outline, centre, {}, 1.0f);
    outline.setUsingNonZeroWinding (true);
    return outline;
}

juce::Line<float> shortenedLine (juce::Line<float> line, float distance)
{
    const auto length = line.getLength();
    if (length <= 0.0f)
        return line;

    // Each end moves by min(distance, length) along the line's direction. For a 10-long line and
    // distance 3, the ends move 3 each, and past half the length they cross.
    const auto step = (line.getEnd() - line.getStart()) * (std::min (distance, length) / length);
    return { line.getStart() + step, line.getEnd() - step };
}

} // namespace tep
