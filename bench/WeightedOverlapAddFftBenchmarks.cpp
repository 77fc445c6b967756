#include <benchmark/benchmark.h>

#include "units/band/WeightedOverlapAddFft.h"

#include <complex>

// One 64-sample block through the short-time Fourier path with a function that scales every
// bin; a frame runs in every 16th block, so the figure is the average cost per block.
static void weightedOverlapAddFftBlock (benchmark::State& state)
{
    using Wola = tep::WeightedOverlapAddFft<64>;
    Wola wola (48000.0f);
    tep::Buffer<tep::Float, 64> block {};
    float gain = 0.999f;
    float phase = 0.0f;

    for (auto _ : state)
    {
        for (auto& sample : block)
            sample = (phase += 0.01f) > 1.0f ? (phase -= 2.0f) : phase;

        wola.process (block, [&gain] (Wola::Bins bins) {
            for (auto& bin : bins)
                bin *= gain;
        });
        benchmark::DoNotOptimize (block);
    }
}
BENCHMARK (weightedOverlapAddFftBlock);
