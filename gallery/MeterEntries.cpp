// Graduations and meter strips with set levels.

#include "Gallery.h"

#include "ui/GraduationComponent.h"
#include "ui/VUMetersComponent.h"

#include <cmath>

namespace tep::gallery
{
namespace
{

juce::NormalisableRange<float> visualisationRange()
{
    return { -120.0f, 12.0f, 0.0f, 1.5f };
}

// The range of a gain stage's "gain".
juce::NormalisableRange<float> gainRange()
{
    return { -120.0f, 6.0f, 0.0f, 4.0f };
}

float levelOf (float decibels)
{
    return std::exp2 (decibels / 6.0206f);
}

std::unique_ptr<juce::Component> meterGraduation()
{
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
    s.range = { 0.0f, 1000.0f, 0.0f, 0.5f };
    s.toText = [] (float value) { return juce::String (juce::roundToInt (value)) + " ms"; };
    return std::make_unique<GraduationComponent> (s);
}

// A strip on records of its own, each set to a peak, an RMS level and a maximum peak (dB).
struct Strip : juce::Component
{
    struct Level
    {
        float peak, rms, maxPeak;
    };

    Strip (std::vector<Level> set, juce::NormalisableRange<float> range, bool firstMinimal, bool withGraduations)
        : levels ((int) set.size(), 48000.0f), infos ((int) set.size())
    {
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

    DynArray<Levels> levels;
    ChannelInfos infos;
    std::unique_ptr<VUMetersComponent> strip;
};

std::unique_ptr<juce::Component> twoChannels()
{
    return std::make_unique<Strip> (std::vector<Strip::Level> { { -6.0f, -14.0f, -3.5f }, { -18.0f, -27.0f, -12.25f } },
                                    gainRange(), false, false);
}

std::unique_ptr<juce::Component> twentyChannels()
{
    std::vector<Strip::Level> set;
    for (int i = 0; i < 20; ++i)
        set.push_back ({ -3.0f - 4.0f * (float) i, -10.0f - 4.0f * (float) i, -1.0f - 4.0f * (float) i });
    return std::make_unique<Strip> (set, gainRange(), false, false);
}

std::unique_ptr<juce::Component> redPeak()
{
    return std::make_unique<Strip> (std::vector<Strip::Level> { { -0.5f, -6.0f, 0.0f }, { -9.0f, -16.0f, -0.01f } },
                                    gainRange(), false, false);
}

std::unique_ptr<juce::Component> visualisation()
{
    return std::make_unique<Strip> (std::vector<Strip::Level> { { -4.0f, -10.0f, -2.0f },
                                                                { -8.0f, -15.0f, -5.5f },
                                                                { -20.0f, -30.0f, -14.0f },
                                                                { -2.0f, -9.0f, 0.5f },
                                                                { -45.0f, -60.0f, -38.0f } },
                                    visualisationRange(), true, true);
}

const Entries entries {
    { "graduation-meter", { 40, 200 }, [] (Scene&) { return meterGraduation(); } },
    { "graduation-horizontal-labels", { 400, 40 }, [] (Scene&) { return labelledGraduation(); } },
    { "meters-2", { 20, 200 }, [] (Scene&) { return twoChannels(); }, common::getMainLookAndFeel },
    { "meters-20", { 80, 200 }, [] (Scene&) { return twentyChannels(); }, common::getMainLookAndFeel },
    { "meters-red-peak", { 60, 200 }, [] (Scene&) { return redPeak(); }, common::getMainLookAndFeel },
    { "meters-visualisation", { 160, 240 }, [] (Scene&) { return visualisation(); }, common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
