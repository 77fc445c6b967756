#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace tep
{

// An axis scale laid over the area it annotates: evenly spaced ticks of several importance levels
// along one side, optionally with value labels, for a value range that may be skewed. The step
// between ticks is the power of ten that suits the range and the axis length, so the scale stays
// readable at any size. Draws in white; takes no part in the layout of others. Message thread.
class GraduationComponent : public juce::Component
{
public:
    struct Settings
    {
        // A tick whose index (minus origin) is not a multiple of a divisor goes one level down;
        // each divisor is tested in turn.
        std::vector<int> divisors;
        int origin = 0;
        // The axis runs along the width; otherwise along the height.
        bool horizontal = false;
        // Values grow towards the start of the axis: upwards on a vertical axis, leftwards on a
        // horizontal one.
        bool flip = false;
        // Also mark the tick at or before the lowest value (at or after the highest one); either
        // reserves a margin of tickThickness at both ends.
        bool startEdge = false;
        bool endEdge = false;
        // Pixels: the step is the largest power of ten not above the values spanned by this length.
        float density = 50.0f;
        // A level-0 tick's length as a fraction of the size across the axis, and the multiplier
        // per level.
        float tickLength = 1.0f;
        float tickLengthFactor = 0.5f;
        // A level-0 tick's thickness in pixels (also the margin), and the multiplier per level.
        float tickThickness = 0.5f;
        float tickThicknessFactor = 0.5f;
        bool labels = false;
        // Labels centred on a tick's starting corner; otherwise on its far corner.
        bool labelAtTickOrigin = false;
        // The deepest level that gets a label.
        int maxLabelLevel = 1;
        float fontHeight = 10.0f;
        float labelPaddingX = 2.0f;
        float labelPaddingY = 2.0f;
        // The label of a value; needed when labels are drawn.
        std::function<juce::String (float)> toText = [] (float value) { return juce::String (value); };
        // The lowest and highest values to mark; the range's ends when not given.
        std::optional<float> minimum;
        std::optional<float> maximum;
        // Start, end, skew and the symmetric-skew flag are used; interval and conversion
        // functions are not.
        juce::NormalisableRange<float> range;
    };

    // One tick mark; coordinates in pixels from the component's origin.
    struct Tick
    {
        int index;
        // step x index.
        float value;
        int level;
        // Along the axis.
        float position;
        float length;
        float thickness;
        juce::Rectangle<float> bounds;
    };

    // The ticks of a scale on an axis of a given size, in increasing order of index. The step is 0
    // and there are no ticks when the range is empty or inverted, the axis has no length or the
    // step is not finite.
    struct Scale
    {
        float step = 0.0f;
        // Reserved at both ends when an edge tick is asked for.
        float margin = 0.0f;
        // The component's size less the margins, along and across the axis.
        float axisLength = 0.0f;
        float crossLength = 0.0f;
        std::vector<Tick> ticks;
    };

    // A label kept for drawing: its text centred in its box.
    struct Label
    {
        int index;
        juce::String text;
        juce::Rectangle<float> box;
    };

    explicit GraduationComponent (Settings settings);

    // Replaces the range (the other settings stay); repaints.
    void setRange (juce::NormalisableRange<float> newRange);
    const Settings& getSettings() const noexcept { return settings; }

    void paint (juce::Graphics&) override;

    // The ticks the settings give a component of the size.
    static Scale computeScale (const Settings& settings, float width, float height);

    // The labels of the scale that are drawn, given the text width of the label font: none on axes
    // of 100 pixels or less; a label that would overlap the last one drawn, or come within a text
    // height of its text along the axis, is left out. When no tick of the labelled levels gets a
    // label, the next levels are labelled, so that a scale with room is never bare.
    static std::vector<Label> layoutLabels (const Settings& settings, const Scale& scale, float width, float height,
                                            const std::function<float (const juce::String&)>& textWidth);

private:
    static std::vector<Label> layoutLabelsToLevel (const Settings& settings, const Scale& scale, float width,
                                                   float height, const std::function<float (const juce::String&)>& textWidth,
                                                   int maxLevel);

    Settings settings;
};

} // namespace tep
