/*
 * Tests of one Cursor built with the comb harness: how normalised values become thumb pixels, how
 * setPosition sets, jumps or glides, how the halo grows with the third value, when the cursor
 * shows, what its thumb reports, and which pixels it paints. Each case builds a fresh CombCursors
 * so settings, values and the log never carry over. Parameter changes sent with notification reach
 * the cursor only through messages, so tests settle before reading the thumb. The painting tests
 * first place the thumb at the middle of pixel (200, 150), so offsets from it land on whole
 * pixels.
 */
#include <gtest/gtest.h>

#include "model/MidiControl.h"
#include "support/Pixels.h"
#include "ui/CursorTestSupport.h"
#include "ui/ModulationColour.h"

#include <cmath>

namespace tep
{
namespace
{

using test::CombCursors;

// The editor is 400 x 300: with y inverted, normalised (nx, ny) lies at (400 nx, 300 (1 - ny)).
TEST (CursorPosition, ValuesBecomePixelsOfTheValueArea)
{
    // In BorderSize order (top, left, bottom, right), "all margins" leaves a value area from x 20
    // to 360 and y 10 to 270, so (1, 1) with y not inverted lies at (360, 270). A left margin of
    // 70 puts x 0.5 at 70 + 0.5 x 330 = 235.
    struct Case
    {
        const char* name;
        bool invertX, invertY;
        juce::BorderSize<int> margins;
        float nx, ny;
        juce::Point<float> pixel;
    };
    const std::vector<Case> cases {
        { "y inverted", false, true, {}, 0.25f, 0.2f, { 100.0f, 240.0f } },
        { "neither inverted", false, false, {}, 0.25f, 0.2f, { 100.0f, 60.0f } },
        { "x inverted", true, true, {}, 0.25f, 0.2f, { 300.0f, 240.0f } },
        { "left margin of 70", false, true, { 0, 70, 0, 0 }, 0.5f, 1.0f, { 235.0f, 0.0f } },
        { "all margins", false, false, { 10, 20, 30, 40 }, 1.0f, 1.0f, { 360.0f, 270.0f } },
        { "beyond the range: clamped", false, true, {}, 1.5f, -0.5f, { 400.0f, 300.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh harness per case, so one case's inversion or margins cannot leak into the next.
        CombCursors h;
        auto settings = CombCursors::editorSettings();
        settings.invertX = c.invertX;
        settings.invertY = c.invertY;
        settings.margins = c.margins;
        auto& cursor = h.add (0, true, true, settings);
        // setValue sends no notification to the cursor, so updatePosition below is what moves the
        // thumb.
        h.param ("pitch_0").setValue (c.nx);
        h.param ("decay_0").setValue (c.ny);
        // Clearing the log makes last ("moved") report the call from updatePosition and not one
        // from construction.
        h.log.calls.clear();
        cursor.updatePosition();

        EXPECT_NEAR (cursor.getThumb().getCentre().x, c.pixel.x, 1e-3f);
        EXPECT_NEAR (cursor.getThumb().getCentre().y, c.pixel.y, 1e-3f);
        // CursorLog formats each coordinate with one decimal, so 235 reads "235.0".
        EXPECT_EQ (h.log.last ("moved"), "moved " + juce::String (c.pixel.x, 1) + " " + juce::String (c.pixel.y, 1));
        EXPECT_EQ (cursor.getThumb().getAnchorPoint(), c.pixel.roundToInt());
    }
}

TEST (CursorPosition, TheThumbShowsTheValueSnappedToTheParametersSteps)
{
    // "steps" runs from 0 to 4 in whole steps: 0.6 (2.4) shows as 0.5 (2).
    juce::UndoManager undoManager;
    Globals globals;
    test::SourceProbe probe;
    test::TestSources sources (globals, probe);
    test::ModulatedHost unit (sources, &globals.undoManager);
    unit.document.setGlobals (globals);
    test::CursorEditor editor (unit);

    // The only parameters are x "steps" and y "gain"; there is no third, active or satellite.
    Cursor cursor (CombCursors::editorSettings(), unit.document, "steps", "gain", std::nullopt, std::nullopt, std::nullopt);
    editor.addAndMakeVisible (cursor);
    unit.param ("steps").setValue (0.6f);
    unit.param ("gain").setValue (0.25f);
    // The bounds are set after the values, so the thumb's position comes from the layout pass, not
    // from a value message.
    cursor.setBounds (editor.getLocalBounds());

    EXPECT_FLOAT_EQ (cursor.getThumb().getCentre().x, 200.0f);
    EXPECT_FLOAT_EQ (cursor.getThumb().getCentre().y, 225.0f);
    // Without an active parameter the cursor keeps the visibility its owner gives it.
    EXPECT_TRUE (cursor.isVisible());
}

TEST (CursorPosition, SetPositionJumpsSetsOrGlides)
{
    struct Case
    {
        const char* name;
        bool jump, elastic;
        juce::Point<float> pixel;
        float morphTime;
        float x, y;          // normalised values after the call (before any block)
        float targetX, targetY, rate; // approach, when elastic
    };
    // With y inverted, (100, 60) gives x 100 / 400 = 0.25 and y 1 - 60 / 300 = 0.8. Elastic at
    // (600, -30) aims at the unclamped (1.5, 1.1) with a rate of 1 / (750 x 1 s + 1) = 1 / 751,
    // while the values stay 0.5.
    const std::vector<Case> cases {
        { "set", false, false, { 100.0f, 60.0f }, 1.0f, 0.25f, 0.8f, 0.0f, 0.0f, 0.0f },
        { "set beyond the edges: clamped", false, false, { -40.0f, 330.0f }, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { "jump", true, false, { 300.0f, 150.0f }, 1.0f, 0.75f, 0.5f, 0.0f, 0.0f, 0.0f },
        { "elastic at a morph time of 1 s", false, true, { 600.0f, -30.0f }, 1.0f, 0.5f, 0.5f, 1.5f, 1.1f, 1.0f / 751.0f },
        { "elastic at a morph time of 0", false, true, { 100.0f, 150.0f }, 0.0f, 0.5f, 0.5f, 0.25f, 0.5f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CombCursors h;
        // The morph time is read when setPosition runs, so it is set before the call.
        h.globals.morphTime = c.morphTime;
        auto& cursor = h.add (0);
        auto& x = h.param ("pitch_0");
        auto& y = h.param ("decay_0");
        x.setValue (0.5f);
        y.setValue (0.5f);

        cursor.setPosition (c.jump, c.elastic, c.pixel.x, c.pixel.y);

        EXPECT_NEAR (x.getValue(), c.x, 1e-5f);
        EXPECT_NEAR (y.getValue(), c.y, 1e-5f);
        // A jump leaves the value set and also pending as a jump with the same value.
        if (c.jump)
        {
            ASSERT_TRUE (x.getPendingJump().has_value());
            EXPECT_NEAR (*x.getPendingJump(), c.x, 1e-5f);
            EXPECT_NEAR (*y.getPendingJump(), c.y, 1e-5f);
        }
        else
        {
            EXPECT_FALSE (x.getPendingJump().has_value());
        }

        // An elastic call sets no value: the parameters only get a target and a rate for the audio
        // side.
        if (c.elastic)
        {
            EXPECT_NEAR (x.getApproachTarget(), c.targetX, 1e-5f);
            EXPECT_NEAR (y.getApproachTarget(), c.targetY, 1e-5f);
            EXPECT_FLOAT_EQ (x.getApproachRate(), c.rate);
            EXPECT_FLOAT_EQ (y.getApproachRate(), c.rate);
            // The audio side glides and keeps the value within the range.
            x.advanceBlock();
            // One block moves by (target - value) x rate, capped at 1: at a morph time of 0 that
            // is 0.5 + (0.25 - 0.5) x 1 = 0.25.
            EXPECT_NEAR (x.getValue(), std::min (1.0f, 0.5f + (c.targetX - 0.5f) * c.rate), 1e-5f);
        }
        else
        {
            EXPECT_EQ (x.getApproachRate(), 0.0f);
        }
    }
}

// Without a third parameter the third value of 0.7 is ignored and the halo stays the disc of
// radius 6. With it, the radius is 6, 18 or 30 for 0, 0.5 or 1.
TEST (CursorHitTest, TheHaloGrowsWithTheThirdValue)
{
    struct Case
    {
        const char* name;
        bool withThird;
        float third;
        float radius;
    };
    // Diameter 12, growth 4: radius 6 x (1 + 4 x third).
    const std::vector<Case> cases {
        { "no third parameter: the disc", false, 0.7f, 6.0f },
        { "third at 0", true, 0.0f, 6.0f },
        { "third at 0.5", true, 0.5f, 18.0f },
        { "third at 1", true, 1.0f, 30.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CombCursors h;
        // gain is set before the cursor exists, so the cursor must pick it up, after settling,
        // like the other values.
        h.set ("gain_0", c.third);
        auto& cursor = h.add (0, c.withThird);
        h.set ("pitch_0", 0.5f);
        h.set ("decay_0", 0.5f);
        h.settle();

        auto& thumb = cursor.getThumb();
        EXPECT_FLOAT_EQ (thumb.getRadius(), c.radius);
        // The radius is truncated to whole pixels for the hit points; every radius here is already
        // whole.
        const auto r = (int) c.radius;
        EXPECT_TRUE (thumb.hitTest (200 + r, 150));
        EXPECT_TRUE (thumb.hitTest (200, 150 - r));
        EXPECT_FALSE (thumb.hitTest (200 + r + 1, 150));
        // (r, r) off the centre is r x 1.41 away, so it lies outside even though both offsets are
        // within r.
        EXPECT_FALSE (thumb.hitTest (200 + r, 150 + r));
        // The cursor itself takes no clicks: only inside the halo does anything answer.
        EXPECT_EQ (cursor.getComponentAt (200, 150 + r), &thumb);
        // One pixel below the halo's bottom edge nothing in the cursor answers.
        EXPECT_EQ (cursor.getComponentAt (200, 151 + r), nullptr);
    }
}

TEST (CursorVisibility, FollowsTheVoiceSwitchFromConstructionOn)
{
    CombCursors h;
    // switchOn is false, so voice 0 is off when the cursor is built and it starts hidden.
    auto& cursor = h.add (0, true, false);
    EXPECT_FALSE (cursor.isVisible());

    h.set ("active_0", 1.0f);
    h.settle();
    EXPECT_TRUE (cursor.isVisible());
    EXPECT_EQ (h.log.last ("shown"), "shown");

    h.set ("active_0", 0.0f);
    h.settle();
    EXPECT_FALSE (cursor.isVisible());
    // Hiding is reported as the newest listener call.
    EXPECT_EQ (h.log.calls.back(), "hidden");

    auto& on = h.add (1);
    // add switches voice 1 on before building its cursor, so it is visible at once.
    EXPECT_TRUE (on.isVisible());
    // An empty array counts no visible cursors; of the two here only voice 1 is shown.
    EXPECT_EQ (countVisibleCursors (nullptr, 0), 0);
    Cursor* both[] = { &cursor, &on };
    EXPECT_EQ (countVisibleCursors (both, 2), 1);
}

TEST (CursorThumb, NamesTooltipWiresAndConnections)
{
    CombCursors h;
    auto& cursor = h.add (0);
    cursor.setName ("Filter 1");
    auto& thumb = cursor.getThumb();
    // The tooltip is the component's name followed by the key hints.
    EXPECT_EQ (thumb.getTooltip(), "Filter 1    |[Backspace delete, Ctrl elastic, Shift precision, Alt snap]|");

    // The thumb has no single parameter of its own, no priority and no randomize, yet it reports
    // x, y and the third as modulated, in that order.
    EXPECT_EQ (thumb.getPriority(), 0);
    EXPECT_EQ (thumb.getParameter(), nullptr);
    EXPECT_FALSE (thumb.randomize());
    const auto modulated = thumb.getModulatedParameters();
    ASSERT_EQ (modulated.size(), 3);
    EXPECT_EQ (modulated[0], h.document.getParameter ("pitch_0"));
    EXPECT_EQ (modulated[1], h.document.getParameter ("decay_0"));
    EXPECT_EQ (modulated[2], h.document.getParameter ("gain_0"));

    // Hovering for a connection and then connecting reports a select request before the connection
    // with the source's id.
    thumb.connectionHover();
    auto& source = h.sources.add (3);
    thumb.notifyConnected (source);
    EXPECT_EQ (h.log.calls[h.log.calls.size() - 2], "select");
    EXPECT_EQ (h.log.calls.back(), "connected 3");

    // withThird false leaves only x and y to modulate.
    auto& noThird = h.add (1, false);
    EXPECT_EQ (noThird.getThumb().getModulatedParameters().size(), 2);
    EXPECT_EQ (noThird.getThirdParameter(), nullptr);
}

//==============================================================================
// Pixels of a cursor whose thumb sits in the middle of pixel (200, 150), painted with the editor's look.
struct Painted
{
    // The cursor is painted once at construction; later changes need a new Painted.
    explicit Painted (Cursor& c) : image (test::paintComponent (c)) {}

    // The pixel that holds the point at that offset from the centre.
    juce::Colour at (float dx, float dy) const
    {
        // Flooring centre + offset picks the pixel that contains the point; with the centre at
        // (200.5, 150.5) an offset of (12, 0) gives pixel (212, 150).
        return image.getPixelAt ((int) std::floor (centre.x + dx), (int) std::floor (centre.y + dy));
    }

    // The pixels whose middle lies within half a pixel of the circle of that radius and that are
    // clearly painted.
    int ringPixels (float radius) const
    {
        // For a radius of 6 the scan covers 192 to 208 in both directions, two pixels beyond the
        // circle on each side. The alpha threshold of 60 leaves out faint antialiasing.
        int count = 0;
        const auto reach = (int) radius + 2;
        for (int y = 150 - reach; y <= 150 + reach; ++y)
            for (int x = 200 - reach; x <= 200 + reach; ++x)
            {
                const auto d = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).getDistanceFrom (centre);
                if (std::abs (d - radius) < 0.5f && image.getPixelAt (x, y).getAlpha() > 60)
                    ++count;
            }
        return count;
    }

    // The middle of pixel (200, 150), so the thumb's centre and whole-pixel offsets fall on pixel
    // middles.
    static constexpr juce::Point<float> centre { 200.5f, 150.5f };
    juce::Image image;
};

// Moves the thumb to Painted::centre with a plain set (no jump, no glide), settles so the value
// messages reach the thumb, and checks it arrived.
void placeInTheMiddle (Cursor& cursor)
{
    cursor.setPosition (false, false, Painted::centre.x, Painted::centre.y);
    CombCursors::settle();
    ASSERT_NEAR (cursor.getThumb().getCentre().x, Painted::centre.x, 1e-3f);
    ASSERT_NEAR (cursor.getThumb().getCentre().y, Painted::centre.y, 1e-3f);
}

TEST (CursorPainting, HaloDiscRingAndCross)
{
    struct Case
    {
        const char* name;
        int shape;
        bool withThird;
        float third;
        // Alpha at the centre, at 4 pixels (inside the disc), at 12 pixels and at 20 pixels.
        int centre, inside, at12, at20;
    };
    // With the third at 0.5 the halo's radius is 18, so it is faintly painted at 12 pixels and
    // absent at 20. A ring leaves its inside partly transparent (alpha 48) where a disc is solid.
    const std::vector<Case> cases {
        { "disc without a third: the halo is the disc", 0, false, 0.5f, 255, 255, 0, 0 },
        { "disc with the third at 0.5: halo of diameter 36", 0, true, 0.5f, 255, 255, 26, 0 },
        { "ring with a cross", 1, true, 0.5f, 255, 48, 26, 0 },
        { "ring without a third", 1, false, 0.5f, 255, 48, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CombCursors h;
        auto settings = CombCursors::editorSettings();
        settings.shape = c.shape;
        h.set ("gain_0", c.third);
        auto& cursor = h.add (0, c.withThird, true, settings);
        placeInTheMiddle (cursor);

        const Painted p (cursor);
        EXPECT_NEAR (p.at (0.0f, 0.0f).getAlpha(), c.centre, 3);
        EXPECT_NEAR (p.at (2.0f, 2.0f).getAlpha(), c.inside, 3);
        EXPECT_NEAR (p.at (12.0f, 0.0f).getAlpha(), c.at12, 3);
        EXPECT_NEAR (p.at (20.0f, 0.0f).getAlpha(), c.at20, 3);
        // The centre is white, the colour in editorSettings, whatever its alpha.
        EXPECT_EQ (p.at (0.0f, 0.0f).withAlpha ((juce::uint8) 255), juce::Colours::white);
        if (c.shape == 1)
        {
            // The cross: 0.6 x 12 pixels long, one wide; the outline on the disc's edge.
            EXPECT_GT (p.at (0.0f, 3.0f).getAlpha(), 200);
            EXPECT_GT (p.at (-3.0f, 0.0f).getAlpha(), 200);
            EXPECT_GT (p.ringPixels (6.0f), 25);
        }
    }
}

TEST (CursorPainting, MappingRingSelectionRingAndModulationDots)
{
    CombCursors h;
    // The third at 0 keeps the halo at the disc, so no ring beyond radius 6 is expected unless one
    // of the states below draws it.
    h.set ("gain_0", 0.0f);
    auto& cursor = h.add (0, true);
    placeInTheMiddle (cursor);

    // Nothing beyond the disc to start with: no ring at s + 6 nor at D + 10.
    EXPECT_EQ (Painted (cursor).ringPixels (9.0f), 0);
    EXPECT_EQ (Painted (cursor).ringPixels (11.0f), 0);

    {
        SCOPED_TRACE ("mapping ring of diameter 18: solid while learning, dashed once mapped, on any parameter");
        // An empty learner is enough: being set on any parameter marks the cursor as learning.
        struct Learner : MappableParameter::AssignmentLearner
        {
        } learner;
        h.param ("gain_0").setAssignmentLearner (&learner);
        const auto solid = Painted (cursor).ringPixels (9.0f);
        EXPECT_GT (solid, 40);
        h.param ("gain_0").setAssignmentLearner (nullptr);

        CCMidiControl control;
        control.attach (&h.param ("decay_0"));
        const auto dashed = Painted (cursor).ringPixels (9.0f);
        // A dashed ring paints only part of the solid ring's pixels, here between a quarter and
        // three quarters of them.
        EXPECT_GT (dashed, solid / 4);
        EXPECT_LT (dashed, solid * 3 / 4);
        control.detach();
        // After detaching, no mapping remains on any of the cursor's parameters, so the ring is
        // gone.
        EXPECT_EQ (Painted (cursor).ringPixels (9.0f), 0);
    }
    {
        SCOPED_TRACE ("selection ring: white, diameter D + 10");
        cursor.setSelected (true);
        const Painted p (cursor);
        EXPECT_GT (p.ringPixels (11.0f), 20);
        // The top of the selection ring, 11 pixels above the centre, is painted white.
        EXPECT_EQ (p.at (0.0f, -11.0f).withAlpha ((juce::uint8) 255), juce::Colours::white);
        cursor.setSelected (false);
        EXPECT_EQ (Painted (cursor).ringPixels (11.0f), 0);
    }
    {
        SCOPED_TRACE ("modulation dots on radius 10 from straight below, 6 pixels apart: x's, then y's, then the third's");
        auto& first = h.sources.add (1);
        auto& second = h.sources.add (2);
        auto& third = h.sources.add (7);
        auto& x = dynamic_cast<ModulatedParameter&> (h.param ("pitch_0"));
        auto& y = dynamic_cast<ModulatedParameter&> (h.param ("decay_0"));
        // y is connected before x, yet the dots are ordered by parameter, not by connection order.
        ASSERT_TRUE (connectModulation (y.connections, third, y, false, false));
        ASSERT_TRUE (connectModulation (x.connections, first, x, false, false));
        ASSERT_TRUE (connectModulation (x.connections, second, x, false, false));
        h.settle();

        const Painted p (cursor);
        const auto dots = cursor.getThumb().modulationDotCentres (3);
        ASSERT_EQ (dots.size(), 3u);
        EXPECT_NEAR (dots[0].x, Painted::centre.x, 1e-3f);
        // Screen y grows downwards, so straight below is +10 on y.
        EXPECT_NEAR (dots[0].y, Painted::centre.y + 10.0f, 1e-3f);
        EXPECT_NEAR (dots[1].getDistanceFrom (dots[0]), 6.0f, 0.1f);
        EXPECT_GT (dots[1].x, dots[0].x);
        // The dots go from below towards the right and upwards around the circle: the second lies
        // right of the first, the third above the second.
        EXPECT_LT (dots[2].y, dots[1].y);
        // Each dot takes the colour of its source's id: 1 and 2 for x, 7 for y.
        const juce::Colour expected[] = { modulationColour (1), modulationColour (2), modulationColour (7) };
        for (size_t i = 0; i < 3; ++i)
        {
            const auto painted = p.at (dots[i].x - Painted::centre.x, dots[i].y - Painted::centre.y);
            EXPECT_EQ (painted.getAlpha(), 255) << i;
            EXPECT_NEAR (painted.getRed(), expected[i].getRed(), 2) << i;
            EXPECT_NEAR (painted.getGreen(), expected[i].getGreen(), 2) << i;
            EXPECT_NEAR (painted.getBlue(), expected[i].getBlue(), 2) << i;
        }
        // A fourth dot's place stays empty.
        const auto fourth = cursor.getThumb().modulationDotCentres (4)[3];
        EXPECT_EQ (p.at (fourth.x - Painted::centre.x, fourth.y - Painted::centre.y).getAlpha(), 0);
    }
}

} // namespace
} // namespace tep
