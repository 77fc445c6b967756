#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

// Fills its bounds with a rounded rectangle of one colour: a shade laid over another component.
// The bottom-left corner is always rounded; the top corners and the bottom-right one can be
// square, to join the edges of what the overlay covers. Message thread only.
class RoundedOverlay : public juce::Component
{
public:
    // The corner size is in pixels, the same in both directions.
    RoundedOverlay (juce::Colour colour, int cornerSize, bool squareBottomRight, bool squareTop);

    void paint (juce::Graphics& g) override;

    juce::Colour colour;
    int cornerSize;
    bool squareBottomRight;
    bool squareTop;
};

} // namespace tep
