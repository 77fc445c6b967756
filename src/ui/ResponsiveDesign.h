#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tep::ResponsiveDesign
{

// The area a module's editor lives in. Editors look up their parents for it and choose their
// layout from its size.
class ContainerComponent : public juce::Component
{
};

// The height of the container the component lives in: the nearest container among the component
// itself and its ancestors; nothing outside any container.
std::optional<int> containerHeight (const juce::Component& component);

} // namespace tep::ResponsiveDesign
