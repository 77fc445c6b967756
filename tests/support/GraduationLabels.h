#pragma once

#include "ui/GraduationComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tep::test
{

// The labels a scale draws at its current size, in its own coordinates: those with a text.
inline std::vector<GraduationComponent::Label> drawnLabels (const GraduationComponent& scale)
{
    const auto w = (float) scale.getWidth();
    const auto h = (float) scale.getHeight();
    const auto& settings = scale.getSettings();
    const juce::Font font (settings.fontHeight);
    auto labels = GraduationComponent::layoutLabels (settings, GraduationComponent::computeScale (settings, w, h), w, h,
                                                     [&font] (const juce::String& t) { return font.getStringWidthFloat (t); });
    std::erase_if (labels, [] (const auto& l) { return l.text.isEmpty(); });
    return labels;
}

// A drawn label's box in the coordinates of another component of the same window.
inline juce::Rectangle<float> labelBoxIn (const juce::Component& other, const GraduationComponent& scale,
                                          const GraduationComponent::Label& label)
{
    return other.getLocalArea (&scale, label.box);
}

} // namespace tep::test
