#pragma once

#include "ui/StretchableSeparator.h"

namespace tep
{

// The separator of the main editor between the unit area and the modulation area. It behaves
// exactly like its base; its type lets modulation wires find the component they are drawn on, so
// that they can reach from the modulation column to any unit.
class ModuleAreaSeparator : public StretchableSeparator
{
public:
    using StretchableSeparator::StretchableSeparator;
};

} // namespace tep
