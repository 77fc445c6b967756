#pragma once

#include "ui/IconButtonGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tep::common
{

// The picker of modulation source types: one icon button per registered type, in registration
// order, reporting the chosen type's identifier. Message thread only.
class ModulationSelector : public IconButtonGrid
{
public:
    explicit ModulationSelector (Settings settings = { 20, 3, 140 });
    ~ModulationSelector() override;

    // Never empty: does nothing until set.
    std::function<void (const juce::Identifier&)> onClick;
};

} // namespace tep::common
