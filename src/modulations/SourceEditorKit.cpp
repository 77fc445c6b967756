/*
 * Helpers for the source editors' previews: a per-processor seed, scale settings, a polyline
 * through sampled points, and a component stacking a value axis and a time axis over the same
 * bounds.
 */
#include "modulations/SourceEditorKit.h"

namespace tep
{

uint32_t previewSeed (const void* processor) noexcept
{
    // The address is cut to 32 bits before the unsigned multiply, which wraps modulo 2^32.
    return (uint32_t) reinterpret_cast<uintptr_t> (processor) * 43892357u;
}

GraduationComponent::Settings previewScaleSettings (std::vector<int> divisors, bool horizontal, float density,
                                                    bool labels, bool labelAtTickOrigin, int maxLabelLevel,
                                                    std::function<juce::String (float)> toText,
                                                    juce::NormalisableRange<float> range)
{
    GraduationComponent::Settings s;
    s.divisors = std::move (divisors);
    s.origin = 0;
    s.horizontal = horizontal;
    // A vertical axis is flipped so that values rise upwards.
    s.flip = ! horizontal;
    s.density = density;
    s.tickLength = 1.0f;
    s.tickLengthFactor = 1.0f;
    s.tickThickness = 0.125f;
    s.tickThicknessFactor = 0.5f;
    s.labels = labels;
    s.labelAtTickOrigin = labelAtTickOrigin;
    s.maxLabelLevel = maxLabelLevel;
    s.fontHeight = 10.0f;
    s.labelPaddingX = 2.0f;
    s.labelPaddingY = 2.0f;
    // A null function keeps the settings' own default text conversion.
    if (toText != nullptr)
        s.toText = std::move (toText);
    s.range = range;
    return s;
}

juce::Path previewPath (const std::vector<float>& y, float offset)
{
    juce::Path path;
    if (y.empty())
        return path;

    // Room for three floats of path data per point.
    path.preallocateSpace ((int) (3 * y.size()));
    path.startNewSubPath (0.0f, y[0] + offset);
    for (size_t i = 1; i < y.size(); ++i)
        path.lineTo ((float) i, y[i] + offset);
    return path;
}

PreviewScales::PreviewScales (GraduationComponent::Settings valueSettings, GraduationComponent::Settings timeSettings)
    : valueAxis (std::move (valueSettings)),
      timeAxis (std::move (timeSettings))
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    addAndMakeVisible (valueAxis);
    addAndMakeVisible (timeAxis);
}

void PreviewScales::resized()
{
    // Both axes cover the whole component, drawn over each other.
    valueAxis.setBounds (getLocalBounds());
    timeAxis.setBounds (getLocalBounds());
}

} // namespace tep
