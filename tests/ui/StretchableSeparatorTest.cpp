/*
 * Tests a separator that splits its length between two children at a position given as text,
 * either as a percentage or as a pixel count, with negative pixel counts measured from the far
 * end. The first two tests check Position alone: parsing, conversion to pixels and turning a pixel
 * size back into text of the same kind. The others lay a separator out through SeparatorBench,
 * which sets the position text, delivers the value's pending messages and then sizes the
 * separator. DragBench adds a simulated mouse to check dragging, snapping to the default with a
 * haptic tick, double-click reset and the resize cursor.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"
#include "ui/HapticFeedback.h"
#include "ui/ModuleAreaSeparator.h"

#include <limits>

namespace tep
{
namespace
{

using Position = StretchableSeparator::Position;
using test::DesktopMouse;
using test::deliverPendingMessages;

TEST (StretchableSeparatorPosition, TextsReadAsTheirKindAndSize)
{
    struct Case
    {
        const char* text;
        int total;
        Position expected;
        int pixels;
    };
    // Negative pixel counts are measured from the far end: with a total of 600, -100 gives 600 -
    // 100 + 1 = 501 and -1 gives 600. Fractional pixel counts are truncated, and text that is not
    // a number reads as 0 pixels.
    const Case cases[] = {
        { "50%", 600, Position::proportion (0.5f), 300 },
        { "35%", 1000, Position::proportion (0.35f), 350 },
        { "33.333337%", 600, Position::proportion (0.33333337f), 199 }, // truncated to 1e-5 steps, then toward zero
        { "200", 600, Position::pixels (200), 200 },
        { "-100", 600, Position::pixels (-100), 501 },
        { "-1", 600, Position::pixels (-1), 600 },
        { "12.9", 600, Position::pixels (12), 12 },
        { "35 %", 600, Position::pixels (35), 35 }, // the "%" must follow the number at once
        { "wide", 600, Position::pixels (0), 0 },
        { "", 600, Position::pixels (0), 0 },
        { "1e30", 600, Position::pixels (std::numeric_limits<int>::max()), std::numeric_limits<int>::max() },
        { "1e30%", 600, Position::proportion (1.0e28f), 6000000 },       // no overflow on the way
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto p = Position::fromText (c.text);
        EXPECT_EQ (p.isProportion, c.expected.isProportion);
        EXPECT_FLOAT_EQ (p.proportionValue, c.expected.proportionValue);
        EXPECT_EQ (p.pixelCount, c.expected.pixelCount);
        // toPixels is checked against the total, not against the parsed value, so the sign
        // handling and truncation are both covered.
        EXPECT_EQ (p.toPixels (c.total), c.pixels);
    }
}

TEST (StretchableSeparatorPosition, APixelSizeKeepsTheKindOfThePosition)
{
    struct Case
    {
        Position current;
        int size, total;
        juce::String text;
    };
    // The kind of the current position decides the text. For a negative pixel position the size is
    // written from the far end: 400 of 600 becomes 400 - 600 - 1 = -201, the inverse of the rule
    // in fromText.
    const Case cases[] = {
        { Position::proportion (0.5f), 400, 600, juce::String (400.0f / 600.0f * 100.0f) + "%" },
        { Position::proportion (0.5f), 0, 0, juce::String (0.0f) + "%" }, // no length to share: no division by zero
        { Position::pixels (20), 400, 600, "400" },
        { Position::pixels (0), 0, 600, "0" },
        { Position::pixels (-100), 400, 600, "-201" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto p = c.current.withPixelSize (c.size, c.total);
        EXPECT_EQ (p.toText(), c.text);
        if (c.total > 0 && ! p.isProportion)
        {
            // A pixel text must read back to the same size; proportions are left out because
            // layout truncates them by a pixel.
            EXPECT_EQ (Position::fromText (p.toText()).toPixels (c.total), c.size);
        }
    }
}

// A separator between two plain components, 10-pixel bar, 50 .. -51 pixels, default 50%.
struct SeparatorBench
{
    // The children share the length minus the 10-pixel bar, so 610 gives 600. The minimum is 50
    // and the maximum -51 maps to 600 - 51 + 1 = 550.
    explicit SeparatorBench (bool vertical = false, Position initial = Position::proportion (0.5f))
        : separator ({ vertical, 10, Position::pixels (50), Position::pixels (-51), initial }, first, second)
    {
    }

    void layOut (int length, juce::String text)
    {
        // The position is a juce::Value, whose listeners are notified asynchronously, so the
        // messages are delivered before the size is set and the layout is run.
        separator.getPosition() = text;
        deliverPendingMessages();
        separator.setSize (separator.getSettings().vertical ? 100 : length, separator.getSettings().vertical ? length : 100);
    }

    juce::String text() { return separator.getPosition().toString(); }

    juce::Component first, second;
    ModuleAreaSeparator separator;
};

TEST (StretchableSeparator, LaysTheChildrenOutAtThePositionWithinItsLimits)
{
    struct Case
    {
        bool vertical;
        int length;
        const char* text;
        int firstSize, barSize, secondSize;
    };
    // Positions are clamped to the limits: "5" becomes 50 and "-20" (581) becomes 550. At length
    // 40 the children share 30, the maximum 30 - 51 + 1 is negative, so the first child gets 0.
    const Case cases[] = {
        { false, 610, "50%", 300, 10, 300 },
        { true, 610, "50%", 300, 10, 300 },
        { false, 610, "-100", 501, 10, 99 },
        { false, 610, "200", 200, 10, 400 },
        { false, 610, "5", 50, 10, 550 },      // below the minimum
        { false, 610, "-20", 550, 10, 50 },    // beyond the maximum, counted from the far end
        { true, 610, "100%", 550, 10, 50 },
        { false, 40, "50%", 0, 10, 30 },       // the maximum falls below zero: the first gets nothing
        { false, 5, "50%", 0, 5, 0 },          // smaller than the bar: the bar gets what there is
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + (c.vertical ? " vertical " : " ") + juce::String (c.length));
        SeparatorBench bench (c.vertical);
        bench.layOut (c.length, c.text);
        const auto along = [&] (juce::Component& comp) {
            const auto b = comp.getBounds();
            return c.vertical ? juce::Range<int> (b.getY(), b.getBottom()) : juce::Range<int> (b.getX(), b.getRight());
        };
        EXPECT_EQ (along (bench.first), juce::Range<int> (0, c.firstSize));
        EXPECT_EQ (along (bench.separator.getResizer()), juce::Range<int> (c.firstSize, c.firstSize + c.barSize));
        // The second child takes whatever follows the bar up to the full length.
        EXPECT_EQ (along (bench.second), juce::Range<int> (c.firstSize + c.barSize, c.length));
        EXPECT_EQ (c.vertical ? bench.first.getWidth() : bench.first.getHeight(), 100);
    }
}

TEST (StretchableSeparator, AnEmptyTextBecomesTheDefault)
{
    SeparatorBench bench (false, Position::pixels (120));
    EXPECT_EQ (bench.text(), "120");
    bench.layOut (610, "300");
    EXPECT_EQ (bench.first.getWidth(), 300);

    // Assigning an empty string falls back to the default position from the settings, here 120
    // pixels, and the layout follows.
    bench.separator.getPosition() = juce::String();
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (bench.text(), "120");
    EXPECT_EQ (bench.first.getWidth(), 120);
}

TEST (StretchableSeparator, ABoundValueMovesTheSplit)
{
    SeparatorBench bench;
    bench.layOut (610, "50%");
    juce::Value setting (juce::var ("25%"));
    // Binding the position to another Value applies that Value's text as if it had been set
    // directly.
    bench.separator.getPosition().referTo (setting);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (bench.first.getWidth(), 150);
    // -101 of 600 gives 600 - 101 + 1 = 500 pixels for the first child.
    setting = "-101";
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (bench.first.getWidth(), 500);
}

// Drags the bar of a 610-pixel separator (50%, bar at 300) by the offsets in turn.
struct DragBench : SeparatorBench
{
    explicit DragBench (juce::String start, bool vertical = false) : SeparatorBench (vertical), mouse (separator)
    {
        layOut (610, start);
        // The press point must lie on the bar, so its centre is taken after the first layout.
        bar = separator.getResizer().getBounds().getCentre();
    }

    void drag (std::initializer_list<int> offsets)
    {
        // Each offset is measured from the press point and is not added to the last one.
        mouse.press (bar);
        for (auto d : offsets)
        {
            mouse.dragTo (bar + (separator.getSettings().vertical ? juce::Point<int> (0, d) : juce::Point<int> (d, 0)));
            deliverPendingMessages();
        }
        mouse.release();
        deliverPendingMessages();
    }

    DesktopMouse mouse;
    juce::Point<int> bar;
};

TEST (StretchableSeparatorWithPointer, DraggingTheBarWritesTheSizeInTheKindOfThePosition)
{
    struct Case
    {
        const char* start;
        bool vertical;
        int offset;
        juce::String text;
        int firstSize;
    };
    // The first case moves the bar from 300 to 400, which is 66.6667%, laid out as 399. In the
    // snap cases, -280 would give 20, which is below the minimum, so the size becomes 50; +246
    // gives 546, within snapping distance of the 550 maximum.
    const Case cases[] = {
        // A proportion is laid out truncated to 1e-5 steps: 66.6667% of 600 is 399 pixels.
        { "50%", false, 100, juce::String (400.0f / 600.0f * 100.0f) + "%", 399 },
        { "50%", true, -100, juce::String (200.0f / 600.0f * 100.0f) + "%", 199 },
        { "300", false, 100, "400", 400 },
        { "-301", false, 100, "-201", 400 },
        { "50%", false, -280, juce::String (50.0f / 600.0f * 100.0f) + "%", 50 },  // snaps to the minimum
        { "50%", false, 246, juce::String (550.0f / 600.0f * 100.0f) + "%", 549 }, // snaps to the maximum
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " by " + juce::String (c.offset));
        DragBench bench (c.start, c.vertical);
        bench.drag ({ c.offset });
        EXPECT_EQ (bench.text(), c.text);
        EXPECT_EQ (c.vertical ? bench.first.getHeight() : bench.first.getWidth(), c.firstSize);
    }
}

TEST (StretchableSeparatorWithPointer, TheDefaultSnapsWithOneTick)
{
    DragBench bench ("200");
    // The tick counter is global, so the test measures only its change.
    const auto before = getHapticFeedbackCount();

    // 200 -> 294: 6 pixels short of the default (300) lands on it; moving along it gives no new tick.
    bench.drag ({ 50, 80, 94, 97, 100, 105 });
    // The drags go to 250, 280, 294, 297, 300 and 305: 294 is within 6 pixels of 300 and snaps,
    // and the later moves stay on it.
    EXPECT_EQ (bench.text(), "300");
    EXPECT_EQ (getHapticFeedbackCount() - before, 1);

    // Leaving the snap point and coming back ticks again.
    bench.bar = bench.separator.getResizer().getBounds().getCentre();
    // 340 leaves the snap point and 302 returns to it, which gives a second tick.
    bench.drag ({ 40, 2 });
    EXPECT_EQ (bench.text(), "300");
    EXPECT_EQ (getHapticFeedbackCount() - before, 2);

    // 7 pixels away is not close enough.
    bench.drag ({ 7 });
    EXPECT_EQ (bench.text(), "307");
}

TEST (StretchableSeparatorWithPointer, ADoubleClickRestoresTheDefaultText)
{
    for (const auto* start : { "200", "-150", "20%" })
    {
        SCOPED_TRACE (start);
        DragBench bench (start);
        // The default here is 50%, whatever kind the starting text was, and 50% of 600 lays out as
        // 300.
        bench.mouse.doubleClick (bench.bar);
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_EQ (bench.text(), "50%");
        EXPECT_EQ (bench.first.getWidth(), 300);
    }
}

TEST (StretchableSeparator, TheBarShowsTheResizeCursorOfItsDirection)
{
    SeparatorBench across (false), stacked (true);
    // The cursor follows the direction of the split: side-by-side children get a left-right
    // cursor, stacked ones an up-down cursor.
    EXPECT_EQ (across.separator.getResizer().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    EXPECT_EQ (stacked.separator.getResizer().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
}

} // namespace
} // namespace tep
