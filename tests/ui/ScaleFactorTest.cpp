/*
 * Tests ScaleFactor. On construction it reads a zoom from a PropertySet and applies it, bounded,
 * to the desktop's global scale; its static calls step the zoom in and out; and on destruction it
 * writes the current scale back. Because every test changes process-wide state, the fixture resets
 * that scale around each one. The last test checks approximatelyEqual, which ScaleFactor's "within
 * rounding" behaviour relies on.
 */
#include <gtest/gtest.h>

#include "model/ApproximatelyEqual.h"
#include "ui/ScaleFactor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tep::common
{
namespace
{

// The zoom is the desktop's, shared by the whole process: each test starts and ends at 1.
class ScaleFactorTest : public ::testing::Test
{
protected:
    ScaleFactorTest() { setScale (1.0f); }
    ~ScaleFactorTest() override { setScale (1.0f); }

    static void setScale (float scale) { juce::Desktop::getInstance().setGlobalScaleFactor (scale); }
    static float scale() { return juce::Desktop::getInstance().getGlobalScaleFactor(); }
};

TEST_F (ScaleFactorTest, AppliesTheStoredZoomWithinTheBounds)
{
    // Values that are missing, zero, negative or not numbers give 1. Values out of range are
    // clamped to 2.0001 above and 0.4999 below.
    const struct Case
    {
        std::optional<juce::String> stored;
        float expected;
    } cases[] = {
        { std::nullopt, 1.0f }, { "0", 1.0f }, { "-2", 1.0f }, { "not a number", 1.0f },
        { "3.0", 2.0001f },     { "0.1", 0.4999f }, { "1.5", 1.5f }, { "1.1892071962356567", 1.1892072f },
        // Within rounding of the current scale: not set again.
        { "1.0000001", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.value_or ("(missing)"));
        // Each case starts from 1, so the "not set again" case compares against an unchanged
        // scale.
        setScale (1.0f);
        juce::PropertySet settings;
        if (c.stored.has_value())
            settings.setValue (ScaleFactor::key, *c.stored);

        auto zoom = std::make_unique<ScaleFactor> (settings);
        EXPECT_EQ (scale(), c.expected);

        // What it finds at the end is stored, also when nothing changed.
        zoom.reset();
        EXPECT_EQ (settings.getDoubleValue (ScaleFactor::key), (double) c.expected);
    }
}

TEST_F (ScaleFactorTest, EightStepsEachWayBetweenHalfAndDoubleSize)
{
    juce::PropertySet settings;
    ScaleFactor zoom (settings);
    EXPECT_TRUE (zoom.isDefault());

    for (int i = 0; i < 8; ++i)
    {
        ASSERT_TRUE (ScaleFactor::canZoomIn()) << i;
        ScaleFactor::zoomIn();
    }
    // After eight steps the scale sits one float rounding above 2, still inside the 2.0001 bound,
    // yet no further step fits.
    EXPECT_EQ (scale(), 2.0000002f);
    EXPECT_FALSE (ScaleFactor::canZoomIn());
    EXPECT_FALSE (zoom.isDefault());

    for (int i = 0; i < 8; ++i)
        ScaleFactor::zoomOut();
    EXPECT_TRUE (zoom.isDefault());

    zoom.resetZoom();
    EXPECT_EQ (scale(), 1.0f);
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_TRUE (ScaleFactor::canZoomOut()) << i;
        ScaleFactor::zoomOut();
    }
    EXPECT_EQ (scale(), 0.49999994f);
    EXPECT_FALSE (ScaleFactor::canZoomOut());
    EXPECT_TRUE (ScaleFactor::canZoomIn());

    // Past the bounds a step is clamped.
    setScale (2.0f);
    // From 2.0 a full step would pass the bound, so it is clamped to the bound instead.
    ScaleFactor::zoomIn();
    EXPECT_EQ (scale(), ScaleFactor::upperBound);
    setScale (0.45f);
    ScaleFactor::zoomOut();
    EXPECT_EQ (scale(), ScaleFactor::lowerBound);

    // In and back out is exactly the default.
    zoom.resetZoom();
    ScaleFactor::zoomIn();
    ScaleFactor::zoomOut();
    EXPECT_EQ (scale(), 1.0f);
    EXPECT_TRUE (zoom.isDefault());
}

TEST_F (ScaleFactorTest, TwoStepsInAreStoredAsTheWidenedFloatAndComeBack)
{
    juce::PropertySet settings;
    {
        ScaleFactor zoom (settings);
        ScaleFactor::zoomIn();
        ScaleFactor::zoomIn();
    }
    // Two steps give the float 1.1892072f, which is (2^(1/8))^2. It is stored widened to double,
    // so all of that double's digits appear in the text.
    EXPECT_EQ (settings.getDoubleValue (ScaleFactor::key), 1.1892071962356567);
    EXPECT_EQ (settings.getValue (ScaleFactor::key), "1.1892071962356567");

    setScale (1.0f);
    // A fresh object reads the stored double back to the same float.
    ScaleFactor again (settings);
    EXPECT_EQ (scale(), 1.1892072f);
    EXPECT_FALSE (again.isDefault());
}

TEST (ApproximatelyEqual, EqualUpToOneEpsilonOfTheLargerMagnitude)
{
    struct Case
    {
        float a, b;
        bool expected;
    };
    // Near zero the relative tolerance vanishes, yet 1e-38 still counts as equal to 0 while 1e-37
    // does not.
    const Case cases[] = {
        { 1.0f, 1.0f, true },
        { 1.0f, 1.0000001f, true },
        { 1.0f, 1.0000003f, false },
        { 2.0000002f, 2.0f, true },
        { 0.5f, 0.49999994f, true },
        { 0.0f, 1.0e-38f, true },
        { 0.0f, 1.0e-37f, false },
        { -1.0f, -1.0000001f, true },
        { -1.0f, 1.0f, false },
    };
    for (const auto& c : cases)
    {
        // Each pair is checked in both orders, since the tolerance follows the larger magnitude
        // whichever argument holds it.
        EXPECT_EQ (tep::approximatelyEqual (c.a, c.b), c.expected) << c.a << " " << c.b;
        EXPECT_EQ (tep::approximatelyEqual (c.b, c.a), c.expected) << c.b << " " << c.a;
    }
}

} // namespace
} // namespace tep::common
