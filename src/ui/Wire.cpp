/*
 * Builds and paints a wire. getGeometry works out the curve again on each call from the source's
 * current centre and the stored end, so the wire follows a moving source. paint strokes that
 * curve, plus one branch per extra end point, into a single outline with the badge. It fills that
 * outline once in the wire's colour and opacity.
 */
#include "ui/Wire.h"

#include "model/RandomSeed.h"

#include <cmath>

namespace tep
{
namespace
{
constexpr float badgeHeight = 18.0f;

// Without a parent the centre stays in the component's own coordinates.
juce::Point<float> centreIn (const juce::Component* parent, const juce::Component& c)
{
    const juce::Point<int> centre (c.getWidth() / 2, c.getHeight() / 2);
    return (parent != nullptr ? parent->getLocalPoint (&c, centre) : centre).toFloat();
}
} // namespace

Wire::Wire (juce::Colour colourToUse, juce::Component* sourceComponent, juce::Component* parentComponent, float opacityToUse)
    : source (sourceComponent), parent (parentComponent), colour (colourToUse), opacity (opacityToUse),
      slack (20.0f + 200.0f * (float) ((double) drawRandom() / 4294967296.0))
{
    // The end starts on the source's centre, so the wire has no length until setEnd.
    if (sourceComponent != nullptr)
        end = centreIn (parentComponent, *sourceComponent);
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    if (parentComponent != nullptr)
    {
        setBounds (parentComponent->getLocalBounds());
        parentComponent->addAndMakeVisible (this);
    }
    else
    {
        setVisible (true);
    }
}

void Wire::setCount (int newCount)
{
    count = newCount;
    repaint();
}

void Wire::setEnd (juce::Point<float> newEnd)
{
    end = newEnd;
    repaint();
}

Wire::Geometry Wire::getGeometry() const
{
    Geometry g;
    // Once the source is gone, the curve starts at the end.
    g.start = source != nullptr ? centreIn (parent.getComponent(), *source) : end;
    g.end = end;
    const auto length = g.start.getDistanceFrom (g.end);
    // The control point sags below the midpoint by sqrt(slack × length) and is kept inside the
    // wire's bounds: a slack of 100 over 400 pixels puts it 200 pixels lower.
    g.control = { juce::jlimit (0.0f, (float) getWidth(), (g.start.x + g.end.x) / 2.0f),
                  juce::jlimit (0.0f, (float) getHeight(), (g.start.y + g.end.y) / 2.0f + std::sqrt (slack * length)) };

    juce::Path curve;
    curve.startNewSubPath (g.start);
    curve.quadraticTo (g.control, g.end);
    g.middle = curve.getPointAlongPath (0.75f * curve.getLength (juce::AffineTransform(), 0.6f), juce::AffineTransform(), 0.6f);

    // A count of 10 or more gets a wider box: 12 gives a 33 by 18 box centred on the middle point.
    if (count >= 0)
    {
        const auto width = count < 10 ? 27.0f : 33.0f;
        g.badge = { g.middle.x - width / 2.0f, g.middle.y - badgeHeight / 2.0f, width, badgeHeight };
    }
    return g;
}

void Wire::paint (juce::Graphics& g)
{
    const auto geometry = getGeometry();

    juce::Path path;
    path.startNewSubPath (geometry.start);
    path.quadraticTo (geometry.control, geometry.end);
    for (const auto q : getExtraEndPoints())
    {
        const auto m = geometry.middle;
        path.startNewSubPath (m);
        // A branch sags like the main curve, but with an eighth of the slack.
        path.quadraticTo ({ (m.x + q.x) / 2.0f, (m.y + q.y) / 2.0f + std::sqrt (0.125f * slack * m.getDistanceFrom (q)) }, q);
    }

    juce::Path outline;
    juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, path);
    if (! geometry.badge.isEmpty())
        outline.addRoundedRectangle (geometry.badge, badgeHeight / 2.0f);

    g.setColour (colour);
    g.setOpacity (opacity);
    if (! outline.isEmpty() && ! g.getClipBounds().isEmpty())
        g.fillPath (outline);

    if (! geometry.badge.isEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setOpacity (1.0f);
        g.setFont (13.0f);
        g.drawText (juce::String::fromUTF8 ("\xc3\x97 ") + juce::String (count), geometry.badge, juce::Justification::centred, true);
    }
}

} // namespace tep
