// Graduations, meter strips with set levels and the gain stage panel.

#include "Gallery.h"
#include "Scene.h"

#include "editor/GainMeterModuleEditor.h"
#include "editor/ModuleEditorWrapper.h"
#include "engine/GainMeterAudioProcessor.h"
#include "ui/GraduationComponent.h"
#include "ui/VUMetersComponent.h"

#include <cmath>

namespace tep::gallery
{
namespace
{

juce::NormalisableRange<float> visualisationRange()
{
    // A decibel range from -120 to +12 with a skew of 1.5; the visualisation strip and the meter
    // graduation share it, so the ticks fit that strip's scale.
    return { -120.0f, 12.0f, 0.0f, 1.5f };
}

// The range of a gain stage's "gain".
juce::NormalisableRange<float> gainRange (Scene& scene)
{
    // The scene's input stage must have a "gain" parameter: the pointer is dereferenced without a
    // check.
    return scene.getProcessor().getInputStage().getDocument().getParameter ("gain")->getNormalisableRange();
}

float levelOf (float decibels)
{
    // Converts decibels to a linear level: 6.0206 dB doubles the amplitude, so this equals
    // 10^(dB/20); for example, -6.0206 gives 0.5, 0 gives 1 and -12.0412 gives 0.25.
    return std::exp2 (decibels / 6.0206f);
}

std::unique_ptr<juce::Component> meterGraduation()
{
    // Uses the tick settings the meter component derives for a range, so the graduation matches a
    // strip drawn on the same range.
    return std::make_unique<GraduationComponent> (VUMeterComponent::graduationSettings (visualisationRange()));
}

std::unique_ptr<juce::Component> labelledGraduation()
{
    GraduationComponent::Settings s;
    s.divisors = { 2, 10 };
    s.horizontal = true;
    s.labels = true;
    s.tickLength = 0.4f;
    s.tickThickness = 1.0f;
    // A skew of 0.5 spreads the upper values over less of the length, so the labels crowd towards
    // 1000 ms.
    s.range = { 0.0f, 1000.0f, 0.0f, 0.5f };
    // Labels are rounded to whole milliseconds; for example, 249.6 reads "250 ms".
    s.toText = [] (float value) { return juce::String (juce::roundToInt (value)) + " ms"; };
    return std::make_unique<GraduationComponent> (s);
}

// A strip on records of its own, each set to a peak, an RMS level and a maximum peak (dB).
struct Strip : juce::Component
{
    struct Level
    {
        // All three are in decibels; the constructor turns them into linear levels.
        float peak, rms, maxPeak;
    };

    Strip (std::vector<Level> set, juce::NormalisableRange<float> range, bool firstMinimal, bool withGraduations)
        : levels ((int) set.size(), 48000.0f), infos ((int) set.size())
    {
        // Each record is converted in turn; levels and infos are sized to the number of records,
        // so set and levels have the same count.
        for (int i = 0; i < levels.size(); ++i)
        {
            levels[i].peak = levelOf (set[(size_t) i].peak);
            levels[i].rms = levelOf (set[(size_t) i].rms);
            levels[i].maxPeak = levelOf (set[(size_t) i].maxPeak);
        }
        strip = std::make_unique<VUMetersComponent> (levels, infos, range, firstMinimal, withGraduations);
        addAndMakeVisible (*strip);
    }

    void resized() override { strip->setBounds (getLocalBounds()); }

    // Declared before strip, so both outlive the strip when the holder goes.
    DynArray<Levels> levels;
    ChannelInfos infos;
    std::unique_ptr<VUMetersComponent> strip;
};

std::unique_ptr<juce::Component> twoChannels (Scene& scene)
{
    return std::make_unique<Strip> (std::vector<Strip::Level> { { -6.0f, -14.0f, -3.5f }, { -18.0f, -27.0f, -12.25f } },
                                    gainRange (scene), false, false);
}

std::unique_ptr<juce::Component> twentyChannels (Scene& scene)
{
    std::vector<Strip::Level> set;
    for (int i = 0; i < 20; ++i)
        set.push_back ({ -3.0f - 4.0f * (float) i, -10.0f - 4.0f * (float) i, -1.0f - 4.0f * (float) i });
    return std::make_unique<Strip> (set, gainRange (scene), false, false);
}

std::unique_ptr<juce::Component> redPeak (Scene& scene)
{
    // The first channel's maximum peak is exactly 0 dB (level 1.0), and the second's is a
    // hundredth of a dB below it.
    return std::make_unique<Strip> (std::vector<Strip::Level> { { -0.5f, -6.0f, 0.0f }, { -9.0f, -16.0f, -0.01f } },
                                    gainRange (scene), false, false);
}

std::unique_ptr<juce::Component> visualisation()
{
    // The fourth channel's maximum peak of +0.5 dB lies above 0 dB but within the range's +12 dB
    // top.
    return std::make_unique<Strip> (std::vector<Strip::Level> { { -4.0f, -10.0f, -2.0f },
                                                                { -8.0f, -15.0f, -5.5f },
                                                                { -20.0f, -30.0f, -14.0f },
                                                                { -2.0f, -9.0f, 0.5f },
                                                                { -45.0f, -60.0f, -38.0f } },
                                    visualisationRange(), true, true);
}

// A gain stage of its own with the channels, fed a second of a tone per channel (each channel
// 6 dB below the previous one), in its module editor frame.
std::unique_ptr<juce::Component> gainStagePanel (Scene& scene, int numChannels)
{
    struct Holder : juce::Component
    {
        Holder (Scene& scene, int numChannels)
            : stage ("input", scene.getProcessor().getGlobals(), scene.getProcessor().getModulationChain())
        {
            stage.setPlayConfigDetails (numChannels, numChannels, Scene::sampleRate, 64);
            stage.prepare ((float) Scene::sampleRate);

            // One block holds 64 samples per channel, stored channel after channel: channel c
            // occupies entries c*64 to c*64+63.
            std::vector<Float> block ((size_t) (numChannels * 64));
            juce::MidiBuffer midi;
            // Scene::sampleRate / 64 blocks of 64 samples come to about a second; any remainder of
            // the integer division is dropped.
            for (int b = 0; b < (int) Scene::sampleRate / 64; ++b)
            {
                for (int c = 0; c < numChannels; ++c)
                    for (int k = 0; k < 64; ++k)
                        block[(size_t) (c * 64 + k)] = std::exp2 (-(float) c) * 0.9f
                                                     * std::sin (0.05f * (float) ((b * 64 + k) * (c + 1)));
                stage.process (IOBuffers<Float, 64>::view (block.data(), numChannels, numChannels), midi);
            }

            // The editor is made only after the processing, so it opens on the levels the stage
            // has already reached.
            frame = std::make_unique<ModuleEditorWrapper> (stage, common::GainMeterModuleEditor::create);
            addAndMakeVisible (*frame);
        }

        // The frame goes first, while the stage it shows still exists.
        ~Holder() override { frame.reset(); }

        // The frame keeps its own width and takes only the holder's height.
        void resized() override { frame->setSize (frame->getWidth(), getHeight()); }

        common::GainMeterAudioProcessor stage;
        std::unique_ptr<ModuleEditorWrapper> frame;
    };
    return std::make_unique<Holder> (scene, numChannels);
}

const Entries entries {
    { "graduation-meter", { 40, 200 }, [] (Scene&) { return meterGraduation(); } },
    { "graduation-horizontal-labels", { 400, 40 }, [] (Scene&) { return labelledGraduation(); } },
    { "meters-2", { 20, 200 }, twoChannels, common::getMainLookAndFeel },
    { "meters-20", { 80, 200 }, twentyChannels, common::getMainLookAndFeel },
    { "meters-red-peak", { 60, 200 }, redPeak, common::getMainLookAndFeel },
    { "meters-visualisation", { 160, 240 }, [] (Scene&) { return visualisation(); }, common::getUnitLookAndFeel },
    { "gain-stage-panel-2", { 30, 200 }, [] (Scene& scene) { return gainStagePanel (scene, 2); }, common::getMainLookAndFeel },
    { "gain-stage-panel-10", { 40, 200 }, [] (Scene& scene) { return gainStagePanel (scene, 10); }, common::getMainLookAndFeel },
};

} // namespace
} // namespace tep::gallery
