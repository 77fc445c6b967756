#pragma once

#include "ui/GraduationComponent.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace tep
{

// The rows of a vertical scale's label column that a control stands over: a label whose box
// would meet them is left out (its text is empty), the scale's ticks stay. The owner keeps the
// rows next to the scale and gives the scale the text function made by labelsOutside.
class CoveredLabelRows
{
public:
    // Empty rows cover nothing. Repaints the scale when the rows change.
    void set (GraduationComponent& scale, float top, float bottom)
    {
        const juce::Range<float> newRows (top, std::max (top, bottom));
        if (newRows == rows)
            return;
        rows = newRows;
        scale.repaint();
    }

    // The scale's text function: toText, or nothing for a label in the covered rows. The label's
    // box is where the scale puts it: centred on its tick, kept inside the axis.
    std::function<juce::String (float)> labelsOutside (const GraduationComponent& scale,
                                                       std::function<juce::String (float)> toText) const
    {
        return [this, &scale, toText = std::move (toText)] (float value) {
            if (rows.isEmpty())
                return toText (value);
            const auto& s = scale.getSettings();
            const auto h = (float) scale.getHeight();
            const auto boxHeight = s.fontHeight + 2.0f * s.labelPaddingY;
            const auto p = s.range.convertTo0to1 (value);
            const auto y = (s.flip ? 1.0f - p : p) * h - boxHeight * 0.5f;
            const auto top = std::clamp (y, 0.0f, std::max (h - boxHeight, 0.0f));
            return rows.intersects ({ top, top + boxHeight }) ? juce::String() : toText (value);
        };
    }

private:
    juce::Range<float> rows;
};

} // namespace tep
