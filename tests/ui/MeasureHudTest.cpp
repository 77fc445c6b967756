/*
 * Tests the measurement read-out MeasureHud against FixedModel, whose items give the same values
 * and heights wherever the pointer is. The tests cover the floating text box's size and corner
 * placement, scrolling when the list is too tall, pointer tracking that enables and shows the
 * read-out, the discs and coloured text it paints, and the limits on dragging the box. Mouse
 * events are built by hand and passed straight to the handlers. Layout follows from setSize or an
 * explicit updateLayout, and the painting tests set enabled, mouseX, width and height directly
 * instead of moving a pointer.
 */
#include <gtest/gtest.h>

#include "support/Pixels.h"
#include "ui/MeasureHud.h"

#include <optional>
#include <vector>

namespace tep
{
namespace
{

// A model of items with fixed answers; values and heights are the same wherever the pointer is.
class FixedModel : public MeasureHudModel
{
public:
    // A nullopt value means the item has no reading, and a nullopt y means it has no height to
    // mark.
    struct Item
    {
        juce::String name;
        juce::Colour colour;
        bool visible = true;
        std::optional<float> value;
        std::optional<float> y;
    };

    explicit FixedModel (std::vector<Item> itemsToShow) : items (std::move (itemsToShow)) {}

    int getNumItems() const override { return (int) items.size(); }
    bool isItemVisible (int i) const override { return items[(size_t) i].visible; }
    juce::Colour getItemColour (int i) const override { return items[(size_t) i].colour; }
    // The value is the fraction of the width, so x 150 in a width of 300 reads 0.5.
    float getXValue (float x, float w) const override { return x / w; }
    // The position arguments are ignored, so each item reports the same value and height for any
    // pointer position.
    std::optional<float> getItemValueAt (int i, float, float) const override { return items[(size_t) i].value; }
    juce::String getXText (float v) const override { return "x = " + juce::String (v, 4); }
    juce::String getItemText (int i, float v) const override { return items[(size_t) i].name + " = " + juce::String (v, 4); }
    std::optional<float> getItemY (int i, float, float) const override { return items[(size_t) i].y; }

    std::vector<Item> items;
};

// Builds a plain move event: no modifiers, a single click count, not dragged, and the mouse-down
// position equal to the current one.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
             &component, &component, now, position, now, 1, false };
}

// Builds a drag event: the left button held, the down position separate from the current one, and
// the dragged flag set.
juce::MouseEvent dragEvent (juce::Component& component, juce::Point<float> down, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, down, now, 1, true };
}

// Three visible items with different name lengths, colours, values and heights; index 1 has the
// longest name.
std::vector<FixedModel::Item> threeItems()
{
    return { { "Left", juce::Colours::red, true, -3.5f, 30.0f },
             { "Right channel", juce::Colours::lime, true, 12.25f, 60.0f },
             { "Sum", juce::Colours::blue, true, 0.0f, 80.0f } };
}

TEST (MeasureHud, TheBoxFitsTheWidestSampleTextAndOneLinePerVisibleItem)
{
    // lines counts the x-value line plus one per visible item, which is why "no items" still has
    // 1.
    struct Case { const char* what; std::vector<FixedModel::Item> items; int lines; };
    auto oneHidden = threeItems();
    oneHidden[1].visible = false;
    const Case cases[] = {
        { "no items", {}, 1 },
        { "three items", threeItems(), 4 },
        { "one hidden", oneHidden, 3 },
    };

    for (const auto& c : cases)
    {
        FixedModel model (c.items);
        MeasureHud hud (model);

        // Measured in the 13-pixel font; hidden items count for the width too.
        const juce::Font font (13.0f);
        // The width is measured with sample value 1234.4568 over every item, hidden ones included.
        // The box is then 1.15 times the widest string, truncated to an int.
        auto widest = font.getStringWidthFloat (model.getXText (1234.4568f));
        for (int i = 0; i < model.getNumItems(); ++i)
            widest = std::max (widest, font.getStringWidthFloat (model.getItemText (i, 1234.4568f)));

        const auto& box = hud.floatingWindow.textBox;
        EXPECT_EQ (box.boxWidth, (int) (widest * 1.15f)) << c.what;
        // 19 pixels per line, so three visible items plus the x line make 76.
        EXPECT_EQ (box.lineHeight, 19);
        EXPECT_EQ (box.getWidth(), box.boxWidth) << c.what;
        EXPECT_EQ (box.getHeight(), 19 * c.lines) << c.what;

        // setSize lays the read-out out, making the floating window exactly as tall as the box
        // when the box fits.
        hud.setSize (400, 300);
        EXPECT_EQ (hud.floatingWindow.getHeight(), 19 * c.lines) << c.what;
    }
}

TEST (MeasureHud, HidingAnItemAndUpdatingTheLayoutRemovesALine)
{
    FixedModel model (threeItems());
    MeasureHud hud (model);
    hud.setSize (400, 300);
    EXPECT_EQ (hud.floatingWindow.getHeight(), 4 * 19);

    model.items[2].visible = false;
    // A change in the model is not noticed by itself; the height stays stale until updateLayout is
    // called.
    EXPECT_EQ (hud.floatingWindow.getHeight(), 4 * 19) << "until the owner asks";
    hud.updateLayout();
    EXPECT_EQ (hud.floatingWindow.textBox.getHeight(), 3 * 19);
    EXPECT_EQ (hud.floatingWindow.getHeight(), 3 * 19);
    // 300 - 20 = 280: the relaid box keeps the 20-pixel margin above the bottom edge.
    EXPECT_EQ (hud.floatingWindow.getBottom(), 300 - 20) << "still 20 px above the bottom edge";
}

TEST (MeasureHud, TheBoxSitsInItsCornerTwentyPixelsFromTheEdges)
{
    // One visible item with 20-pixel lines: a box 40 pixels high.
    struct Case { int placement; int width, height; juce::Point<int> expected; };
    const auto w = [] (const MeasureHud& hud) { return hud.floatingWindow.textBox.boxWidth; };

    FixedModel model ({ { "A", juce::Colours::red, true, 1.0f, 1.0f } });
    MeasureHud hud (model);
    // Set before any layout, so every position below uses 20-pixel lines: x line plus one item
    // gives 40.
    hud.floatingWindow.textBox.lineHeight = 20;
    const auto boxWidth = w (hud);
    // A box 160 or more wide would not fit inside the margins of the narrowest cases, so the
    // expected positions would not hold.
    ASSERT_LT (boxWidth, 160) << "the cases assume the box fits";

    // For centred at 300 x 200, the room is 260 x 160. x = (260 - boxWidth) / 2 + 20, and y = (160
    // - 40) / 2 + 20 = 80. For bottom-left at height 100, y = 100 - 20 - 40 = 40.
    const Case cases[] = {
        { juce::Justification::bottomLeft, 100 + boxWidth, 100, { 20, 40 } },
        { juce::Justification::topLeft, 100 + boxWidth, 100, { 20, 20 } },
        { juce::Justification::bottomRight, 300, 100, { 300 - 20 - boxWidth, 40 } },
        { juce::Justification::centred, 300, 200, { (260 - boxWidth) / 2 + 20, 80 } },
        { juce::Justification::topRight, 300, 200, { 300 - 20 - boxWidth, 20 } },
    };

    for (const auto& c : cases)
    {
        hud.placement = c.placement;
        hud.setSize (c.width, c.height);
        hud.updateLayout();
        EXPECT_EQ (hud.floatingWindow.getPosition(), c.expected) << c.placement;
        EXPECT_EQ (hud.floatingWindow.getHeight(), 40);
    }

    // 100 x 100 with the default corner: (20, 40), the box as wide as the room allows.
    hud.placement = juce::Justification::bottomLeft;
    hud.setSize (100, 100);
    EXPECT_EQ (hud.floatingWindow.getPosition(), juce::Point<int> (20, 40));
    // 100 - 2 * 20 leaves 60 pixels of room, so a wider box is narrowed to 60.
    EXPECT_EQ (hud.floatingWindow.getWidth(), std::min (boxWidth, 60));
}

// Twelve items plus the x line make 13 * 19 = 247 pixels, but a height of 140 leaves only 100. The
// window is clipped to 100, widened by the scroll bar's thickness, and sits bottom-left with its
// bottom at 120, so its y is 20.
TEST (MeasureHud, AListTallerThanTheRoomScrollsWithRoomForTheBar)
{
    std::vector<FixedModel::Item> items;
    for (int i = 0; i < 12; ++i)
        items.push_back ({ "Item " + juce::String (i + 1), juce::Colours::white, true, (float) i, (float) i });

    FixedModel model (items);
    MeasureHud hud (model);
    hud.setSize (400, 140);

    const auto& window = hud.floatingWindow;
    EXPECT_EQ (window.textBox.getHeight(), 13 * 19);
    EXPECT_EQ (window.getHeight(), 100);
    EXPECT_EQ (window.getWidth(), window.textBox.boxWidth + window.viewport.getScrollBarThickness());
    EXPECT_EQ (window.getY(), 20);
    EXPECT_EQ (window.viewport.getViewedComponent(), &window.textBox);
}

TEST (MeasureHud, ThePointerIsTakenOnlyLeftOfTheRightEdge)
{
    FixedModel model (threeItems());
    MeasureHud hud (model);
    hud.setSize (200, 100);

    // The read-out starts disabled and hidden; the first mouseEnter turns on both.
    EXPECT_FALSE (hud.isEnabled()) << "outside until the pointer enters";
    EXPECT_FALSE (hud.floatingWindow.isVisible());

    hud.mouseEnter (mouseEventAt (hud, { 50.5f, 10.0f }));
    EXPECT_TRUE (hud.isEnabled());
    EXPECT_TRUE (hud.floatingWindow.isVisible());
    EXPECT_EQ (hud.mouseX, 50.5f);
    EXPECT_EQ (hud.width, 200.0f);
    EXPECT_EQ (hud.height, 100.0f);

    struct Case { float x; float expected; };
    // Pointer positions at or past the width (200, 250) leave mouseX at its previous 120.
    // Positions inside the width, including 0 and 199.25, are taken as they are.
    for (const auto& c : { Case { 120.0f, 120.0f }, Case { 200.0f, 120.0f }, Case { 250.0f, 120.0f },
                           Case { 199.25f, 199.25f }, Case { 0.0f, 0.0f } })
    {
        hud.mouseMove (mouseEventAt (hud, { c.x, 50.0f }));
        EXPECT_EQ (hud.mouseX, c.expected) << c.x;
    }

    // The pointer over the box still counts as over the read-out: the box reports to it.
    auto& box = hud.floatingWindow.textBox;
    // A move over the box comes first, yet the following exit from the read-out still disables and
    // hides it.
    box.mouseMove (mouseEventAt (box, { 3.0f, 3.0f }));
    hud.mouseExit (mouseEventAt (hud, { 0.0f, 0.0f }));
    EXPECT_FALSE (hud.isEnabled());
    EXPECT_FALSE (hud.floatingWindow.isVisible());
}

TEST (MeasureHud, DiscsMarkOnlyItemsWithBothAValueAndAHeight)
{
    auto items = threeItems();
    items[0].y = std::nullopt;           // a value but no height: no disc
    items[1].value = std::nullopt;       // no value: no disc
    items.push_back ({ "Hidden", juce::Colours::yellow, false, 1.0f, 50.0f });
    items.push_back ({ "Shown", juce::Colours::magenta, true, 1.0f, 40.0f });
    FixedModel model (items);

    MeasureHud hud (model);
    hud.setSize (200, 100);
    // State is set directly, so painting puts the marker column at x 30 without any mouse events.
    hud.setEnabled (true);
    hud.mouseX = 30.0f;
    hud.width = 200.0f;
    hud.height = 100.0f;

    const auto image = test::paintComponent (hud);
    // Counts near-opaque pixels of exactly the given colour in the 6 x 6 square from x 27 and y -
    // 3, around the marker at (30, y).
    const auto colourAt = [&] (juce::Colour colour, float y)
    {
        return test::countPixels (image, juce::Rectangle<int> (27, (int) y - 3, 6, 6),
                                  [colour] (juce::Colour c) { return c.getAlpha() > 200 && c.withAlpha ((juce::uint8) 255) == colour; });
    };

    EXPECT_GT (colourAt (juce::Colours::blue, 80.0f), 8) << "value and height: a disc";
    EXPECT_GT (colourAt (juce::Colours::magenta, 40.0f), 8);
    EXPECT_EQ (colourAt (juce::Colours::yellow, 50.0f), 0) << "hidden";
    EXPECT_EQ (colourAt (juce::Colours::lime, 60.0f), 0) << "no value";
    // The red item has a value but no height, so no red should appear anywhere in the image, not
    // just near its row.
    EXPECT_EQ (test::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c == juce::Colours::red; }), 0)
        << "no height";

    // The ring: black at alpha 0x33 just outside the disc.
    EXPECT_EQ (image.getPixelAt (30 + 5, 80).getRed(), 0);
    EXPECT_GT (image.getPixelAt (30 + 5, 80).getAlpha(), 0);

    // Outside (disabled) nothing is drawn.
    hud.setEnabled (false);
    // With the read-out disabled, the whole image must stay transparent.
    EXPECT_TRUE (test::paintedBounds (test::paintComponent (hud)).isEmpty());
}

TEST (MeasureHud, TheTextBoxListsTheXValueAndEachVisibleItemInItsColour)
{
    auto items = threeItems();
    items[1].value = std::nullopt; // keeps an empty line
    FixedModel model (items);
    MeasureHud hud (model);
    hud.setSize (300, 200);
    hud.setEnabled (true);
    hud.mouseX = 150.0f;
    // The text box is painted on its own, so only the values the box reads are set; mouseX 150 in
    // a width of 300 gives an x value of 0.5.
    hud.width = 300.0f;

    auto& box = hud.floatingWindow.textBox;
    const auto image = test::paintComponent (box);
    // Line n covers y from n * 19 to n * 19 + 19, across the box's full width.
    const auto line = [&] (int index) { return juce::Rectangle<int> (0, index * 19, box.boxWidth, 19); };
    const auto count = [&] (int index, juce::Colour colour)
    {
        // Matching by hue within 0.02 and saturation above 0.5 counts antialiased text pixels of
        // the item's colour but not grey or white ones.
        return test::countPixels (image, line (index), [colour] (juce::Colour c)
                                  { return c.getAlpha() > 100 && std::abs (c.getHue() - colour.getHue()) < 0.02f
                                           && c.getSaturation() > 0.5f; });
    };

    EXPECT_FALSE (test::paintedBounds (image, 0, line (0)).isEmpty()) << "the x line";
    EXPECT_GT (count (1, juce::Colours::red), 10);
    EXPECT_TRUE (test::paintedBounds (image, 0, line (2)).isEmpty()) << "no value: an empty line";
    EXPECT_GT (count (3, juce::Colours::blue), 10);
}

TEST (MeasureHud, TheDraggedBoxNeverLeavesTheReadOut)
{
    FixedModel model (threeItems());
    MeasureHud hud (model);
    hud.setSize (400, 300);

    auto& window = hud.floatingWindow;
    auto& box = window.textBox;
    const auto start = window.getBounds();
    const juce::Point<float> down (5.0f, 5.0f);

    // The drag listener is called directly with box-relative events; the window, not the box, is
    // what moves.
    window.dragListener.mouseDown (mouseEventAt (box, down));
    window.dragListener.mouseDrag (dragEvent (box, down, down + juce::Point<float> (30.0f, -40.0f)));
    EXPECT_EQ (window.getBounds(), start.translated (30, -40)) << "follows the pointer";

    struct Case { juce::Point<float> offset; };
    // Offsets far past every side of the 400 x 300 read-out; each drag must end with the window
    // clamped inside and its size unchanged.
    for (const auto& c : { Case { { -2000.0f, 0.0f } }, Case { { 3000.0f, 3000.0f } }, Case { { 0.0f, -900.0f } },
                           Case { { 500.0f, -500.0f } } })
    {
        window.dragListener.mouseDown (mouseEventAt (box, down));
        window.dragListener.mouseDrag (dragEvent (box, down, down + c.offset));
        EXPECT_TRUE (hud.getLocalBounds().contains (window.getBounds())) << c.offset.toString();
        EXPECT_EQ (window.getWidth(), start.getWidth());
        EXPECT_EQ (window.getHeight(), start.getHeight());
    }

    hud.updateLayout();
    // A new layout drops the dragged position and returns the window to its corner bounds.
    EXPECT_EQ (window.getBounds(), start) << "the next layout puts it back in its corner";
}

} // namespace
} // namespace tep
