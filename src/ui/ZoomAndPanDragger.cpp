/*
 * mouseDown records the range and the anchor. Each mouseDrag works from those recorded values and
 * the whole offset since the press, not from the last event. A pinch instead scales the current
 * values. All three end in setVisibleRange, which clamps and writes the two values.
 */
#include "ui/ZoomAndPanDragger.h"

#include <algorithm>
#include <cmath>

namespace tep
{

ZoomAndPanDragger::ZoomAndPanDragger (juce::Component& componentToUse, const juce::Value& lengthToUse,
                                      const juce::Value& startToUse, float minimumToUse, float maximumToUse,
                                      float minimumLengthToUse, float directionToUse)
    : component (&componentToUse),
      length (lengthToUse),
      start (startToUse),
      minimum (minimumToUse),
      maximum (maximumToUse),
      minimumLength (minimumLengthToUse),
      direction (directionToUse)
{
}

ZoomAndPanDragger::~ZoomAndPanDragger() = default;

float ZoomAndPanDragger::proportionOf (const juce::MouseEvent& event) const
{
    const auto x = event.getEventRelativeTo (component).position.x / (float) component->getWidth();
    // For direction -1, an event 30% from the left gives 0.7.
    return direction < 0.0f ? 1.0f - x : x;
}

void ZoomAndPanDragger::mouseDown (const juce::MouseEvent& event)
{
    // Nothing to measure against in a component without width.
    if (event.mods.isAltDown() || component->getWidth() <= 0)
        return;

    // The pointer may travel past the screen's edges while it drags.
    event.source.enableUnboundedMouseMovement (true);
    startLength = (float) (double) length.getValue();
    startPosition = (float) (double) start.getValue();
    anchor = proportionOf (event);
}

void ZoomAndPanDragger::mouseDrag (const juce::MouseEvent& event)
{
    const auto w = (float) component->getWidth();
    if (event.mods.isAltDown() || w <= 0.0f)
        return;

    const auto relative = event.getEventRelativeTo (component);
    // Positive when the pointer is above or left of the press.
    const auto dy = relative.mouseDownPosition.y - relative.position.y;
    const auto dx = relative.mouseDownPosition.x - relative.position.x;

    // Scaled by the width: down by a whole width shrinks the range to nothing.
    const auto k = 1.0f + dy / w;
    // k is squared while keeping its sign, so dragging past a whole width down gives a negative
    // length, which the minimum then lifts. With w 200, 100 pixels up give k 1.5 and 2.25 times
    // the length.
    auto newLength = startLength * k * std::abs (k);
    newLength = std::min (newLength, maximum - minimum);
    // Because it is applied last, the minimum length wins when it is larger than the range.
    newLength = std::max (newLength, minimumLength);

    // The anchor stays under the mouse-down position; the range follows the pointer sideways.
    const auto newStart = startPosition + (startLength - newLength) * anchor + dx * direction * newLength / w;
    setVisibleRange (newStart, newLength);
}

void ZoomAndPanDragger::mouseMagnify (const juce::MouseEvent& event, float scaleFactor)
{
    if (component->getWidth() <= 0)
        return;

    event.source.enableUnboundedMouseMovement (true);
    const auto currentLength = (float) (double) length.getValue();
    const auto currentStart = (float) (double) start.getValue();
    const auto a = proportionOf (event);

    const auto newLength = std::min (maximum - minimum, currentLength / scaleFactor);
    // A length of 10 halved by a factor of 2 at a = 0.5 moves the start forward by 2.5.
    auto newStart = currentStart + a * (currentLength - newLength);
    newStart = newStart < minimum ? minimum : std::min (newStart, maximum);
    setVisibleRange (newStart, newLength);
}

void ZoomAndPanDragger::setVisibleRange (float newStart, float newLength)
{
    const auto l = std::max (newStart + newLength, newStart) - newStart;

    float first, end;
    if (maximum - minimum > l)
    {
        // With minimum 0, maximum 100, start 95 and length 10, the range becomes 90 .. 100.
        first = std::max (std::min (newStart, maximum - l), minimum);
        end = first + l;
    }
    else
    {
        first = minimum;
        end = maximum;
    }

    start.setValue ((double) first);
    length.setValue ((double) (end - first));
}

} // namespace tep
