#include "ChainBenchmark.h"

#include "ui/FftSpectrums.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace tep::bench
{
namespace
{

const bool emptyChain = registerChainBenchmark ("empty", [] (common::MainProcessor&) {}, { 2, 16 });

// Every unit type built so far, every voice on, in this order; a new unit type is one more line.
const bool everyUnit = registerChainBenchmark (
    "every unit",
    [] (common::MainProcessor& processor) {
        for (const auto insert : { insertGainUnit, insertGenUnit, insertBandUnit, insertCombUnit, insertTimeUnit,
                                   insertPitchUnit, insertPlayUnit })
            insert (processor);
    },
    { 8 }, waitForPlaySources);

// One analysis of one channel by the spectrum thread at each frame size: window, transform,
// averaging of the last frames, release and conversion to decibels. Argument: the frame size.
void spectrumAnalysis (benchmark::State& state)
{
    initialiseOnce();
    const auto fftSize = (int) state.range (0);

    SpectrumsProcessor spectra ((float) sampleRate, 1);
    spectra.setFftSize (juce::roundToInt (std::log2 (fftSize)) - SpectrumsProcessor::minOrder);

    auto& channel = spectra.channels[0];
    channel.smoothing.store (0.5f);
    channel.release.store (1.0f);
    juce::Random random (2);
    for (auto& sample : channel.ring)
        sample = 2.0f * random.nextFloat() - 1.0f;

    uint32_t position = (uint32_t) fftSize - 1;
    int frameIndex = 0;
    for (auto _ : state)
    {
        channel.analyse (channel.ring.data(), position, frameIndex++, *spectra.fft, *spectra.window);
        position += (uint32_t) fftSize / 4;
        benchmark::DoNotOptimize (channel.spectrum.data());
        benchmark::ClobberMemory();
    }

    state.SetLabel (std::to_string (fftSize) + " points");
}
BENCHMARK (spectrumAnalysis)->RangeMultiplier (2)->Range (256, 32768)->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace tep::bench
