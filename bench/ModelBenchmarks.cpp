#include <benchmark/benchmark.h>

#include "model/FastMath.h"

// Times 64 fastSine calls per iteration; the phase steps 12345678 per sample and wraps on unsigned
// overflow.
static void fastSineBlock (benchmark::State& state)
{
    tep::initialiseFastMathTables();
    uint32_t phase = 0;
    float out[64];
    for (auto _ : state)
    {
        for (auto& sample : out)
            sample = tep::fastSine (phase += 12345678u);
        benchmark::DoNotOptimize (out);
    }
}
BENCHMARK (fastSineBlock);

