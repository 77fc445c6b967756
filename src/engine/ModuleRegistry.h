#pragma once

#include <juce_core/juce_core.h>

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

// Empties both registries and fills them in their fixed orders: units play, gen, comb, band,
// pitch, time, gain, viz; sources agitation, peak, control. Types not built yet are left out.
void registerModuleTypes();

// The description in the registry whose tag is the type, or null.
const ModuleDescription* findModuleDescription (const std::vector<const ModuleDescription*>& registry,
                                                const juce::Identifier& type);

} // namespace tep::common
