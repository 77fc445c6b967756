#pragma once

#include "ui/GraduationComponent.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace tep
{

// Rules that leave some labels of a scale out (their text is empty) while its ticks stay.

// The text function of one of two scales that share an edge: toText while the scale is at full
// opacity; a dimmed scale writes nothing under the bright one's labels.
inline std::function<juce::String (float)> labelsWhileBright (const juce::Component& scale,
                                                              std::function<juce::String (float)> toText)
{
    return [&scale, toText = std::move (toText)] (float v) { return scale.getAlpha() < 1.0f ? juce::String() : toText (v); };
}

// The rows of a vertical scale's label column that a control stands over: a label whose box
// would meet them is left out (its text is empty), the scale's ticks stay. The owner keeps the
// rows next to the scale and gives the scale the text function made by labelsOutside.
class CoveredLabelRows
{
public:
    // The rows (top to bottom y in the scale) of the controls over the labels; empty rows cover
    // nothing. Repaints the scale when they change.
    void set (GraduationComponent& scale, std::vector<juce::Range<float>> newRows)
    {
        std::erase_if (newRows, [] (const auto& r) { return r.isEmpty(); });
        if (newRows == rows)
            return;
        rows = std::move (newRows);
        scale.repaint();
    }

    // The scale's text function: toText, or nothing for a label in the covered rows. The label's
    // box is where the scale puts it: centred on its tick, kept inside the axis.
    std::function<juce::String (float)> labelsOutside (const GraduationComponent& scale,
                                                       std::function<juce::String (float)> toText) const
    {
        return [this, &scale, toText = std::move (toText)] (float value) {
            if (rows.empty())
                return toText (value);
            const auto& s = scale.getSettings();
            const auto h = (float) scale.getHeight();
            const auto boxHeight = s.fontHeight + 2.0f * s.labelPaddingY;
            const auto p = s.range.convertTo0to1 (value);
            const auto y = (s.flip ? 1.0f - p : p) * h - boxHeight * 0.5f;
            const auto top = std::clamp (y, 0.0f, std::max (h - boxHeight, 0.0f));
            const juce::Range<float> box (top, top + boxHeight);
            const auto covered = std::any_of (rows.begin(), rows.end(), [&box] (const auto& r) { return r.intersects (box); });
            return covered ? juce::String() : toText (value);
        };
    }

private:
    std::vector<juce::Range<float>> rows;
};

} // namespace tep
