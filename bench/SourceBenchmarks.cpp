#include "ChainBenchmark.h"

#include "engine/ModulatedParameter.h"
#include "engine/ModulationSource.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/control/ControlDescription.h"
#include "modulations/peak/PeakDescription.h"
#include "units/comb/CombDescription.h"

namespace tep::bench
{
namespace
{

// A comb unit with every filter on and one source of the type in the modulation chain, every
// filter's pitch connected to it; returns the source's document.
Document& combWithSource (common::MainProcessor& processor, const ModuleDescription& type)
{
    insertCombUnit (processor);
    auto& chain = processor.getModulationChain();
    chain.getDocument().getModules().insertModule (-1, type.id, {});
    auto& source = dynamic_cast<ModulationSource&> (*chain.getModules().back());
    auto& comb = processor.getUnitChain().getModules().back()->getDocument();
    for (const auto& id : comb::ids::pitch)
    {
        auto& pitch = dynamic_cast<ModulatedParameter&> (*comb.getParameter (id.toString()));
        connectModulation (pitch.connections, source, pitch, false, false);
    }
    return source.getDocument();
}

const bool agitationRow = registerChainBenchmark (
    "comb+agitation", [] (common::MainProcessor& processor) { combWithSource (processor, agitation::description); }, { 2, 16 });

// Gliding towards a value, so that both stages work.
const bool controlRow = registerChainBenchmark (
    "comb+control",
    [] (common::MainProcessor& processor) {
        auto& document = combWithSource (processor, control::description);
        setValue (document, control::ids::amp, 0.5f);
        setValue (document, control::ids::smooth, 1.0f);
    },
    { 2, 16 });

// Looping its contour for ever.
const bool peakRow = registerChainBenchmark (
    "comb+peak",
    [] (common::MainProcessor& processor) {
        combWithSource (processor, peak::description).getParameter (peak::ids::infRepeat.toString())->setValueNotifyingHost (1.0f);
    },
    { 2, 16 });

} // namespace
} // namespace tep::bench
