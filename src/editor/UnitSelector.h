#pragma once

#include "ui/IconButtonGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tep
{
struct ModuleDescription;
}

namespace tep::common
{

// One picker button per type, in the given order: the type's name and icon, the tooltip "*name*"
// and its description, and a click that hands the type's identifier to onClick (read at the click,
// so it may be set later).
DynArray<IconButtonGrid::ButtonInfo> makeTypeButtons (const std::vector<const ModuleDescription*>& types,
                                                      std::function<void (const juce::Identifier&)>& onClick);

// The unit picker: one icon button per registered unit type, in registration order, reporting the
// chosen type's identifier. Message thread only.
class UnitSelector : public IconButtonGrid
{
public:
    // The grid settings every unit picker uses.
    static constexpr Settings pickerSettings { 20, 3, 140 };

    explicit UnitSelector (Settings settings = pickerSettings);
    ~UnitSelector() override;

    // Never empty: does nothing until set.
    std::function<void (const juce::Identifier&)> onClick;
};

} // namespace tep::common
