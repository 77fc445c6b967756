#include "Scene.h"

#include <cmath>

namespace tep::gallery
{

Scene::Scene()
{
    processor = std::make_unique<common::MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                         std::map<juce::Identifier, juce::var>(), nullptr);
    auto& modules = processor->getUnitChain().getDocument().getModules();
    modules.insertModule (-1, "TEPBand", {});
    modules.insertModule (-1, "TEPComb", {});

    processor->setPlayConfigDetails (numChannels, numChannels, sampleRate, 512);
    processor->prepareToPlay (sampleRate, 512);
    runSignal ((int) sampleRate);
}

Scene::~Scene()
{
    processor->releaseResources();
}

common::UnitProcessorWrapper& Scene::getUnit (int index)
{
    return dynamic_cast<common::UnitProcessorWrapper&> (*processor->getUnitChain().getModules()[(size_t) index]);
}

std::unique_ptr<common::UnitProcessorWrapper> Scene::makeUnit (const ModuleDescription& type)
{
    return std::make_unique<common::UnitProcessorWrapper> (type, processor->getGlobals(), processor->getFileManager(),
                                                           processor->getModulationChain());
}

void Scene::runSignal (int numSamples)
{
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (37);
    double phase = 0.0;

    for (int done = 0; done < numSamples; done += blockSize)
    {
        for (int k = 0; k < blockSize; ++k)
        {
            // From 100 Hz up to 5 kHz over the second, with a little noise.
            const auto t = (double) (done + k) / sampleRate;
            phase += juce::MathConstants<double>::twoPi * 100.0 * std::pow (50.0, t) / sampleRate;
            const auto tone = 0.4f * (float) std::sin (phase);
            for (int c = 0; c < numChannels; ++c)
                buffer.setSample (c, k, tone * (c == 0 ? 1.0f : 0.6f) + 0.05f * (random.nextFloat() * 2.0f - 1.0f));
        }

        processor->processBlock (buffer, midi);

        for (int k = 0; k < blockSize; k += 64)
        {
            float* channels[numChannels];
            for (int c = 0; c < numChannels; ++c)
                channels[c] = buffer.getWritePointer (c, k);
            scopes.push (DynBuffer<Float> (channels, numChannels, 64));
        }
    }
}

} // namespace tep::gallery
