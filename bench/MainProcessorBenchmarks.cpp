#include <benchmark/benchmark.h>

#include "engine/MainProcessor.h"
#include "model/FastMath.h"
#include "model/RandomSeed.h"
#include "ui/FftSpectrums.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"
#include "units/gain/GainDescription.h"
#include "units/pitch/PitchDescription.h"
#include "units/pitch/PitchProcessor.h"

#include <memory>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

// The message manager and the start-up tables, made once for the whole run as the program does.
void initialiseOnce()
{
    static const auto done = [] {
        static const juce::ScopedJuceInitialiser_GUI juce;
        tep::initialiseRandomSeed();
        tep::initialiseFastMathTables();
        return true;
    }();
    juce::ignoreUnused (done);
}

enum Chain
{
    emptyChain,
    bandUnit,
    combUnit,
    bandAndComb,
    gainUnit,
    pitchUnit,
    pitchUnitClearing
};

void insertUnit (tep::common::MainProcessor& processor, const tep::ModuleDescription& description,
                 const std::vector<juce::Identifier>& switchesToTurnOn)
{
    auto& chain = processor.getUnitChain();
    chain.getDocument().getModules().insertModule (-1, description.id, {});
    auto& document = chain.getModules().back()->getDocument();
    for (const auto& id : switchesToTurnOn)
        document.getParameter (id.toString())->setValueNotifyingHost (1.0f);
}

// A gain unit far away: every path of it runs (muffling, delay, reflection, reverberation).
void insertGainUnit (tep::common::MainProcessor& processor)
{
    insertUnit (processor, tep::gain::description, {});
    auto& document = processor.getUnitChain().getModules().back()->getDocument();
    for (const auto& [id, value] : { std::pair { tep::gain::ids::echo, 1.0f }, std::pair { tep::gain::ids::gain, -20.0f },
                                     std::pair { tep::gain::ids::muffle, 0.5f } })
    {
        auto* parameter = document.getParameter (id.toString());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

template <size_t N>
std::vector<juce::Identifier> allOf (const std::array<juce::Identifier, N>& ids)
{
    return { ids.begin(), ids.end() };
}

// Every shifter on, pitches spread over an octave each way, feedback rotated across the channels.
void insertPitchUnit (tep::common::MainProcessor& processor)
{
    insertUnit (processor, tep::pitch::description, allOf (tep::pitch::ids::active));
    auto& document = processor.getUnitChain().getModules().back()->getDocument();
    const auto set = [&document] (const juce::Identifier& id, float value) {
        auto* parameter = document.getParameter (id.toString());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set (tep::pitch::ids::window, 0.05f);
    set (tep::pitch::ids::detection, 1.0f);
    set (tep::pitch::ids::feedback, 0.5f);
    set (tep::pitch::ids::rotate, 0.5f);
    for (int i = 0; i < tep::pitch::numShifters; ++i)
    {
        set (tep::pitch::ids::pitch[(size_t) i], -12.0f + 24.0f * (float) i / (float) (tep::pitch::numShifters - 1));
        set (tep::pitch::ids::delay[(size_t) i], 0.05f * (float) i);
    }
}

// One 64-frame device block through the whole main processor; the device block size is 64, so
// every call runs exactly one block of the engine. Arguments: the chain and the channel count.
void mainProcessorBlock (benchmark::State& state)
{
    initialiseOnce();
    const auto chain = (Chain) state.range (0);
    const auto numChannels = (int) state.range (1);

    juce::PropertySet settings;
    tep::common::MainProcessor processor (settings, {}, {}, nullptr);

    if (chain == bandUnit || chain == bandAndComb)
        insertUnit (processor, tep::band::description, allOf (tep::band::ids::active));
    if (chain == combUnit || chain == bandAndComb)
        insertUnit (processor, tep::comb::description, allOf (tep::comb::ids::active));
    if (chain == gainUnit)
        insertGainUnit (processor);
    if (chain == pitchUnit || chain == pitchUnitClearing)
        insertPitchUnit (processor);

    processor.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // Noise at -12 dBFS, a fresh stretch for every block so that no filter settles on a pattern.
    constexpr int numSourceBlocks = 64;
    juce::AudioBuffer<float> source (numChannels, numSourceBlocks * blockSize);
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
        sourceBlock = (sourceBlock + 1) % numSourceBlocks;
        midi.clear();
        processor.processBlock (buffer, midi);
    };

    // As on the device's thread; past the start-up fades and the switches' ramps.
    const juce::ScopedNoDenormals noDenormals;
    for (int b = 0; b < 2000; ++b)
        runBlock();

    // "Clear all buffers" asked again before every block keeps every shifter clearing.
    auto* pitch = chain == pitchUnitClearing ? dynamic_cast<tep::pitch::Processor*> (
                                                   processor.getUnitChain().getModules().back()->getProcessor())
                                             : nullptr;

    for (auto _ : state)
    {
        if (pitch != nullptr)
            pitch->clearAllBuffers();
        runBlock();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // Seconds of audio per second of CPU time: how many times faster than real time.
    state.counters["realtime"] = benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
    static const char* const names[] { "empty", "band", "comb", "band+comb", "gain", "pitch", "pitch clearing" };
    state.SetLabel (juce::String (names[chain]).toStdString() + ", " + std::to_string (numChannels) + " ch");
}
BENCHMARK (mainProcessorBlock)
    ->ArgNames ({ "chain", "channels" })
    ->ArgsProduct ({ { emptyChain, bandUnit, combUnit, bandAndComb, gainUnit, pitchUnit, pitchUnitClearing }, { 2, 16 } })
    ->Unit (benchmark::kMicrosecond);

// One analysis of one channel by the spectrum thread at each frame size: window, transform,
// averaging of the last frames, release and conversion to decibels. Argument: the frame size.
void spectrumAnalysis (benchmark::State& state)
{
    initialiseOnce();
    const auto fftSize = (int) state.range (0);

    tep::SpectrumsProcessor spectra ((float) sampleRate, 1);
    spectra.setFftSize (juce::roundToInt (std::log2 (fftSize)) - tep::SpectrumsProcessor::minOrder);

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
