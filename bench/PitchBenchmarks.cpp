#include "ChainBenchmark.h"

#include "units/pitch/PitchDescription.h"
#include "units/pitch/PitchProcessor.h"

namespace tep::bench
{

// A pitch unit at full load: all 8 shifters on at pitches spread over an octave each way and
// delays up to 0.35 s, correlation search at full length, feedback rotated across the channels.
void insertPitchUnit (common::MainProcessor& processor)
{
    auto& document = insertUnit (processor, pitch::description);
    switchOn (document, allOf (pitch::ids::active));
    setValue (document, pitch::ids::window, 0.05f);
    setValue (document, pitch::ids::detection, 1.0f);
    setValue (document, pitch::ids::feedback, 0.5f);
    setValue (document, pitch::ids::rotate, 0.5f);
    for (size_t i = 0; i < (size_t) pitch::numShifters; ++i)
    {
        setValue (document, pitch::ids::pitch[i], -12.0f + 24.0f * (float) i / (float) (pitch::numShifters - 1));
        setValue (document, pitch::ids::delay[i], 0.05f * (float) i);
    }
}

namespace
{
const bool pitchRow = registerChainBenchmark ("pitch", insertPitchUnit, { 2, 16 });

// "Clear all buffers" asked again before every block: every shifter keeps clearing. The unit's
// processor is looked up once, when it is made.
pitch::Processor* clearing = nullptr;
const bool clearingRow = registerChainBenchmark (
    "pitch clearing", insertPitchUnit, { 2, 16 },
    [] (common::MainProcessor& processor) {
        clearing = dynamic_cast<pitch::Processor*> (processor.getUnitChain().getModules().back()->getProcessor());
    },
    [] (common::MainProcessor&) {
        if (clearing != nullptr)
            clearing->clearAllBuffers();
    });
} // namespace

} // namespace tep::bench
