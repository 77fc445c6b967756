#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

// A horizontal slider with two thumbs, a minimum and a maximum; a dragged thumb stops at the
// other, so the minimum never exceeds the maximum. No text box. Message thread only.
class DoubleSliderBase : public juce::Slider
{
public:
    DoubleSliderBase();

    // A dragged thumb stops at the other (the framework's would push it along).
    double snapValue (double attemptedValue, DragMode dragMode) override;
};

} // namespace tep
