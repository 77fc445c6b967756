#include <benchmark/benchmark.h>

#include "units/comb/CombDescription.h"
#include "units/comb/CombLanes.h"
#include "units/comb/CombReference.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

// The sixteen comb filters of a unit on one 64-sample block of noise at 48 kHz, run by the lanes
// and, for comparison in the same run, by the plain one-state recipe they replace. Lines as long
// as the unit's. "perFilterSample" is the time per filter and sample, all channels together.
namespace
{

using tep::comb::CombFilter;
using tep::comb::CombLanes;
using tep::comb::FilterParameters;

constexpr float rate = 48000.0f;
constexpr int numFilters = tep::comb::numFilters;

// Pitches a minor third apart from 110 Hz, 1 s decay, some damping, warp and tap position, spread
// at its default: every channel of every filter runs.
FilterParameters parametersOf (int f)
{
    const auto x = 110.0f * std::exp2 (0.25f * (float) f) / rate;
    const auto loopLength = 1.0f / x - 2.0f;

    FilterParameters p;
    p.gain = 1.0f;
    p.spread = 0.5f;
    p.loopGain = std::exp2 (-9.965784f / (x * rate)); // 60 dB after 1 s
    p.allpassDelay = 0.6f * loopLength;
    p.period = loopLength - 2.0f - p.allpassDelay;
    p.allpassCoefficient = 0.618f * 0.2f;
    p.tapPosition = 0.3f;
    p.resonance = 0.0002f + 0.3f * 0.3f * 0.3f * 0.3f;
    p.highPassFrequency = p.dampingFrequency = x;
    return p;
}

void combFilters (benchmark::State& state, bool lanes)
{
    const auto numChannels = (int) state.range (0);
    const auto lengths = tep::comb::LineLengths::forSampleRate (rate, -36.0f, 0.4f);

    std::vector<tep::Buffer<tep::Float, 64>> input ((size_t) numChannels);
    juce::Random random (1);
    for (auto& buffer : input)
        for (auto& x : buffer)
            x = 0.25f * (2.0f * random.nextFloat() - 1.0f);
    tep::IOBuffers<tep::Float, 64> output (numChannels, numChannels);

    std::vector<CombFilter::Channels> channels;
    std::vector<CombLanes::Sounding> sounding;
    std::vector<std::pair<int, FilterParameters>> referenceSounding;
    CombLanes combLanes;
    std::unique_ptr<tep::test::ReferenceCombBank> reference;

    if (lanes)
    {
        channels.reserve ((size_t) numFilters);
        for (int f = 0; f < numFilters; ++f)
            channels.emplace_back (numChannels, lengths);
        for (int f = 0; f < numFilters; ++f)
            sounding.push_back ({ &channels[(size_t) f], parametersOf (f) });
    }
    else
    {
        reference = std::make_unique<tep::test::ReferenceCombBank> (numFilters, numChannels, lengths);
        for (int f = 0; f < numFilters; ++f)
            referenceSounding.emplace_back (f, parametersOf (f));
    }

    const auto runBlock = [&] {
        for (int c = 0; c < numChannels; ++c)
            std::fill_n (output.outputs[c], 64, 0.0f);
        if (lanes)
            combLanes.process (sounding.data(), numFilters, input.data(), output);
        else
            reference->process (referenceSounding, input.data(), output);
    };

    // As on the device's thread; past the first fade-in.
    const juce::ScopedNoDenormals noDenormals;
    for (int b = 0; b < 200; ++b)
        runBlock();

    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize (output.outputs[0]);
        benchmark::ClobberMemory();
    }

    state.counters["perFilterSample"] = benchmark::Counter (
        numFilters * 64.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime"] = benchmark::Counter (64.0 / rate, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK_CAPTURE (combFilters, reference, false)->Arg (2)->Arg (16)->ArgName ("channels")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (combFilters, lanes, true)->Arg (2)->Arg (16)->ArgName ("channels")->Unit (benchmark::kMicrosecond);
