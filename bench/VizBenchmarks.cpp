#include "ChainBenchmark.h"

#include "ui/FftSpectrums.h"
#include "units/viz/VizDescription.h"
#include "units/viz/VizProcessor.h"

namespace tep::bench
{
namespace
{

// A spectrum view that draws nothing: attached, it keeps the viz unit's spectrum thread running.
struct IdleSpectrumView : SpectrumsProcessor::Renderer
{
    void render() override {}
};

// One viz unit with its oscilloscope on the costliest trigger, the running autocorrelation.
const bool vizRow = registerChainBenchmark (
    "viz",
    [] (common::MainProcessor& processor) {
        insertUnit (processor, viz::description).getParameter ("trigger_source")->setValueNotifyingHost (0.0f);
    },
    { 2, 16 },
    [] (common::MainProcessor& processor) {
        static IdleSpectrumView view;
        auto& unit = dynamic_cast<viz::Processor&> (*processor.getUnitChain().getModules().back()->getProcessor());
        unit.spectrum.addRenderer (&view);
    });

} // namespace
} // namespace tep::bench
