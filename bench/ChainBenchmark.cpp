/*
 * Shared harness for the chain benchmarks, with one-time start-up, helpers that add a unit and set
 * its parameters, and the timed loop. Each registered benchmark wraps runChain in a lambda that
 * holds its three callbacks. Each run builds its own main processor, which then goes through the
 * builder, prepare, the optional afterPrepare and 2000 untimed blocks. Only after that does it
 * time one block per iteration, with beforeEachBlock called before each one.
 */
#include "ChainBenchmark.h"

#include "model/FastMath.h"
#include "model/RandomSeed.h"

#include <benchmark/benchmark.h>

#include <string>

namespace tep::bench
{

void initialiseOnce()
{
    // A function-local static is initialised exactly once, even with concurrent callers, so the
    // seed and tables are built on the first call only.
    static const auto done = [] {
        initialiseRandomSeed();
        initialiseFastMathTables();
        return true;
    }();
    juce::ignoreUnused (done);
}

Document& insertUnit (common::MainProcessor& processor, const ModuleDescription& description)
{
    auto& chain = processor.getUnitChain();
    // Position -1 is expected to append, because the next line returns the document of the chain's
    // last module.
    chain.getDocument().getModules().insertModule (-1, description.id, {});
    return chain.getModules().back()->getDocument();
}

void switchOn (Document& document, const std::vector<juce::Identifier>& ids)
{
    // The normalised value 1 is the top of each parameter's range, which is what switches them on.
    for (const auto& id : ids)
        document.getParameter (id.toString())->setValueNotifyingHost (1.0f);
}

void setValue (Document& document, const juce::Identifier& id, float value)
{
    auto* parameter = document.getParameter (id.toString());
    // setValueNotifyingHost takes a normalised 0..1 value, so the plain value is mapped through
    // the parameter's range first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

namespace
{
void runChain (benchmark::State& state, const ChainBuilder& build, const AfterPrepare& afterPrepare,
               const BeforeEachBlock& beforeEachBlock)
{
    initialiseOnce();
    const auto numChannels = (int) state.range (0);

    juce::PropertySet settings;
    common::MainProcessor processor (settings, {}, {}, nullptr);
    build (processor);

    // The same channel count goes in and out, and the block size matches the engine's, so each
    // processBlock is exactly one engine block.
    processor.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    if (afterPrepare)
        afterPrepare (processor);

    // Noise at -12 dBFS, a fresh stretch for every block so that no filter settles on a pattern.
    constexpr int numSourceBlocks = 64;
    // 64 blocks of 64 samples make 4096 samples per channel, and the amplitude 0.25 is about -12
    // dBFS.
    juce::AudioBuffer<float> source (numChannels, numSourceBlocks * blockSize);
    // A fixed seed gives every run and row the same noise.
    juce::Random random (1);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    int sourceBlock = 0;

    const auto runBlock = [&] {
        for (int c = 0; c < numChannels; ++c)
            buffer.copyFrom (c, 0, source, c, sourceBlock * blockSize, blockSize);
        // After block 63 it wraps back to 0, so the source cycles every 64 blocks.
        sourceBlock = (sourceBlock + 1) % numSourceBlocks;
        midi.clear();
        processor.processBlock (buffer, midi);
    };

    // As on the device's thread; past the start-up fades and the switches' ramps.
    const juce::ScopedNoDenormals noDenormals;
    // 2000 blocks of 64 at 48 kHz are about 2.67 s of audio, which is untimed.
    for (int b = 0; b < 2000; ++b)
        runBlock();

    for (auto _ : state)
    {
        if (beforeEachBlock)
            beforeEachBlock (processor);
        runBlock();
        // These keep the compiler from treating the processed buffer as unused and dropping the
        // work.
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // Seconds of audio per second of CPU time: how many times faster than real time.
    state.counters["realtime"] = benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

bool registerChainBenchmark (const char* name, ChainBuilder build, std::initializer_list<int> channelCounts,
                             AfterPrepare afterPrepare, BeforeEachBlock beforeEachBlock)
{
    auto* b = benchmark::RegisterBenchmark ((std::string ("mainProcessorBlock/") + name).c_str(),
                                            [build, afterPrepare, beforeEachBlock] (benchmark::State& state) {
                                                runChain (state, build, afterPrepare, beforeEachBlock);
                                            });
    // Each channel count becomes one argument, which runChain reads as state.range (0).
    for (auto n : channelCounts)
        b->Arg (n);
    b->ArgName ("channels")->Unit (benchmark::kMicrosecond);
    // The return value exists so callers can register from a namespace-scope const bool
    // initialiser during static initialisation.
    return true;
}

} // namespace tep::bench
