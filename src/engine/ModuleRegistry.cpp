/*
 * Holds the two registries as function-local statics and finds a description in one by a linear
 * search on its id.
 */
#include "engine/ModuleRegistry.h"

#include "engine/ModuleDescription.h"

namespace tep::common
{

std::vector<const ModuleDescription*>& getUnitDescriptions()
{
    // Built on the first call, so any caller finds it constructed.
    static std::vector<const ModuleDescription*> descriptions;
    return descriptions;
}

std::vector<const ModuleDescription*>& getModulationDescriptions()
{
    static std::vector<const ModuleDescription*> descriptions;
    return descriptions;
}

const ModuleDescription* findModuleDescription (const std::vector<const ModuleDescription*>& registry,
                                                const juce::Identifier& type)
{
    for (const auto* description : registry)
        if (description->id == type)
            return description;

    return nullptr;
}

} // namespace tep::common
