/*
 * Shows the scroll bars when the mouse enters the viewport or a child, or the wheel turns; a timer
 * hides them a second after the last such event, and each event restarts it.
 */
#include "ui/Viewport.h"

Viewport::Viewport (const juce::String& componentName) : juce::Viewport (componentName)
{
    setScrollBarsShown (false, false);
    setInterceptsMouseClicks (true, true);
    addMouseListener (&enterListener, true);
}

Viewport::~Viewport()
{
    // Removed before the listener member is destroyed with the viewport.
    removeMouseListener (&enterListener);
}

void Viewport::mouseEnter (const juce::MouseEvent&)
{
    showScrollBars();
}

void Viewport::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Shown first: the framework scrolls only along visible bars.
    showScrollBars();
    // The wheel event may come from a child, so the framework gets it in this viewport's
    // coordinates.
    juce::Viewport::mouseWheelMove (event.getEventRelativeTo (this), wheel);
}

void Viewport::ensureVisible (juce::Rectangle<int> area)
{
    const auto visible = getViewArea();
    if (visible.contains (area) || getViewedComponent() == nullptr)
        return;

    // Example: with a visible width of 300 and an area whose right edge is 450, the view moves to
    // x 150 and keeps its y.
    if (area.getRight() > visible.getRight())
        setViewPosition (area.getRight() - visible.getWidth(), visible.getY());
    else
        setViewPosition (area.getX(), area.getY());
}

void Viewport::showScrollBars()
{
    if (! isVerticalScrollBarShown() || ! isHorizontalScrollBarShown())
        setScrollBarsShown (true, true);

    startTimer (showMilliseconds);
}

void Viewport::timerCallback()
{
    if (isVerticalScrollBarShown() || isHorizontalScrollBarShown())
        setScrollBarsShown (false, false);

    stopTimer();
}
