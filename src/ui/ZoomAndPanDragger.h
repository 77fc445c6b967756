#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

// Zooms and scrolls a one-dimensional visible range, held in two values (start and length) that
// the owner keeps, with the mouse on the component that shows it: dragging vertically zooms
// around the point under the mouse-down position (up zooms out, down by the component's width
// shrinks to the minimum length), dragging sideways pans, a pinch zooms around the pointer. Alt
// held leaves drags alone. The values are only ever written within minimum .. maximum. The owner
// adds the dragger as a mouse listener of the component. Message thread only.
class ZoomAndPanDragger : public juce::MouseListener
{
public:
    // The values refer to the owner's; the component (whose width converts pixels to range units)
    // must outlive the dragger. direction -1 mirrors the horizontal axis: the anchor is measured
    // from the right and panning is reversed.
    ZoomAndPanDragger (juce::Component& component, const juce::Value& length, const juce::Value& start,
                       float minimum, float maximum, float minimumLength, float direction);
    ~ZoomAndPanDragger() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    // scaleFactor above 1 for spreading fingers. The minimum length does not apply here.
    void mouseMagnify (const juce::MouseEvent& event, float scaleFactor) override;

    // Writes the start, then the length (as doubles), kept within minimum .. maximum: a negative
    // length counts as 0, a length of the whole range or more shows exactly the whole range.
    void setVisibleRange (float newStart, float newLength);

    float startLength = 0.0f;
    float startPosition = 0.0f;
    float anchor = 0.0f; // 0 .. 1 of the width, where the drag began
    juce::Component* component;
    juce::Value length;
    juce::Value start;
    float minimum;
    float maximum;
    float minimumLength;
    float direction;

private:
    // The event's x as a proportion of the width, mirrored for direction -1.
    float proportionOf (const juce::MouseEvent& event) const;
};

} // namespace tep
