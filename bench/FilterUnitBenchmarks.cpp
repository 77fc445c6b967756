/*
 * Adds a band or comb unit with every active switch on. It registers one chain row for each alone
 * and one for band followed by comb, each at 2 and 16 channels.
 */
#include "ChainBenchmark.h"

#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"

namespace tep::bench
{

void insertBandUnit (common::MainProcessor& processor)
{
    switchOn (insertUnit (processor, band::description), allOf (band::ids::active));
}

void insertCombUnit (common::MainProcessor& processor)
{
    switchOn (insertUnit (processor, comb::description), allOf (comb::ids::active));
}

namespace
{
const bool bandRow = registerChainBenchmark ("band", insertBandUnit, { 2, 16 });
const bool combRow = registerChainBenchmark ("comb", insertCombUnit, { 2, 16 });
const bool bandAndCombRow = registerChainBenchmark (
    "band+comb",
    [] (common::MainProcessor& processor) {
        insertBandUnit (processor);
        insertCombUnit (processor);
    },
    { 2, 16 });
} // namespace

} // namespace tep::bench
