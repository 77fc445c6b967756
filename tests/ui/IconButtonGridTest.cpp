/*
 * Checks how IconButtonGrid places its buttons, sizes each button's icon square and title strip,
 * draws icons and titles, and reacts to hover and clicks. makeInfos builds the buttons from a
 * fixed icon list, and setSize lays out the grid. Results are read back through getButton and
 * getNumRows, and through the test::paint helpers, which render a component to an image so pixels
 * can be counted. Every grid uses the same pickerSettings.
 */
#include <gtest/gtest.h>

#include "resources/Resources.h"
#include "support/DesktopMouse.h"
#include "support/Pixels.h"
#include "ui/IconButtonGrid.h"
#include "ui/LookAndFeel.h"

#include <cmath>
#include <vector>

namespace tep
{
namespace
{

using common::IconButtonGrid;

// Built once on first call; makeInfos and the title test index into it, so up to eleven buttons
// get distinct icons.
const std::vector<const juce::Drawable*>& moduleIcons()
{
    static const std::vector<const juce::Drawable*> icons {
        &Resources::playIcon(),  &Resources::genIcon(),     &Resources::combIcon(), &Resources::bandIcon(),
        &Resources::pitchIcon(), &Resources::timeIcon(),    &Resources::gainIcon(), &Resources::vizIcon(),
        &Resources::agitationIcon(), &Resources::peakIcon(), &Resources::controlIcon(),
    };
    return icons;
}

DynArray<IconButtonGrid::ButtonInfo> makeInfos (int count, std::vector<int>* clicks = nullptr)
{
    DynArray<IconButtonGrid::ButtonInfo> infos (count);
    for (int i = 0; i < count; ++i)
    {
        infos[i].name = "TEP Unit" + juce::String (i);
        infos[i].tooltip = "Unit number " + juce::String (i);
        // The modulo wraps the index, so a twelfth button would reuse the first icon rather than
        // read past the list.
        infos[i].icon = moduleIcons()[(size_t) i % moduleIcons().size()];
        // Each callback keeps the raw clicks pointer, so the vector must outlive every click on
        // the grid; without a vector the buttons get no onClick at all.
        if (clicks != nullptr)
            infos[i].onClick = [clicks, i] { clicks->push_back (i); };
    }
    return infos;
}

const IconButtonGrid::Settings pickerSettings { 20, 3, 140 };

TEST (IconButtonGrid, SpreadsElevenButtonsOverTheArea)
{
    struct Case
    {
        juce::Point<int> size;
        std::vector<int> rowsY, columnsX;
        juce::Point<int> button;
        int titleHeight;
    };
    // For 600 x 520 the expected values trace as follows: 11 buttons over 3 columns need 4 rows.
    // Columns step by 254, so the third column ends at 508 + 91 = 599. Rows step by 136, with
    // buttons 110 high: a 91-px square over a 19-px strip.
    const std::vector<Case> cases {
        { { 600, 520 }, { 0, 136, 272, 408 }, { 0, 254, 508 }, { 91, 110 }, 19 },
        // The trial button shrinks to 36 x 36 at once (under 40 px wide: no title), and so does
        // every button.
        { { 420, 300 }, { 0, 88, 176, 264 }, { 0, 192, 384 }, { 36, 36 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size.toString());
        IconButtonGrid grid (makeInfos (11), pickerSettings);
        grid.setSize (c.size.x, c.size.y);
        ASSERT_EQ (grid.getNumRows(), 4);

        for (int i = 0; i < 11; ++i)
        {
            auto& button = grid.getButton (i);
            // Button i sits in column i % 3 and row i / 3, so button 10 lands in column 1 of row
            // 3.
            const juce::Rectangle<int> expected (c.columnsX[(size_t) (i % 3)], c.rowsY[(size_t) (i / 3)], c.button.x, c.button.y);
            EXPECT_EQ (button.getBounds(), expected) << i;
            // The icon area is a square as wide as the button at its top-left, and the title strip
            // sits right under it.
            EXPECT_EQ (button.getIconArea(), juce::Rectangle<int> (0, 0, c.button.x, c.button.x));
            EXPECT_EQ (button.getTitle().getBounds(), juce::Rectangle<int> (0, c.button.x, c.button.x, c.titleHeight));
        }
    }
}

TEST (IconButtonGrid, ButtonTitleStripFollowsItsWidth)
{
    struct Case
    {
        juce::Point<int> given;
        juce::Point<int> size;
        int titleHeight;
    };
    // The strip height steps with width: none under 40 px, 14 from 40 to 59, and 19 from 60. The
    // button is then as high as its square plus the strip, so 40 wide gives 40 + 14 = 54.
    const std::vector<Case> cases {
        { { 39, 80 }, { 39, 39 }, 0 },
        { { 40, 80 }, { 40, 54 }, 14 },
        { { 59, 100 }, { 59, 73 }, 14 },
        { { 60, 100 }, { 60, 79 }, 19 },
        // Too low for a square and a strip at this width: narrower, and then without a strip.
        { { 100, 50 }, { 31, 31 }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given.toString());
        IconButtonGrid grid (makeInfos (1), pickerSettings);
        auto& button = grid.getButton (0);
        // The position of 5, 5 is kept as given; only the size is reworked by the button.
        button.setBounds (5, 5, c.given.x, c.given.y);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (5, 5, c.size.x, c.size.y));
        EXPECT_EQ (button.getTitle().getHeight(), c.titleHeight);
    }
}

TEST (IconButtonGrid, OneRowHasNoVerticalGapAndNoButtonsNoLayout)
{
    IconButtonGrid row (makeInfos (3), pickerSettings);
    row.setSize (600, 130);
    EXPECT_EQ (row.getNumRows(), 1);
    // Trial 180 x 130: a 111-px square over a 19-px strip.
    EXPECT_EQ (row.getButton (0).getBounds(), juce::Rectangle<int> (0, 0, 111, 130));
    // Gaps of (200 - 111) * 3 / 2 = 133: the last button ends a pixel short of the edge.
    EXPECT_EQ (row.getButton (1).getX(), 244);
    EXPECT_EQ (row.getButton (2).getBounds().getRight(), 599);

    // An empty info array must still build and lay out without touching any button.
    IconButtonGrid empty (DynArray<IconButtonGrid::ButtonInfo>(), pickerSettings);
    empty.setSize (600, 130);
    EXPECT_EQ (empty.getNumRows(), 0);
}

TEST (IconButtonGrid, IconsFillTheirSquareWithThinLinesUnderTheUnitLookAndFeel)
{
    IconButtonGrid grid (makeInfos (11), pickerSettings);
    grid.setSize (600, 520);
    EXPECT_EQ (&grid.getLookAndFeel(), &common::getUnitLookAndFeel());

    auto& button = grid.getButton (3); // band: stroked lines
    const auto side = (float) button.getIconArea().getWidth();
    // 0.0025 is 1/400, so scale maps the drawing's 400-unit square onto the icon side.
    const auto scale = side * 0.0025f;
    int strokes = 0;
    // Held in a std::function so the lambda can call itself on every child, depth first.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
        if (auto* shape = dynamic_cast<juce::DrawableShape*> (&c); shape != nullptr && shape->getStrokeType().getStrokeThickness() > 0.0f)
        {
            // The drawn thickness grows with the square root of the side: a 91-px square gives
            // about sqrt (91) * 0.15 = 1.43 px.
            EXPECT_NEAR (shape->getStrokeType().getStrokeThickness() * scale, std::sqrt (side) * 0.15f, 1.0e-3f);
            EXPECT_EQ (shape->getStrokeFill().colour, juce::Colour (0xff959595));
            ++strokes;
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (button);
    EXPECT_GT (strokes, 0);

    // The drawing's square 100..500 covers the icon area: ink close to all four edges, none below.
    const auto image = test::paintComponent (button);
    // Only pixels with alpha above 64 inside the icon area count as ink.
    const auto inked = test::paintedBounds (image, 64, button.getIconArea());
    EXPECT_LT (inked.getX(), (int) (side * 0.1f));
    EXPECT_GT (inked.getRight(), (int) (side * 0.9f));
}

TEST (IconButtonGrid, EveryPickerButtonShowsItsTitle)
{
    struct Case
    {
        const char* picker;
        juce::StringArray names;
        juce::Point<int> size; // the grid inside the call-out's margin
    };
    const std::vector<Case> cases {
        // 280 x 120 call-out, 20-px margin: 60-px buttons whose strip is narrower than two of the names.
        { "modulations", { "Agitation", "Peak", "Control" }, { 240, 80 } },
        // 330 x 380 call-out, 25-px margin.
        { "units", { "TEP Play", "TEP Gen", "TEP Comb", "TEP Band", "TEP Pitch", "TEP Time", "TEP Gain", "TEP Viz" }, { 280, 330 } },
    };

    // Counts fairly opaque, bright pixels, which the test takes to be title text.
    const auto textPixel = [] (juce::Colour p) { return p.getAlpha() > 64 && p.getBrightness() > 0.4f; };
    for (const auto& c : cases)
    {
        DynArray<IconButtonGrid::ButtonInfo> infos (c.names.size());
        for (int i = 0; i < c.names.size(); ++i)
        {
            infos[i].name = c.names[i];
            // Indexed without wrapping, so each case may name at most as many buttons as there are
            // icons.
            infos[i].icon = moduleIcons()[(size_t) i];
        }
        IconButtonGrid grid (std::move (infos), pickerSettings);
        grid.setSize (c.size.x, c.size.y);
        const auto image = test::paintComponent (grid);

        for (int i = 0; i < c.names.size(); ++i)
        {
            SCOPED_TRACE (juce::String (c.picker) + ": " + c.names[i]);
            const auto& button = grid.getButton (i);
            // The title bounds are relative to the button while the image covers the whole grid,
            // so the strip is moved by the button's position.
            const auto strip = button.getTitle().getBounds() + button.getPosition();
            ASSERT_GT (strip.getHeight(), 0);
            EXPECT_GT (test::countPixels (image, strip, textPixel), 10);
        }
    }
}

TEST (IconButtonGridWithPointer, HoverDarkensTheSquareAndShowsAPlusAndAClickRunsTheCallback)
{
    std::vector<int> clicks;
    IconButtonGrid grid (makeInfos (11, &clicks), pickerSettings);
    grid.setSize (600, 520);
    auto& button = grid.getButton (4);
    EXPECT_EQ (button.getTooltip(), "Unit number 4");

    test::DesktopMouse mouse (grid);
    // Aims at the middle of the icon square rather than of the button, since the title strip
    // lowers the button's centre.
    const auto centre = button.getBounds().getCentre().withY (button.getY() + button.getIconArea().getCentreY());
    const auto paintIcon = [&] { return test::paintComponent (button); };
    // Painted before the mouse arrives, so the idle image has no hover state.
    const auto idle = paintIcon();

    mouse.moveTo (centre);
    ASSERT_TRUE (button.isOver());
    const auto hovered = paintIcon();
    mouse.moveAway();
    const auto after = paintIcon();

    // A corner of the square darkens; the middle shows the white "+".
    const auto corner = juce::Point<int> (3, 3);
    EXPECT_LT (hovered.getPixelAt (corner.x, corner.y).getAlpha(), 0x34);
    EXPECT_EQ (idle.getPixelAt (corner.x, corner.y).getAlpha(), 0);
    EXPECT_GT (hovered.getPixelAt (corner.x, corner.y).getAlpha(), 0);
    // A 21-px box around the centre of the 91-px square, where the plus is drawn.
    const auto plus = juce::Rectangle<int> (35, 35, 21, 21);
    const auto white = [] (juce::Colour p) { return p.getAlpha() > 200 && p.getBrightness() > 0.95f; };
    EXPECT_GT (test::countPixels (hovered, plus, white), 10);
    EXPECT_EQ (test::countPixels (idle, plus, white), 0);
    // Gone again once the mouse has left.
    EXPECT_EQ (after.getPixelAt (corner.x, corner.y).getAlpha(), 0);

    // Each click goes through the real mouse path, and the callbacks record indices in order, so
    // the list must read 4 then 10.
    mouse.click (centre);
    mouse.click (grid.getButton (10).getBounds().getCentre());
    EXPECT_EQ (clicks, (std::vector<int> { 4, 10 }));
}

} // namespace
} // namespace tep
