/*
 * Builds and paints a slider's thumb from the owning slider's thumb size, style and orientation.
 * resized() turns thumbSize into four paths at the origin: the thumb, a dashed and a solid ring
 * around it, and a larger halo. paint() and hitTest() then place them at `position`, and the halo
 * also at `hoverPosition`. The slider's parameter picks the ring: solid while it learns an
 * assignment, dashed while it has a MIDI control or an automation target.
 */
#include "ui/Slider.h"

#include "model/MappableParameter.h"
#include "ui/StrokedLine.h"

#include <algorithm>
#include <cmath>

namespace tep
{

Slider::Thumb::Thumb (Slider& owner) : slider (owner)
{
}

void Slider::Thumb::resized()
{
    // A thumb size of 0 keeps the previous paths; only shapesThumbSize records it.
    const auto size = slider.thumbSize;
    shapesThumbSize = size;
    if (size == 0.0f)
        return;

    const bool bar = slider.settings.thumbStyle == 1;
    // Half the line's length, taken along u, a half unit that is vertical when the slider is: size
    // 10 gives ends 7.5 px either side of the centre and, with the round caps, a 25 x 10 thumb. A
    // bar gives a round dot of diameter size.
    const auto l = bar ? 0.0f : 1.5f * size;
    const auto u = slider.settings.vertical != 0 ? juce::Point<float> (0.0f, 0.5f) : juce::Point<float> (0.5f, 0.0f);

    shape = strokedLine ({ u * -l, u * l }, juce::PathStrokeType (size, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));

    const auto bounds = shape.getBounds();
    const auto ringWidth = std::max (bounds.getWidth() + 6.0f, 0.0f);
    const auto ringHeight = std::max (bounds.getHeight() + 6.0f, 0.0f);
    juce::Path outline;
    // Rounded rectangle 3 px outside the thumb, its corner radius half its shorter side: 31 x 16
    // around a 25 x 10 thumb, so its ends are fully round.
    outline.addRoundedRectangle (bounds.getX() - 3.0f, bounds.getY() - 3.0f, ringWidth, ringHeight,
                                 std::min (ringWidth, ringHeight) / 2.0f);

    const juce::PathStrokeType ringStroke (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const float dashes[] { 2.0f, 2.0f };
    mappedRing.clear();
    // Dashes of 2 px on, 2 px off.
    ringStroke.createDashedStroke (mappedRing, outline, dashes, 2);
    learningRing.clear();
    ringStroke.createStrokedPath (learningRing, outline);

    // The tiny length keeps a bar-style halo from being empty: it is round. Its thickness follows
    // the slider's, so that the halo (the thumb's grip) is easy to hit on a thin track.
    const auto reach = 1.5f * l + 0.000001f;
    halo = strokedLine ({ u * -reach, u * reach },
                        juce::PathStrokeType (0.75f * (float) std::min (getWidth(), getHeight()),
                                              juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    haloBounds = halo.getBounds();
}

bool Slider::Thumb::hitTest (int x, int y)
{
    // Only the halo's rectangle counts, so a press beside a thin thumb still hits it; the right
    // and bottom edges lie outside.
    const auto area = haloBounds.translated (position.x, position.y);
    const auto px = (float) x;
    const auto py = (float) y;
    return px >= area.getX() && px < area.getRight() && py >= area.getY() && py < area.getBottom();
}

void Slider::Thumb::paint (juce::Graphics& g)
{
    const auto thumbColour = slider.findColour (juce::Slider::thumbColourId);

    if (hoverVisible)
    {
        g.setColour (thumbColour);
        g.setOpacity (slider.settings.hoverOpacity);
        g.fillPath (halo, juce::AffineTransform::translation (hoverPosition));
        g.setOpacity (1.0f);
    }

    // A bar-style thumb draws only its hover halo.
    if (slider.settings.thumbStyle == 1)
        return;

    const auto n = slider.norm();
    const auto origin = slider.origin;
    // The shadow offset is 2 px, or, with origin 0, at most |travelLength| x n, so it grows from
    // the start: travel 200 at n = 0.005 gives 1 px, at n = 0 none.
    const auto o = origin == 0.0f ? std::min (std::abs (slider.travelLength) * n, 2.0f) : 2.0f;
    // At or below the origin the offset is positive: a vertical shadow moves up by it (y - s), a
    // horizontal one right (x + s).
    const auto s = n <= origin ? o : -o;
    const auto shadowAt = slider.settings.vertical != 0 ? juce::Point<float> (position.x, position.y - s)
                                                        : juce::Point<float> (position.x + s, position.y);

    g.setColour (slider.findColour (juce::Slider::backgroundColourId).withAlpha ((juce::uint8) 0x80));
    g.fillPath (shape, juce::AffineTransform::translation (shadowAt));

    g.setColour (thumbColour);
    g.fillPath (shape, juce::AffineTransform::translation (position));

    if (const auto* parameter = slider.parameter)
    {
        // Learning wins over a mapping: the solid ring replaces the dashed one.
        const bool learning = parameter->getAssignmentLearner() != nullptr;
        if (learning || parameter->getMidiControl() != nullptr || parameter->getAutomationTarget() != nullptr)
        {
            g.setColour (slider.findColour (juce::Slider::trackColourId));
            g.fillPath (learning ? learningRing : mappedRing, juce::AffineTransform::translation (position));
        }
    }
}

} // namespace tep
