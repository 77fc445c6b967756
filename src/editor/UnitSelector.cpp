#include "editor/UnitSelector.h"

#include "engine/ModuleDescription.h"
#include "engine/ModuleRegistry.h"

namespace tep::common
{
namespace
{

DynArray<IconButtonGrid::ButtonInfo> makeInfos (UnitSelector& selector)
{
    const auto& types = getUnitDescriptions();
    DynArray<IconButtonGrid::ButtonInfo> infos ((int) types.size());

    for (int i = 0; i < infos.size(); ++i)
    {
        const auto* type = types[(size_t) i];
        auto& info = infos[i];
        info.name = type->name;
        info.tooltip = "*" + type->name + "*    " + type->description;
        info.icon = &type->icon();
        // The identifier is copied: the picker may outlive a registry change.
        info.onClick = [&selector, id = type->id] { selector.onClick (id); };
    }

    return infos;
}

} // namespace

UnitSelector::UnitSelector (Settings settings) : IconButtonGrid (makeInfos (*this), settings), onClick ([] (const juce::Identifier&) {})
{
}

UnitSelector::~UnitSelector() = default;

} // namespace tep::common
