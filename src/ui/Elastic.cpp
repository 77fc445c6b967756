/*
 * Draws a rubber band between two points kept in host coordinates. Each point given in source
 * coordinates is converted, and the component is resized to enclose both ends plus the thickness
 * before it repaints. The band takes no mouse clicks, so the drag stays with the control beneath.
 */
#include "ui/Elastic.h"

#include "ui/StrokedLine.h"

#include <cmath>

namespace tep
{

Elastic::Elastic (juce::Point<float> point, float thicknessToUse, juce::Component* sourceComponent,
                  juce::Component* hostComponent)
    : thickness (thicknessToUse), source (sourceComponent), host (hostComponent)
{
    thumbPoint = grabPoint = toHost (point);
    setAlpha (0.8f);
    setInterceptsMouseClicks (false, false);
    // Without a host the band is only made visible and has no parent.
    if (host != nullptr)
        host->addAndMakeVisible (this);
    else
        setVisible (true);
    updateBounds();
}

Elastic::~Elastic()
{
    // Leaves whatever parent holds it, so the host keeps no pointer to a deleted child.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void Elastic::setThumbPoint (juce::Point<float> pointInSource)
{
    thumbPoint = toHost (pointInSource);
    updateBounds();
    repaint();
}

void Elastic::setGrabPoint (juce::Point<float> pointInSource)
{
    grabPoint = toHost (pointInSource);
    updateBounds();
    repaint();
}

juce::Point<float> Elastic::toHost (juce::Point<float> pointInSource) const
{
    if (source == nullptr || host == nullptr)
        return pointInSource;
    return host->getLocalPoint (source, pointInSource);
}

void Elastic::updateBounds()
{
    const auto m = thickness;
    const juce::Point<float> low (std::min (thumbPoint.x, grabPoint.x), std::min (thumbPoint.y, grabPoint.y));
    const juce::Point<float> size (std::max (std::abs (thumbPoint.x - grabPoint.x) + 2.0f * m, 0.0f),
                                   std::max (std::abs (thumbPoint.y - grabPoint.y) + 2.0f * m, 0.0f));

    // Both edges are rounded rather than the size. With ends at x 10.4 and 30.6 and thickness 4,
    // x0 = round (6.4) = 6 and the right edge is round (34.6) = 35, so the width is 29.
    const auto x0 = juce::roundToInt (low.x - m);
    const auto y0 = juce::roundToInt (low.y - m);
    setBounds (x0, y0, juce::roundToInt (low.x - m + size.x) - x0, juce::roundToInt (low.y - m + size.y) - y0);
}

void Elastic::paint (juce::Graphics& g)
{
    const auto length = thumbPoint.getDistanceFrom (grabPoint);
    // A thickness of 8 draws 4 wide at length 200 and 2 wide at length 400.
    const auto width = thickness * std::exp2 (-0.005f * length);

    // The ends are in host coordinates and the band's position is its place in the host, so
    // subtracting it gives local points.
    const auto offset = getPosition().toFloat();
    const auto band = strokedLine ({ thumbPoint - offset, grabPoint - offset },
                                   juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The outline is drawn first in the thumb colour, then the fill in the track colour covers its
    // inner half.
    g.setColour (findColour (juce::Slider::thumbColourId));
    g.strokePath (band, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (findColour (juce::Slider::trackColourId));
    g.fillPath (band);
}

} // namespace tep
