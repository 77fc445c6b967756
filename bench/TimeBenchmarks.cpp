#include "ChainBenchmark.h"

#include "units/time/TimeDescription.h"

namespace tep::bench
{

// A time unit with every tap on: grains of 50 ms, resonance 10, feedback 0.5, rotation 0.5, the
// taps spread over 1.3 s of delay and four octaves of cutoff.
void insertTimeUnit (common::MainProcessor& processor)
{
    auto& document = insertUnit (processor, time::description);
    switchOn (document, allOf (time::ids::active));
    setValue (document, time::ids::crossfadeTime, 0.05f);
    setValue (document, time::ids::filterResonance, 10.0f);
    setValue (document, time::ids::feedback, 0.5f);
    setValue (document, time::ids::rotate, 0.5f);
    for (size_t i = 0; i < (size_t) time::numTaps; ++i)
    {
        setValue (document, time::ids::delay[i], 0.02f + 0.04f * (float) i);
        setValue (document, time::ids::cutoff[i], 60.0f + 1.5f * (float) i);
        setValue (document, time::ids::gain[i], -12.0f);
    }
}

namespace
{
const bool timeRow = registerChainBenchmark ("time", insertTimeUnit, { 2, 16 });
} // namespace

} // namespace tep::bench
