#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tep::viz
{

// The size of a control preferred at width x height once shrunk, keeping its proportion, into an
// area of availableWidth x availableHeight: limited by the height when the control is relatively
// taller than the area, otherwise by the width; the other side taken to the nearest integer (a half
// to the even one) and never beyond the area. The area must not be empty.
juce::Point<int> fitKeepingProportion (int width, int height, int availableWidth, int availableHeight) noexcept;

// The height of the unit panel the component lives in (the nearest container among the component
// and its ancestors); nothing outside any panel.
std::optional<int> unitPanelHeight (juce::Component& component);

// Hands a wheel event to the component's parent, as the framework does with a wheel nobody takes.
void passWheelToParent (juce::Component& component, const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel);

} // namespace tep::viz
