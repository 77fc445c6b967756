#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::ResponsiveDesign
{

// The area a module's editor lives in. Editors look up their parents for it and choose their
// layout from its size.
class ContainerComponent : public juce::Component
{
};

} // namespace tep::ResponsiveDesign
