/*
 * Builds the unit picker's buttons from the registered unit descriptions. Each button calls
 * onClick through a reference, so the function assigned after construction is the one that runs.
 */
#include "editor/UnitSelector.h"

#include "engine/ModuleDescription.h"
#include "engine/ModuleRegistry.h"

namespace tep::common
{

DynArray<IconButtonGrid::ButtonInfo> makeTypeButtons (const std::vector<const ModuleDescription*>& types,
                                                      std::function<void (const juce::Identifier&)>& onClick)
{
    // One entry per type, filled in the order given.
    DynArray<IconButtonGrid::ButtonInfo> infos ((int) types.size());

    for (int i = 0; i < infos.size(); ++i)
    {
        const auto* type = types[(size_t) i];
        auto& info = infos[i];
        info.name = type->name;
        info.tooltip = "*" + type->name + "*    " + type->description;
        info.icon = &type->icon();
        // The identifier is copied: the picker may outlive a registry change.
        info.onClick = [&onClick, id = type->id] { onClick (id); };
    }

    return infos;
}

// The base grid receives buttons bound to the onClick member, which is then set to a no-op; only
// later clicks call it.
UnitSelector::UnitSelector (Settings settings)
    : IconButtonGrid (makeTypeButtons (getUnitDescriptions(), onClick), settings), onClick ([] (const juce::Identifier&) {})
{
}

UnitSelector::~UnitSelector() = default;

} // namespace tep::common
