/*
 * Fills the engine's two registries with pointers to each module's description object, units in
 * one list and modulation sources in the other. The order of the pushes is the order the
 * registries hold them in.
 */
#include "app/ModuleTypes.h"

#include "engine/ModuleRegistry.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/control/ControlDescription.h"
#include "modulations/peak/PeakDescription.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"
#include "units/gain/GainDescription.h"
#include "units/gen/GenDescription.h"
#include "units/play/PlayDescription.h"
#include "units/pitch/PitchDescription.h"
#include "units/time/TimeDescription.h"
#include "units/viz/VizDescription.h"

namespace tep::common
{

void registerModuleTypes()
{
    auto& units = getUnitDescriptions();
    // Cleared first, so a repeated call leaves each description listed once rather than twice.
    units.clear();
    // Only addresses are kept; these namespace-scope descriptions live for the whole program, so
    // the pointers stay valid.
    units.push_back (&play::description);
    units.push_back (&gen::description);
    units.push_back (&comb::description);
    units.push_back (&band::description);
    units.push_back (&pitch::description);
    units.push_back (&time::description);
    units.push_back (&gain::description);
    units.push_back (&viz::description);

    auto& sources = getModulationDescriptions();
    sources.clear();
    sources.push_back (&agitation::description);
    sources.push_back (&peak::description);
    sources.push_back (&control::description);
}

} // namespace tep::common
