// The costliest passes of the analyser views: what the spectrum thread does per analysis for a
// spectrogram and for a two-trace curve view, and a scope view's rebuild on the message thread.

#include "ChainBenchmark.h"

#include "ui/ScopeWaveformComponent.h"
#include "ui/SpectrogramComponent.h"
#include "ui/SpectrumWaveformComponent.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace tep::bench
{
namespace
{

// Stands in for the spectrum thread's other views, so that the benchmarked view starts no thread
// and its render runs on the benchmark's thread.
struct Placeholder : SpectrumsProcessor::Renderer
{
    void render() override {}
};

// A two-channel engine at 48 kHz with every bin holding a level between -100 and -10 dB.
struct Spectra
{
    explicit Spectra (int fftSize)
    {
        processor.setFftSize (juce::roundToInt (std::log2 (fftSize)) - SpectrumsProcessor::minOrder);
        processor.renderers.add (&placeholder);
        juce::Random random (3);
        for (auto& channel : processor.channels)
            for (auto& bin : channel.spectrum)
                bin = -100.0f + 90.0f * random.nextFloat();
    }

    SpectrumsProcessor processor { 48000.0f, 2 };
    Placeholder placeholder;
    ChannelInfos infos { 2 };
};

// One spectrogram row at each frame size, for a view 1000 pixels wide.
void spectrogramRender (benchmark::State& state)
{
    initialiseOnce();
    Spectra spectra ((int) state.range (0));
    SpectrogramComponent view (spectra.processor, spectra.infos);
    view.setVisible (true);
    view.setSize (1000, 400);
    view.minDb = -100.0f;
    view.maxDb = 0.0f;

    const juce::ScopedReadLock pl (spectra.processor.processingLock);
    view.render(); // makes the image

    for (auto _ : state)
        view.render();

    state.SetLabel (std::to_string (state.range (0)) + " points, " + std::to_string (view.getImage().getWidth()) + " columns");
}
BENCHMARK (spectrogramRender)->Arg (2048)->Arg (32768)->Unit (benchmark::kMicrosecond);

// The shapes of two traces over 1000 columns, 20 Hz to 20 kHz, at 4096 points.
void spectrumCurveRender (benchmark::State& state)
{
    initialiseOnce();
    Spectra spectra (4096);
    SpectrumWaveformComponent view (spectra.processor, spectra.infos);
    view.pitchMin = 15.5f;
    view.pitchSpan = 119.6f;
    for (int c = 0; c < 2; ++c)
        view.addTrace ({ c, spectra.infos.getColour (c), 1.0f, 0.7f, 0.5f });
    view.setVisible (true);
    view.setSize (1000, 400);

    const juce::ScopedReadLock pl (spectra.processor.processingLock);
    for (auto _ : state)
        view.render();
}
BENCHMARK (spectrumCurveRender)->Unit (benchmark::kMicrosecond);

// One rebuild of a 1920-pixel oscilloscope over the time given in seconds, from a feed holding
// a minute of noise at 48 kHz in 20 levels.
void scopeRebuild (benchmark::State& state)
{
    initialiseOnce();
    static const auto scopes = []
    {
        auto feed = std::make_unique<ScopesProcessor> (1, 1 << 22, 20, 48000.0f);
        juce::Random random (5);
        float samples[blockSize];
        float* channels[1] = { samples };
        for (int b = 0; b < 60 * 48000 / blockSize; ++b)
        {
            for (auto& sample : samples)
                sample = 2.0f * random.nextFloat() - 1.0f;
            feed->push (DynBuffer<Float> (channels, 1, blockSize));
        }
        return feed;
    }();

    ChannelInfos infos (1);
    ScopeWaveformComponent view (*scopes, infos, {});
    view.timeRange = (float) state.range (0);
    view.setSize (1920, 400);

    for (auto _ : state)
    {
        view.rebuild();
        benchmark::DoNotOptimize (view.points.data());
    }

    state.SetLabel (std::to_string (state.range (0)) + " s");
}
BENCHMARK (scopeRebuild)->Arg (1)->Arg (60)->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace tep::bench
