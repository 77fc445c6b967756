#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tep
{
struct ModuleDescription;
}

namespace tep::common
{

// The registered unit and modulation source types, filled at start-up in a fixed order
// (app/ModuleTypes: registerModuleTypes).
// Created on first use and shared by the whole process; message thread only.
std::vector<const ModuleDescription*>& getUnitDescriptions();
std::vector<const ModuleDescription*>& getModulationDescriptions();

// The description in the registry whose tag is the type, or null.
const ModuleDescription* findModuleDescription (const std::vector<const ModuleDescription*>& registry,
                                                const juce::Identifier& type);

} // namespace tep::common
