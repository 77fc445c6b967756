#pragma once

#include <vector>

namespace tep
{
struct ModuleDescription;
}

namespace tep::common
{

// The registered unit and modulation source types, filled by the main processor in a fixed order.
// Created on first use and shared by the whole process; message thread only.
std::vector<const ModuleDescription*>& getUnitDescriptions();
std::vector<const ModuleDescription*>& getModulationDescriptions();

} // namespace tep::common
