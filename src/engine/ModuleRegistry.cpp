#include "engine/ModuleRegistry.h"

namespace tep::common
{

std::vector<const ModuleDescription*>& getUnitDescriptions()
{
    static std::vector<const ModuleDescription*> descriptions;
    return descriptions;
}

std::vector<const ModuleDescription*>& getModulationDescriptions()
{
    static std::vector<const ModuleDescription*> descriptions;
    return descriptions;
}

} // namespace tep::common
