/*
 * Keeps a two-value slider's thumbs from crossing by limiting each dragged value by the other
 * thumb.
 */
#include "ui/DoubleSliderBase.h"

#include <algorithm>

namespace tep
{

DoubleSliderBase::DoubleSliderBase()
    : juce::Slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox)
{
}

double DoubleSliderBase::snapValue (double attemptedValue, DragMode dragMode)
{
    if (dragMode == notDragging)
        return attemptedValue;

    // Thumb 1 is capped at the maximum and thumb 2 floored at the minimum.
    switch (getThumbBeingDragged())
    {
        case 1:
            return std::min (attemptedValue, getMaxValue());
        case 2:
            return std::max (attemptedValue, getMinValue());
        default:
            return attemptedValue;
    }
}

} // namespace tep
