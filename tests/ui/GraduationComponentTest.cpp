/*
 * Checks GraduationComponent's scale and label layout as pure functions, then its painting.
 * computeScale turns Settings plus a width and height into a step and ticks carrying index, level,
 * length, thickness, position and bounds. layoutLabels takes that scale and a text-width function
 * and returns the labels kept after overlap checks, and the component paints both. Most cases use
 * a 0 to 100 range on a 200-pixel axis, so each step of 10 spans 20 pixels, and a fixed text
 * width, so label boxes are known exactly.
 */
#include <gtest/gtest.h>

#include "support/Pixels.h"
#include "ui/GraduationComponent.h"
#include "ui/VUMetersComponent.h"

#include <cmath>
#include <vector>

namespace tep
{
namespace
{

using Settings = GraduationComponent::Settings;
using Scale = GraduationComponent::Scale;

// Matches within 1e-3 because tick values are computed in float; returns nullptr when no tick
// carries the value.
const GraduationComponent::Tick* findTick (const Scale& scale, float value)
{
    for (const auto& tick : scale.ticks)
        if (std::abs (tick.value - value) < 1.0e-3f)
            return &tick;
    return nullptr;
}

// A tick's index is its value divided by the step, so the list of indices shows which multiples of
// the step were marked.
std::vector<int> indicesOf (const Scale& scale)
{
    std::vector<int> indices;
    for (const auto& tick : scale.ticks)
        indices.push_back (tick.index);
    return indices;
}

// A linear scale of 0 to 100 along an axis of 200 pixels: step 10 (100 x 50 / 200 = 25).
Settings linearSettings()
{
    Settings s;
    s.range = { 0.0f, 100.0f };
    return s;
}

// Every label 40 pixels wide (44 with its padding).
float fixedTextWidth (const juce::String&)
{
    return 40.0f;
}

TEST (Graduation, MeterScaleHasTenDecibelStepsOfFourLevels)
{
    // 30 x 200: the vertical meter scale of -120 to +12 dB with skew 1.5.
    const auto settings = VUMeterComponent::graduationSettings ({ -120.0f, 12.0f, 0.0f, 1.5f });
    // Only the 200-pixel height runs along the axis; the 30-pixel width sets how long the ticks
    // are.
    const auto scale = GraduationComponent::computeScale (settings, 30.0f, 200.0f);

    EXPECT_FLOAT_EQ (scale.step, 10.0f);
    std::vector<int> expected;
    for (int n = -11; n <= 1; ++n)
        expected.push_back (n);
    EXPECT_EQ (indicesOf (scale), expected);
    // The range ends, -120 and +12, get no tick, since neither edge is enabled.
    EXPECT_EQ (findTick (scale, -120.0f), nullptr);
    EXPECT_EQ (findTick (scale, 12.0f), nullptr);

    struct Case
    {
        float value;
        int level;
        float length; // the meter is 30 pixels wide
        float thickness;
    };
    // Each level halves the tick's length and thickness: level 0 takes the full 30 pixels and 0.5,
    // and level 3 takes 3.75 and 0.0625.
    const std::vector<Case> cases {
        { 0.0f, 0, 30.0f, 0.5f },
        { -60.0f, 1, 15.0f, 0.25f },
        { -20.0f, 2, 7.5f, 0.125f },
        { -10.0f, 3, 3.75f, 0.0625f },
        { -100.0f, 2, 7.5f, 0.125f },
        { -110.0f, 3, 3.75f, 0.0625f },
        { 10.0f, 3, 3.75f, 0.0625f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const auto* tick = findTick (scale, c.value);
        ASSERT_NE (tick, nullptr);
        EXPECT_EQ (tick->level, c.level);
        EXPECT_FLOAT_EQ (tick->length, c.length);
        EXPECT_FLOAT_EQ (tick->thickness, c.thickness);
        // Flipped and skewed: (1 - ((value + 120) / 132)^1.5) x 200 from the top.
        const auto p = std::pow ((c.value + 120.0f) / 132.0f, 1.5f);
        EXPECT_NEAR (tick->position, (1.0f - p) * 200.0f, 1.0e-3f);
        EXPECT_EQ (tick->bounds, (juce::Rectangle<float> (0.0f, tick->position, c.length, c.thickness)));
    }

    // The lowest value is at the bottom.
    EXPECT_GT (findTick (scale, -110.0f)->position, findTick (scale, 10.0f)->position);
    // For -110 the proportion is 10 / 132 = 0.0758, and 0.0758^1.5 = 0.0209, so the tick lies
    // 0.979 x 200 = 195.83 pixels from the top.
    EXPECT_NEAR (findTick (scale, -110.0f)->position, 195.83f, 0.01f);
}

TEST (Graduation, FlipDecidesWhichEndTheLowestValueTakes)
{
    struct Case
    {
        bool horizontal;
        bool flip;
        float positionOf10; // along the 200-pixel axis
    };
    // Without flip, the value 10 lies 10 / 100 x 200 = 20 pixels from the start in both
    // orientations; flip measures it from the far end, giving 180.
    const std::vector<Case> cases {
        { false, false, 20.0f },
        { false, true, 180.0f },
        { true, false, 20.0f },
        { true, true, 180.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.horizontal) + " " + juce::String ((int) c.flip));
        auto s = linearSettings();
        s.horizontal = c.horizontal;
        s.flip = c.flip;
        const auto scale = c.horizontal ? GraduationComponent::computeScale (s, 200.0f, 30.0f)
                                        : GraduationComponent::computeScale (s, 30.0f, 200.0f);
        EXPECT_FLOAT_EQ (scale.step, 10.0f);
        EXPECT_EQ (indicesOf (scale), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));

        const auto& first = scale.ticks.front();
        EXPECT_FLOAT_EQ (first.position, c.positionOf10);
        // In a horizontal scale the thickness runs along x and the length across the full height,
        // and the other way round in a vertical one.
        const auto expected = c.horizontal ? juce::Rectangle<float> (c.positionOf10, 0.0f, 0.5f, 30.0f)
                                           : juce::Rectangle<float> (0.0f, c.positionOf10, 30.0f, 0.5f);
        EXPECT_EQ (first.bounds, expected);
    }
}

TEST (Graduation, EdgesAddTheirTickAndShortenTheAxisByTwoThicknesses)
{
    struct Case
    {
        bool startEdge;
        bool endEdge;
        float start;
        float end;
        std::vector<int> indices;
        float axisLength;
    };
    // Each edge adds the tick at its end of the range, and either edge takes 2 x 0.5 off both axis
    // lengths: 200 becomes 199 and 30 becomes 29.
    const std::vector<Case> cases {
        { false, false, 0.0f, 100.0f, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 200.0f },
        { true, false, 0.0f, 100.0f, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 199.0f },
        { false, true, 0.0f, 100.0f, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, 199.0f },
        // The edge tick lies at floor(lo), before a start between two ticks.
        { true, false, 5.0f, 95.0f, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 199.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.startEdge) + " " + juce::String ((int) c.endEdge) + " " + juce::String (c.start));
        auto s = linearSettings();
        s.range = { c.start, c.end };
        s.startEdge = c.startEdge;
        s.endEdge = c.endEdge;
        s.tickThickness = 0.5f;
        const auto scale = GraduationComponent::computeScale (s, 30.0f, 200.0f);
        EXPECT_EQ (indicesOf (scale), c.indices);
        EXPECT_FLOAT_EQ (scale.axisLength, c.axisLength);
        EXPECT_FLOAT_EQ (scale.crossLength, c.axisLength == 200.0f ? 30.0f : 29.0f);
        for (const auto& tick : scale.ticks)
            EXPECT_TRUE (std::isfinite (tick.position));
    }
}

TEST (Graduation, AnEdgeTickBeforeASkewedRangeKeepsAPlaceOutsideIt)
{
    // The tick at floor(lo) lies before the start: its proportion is negative, which a plain power
    // of 1.5 would turn into no number at all.
    auto s = linearSettings();
    s.range = { 5.0f, 95.0f, 0.0f, 1.5f };
    s.startEdge = true;
    const auto scale = GraduationComponent::computeScale (s, 30.0f, 200.0f);
    ASSERT_FALSE (scale.ticks.empty());
    const auto& edge = scale.ticks.front();
    EXPECT_EQ (edge.index, 0);
    EXPECT_TRUE (std::isfinite (edge.position));
    // The edge tick at value 0 gets a negative position just before the axis start, while the
    // first tick inside the range stays positive.
    EXPECT_LT (edge.position, 0.0f);
    EXPECT_GT (scale.ticks[1].position, 0.0f);
}

TEST (Graduation, MinimumAndMaximumNarrowTheMarkedValues)
{
    auto s = linearSettings();
    s.minimum = 35.0f;
    s.maximum = 70.0f;
    // Only 40, 50 and 60 are marked: 30 is below the minimum, and 70 equals the maximum, which
    // gets no tick.
    EXPECT_EQ (indicesOf (GraduationComponent::computeScale (s, 30.0f, 200.0f)), (std::vector<int> { 4, 5, 6 }));

    // Outside the range they change nothing.
    s.minimum = -50.0f;
    s.maximum = 500.0f;
    EXPECT_EQ (indicesOf (GraduationComponent::computeScale (s, 30.0f, 200.0f)),
               (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
}

TEST (Graduation, SymmetricSkewOfOnePlacesTicksAsNoSkew)
{
    for (const bool horizontal : { false, true })
    {
        auto plain = linearSettings();
        // The fifth range argument turns on symmetric skew; with a skew of 1 it must leave every
        // position unchanged.
        plain.range = { -50.0f, 50.0f, 0.0f, 1.0f, false };
        plain.horizontal = horizontal;
        auto symmetric = plain;
        symmetric.range = { -50.0f, 50.0f, 0.0f, 1.0f, true };

        const auto a = GraduationComponent::computeScale (plain, 200.0f, 200.0f);
        const auto b = GraduationComponent::computeScale (symmetric, 200.0f, 200.0f);
        ASSERT_EQ (indicesOf (a), indicesOf (b));
        for (size_t i = 0; i < a.ticks.size(); ++i)
            EXPECT_NEAR (a.ticks[i].position, b.ticks[i].position, 1.0e-4f);
    }

    // A symmetric skew bends both halves towards the middle.
    auto skewed = linearSettings();
    skewed.range = { -50.0f, 50.0f, 0.0f, 2.0f, true };
    const auto scale = GraduationComponent::computeScale (skewed, 30.0f, 200.0f);
    // With symmetric skew the middle value stays at exactly half the axis, whatever the skew.
    EXPECT_NEAR (findTick (scale, 0.0f)->position, 100.0f, 1.0e-4f);
    // -40 is at proportion 0.1: 0.5 - 0.5 x 0.8^2 = 0.18.
    EXPECT_NEAR (findTick (scale, -40.0f)->position, 36.0f, 1.0e-3f);
    // 40 mirrors -40: 200 - 36 = 164.
    EXPECT_NEAR (findTick (scale, 40.0f)->position, 164.0f, 1.0e-3f);
}

TEST (Graduation, EmptyOrInvertedRangesAndNoLengthDrawNothing)
{
    struct Case
    {
        const char* name;
        float start;
        float end;
        float width;
        float height;
    };
    // "density gives no step" keeps a valid range and size but sets density to 0 below, so only
    // the step calculation can fail.
    const std::vector<Case> cases {
        { "empty", 10.0f, 10.0f, 30.0f, 200.0f },
        { "inverted", 100.0f, 0.0f, 30.0f, 200.0f },
        { "no length", 0.0f, 100.0f, 30.0f, 0.0f },
        { "density gives no step", 0.0f, 100.0f, 30.0f, 200.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = linearSettings();
        s.range = { c.start, c.end };
        if (juce::String (c.name) == "density gives no step")
            s.density = 0.0f;
        // Labels are switched on so the check also covers layoutLabels when there are no ticks.
        s.labels = true;

        const auto scale = GraduationComponent::computeScale (s, c.width, c.height);
        EXPECT_TRUE (scale.ticks.empty());
        EXPECT_TRUE (GraduationComponent::layoutLabels (s, scale, c.width, c.height, fixedTextWidth).empty());

        // The zero-height case is not painted; only the scale and labels are checked for it.
        if (c.height > 0.0f)
        {
            GraduationComponent graduation (s);
            graduation.setSize ((int) c.width, (int) c.height);
            EXPECT_TRUE (test::paintedBounds (test::paintComponent (graduation)).isEmpty());
        }
    }
}

TEST (Graduation, OverlappingLabelsAreSkippedAgainstTheLastOneDrawn)
{
    // Horizontal, 300 pixels: ticks every 30 pixels, label boxes 44 wide centred at the ticks' far
    // corners. The second overlaps the first and is skipped; the third clears the first (not the
    // skipped second) and is drawn; and so on.
    auto s = linearSettings();
    s.horizontal = true;
    s.labels = true;
    // With level 0 the only labelled level, every tick is a candidate, so only the overlap rule
    // decides which labels are skipped.
    s.maxLabelLevel = 0;
    const auto scale = GraduationComponent::computeScale (s, 300.0f, 20.0f);
    const auto labels = GraduationComponent::layoutLabels (s, scale, 300.0f, 20.0f, fixedTextWidth);

    std::vector<int> drawn;
    for (const auto& label : labels)
        drawn.push_back (label.index);
    EXPECT_EQ (drawn, (std::vector<int> { 1, 3, 5, 7, 9 }));

    ASSERT_FALSE (labels.empty());
    // Without a toText function the label is the tick value as plain text.
    EXPECT_EQ (labels.front().text, "10");
    // Centred on (30.5, 20), then moved up to fit: 44 x 14 at (8.5, 6).
    EXPECT_EQ (labels.front().box, (juce::Rectangle<float> (8.5f, 6.0f, 44.0f, 14.0f)));
}

TEST (Graduation, LabelsNeedAnAxisLongerThan100PixelsAndALowEnoughLevel)
{
    struct Case
    {
        float length;
        int maxLabelLevel;
        std::vector<int> labelled;
    };
    // Divisor 2: odd indices are level 1. Label boxes of 10 x 4 pixels, 10 pixels apart: none overlap.
    const std::vector<Case> cases {
        { 100.0f, 1, {} },
        { 101.0f, 1, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
        { 200.0f, 0, { 2, 4, 6, 8 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        auto s = linearSettings();
        s.divisors = { 2 };
        s.labels = true;
        s.maxLabelLevel = c.maxLabelLevel;
        s.labelPaddingX = 0.0f;
        s.labelPaddingY = 0.0f;
        s.fontHeight = 4.0f;
        // The assertion below checks that a density of 30 still gives a step of 10, so the cases
        // differ only in length and label level.
        s.density = 30.0f;
        const auto scale = GraduationComponent::computeScale (s, 40.0f, c.length);
        ASSERT_FLOAT_EQ (scale.step, 10.0f);
        const auto labels = GraduationComponent::layoutLabels (s, scale, 40.0f, c.length,
                                                               [] (const juce::String&) { return 10.0f; });
        std::vector<int> labelled;
        for (const auto& label : labels)
            labelled.push_back (label.index);
        EXPECT_EQ (labelled, c.labelled);
    }
}

TEST (Graduation, LabelsStayInsideTheMarginsAndUseTheTextFunction)
{
    auto s = linearSettings();
    s.horizontal = true;
    s.labels = true;
    s.startEdge = true;
    // Labels centre on the tick's origin rather than its far corner, and the start edge adds the
    // tick at 0, so the first label presses against the left margin.
    s.labelAtTickOrigin = true;
    s.maxLabelLevel = 0;
    s.toText = [] (float value) { return juce::String (juce::roundToInt (value)) + " Hz"; };
    const auto scale = GraduationComponent::computeScale (s, 300.0f, 20.0f);
    const auto labels = GraduationComponent::layoutLabels (s, scale, 300.0f, 20.0f, fixedTextWidth);

    ASSERT_FALSE (labels.empty());
    EXPECT_EQ (labels.front().text, "0 Hz");
    // Centred on the tick's origin (0, 0.5) it would start left of and above the margin of 0.5.
    EXPECT_EQ (labels.front().box.getPosition(), (juce::Point<float> (0.5f, 0.5f)));
    for (const auto& label : labels)
        EXPECT_LE (label.box.getRight(), 299.5f);

    // The default text is the number as the framework writes it: six significant digits.
    EXPECT_EQ (Settings().toText (0.1f), "0.1");
    EXPECT_EQ (Settings().toText (-120.0f), "-120");
    EXPECT_EQ (Settings().toText (1.2345678f), "1.23457");
}

TEST (Graduation, PaintsTicksAndLabelsInWhite)
{
    auto s = linearSettings();
    s.horizontal = true;
    s.labels = true;
    // A tick length of 0.5 covers half of the 40-pixel cross size, so ticks run from the top to
    // row 20.
    s.tickLength = 0.5f;
    s.tickThickness = 1.0f;
    GraduationComponent graduation (s);
    graduation.setSize (300, 40);
    const auto image = test::paintComponent (graduation);

    // The tick of 50 covers column 150 over the top half.
    EXPECT_EQ (image.getPixelAt (150, 5), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (150, 35).getAlpha(), 0);
    // Its label, centred on (151, 20), puts text in the lower half.
    EXPECT_GT (test::countPixels (image, { 130, 21, 40, 19 }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
}

} // namespace
} // namespace tep
