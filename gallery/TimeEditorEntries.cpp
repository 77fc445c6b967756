// The time unit's editor in each of its layers, after noise through six taps.

#include "Gallery.h"
#include "Scene.h"

#include "editor/ModuleEditorWrapper.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "units/time/TimeDescription.h"

#include <array>

namespace tep::gallery
{
namespace
{

// Plain values for one tap, written through convertTo0to1 into that tap's delay, gain and cutoff
// parameters.
struct Tap
{
    float delay, gain, cutoff;
};

const std::array<Tap, 6> taps { { { 0.12f, -3.0f, 60.0f },
                                  { 0.3f, -9.0f, 84.0f },
                                  { 0.45f, 0.0f, 96.0f },
                                  { 0.7f, -15.0f, 72.0f },
                                  { 0.95f, -6.0f, 110.0f },
                                  { 1.3f, -24.0f, 48.0f } } };

class TimeUnitWithEditor : public juce::Component
{
public:
    TimeUnitWithEditor (Scene& scene, int yAxis) : unit (scene.makeUnit (time::description))
    {
        // The 64 matches both the IOBuffers block size and the inner sample loop below.
        unit->setPlayConfigDetails (Scene::numChannels, Scene::numChannels, Scene::sampleRate, 64);
        unit->prepare ((float) Scene::sampleRate);

        auto& document = unit->getDocument();
        // dynamic_cast to a reference throws std::bad_cast if the id does not name a
        // FloatParameter.
        const auto setPlain = [&document] (const juce::String& id, float value) {
            auto& p = dynamic_cast<FloatParameter&> (*document.getParameter (id));
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        };
        for (size_t i = 0; i < taps.size(); ++i)
        {
            // Taps 0 to 5 use the suffixes 0, 3, 6, 9, 12 and 15, so tap 1 writes "delay_3" and so
            // on.
            const auto suffix = juce::String ((int) i * 3);
            setPlain ("active_" + suffix, 1.0f);
            setPlain ("delay_" + suffix, taps[i].delay);
            setPlain ("gain_" + suffix, taps[i].gain);
            setPlain ("cutoff_" + suffix, taps[i].cutoff);
        }
        setPlain ("spread", 0.4f);
        setPlain ("feedback", 0.4f);
        setPlain ("filter_resonance", 0.4f);
        setPlain ("crossfade_time", 0.05f);
        // y_axis is set as a document value rather than through a parameter. The two entries pass
        // 1 and 2.
        document.getValueById ("y_axis") = yAxis;
        document.flushParameterValues();

        IOBuffers<Float, 64> block (Scene::numChannels, Scene::numChannels);
        juce::MidiBuffer midi;
        // A fixed seed gives the same noise, and so the same picture, on every run.
        juce::Random random (49);
        for (int b = 0; b < 1200; ++b)
        {
            // Bursts, so that the tape shows their echoes.
            const auto on = b % 300 < 12;
            for (int c = 0; c < Scene::numChannels; ++c)
                for (int i = 0; i < 64; ++i)
                    block.inputs[c][i] = on ? random.nextFloat() * 0.8f - 0.4f : 0.0f;
            unit->process (block, midi);
        }

        // The editor is built only after processing, so it opens on the state the noise left
        // behind.
        frame = std::make_unique<ModuleEditorWrapper> (*unit);
        addAndMakeVisible (*frame);
    }

    // Releases the editor before the unit it wraps.
    ~TimeUnitWithEditor() override { frame.reset(); }

    void resized() override { frame->setBounds (getLocalBounds()); }

    std::unique_ptr<common::UnitProcessorWrapper> unit;
    std::unique_ptr<ModuleEditorWrapper> frame;
};

const Entries entries {
    { "unit-editor-time", { 540, 600 }, [] (Scene& scene) -> std::unique_ptr<juce::Component> {
         return std::make_unique<TimeUnitWithEditor> (scene, 1);
     }, common::getUnitLookAndFeel },
    { "unit-editor-time-cutoff", { 540, 600 }, [] (Scene& scene) -> std::unique_ptr<juce::Component> {
         return std::make_unique<TimeUnitWithEditor> (scene, 2);
     }, common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
