/*
 * Computes rectangles shared by the unit editors: whether the enclosing container is tall enough,
 * how an editor splits into a cursor area and a slider strip, the strip's margins and two-column
 * rows, and where the first cursor's value area lies.
 */
#include "ui/UnitEditorLayout.h"

#include "ui/Cursors.h"
#include "ui/ResponsiveDesign.h"

#include <algorithm>

namespace tep::UnitEditorLayout
{

bool containerAtLeast (const juce::Component& component, int height)
{
    const auto container = ResponsiveDesign::containerHeight (component);
    // With no container height the check passes, so an editor outside any container keeps its
    // slider strip.
    return ! container.has_value() || *container >= height;
}

std::optional<juce::Rectangle<int>> layOutSliderStrip (juce::Component& editor, juce::Component& cursorArea,
                                        std::initializer_list<juce::Component*> sliders)
{
    const auto w = editor.getWidth();
    const auto h = editor.getHeight();

    if (! containerAtLeast (editor, 301))
    {
        cursorArea.setBounds (0, 0, w, h);
        // Empty bounds hide the sliders without removing them; in the tall case they are left for
        // the caller to place inside the returned strip.
        for (auto* slider : sliders)
            slider->setBounds ({});
        return std::nullopt;
    }

    // For h = 200: s = 60, top = 140, the cursor area is 135 high and the strip is (0, 140, w,
    // 60); for h = 3 the strip takes all 3 pixels and the cursor area is 0 high.
    const auto s = std::min (h, 60);
    const auto top = h - s;
    cursorArea.setBounds (0, 0, w, top - std::min (top, 5));
    return juce::Rectangle<int> (0, top, w, s);
}

juce::Rectangle<int> sliderStripInner (juce::Rectangle<int> strip)
{
    const auto left = std::min (strip.getWidth(), 10);
    const auto rest = strip.getWidth() - left;
    // For width 400 the left margin is 10, rest is 390 and the inner width 387; for width 5 the
    // inner width is 0.
    return strip.withTrimmedLeft (left).withWidth (rest - std::min (rest, 3));
}

std::array<SliderRow, 3> sliderColumns (juce::Rectangle<int> strip, ColumnGap gap)
{
    const auto inner = sliderStripInner (strip);
    const auto half = inner.getWidth() / 2;
    // For inner width 387, half is 193: centred puts the right column at 198 with widths 188 and
    // 189, beforeMiddle at 193 with widths 183 and 194.
    const auto rightStart = gap == ColumnGap::centred ? half + 5 : half;
    const auto leftWidth = std::max (rightStart - 10, 0);
    const auto rightWidth = std::max (inner.getWidth() - rightStart, 0);

    std::array<SliderRow, 3> rows;
    auto y = inner.getY();
    for (auto& row : rows)
    {
        // A strip 50 high gives rows of 20, 20 and 10; one 30 high gives 20, 10 and 0.
        const auto height = std::min (inner.getBottom() - y, 20);
        row.left = { inner.getX(), y, leftWidth, height };
        row.right = { inner.getX() + rightStart, y, rightWidth, height };
        y += height;
    }
    return rows;
}

juce::Rectangle<int> cursorValueArea (const Cursors& cursors)
{
    // Dereferences the first cursor, so the surface must hold at least one.
    const auto& first = *cursors[0];
    return first.getValueArea().toNearestInt() + first.getPosition() + cursors.getPosition();
}

} // namespace tep::UnitEditorLayout
