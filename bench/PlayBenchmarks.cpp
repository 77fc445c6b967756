#include "ChainBenchmark.h"

#include "engine/UnitProcessorWrapper.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tep::bench
{
namespace
{

// Ten seconds of a stereo chord at 48 kHz, written once per run and removed at its end.
const juce::File& stereoFile()
{
    static const juce::TemporaryFile file (".wav");
    static const bool written = [] {
        constexpr int numFrames = 480000;
        juce::AudioBuffer<float> samples (2, numFrames);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numFrames; ++i)
                samples.setSample (c, i, 0.3f * std::sin (0.0576f * (float) i * (1.0f + 0.25f * (float) c)));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file.getFile()), sampleRate, 2, 24, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (samples, 0, numFrames);
    }();
    juce::ignoreUnused (written);
    return file.getFile();
}

} // namespace

// A play unit playing a stereo file through all 16 playheads, each looping the whole file from its
// own start with crossfades of 0.2 and 10 ms declicks, at full mix.
void insertPlayUnit (common::MainProcessor& processor)
{
    auto& document = insertUnit (processor, play::description);
    switchOn (document, allOf (play::ids::active));
    switchOn (document, { play::ids::globalPlay, play::ids::loop });
    setValue (document, play::ids::mix, 1.0f);
    setValue (document, play::ids::envelopeFade, 0.2f);
    setValue (document, play::ids::envelopeDeclick, 0.01f);
    for (size_t k = 0; k < (size_t) play::numPlayheads; ++k)
        setValue (document, play::ids::start[k], (float) k / (float) play::numPlayheads);
    document.getValueById (play::ids::source.toString()).setValue (stereoFile().getFullPathName());
}

void waitForPlaySources (common::MainProcessor& processor)
{
    for (const auto& module : processor.getUnitChain().getModules())
        if (auto* unit = dynamic_cast<common::UnitProcessorWrapper*> (module.get()))
            if (auto* play = dynamic_cast<play::Processor*> (unit->getProcessor()))
                while (play->isLoading())
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

namespace
{
const bool playRow = registerChainBenchmark ("play", insertPlayUnit, { 2, 16 }, waitForPlaySources);
} // namespace

} // namespace tep::bench
