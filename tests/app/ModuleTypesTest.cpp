/*
 * Checks that registering the module types twice lists each unit and modulation type once, in a
 * fixed order, then puts both registries back as they were.
 */
#include <gtest/gtest.h>

#include "app/ModuleTypes.h"
#include "engine/ModuleDescription.h"
#include "engine/ModuleRegistry.h"

namespace tep::common
{

TEST (ModuleRegistry, RegistersTheTypesInTheirFixedOrderOnce)
{
    // Copied first because the registries are global and shared with other tests; they are
    // restored at the end.
    const auto savedUnits = getUnitDescriptions();
    const auto savedSources = getModulationDescriptions();

    registerModuleTypes();
    // The second call must add nothing, or the tag lists below would hold duplicates.
    registerModuleTypes();

    std::vector<juce::String> tags;
    for (const auto* description : getUnitDescriptions())
        tags.push_back (description->id.toString());
    EXPECT_EQ (tags, (std::vector<juce::String> { "TEPPlay", "TEPGen", "TEPComb", "TEPBand", "TEPPitch", "TEPTime", "TEPGain", "TEPViz" }));

    tags.clear();
    for (const auto* description : getModulationDescriptions())
        tags.push_back (description->id.toString());
    EXPECT_EQ (tags, (std::vector<juce::String> { "TEPAgitation", "TEPPeak", "TEPControl" }));

    getUnitDescriptions() = savedUnits;
    getModulationDescriptions() = savedSources;
}

} // namespace tep::common
