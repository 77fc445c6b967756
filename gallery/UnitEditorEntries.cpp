// The band and comb editors on units of their own, after a little noise with four voices on.

#include "Gallery.h"
#include "Scene.h"

#include "engine/ModuleEditorWrapper.h"
#include "model/FloatParameter.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"
#include "units/pitch/PitchDescription.h"

#include <array>

namespace tep::gallery
{
namespace
{

struct Voice
{
    float pitch, y;
};

// A unit of the type, stereo, with voices 0 to 3 on at the pitches and (normalised) heights, run
// through noise blocks, its editor in a module frame filling the holder.
class UnitWithEditor : public juce::Component
{
public:
    UnitWithEditor (Scene& scene, const ModuleDescription& type, const juce::String& yPrefix, std::array<Voice, 4> voices)
        : unit (scene.makeUnit (type))
    {
        unit->setPlayConfigDetails (Scene::numChannels, Scene::numChannels, Scene::sampleRate, 64);
        unit->prepare ((float) Scene::sampleRate);

        auto& document = unit->getDocument();
        const auto setPlain = [&document] (const juce::String& id, float value) {
            auto& p = dynamic_cast<FloatParameter&> (*document.getParameter (id));
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        };
        for (int i = 0; i < 4; ++i)
        {
            const auto suffix = juce::String (i);
            setPlain ("active_" + suffix, 1.0f);
            setPlain ("pitch_" + suffix, voices[(size_t) i].pitch);
            auto& y = dynamic_cast<FloatParameter&> (*document.getParameter (yPrefix + suffix));
            y.setValueNotifyingHost (voices[(size_t) i].y);
        }
        setPlain ("spread", 0.5f);
        document.flushParameterValues();

        IOBuffers<Float, 64> block (Scene::numChannels, Scene::numChannels);
        juce::MidiBuffer midi;
        juce::Random random (47);
        for (int b = 0; b < 200; ++b)
        {
            for (int c = 0; c < Scene::numChannels; ++c)
                for (int i = 0; i < 64; ++i)
                    block.inputs[c][i] = random.nextFloat() * 0.5f - 0.25f;
            unit->process (block, midi);
        }

        frame = std::make_unique<ModuleEditorWrapper> (*unit);
        addAndMakeVisible (*frame);
    }

    ~UnitWithEditor() override { frame.reset(); }

    void resized() override { frame->setBounds (getLocalBounds()); }

    std::unique_ptr<common::UnitProcessorWrapper> unit;
    std::unique_ptr<ModuleEditorWrapper> frame;
};

const std::array<Voice, 4> bandVoices { { { 48.0f, 0.7f }, { 69.0f, 0.55f }, { 93.0f, 0.8f }, { 115.0f, 0.35f } } };
const std::array<Voice, 4> combVoices { { { 36.0f, 0.6f }, { 55.0f, 0.45f }, { 67.0f, 0.7f }, { 84.0f, 0.3f } } };

std::unique_ptr<juce::Component> bandEditor (Scene& scene)
{
    return std::make_unique<UnitWithEditor> (scene, band::description, "width_", bandVoices);
}

std::unique_ptr<juce::Component> combEditor (Scene& scene)
{
    return std::make_unique<UnitWithEditor> (scene, comb::description, "decay_", combVoices);
}

const std::array<Voice, 4> pitchVoices { { { -12.0f, 0.25f }, { 0.0f, 0.4f }, { 7.0f, 0.55f }, { 12.0f, 0.7f } } };

std::unique_ptr<juce::Component> pitchEditor (Scene& scene)
{
    return std::make_unique<UnitWithEditor> (scene, pitch::description, "delay_", pitchVoices);
}

const Entries entries {
    { "unit-editor-band", { 540, 600 }, bandEditor, common::getUnitLookAndFeel },
    { "unit-editor-band-short", { 540, 280 }, bandEditor, common::getUnitLookAndFeel },
    { "unit-editor-comb", { 540, 600 }, combEditor, common::getUnitLookAndFeel },
    { "unit-editor-comb-short", { 540, 280 }, combEditor, common::getUnitLookAndFeel },
    { "unit-editor-pitch", { 540, 600 }, pitchEditor, common::getUnitLookAndFeel },
    { "unit-editor-pitch-short", { 540, 280 }, pitchEditor, common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
