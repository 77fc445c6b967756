// The band editor's response view: one paint at 600 pixels with sixteen bands on, on the message
// thread.

#include "ChainBenchmark.h"

#include "support/UnitEditorHost.h"
#include "units/band/BandDescription.h"
#include "units/band/BandEditor.h"

#include <benchmark/benchmark.h>

namespace tep::bench
{
namespace
{

// The host is set up and shown before timing, so the loop measures only the visualiser's paint.
void bandResponsePaint (benchmark::State& state)
{
    initialiseOnce();
    const auto numChannels = (int) state.range (0);
    test::UnitEditorHost host (band::description, numChannels);
    for (int i = 0; i < band::numBands; ++i)
    {
        const auto suffix = juce::String (i);
        host.set ("active_" + suffix, 1.0f);
        // The pitches step by 6.5 from 30, so band 15 sits at 127.5.
        host.set ("pitch_" + suffix, 30.0f + 6.5f * (float) i);
        // Bands 0, 3, 6, 9, 12 and 15 get -0.6 and the rest get 0.7.
        host.set ("width_" + suffix, i % 3 == 0 ? -0.6f : 0.7f);
        // The gains cycle through -6, -3, 0 and 3 over every four bands.
        host.set ("gain_" + suffix, -6.0f + (float) (i % 4) * 3.0f);
    }
    host.set ("slope", 3.0f);
    host.set ("bump", 0.5f);
    host.set ("spread", 0.3f);
    host.globals.morphTime = 0.0f;
    host.run (40, [] (int, int64_t) { return 0.0f; });
    host.show (600, 700);

    auto& view = host.editor<band::Editor>().getCursorArea().getVisualiser();
    // The image matches the view's size and starts cleared.
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    for (auto _ : state)
    {
        // A new Graphics context is made in each iteration, so its set-up is counted with the
        // paint.
        juce::Graphics g (image);
        view.paint (g);
    }

    state.SetLabel (std::to_string (view.getWidth()) + " px, " + std::to_string (numChannels) + " channels");
}
BENCHMARK (bandResponsePaint)->Arg (2)->Arg (16)->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace tep::bench
