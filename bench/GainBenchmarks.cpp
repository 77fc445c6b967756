#include "ChainBenchmark.h"

#include "units/gain/GainDescription.h"

namespace tep::bench
{

// A gain unit far away: every path of it runs (muffling, delay, reflection, reverberation).
void insertGainUnit (common::MainProcessor& processor)
{
    auto& document = insertUnit (processor, gain::description);
    setValue (document, gain::ids::echo, 1.0f);
    setValue (document, gain::ids::gain, -20.0f);
    setValue (document, gain::ids::muffle, 0.5f);
}

namespace
{
const bool gainRow = registerChainBenchmark ("gain", insertGainUnit, { 2, 16 });
} // namespace

} // namespace tep::bench
