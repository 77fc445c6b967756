#include "ui/DoubleSliderBase.h"

namespace tep
{

DoubleSliderBase::DoubleSliderBase()
    : juce::Slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox)
{
}

} // namespace tep
