#include "ChainBenchmark.h"

#include "units/gen/GenDescription.h"

namespace tep::bench
{

// A gen unit at full load: all 16 generators on at spread pitches, every waveform audible, the
// follower at 50 % (its filters and envelopes run).
void insertGenUnit (common::MainProcessor& processor)
{
    auto& document = insertUnit (processor, gen::description);
    switchOn (document, allOf (gen::ids::active));
    setValue (document, gen::ids::envelopeFollow, 0.5f);
    for (size_t w = 0; w < (size_t) gen::numWaveforms; ++w)
    {
        setValue (document, gen::ids::waveformGain[w], -6.0f);
        setValue (document, gen::ids::waveformMorph[w], 0.5f);
    }
    for (size_t i = 0; i < (size_t) gen::numGenerators; ++i)
        setValue (document, gen::ids::freq[i], 36.0f + 4.0f * (float) i);
}

namespace
{
const bool genRow = registerChainBenchmark ("gen", insertGenUnit, { 2, 16 });
} // namespace

} // namespace tep::bench
