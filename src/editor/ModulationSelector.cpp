/*
 * Builds the modulation type picker as an icon grid from the registered modulation descriptions
 * and the given settings; onClick starts as a no-op.
 */
#include "editor/ModulationSelector.h"

#include "editor/UnitSelector.h"
#include "engine/ModuleRegistry.h"

namespace tep::common
{

ModulationSelector::ModulationSelector (Settings settings)
    : IconButtonGrid (makeTypeButtons (getModulationDescriptions(), onClick), settings),
      onClick ([] (const juce::Identifier&) {})
{
}

ModulationSelector::~ModulationSelector() = default;

} // namespace tep::common
