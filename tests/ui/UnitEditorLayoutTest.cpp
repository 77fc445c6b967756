/*
 * Checks how sliderColumns divides a strip into rows of left and right slider columns, and how
 * sliderStripInner trims the strip's margins. Each case gives the first row's two rectangles and
 * the three row heights; every later row is expected to repeat those columns directly below the
 * one above it. The cases run from a wide strip down to strips too narrow for any column width,
 * and all rectangles must stay inside the strip.
 */
#include <gtest/gtest.h>

#include "ui/UnitEditorLayout.h"

namespace tep
{
namespace
{

using UnitEditorLayout::ColumnGap;
using Rect = juce::Rectangle<int>;

TEST (UnitEditorLayout, SliderColumnsSplitTheStripsInnerWidthAndStayInsideTheStrip)
{
    struct Case
    {
        const char* what;
        Rect strip;
        // Where the 10-pixel gap between the columns sits relative to the half of the inner width.
        ColumnGap gap;
        // Worked example for the narrow case: a width of 22 leaves an inner width of 9 and a half
        // of 4, so both column widths clamp at 0 and the right column starts at 10 + 4 + 5 = 19.
        Rect firstLeft, firstRight;
        // Row heights from the strip top: 20 each, with the last row cut to what remains, so a
        // 45-high strip gives 20, 20, 5 and a zero-high strip gives three empty rows.
        int rowHeights[3];
    };
    // Inner width 387 (400 less 10 and 3), halved to 193: the gap at 198..208 or at 193..203.
    const Case cases[] {
        { "centred gap", { 0, 340, 400, 60 }, ColumnGap::centred, { 10, 340, 188, 20 }, { 208, 340, 189, 20 }, { 20, 20, 20 } },
        { "gap before the middle", { 0, 340, 400, 60 }, ColumnGap::beforeMiddle, { 10, 340, 183, 20 }, { 203, 340, 194, 20 },
          { 20, 20, 20 } },
        { "even inner width", { 0, 0, 541, 60 }, ColumnGap::centred, { 10, 0, 259, 20 }, { 279, 0, 259, 20 }, { 20, 20, 20 } },
        { "short strip", { 0, 10, 400, 45 }, ColumnGap::beforeMiddle, { 10, 10, 183, 20 }, { 203, 10, 194, 20 }, { 20, 20, 5 } },
        { "no height", { 0, 7, 400, 0 }, ColumnGap::centred, { 10, 7, 188, 0 }, { 208, 7, 189, 0 }, { 0, 0, 0 } },
        { "too narrow for columns", { 0, 0, 22, 60 }, ColumnGap::centred, { 10, 0, 0, 20 }, { 19, 0, 0, 20 }, { 20, 20, 20 } },
        { "narrower than the margins", { 0, 0, 8, 60 }, ColumnGap::beforeMiddle, { 8, 0, 0, 20 }, { 8, 0, 0, 20 }, { 20, 20, 20 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The loop below reads rowHeights[i] for every returned row, so it relies on there being
        // at most three rows.
        const auto rows = UnitEditorLayout::sliderColumns (c.strip, c.gap);
        EXPECT_EQ (rows[0].left, c.firstLeft);
        EXPECT_EQ (rows[0].right, c.firstRight);
        auto y = c.strip.getY();
        for (size_t i = 0; i < rows.size(); ++i)
        {
            // Every row below the first keeps the columns of the first, one under the other.
            EXPECT_EQ (rows[i].left, c.firstLeft.withY (y).withHeight (c.rowHeights[i])) << i;
            EXPECT_EQ (rows[i].right, c.firstRight.withY (y).withHeight (c.rowHeights[i])) << i;
            // In the 8-wide case both columns sit at x 8, the strip's right edge, with no width,
            // which contains() still accepts.
            EXPECT_TRUE (c.strip.contains (rows[i].left) && c.strip.contains (rows[i].right)) << i;
            // Moves the expected top down by this row's height, so the next row must start right
            // below it.
            y += c.rowHeights[i];
        }
    }

    // Takes 10 pixels off the left and 3 off the right and keeps y and height: 400 wide from x 5
    // gives x 15 and width 387.
    EXPECT_EQ (UnitEditorLayout::sliderStripInner ({ 5, 2, 400, 60 }), Rect (15, 2, 387, 60));
    // A width of 12 is less than the 13 pixels of margins, so the width clamps to 0 instead of
    // going negative.
    EXPECT_EQ (UnitEditorLayout::sliderStripInner ({ 0, 0, 12, 60 }), Rect (10, 0, 0, 60));
}

} // namespace
} // namespace tep
