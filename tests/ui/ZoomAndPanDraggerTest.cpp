#include <gtest/gtest.h>

#include "ui/ZoomAndPanDragger.h"

namespace tep
{
namespace
{

juce::MouseEvent eventOn (juce::Component& component, juce::Point<float> down, juce::Point<float> position,
                          juce::ModifierKeys keys = {})
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             keys.withFlags (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
             &component, &component, now, down, now, 1, down != position };
}

// A view 200 px wide showing 10 .. 30 of a range 0 .. 100, at least 0.5 long.
class Dragger : public ::testing::Test
{
protected:
    Dragger() { view.setSize (200, 100); }

    std::unique_ptr<ZoomAndPanDragger> make (float direction)
    {
        return std::make_unique<ZoomAndPanDragger> (view, length, start, 0.0f, 100.0f, 0.5f, direction);
    }

    void drag (ZoomAndPanDragger& dragger, juce::Point<float> down, juce::Point<float> to, juce::ModifierKeys keys = {})
    {
        dragger.mouseDown (eventOn (view, down, down, keys));
        dragger.mouseDrag (eventOn (view, down, to, keys));
    }

    double startValue() const { return start.getValue(); }
    double lengthValue() const { return length.getValue(); }

    juce::Component view;
    juce::Value start { 10.0 };
    juce::Value length { 20.0 };
};

TEST_F (Dragger, DragsZoomAroundTheMouseDownPointAndPan)
{
    struct Case
    {
        const char* what;
        float direction;
        juce::Point<float> down, to;
        double expectedStart, expectedLength;
    };
    const Case cases[] = {
        // Up by half the width: k = 1.5, length x 2.25, the anchor (a quarter in) stays put.
        { "zoom out", 1.0f, { 50, 50 }, { 50, -50 }, 10.0 - 25.0 * 0.25, 45.0 },
        // Down by half the width: length x 0.25.
        { "zoom in", 1.0f, { 100, 50 }, { 100, 150 }, 10.0 + 15.0 * 0.5, 5.0 },
        // Left by 20 px: the range moves right by 20 px worth of units.
        { "pan", 1.0f, { 100, 50 }, { 80, 50 }, 12.0, 20.0 },
        { "pan mirrored", -1.0f, { 100, 50 }, { 80, 50 }, 8.0, 20.0 },
        { "pan stops at the end", 1.0f, { 100, 50 }, { -900, 50 }, 80.0, 20.0 },
        { "straight down by the width: the minimum length", 1.0f, { 50, 0 }, { 50, 200 }, 10.0 + 19.5 * 0.25, 0.5 },
        { "far up: the whole range", 1.0f, { 50, 50 }, { 50, -2000 }, 0.0, 100.0 },
    };

    for (const auto& c : cases)
    {
        start = 10.0;
        length = 20.0;
        auto dragger = make (c.direction);
        drag (*dragger, c.down, c.to);
        EXPECT_NEAR (startValue(), c.expectedStart, 1.0e-4) << c.what;
        EXPECT_NEAR (lengthValue(), c.expectedLength, 1.0e-4) << c.what;
    }
}

TEST_F (Dragger, ADragWithAltChangesNothing)
{
    auto dragger = make (1.0f);
    dragger->anchor = 0.75f;
    drag (*dragger, { 20, 50 }, { 60, 150 }, juce::ModifierKeys::altModifier);
    EXPECT_EQ (dragger->anchor, 0.75f);
    EXPECT_EQ (startValue(), 10.0);
    EXPECT_EQ (lengthValue(), 20.0);

    // Alt pressed after a plain mouse-down still leaves the values alone.
    dragger->mouseDown (eventOn (view, { 20, 50 }, { 20, 50 }));
    dragger->mouseDrag (eventOn (view, { 20, 50 }, { 60, 150 }, juce::ModifierKeys::altModifier));
    EXPECT_EQ (startValue(), 10.0);
    EXPECT_EQ (lengthValue(), 20.0);
}

TEST_F (Dragger, AComponentWithoutWidthLeavesTheRangeAlone)
{
    // Pixels cannot be converted to range units: no gesture may write a non-finite range.
    view.setSize (0, 100);
    auto dragger = make (1.0f);
    drag (*dragger, { 0, 50 }, { 0, 120 });
    dragger->mouseMagnify (eventOn (view, { 0, 50 }, { 0, 50 }), 2.0f);
    EXPECT_EQ (startValue(), 10.0);
    EXPECT_EQ (lengthValue(), 20.0);
}

TEST_F (Dragger, DirectionMinusOneAnchorsTheRightEndAtTheLeftEdge)
{
    auto dragger = make (-1.0f);
    drag (*dragger, { 0, 50 }, { 0, 120 });
    EXPECT_EQ (dragger->anchor, 1.0f);
    EXPECT_LT (lengthValue(), 20.0);
    EXPECT_NEAR (startValue() + lengthValue(), 30.0, 1.0e-4) << "the right end stays";

    // Without the mirror the left edge anchors the start.
    start = 10.0;
    length = 20.0;
    auto plain = make (1.0f);
    drag (*plain, { 0, 50 }, { 0, 120 });
    EXPECT_NEAR (startValue(), 10.0, 1.0e-4);
}

TEST_F (Dragger, APinchZoomsAroundThePointerWithinTheWholeRange)
{
    auto dragger = make (1.0f);

    // Spreading the fingers by 2 at the middle: half the length, centred where it was.
    dragger->mouseMagnify (eventOn (view, { 100, 50 }, { 100, 50 }), 2.0f);
    EXPECT_NEAR (startValue(), 15.0, 1.0e-4);
    EXPECT_NEAR (lengthValue(), 10.0, 1.0e-4);

    // Far below the minimum length: a pinch does not apply it.
    dragger->mouseMagnify (eventOn (view, { 100, 50 }, { 100, 50 }), 1000.0f);
    EXPECT_NEAR (lengthValue(), 0.01, 1.0e-4);

    // A pinch that would show more than everything shows exactly minimum .. maximum.
    dragger->mouseMagnify (eventOn (view, { 30, 50 }, { 30, 50 }), 1.0e-5f);
    EXPECT_EQ (startValue(), 0.0);
    EXPECT_EQ (lengthValue(), 100.0);
}

TEST_F (Dragger, SetVisibleRangeKeepsTheRangeInsideTheLimits)
{
    struct Case { float start, length; double expectedStart, expectedLength; };
    const Case cases[] = {
        { -15.0f, 20.0f, 0.0, 20.0 },   // below the minimum: moved, same length
        { 95.0f, 20.0f, 80.0, 20.0 },   // past the maximum: moved back
        { 40.0f, -5.0f, 40.0, 0.0 },    // a negative length counts as 0
        { 40.0f, 100.0f, 0.0, 100.0 },  // the whole range or more: exactly the whole range
        { 40.0f, 250.0f, 0.0, 100.0 },
        { 25.0f, 10.0f, 25.0, 10.0 },
    };

    auto dragger = make (1.0f);
    for (const auto& c : cases)
    {
        dragger->setVisibleRange (c.start, c.length);
        EXPECT_EQ (startValue(), c.expectedStart) << c.start << ", " << c.length;
        EXPECT_EQ (lengthValue(), c.expectedLength) << c.start << ", " << c.length;
    }
}

} // namespace
} // namespace tep
