#pragma once

#include "ui/GraduationComponent.h"
#include "ui/WithLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tep
{

// What the three source editors share: the seed of their previews, the look of their scales and
// the cached pair of scales behind each preview. Message thread.

// The seed of a preview: the processor object's address taken as an integer, times 43892357,
// modulo 2^32. One processor's preview shows the same draws at every update.
uint32_t previewSeed (const void* processor) noexcept;

// The scale of a preview: ticks across the whole preview at every level, 0.125 px thick and
// halved per level, labels of font height 10 with 2 px margins, values rising upwards on a
// vertical axis.
GraduationComponent::Settings previewScaleSettings (std::vector<int> divisors, bool horizontal, float density,
                                                    bool labels, bool labelAtTickOrigin, int maxLabelLevel,
                                                    std::function<juce::String (float)> toText,
                                                    juce::NormalisableRange<float> range);

// A line from (0, y[0] + offset) through (i, y[i] + offset) for every further point; empty for no
// points.
juce::Path previewPath (const std::vector<float>& y, float offset = 0.0f);

// A value axis and a time axis over the whole component, cached as an image and transparent to
// the mouse.
class PreviewScales : public juce::Component
{
public:
    PreviewScales (GraduationComponent::Settings valueSettings, GraduationComponent::Settings timeSettings);

    void resized() override;

    GraduationComponent valueAxis;
    GraduationComponent timeAxis;
};

// The narrowest track a small slider keeps beside its label, pixels.
inline constexpr int minimumLabelledTrack = 24;

// Shows a labelled control with its label while the label leaves it a usable track, and hides
// the control when even that is short: a control never shows without its name. Lays it out again.
template <typename T>
void showLabelled (WithLabel<T>& control)
{
    const auto room = control.getWidth() >= control.getLabelSize() + minimumLabelledTrack;
    control.getLabel().setVisible (room);
    control.setVisible (room);
    control.resized();
}

} // namespace tep
