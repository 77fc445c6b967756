#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::common
{

class UnitPresetController;

// The snapshot strip at the bottom of a unit panel.
class UnitPresetArea : public juce::Component
{
public:
    explicit UnitPresetArea (UnitPresetController& controllerToUse) : controller (controllerToUse) {}

private:
    [[maybe_unused]] UnitPresetController& controller;
};

} // namespace tep::common
