/*
 * Paints one rounded rectangle of a single colour over the whole component. The flags given at
 * construction decide which corners stay square.
 */
#include "ui/RoundedOverlay.h"

namespace tep
{

RoundedOverlay::RoundedOverlay (juce::Colour colourToUse, int cornerSizeToUse, bool squareBottomRightCorner,
                                bool squareTopCorners)
    : colour (colourToUse),
      cornerSize (cornerSizeToUse),
      squareBottomRight (squareBottomRightCorner),
      squareTop (squareTopCorners)
{
}

void RoundedOverlay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto corner = (float) cornerSize;
    juce::Path shape;
    // The corner flags run top-left, top-right, bottom-left, bottom-right. Bottom-left is always
    // passed true, so it is always rounded.
    shape.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), corner, corner,
                               ! squareTop, ! squareTop, true, ! squareBottomRight);
    g.setColour (colour);
    g.fillPath (shape);
}

} // namespace tep
