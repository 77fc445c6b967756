/*
 * Builds the shared scene for the gallery entries. It registers the program's module types and
 * makes a main processor holding a band and a comb unit. Two modulation sources of a gallery-only
 * type, whose instances send their own "level" unchanged, are wired into the comb's drywet with
 * separate scales. The processor is then prepared at 48 kHz in 512-sample blocks, and one second
 * of a sweep with noise is run through it, its output pushed to the scopes in 64-sample slices.
 * getUnit and getSource look up chain members by index; makeUnit and makeProcessor build further
 * objects from the same pieces.
 */
#include "Scene.h"

#include "app/ModuleTypes.h"
#include "engine/ModulatedParameter.h"
#include "engine/ModuleRegistry.h"
#include "ui/CallOutBoxCallback.h"

#include <algorithm>
#include <cmath>

namespace tep::gallery
{
namespace
{
// Every instance sends its source's "level": modulation with values that stay put in a picture.
class ConstantInstance : public ModulationSource::Instance
{
public:
    ConstantInstance (ModulationSource::ParameterLink& link, FloatParameter& levelToSend)
        : Instance (link), level (levelToSend)
    {
    }

    // The argument is ignored. The normalised value is turned back into its plain level in -1..1,
    // so a level set to 0.5 sends 0.5 on every call.
    float getNextValue (float) override { return level.convertFrom0to1 (level.getValue()); }

private:
    FloatParameter& level;
};

class ConstantSource : public ModulationProcessor
{
public:
    // A reference dynamic_cast throws std::bad_cast if "level" is not a FloatParameter.
    explicit ConstantSource (Document& document) : level (dynamic_cast<FloatParameter&> (*document.getParameter ("level"))) {}

    std::unique_ptr<ModulationSource::Instance> createInstance (ModulationSource::ParameterLink& link) override
    {
        return std::make_unique<ConstantInstance> (link, level);
    }

private:
    FloatParameter& level;
};

const ModuleDescription constantSourceType = [] {
    ModuleDescription d;
    d.id = "TEPGalleryConstant";
    d.name = "Constant";
    d.description = "Sends its level";
    d.makeParameters = [] {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // Range -1..1 with a default of 1.0, matching outputRange below.
        layout.add (std::make_unique<FloatParameter> ("level", "Level", "Value sent",
                                                      juce::NormalisableRange<float> (-1.0f, 1.0f), 1.0f, 0.0f));
        return layout;
    };
    d.createProcessor = [] (ProcessorSettings, Document& document, const juce::File&) {
        return std::make_unique<ConstantSource> (document);
    };
    d.outputRange = { -1.0f, 1.0f };
    return d;
}();
} // namespace

Scene::Scene()
{
    // The program's types alone, as at start-up: an earlier scene added its own source type.
    common::registerModuleTypes();
    // Made with an empty extra parameter layout and no extra state.
    processor = std::make_unique<common::MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                         std::map<juce::Identifier, juce::var>(), nullptr);
    auto& modules = processor->getUnitChain().getDocument().getModules();
    // Inserted at -1 one after the other, giving the chain order band at 0 and comb at 1 that
    // getUnit callers rely on.
    modules.insertModule (-1, "TEPBand", {});
    modules.insertModule (-1, "TEPComb", {});

    auto& sourceTypes = common::getModulationDescriptions();
    // The list is compared by pointer, so the type is added once per run and later scenes reuse
    // it.
    if (std::find (sourceTypes.begin(), sourceTypes.end(), &constantSourceType) == sourceTypes.end())
        sourceTypes.push_back (&constantSourceType);
    auto& sources = processor->getModulationChain().getDocument().getModules();
    sources.insertModule (-1, constantSourceType.id, {});
    sources.insertModule (-1, constantSourceType.id, {});

    // Unit 1 is the comb. The cast throws if its drywet is not a ModulatedParameter.
    auto& mix = dynamic_cast<ModulatedParameter&> (*getUnit (1).getDocument().getParameter ("drywet"));
    const float levels[] { 1.0f, 0.5f };
    const float scales[] { 0.3f, -0.2f };
    for (int i = 0; i < 2; ++i)
    {
        auto& source = getSource (i);
        auto& level = *source.getDocument().getParameter ("level");
        // The plain level is normalised over -1..1, so 1.0 stores 1.0 and 0.5 stores 0.75.
        level.setValueNotifyingHost (level.convertTo0to1 (levels[i]));
        connectModulation (mix.connections, source, mix, false, false);
        // Takes the link that connectModulation has just added at the back and gives it a scale:
        // 0.3 for source 0 and -0.2 for source 1.
        mix.getLinks().back()->connection.setProperty ("scale", scales[i], nullptr);
    }

    // Prepared before runSignal because processBlock runs right after.
    processor->setPlayConfigDetails (numChannels, numChannels, sampleRate, 512);
    processor->prepareToPlay (sampleRate, 512);
    // One second is 48000 samples. The loop steps by 512 while done < 48000, so it runs 94 blocks,
    // 48128 samples.
    runSignal ((int) sampleRate);
}

Scene::~Scene()
{
    // Balances the prepareToPlay made in the constructor.
    processor->releaseResources();
}

common::UnitProcessorWrapper& Scene::getUnit (int index)
{
    // There is no bounds check; the index must be within the unit chain.
    return dynamic_cast<common::UnitProcessorWrapper&> (*processor->getUnitChain().getModules()[(size_t) index]);
}

ModulationSource& Scene::getSource (int index)
{
    return dynamic_cast<ModulationSource&> (*processor->getModulationChain().getModules()[(size_t) index]);
}

std::unique_ptr<common::UnitProcessorWrapper> Scene::makeUnit (const ModuleDescription& type)
{
    return std::make_unique<common::UnitProcessorWrapper> (type, processor->getGlobals(), processor->getFileManager(),
                                                           processor->getModulationChain());
}

// Prepared like the scene's processor, but on the caller's settings and with no units or sources
// inserted.
std::unique_ptr<common::MainProcessor> Scene::makeProcessor (juce::PropertySet& settings)
{
    common::registerModuleTypes();
    auto made = std::make_unique<common::MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                         std::map<juce::Identifier, juce::var>(), nullptr);
    made->setPlayConfigDetails (numChannels, numChannels, sampleRate, 512);
    made->prepareToPlay (sampleRate, 512);
    return made;
}

void Scene::closeCallOut (const std::shared_ptr<juce::Component>& content)
{
    // Does nothing for null content or when no CallOutBox encloses it.
    if (content != nullptr)
        if (auto* box = content->findParentComponentOfClass<juce::CallOutBox>())
            common::CallOutBoxCallback::closeNow (*box);
}

void Scene::runSignal (int numSamples)
{
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    // The fixed seed 37 makes the noise the same on every run, so the pictures repeat.
    juce::Random random (37);
    double phase = 0.0;

    for (int done = 0; done < numSamples; done += blockSize)
    {
        for (int k = 0; k < blockSize; ++k)
        {
            // From 100 Hz up to 5 kHz over the second, with a little noise.
            const auto t = (double) (done + k) / sampleRate;
            // The instantaneous frequency is 100 · 50^t Hz: 100 Hz at t = 0 and 5000 Hz at t = 1.
            // The phase is accumulated per sample so that the sweep stays continuous.
            phase += juce::MathConstants<double>::twoPi * 100.0 * std::pow (50.0, t) / sampleRate;
            const auto tone = 0.4f * (float) std::sin (phase);
            for (int c = 0; c < numChannels; ++c)
                buffer.setSample (c, k, tone * (c == 0 ? 1.0f : 0.6f) + 0.05f * (random.nextFloat() * 2.0f - 1.0f));
        }

        // Processed in place, so after this call the buffer holds the processor's output.
        processor->processBlock (buffer, midi);

        // Each 512-sample block goes to the scopes as eight 64-sample slices, with each channel
        // pointer offset by k.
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
