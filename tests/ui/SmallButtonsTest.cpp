/*
 * Checks the editors' small buttons: the colour toggle, the bypass button, the arrow, the undo and
 * redo pair and the zoom buttons. Looks are tested by painting a button into an image and
 * comparing or counting pixels, layouts by reading child bounds after setSize, and behaviour by
 * driving the undo manager, triggering clicks or moving a desktop mouse. The undo and redo buttons
 * update their state and tooltips only when a change message arrives, so those tests run the
 * message loop until the awaited state appears. Tests that give a button or parent a look and feel
 * clear it again before they end.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "ui/ArrowButton.h"
#include "ui/BypassButton.h"
#include "ui/ControlsHost.h"
#include "ui/LookAndFeel.h"
#include "ui/ToggleColorButton.h"
#include "ui/UndoRedoButtons.h"
#include "ui/ZoomButtons.h"

namespace tep
{
namespace
{

using test::ControlsHost;

// Only a must be fully opaque; b's alpha is ignored and the red, green and blue channels must
// match exactly.
bool sameOpaque (juce::Colour a, juce::Colour b)
{
    return a.getAlpha() == 255 && a.getRed() == b.getRed() && a.getGreen() == b.getGreen() && a.getBlue() == b.getBlue();
}

// An undoable action that does nothing: a transaction to name.
struct NamedAction : juce::UndoableAction
{
    // Both return true so the undo manager keeps the action; only its transaction's name matters
    // to the tests.
    bool perform() override { return true; }
    bool undo() override { return true; }
};

TEST (SmallButtons, ColourToggleFaceIsHalfTheColourWithTheColourInsetWhenOn)
{
    const juce::Colour colour (55, 130, 170);
    // Each channel is halved and rounded down (55 to 27, 130 to 65, 170 to 85), and the alpha is
    // kept, as 0x80 shows.
    EXPECT_EQ (ToggleColorButton::faceColour (colour), juce::Colour (27, 65, 85));
    EXPECT_EQ (ToggleColorButton::faceColour (colour.withAlpha ((juce::uint8) 0x80)),
               juce::Colour ((juce::uint8) 27, (juce::uint8) 65, (juce::uint8) 85, (juce::uint8) 0x80));

    ToggleColorButton button ("Channel 1", colour);
    button.setLookAndFeel (&common::getLookAndFeelInstance());
    button.setSize (30, 20);

    struct Case
    {
        bool on;
        juce::Point<int> point;
        juce::Colour expected;
    };
    const juce::Colour face (27, 65, 85);
    // On, the colour covers x 2 to 27 and y 2 to 17 of the 30 x 20 button, and pixels at x 1 or 28
    // or y 18 keep the face; off, the face covers even (2, 2).
    for (const auto& c : { Case { false, { 15, 10 }, face }, Case { false, { 2, 2 }, face },
                           Case { true, { 15, 10 }, colour }, Case { true, { 2, 2 }, colour },
                           Case { true, { 27, 17 }, colour }, Case { true, { 1, 10 }, face },
                           Case { true, { 28, 10 }, face }, Case { true, { 15, 18 }, face } })
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto image = test::paintComponent (button);
        EXPECT_TRUE (sameOpaque (image.getPixelAt (c.point.x, c.point.y), c.expected))
            << (c.on ? "on " : "off ") << c.point.toString() << ": " << image.getPixelAt (c.point.x, c.point.y).toString();
    }

    // A click toggles it.
    EXPECT_TRUE (button.getClickingTogglesState());
    button.setLookAndFeel (nullptr);
}

TEST (SmallButtons, BypassIconIsInTheOnColourWhileTheUnitRuns)
{
    ControlsHost host;
    auto& lookAndFeel = common::getLookAndFeelInstance();
    const auto text = lookAndFeel.findColour (juce::DrawableButton::textColourId);
    const auto textOn = lookAndFeel.findColour (juce::DrawableButton::textColourOnId);
    ASSERT_NE (text, textOn);

    BypassButton button (host.document);
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (48, 48);
    EXPECT_EQ (button.getName(), "Bypass");

    // The icon is drawn in the "on" colour while the unit runs and in the plain text colour while
    // bypassed; the final false checks that it switches back, and 40 pixels is the least count
    // that counts as drawn.
    for (const bool bypassed : { false, true, false })
    {
        host.setPlain ("bypass", bypassed ? 1.0f : 0.0f);
        EXPECT_EQ (button.getToggleState(), bypassed);
        const auto image = test::paintComponent (button);
        const auto inOn = test::countPixels (image, image.getBounds(), [&] (juce::Colour c) { return sameOpaque (c, textOn); });
        const auto inText = test::countPixels (image, image.getBounds(), [&] (juce::Colour c) { return sameOpaque (c, text); });
        if (bypassed)
        {
            EXPECT_GT (inText, 40);
            EXPECT_EQ (inOn, 0);
        }
        else
        {
            EXPECT_GT (inOn, 40);
            EXPECT_EQ (inText, 0);
        }
    }

    // The swap follows the look and feel it lands in.
    juce::Component parent;
    juce::LookAndFeel_V4 other;
    other.setColour (juce::DrawableButton::textColourId, juce::Colours::red);
    other.setColour (juce::DrawableButton::textColourOnId, juce::Colours::lime);
    // Clearing the button's own look and feel makes it inherit the parent's, whose two text
    // colours it then reports swapped: lime for text and red for "on".
    button.setLookAndFeel (nullptr);
    parent.setLookAndFeel (&other);
    parent.addAndMakeVisible (button);
    EXPECT_EQ (button.findColour (juce::DrawableButton::textColourId), juce::Colours::lime);
    EXPECT_EQ (button.findColour (juce::DrawableButton::textColourOnId), juce::Colours::red);
    parent.removeChildComponent (&button);
    parent.setLookAndFeel (nullptr);
}

TEST (SmallButtons, ArrowPointsLeftForDirectionTwoAndRightOtherwise)
{
    // The leftmost painted pixel of the middle row against that of a row near the top: a ">"
    // reaches further right in the middle, a "<" further left.
    for (const int direction : { ArrowButton::left, ArrowButton::right, 0, 7 })
    {
        ArrowButton button ("Arrow", direction);
        button.setLookAndFeel (&common::getLookAndFeelInstance());
        button.setSize (20, 40);
        EXPECT_EQ (button.getTooltip(), "Arrow");

        const auto image = test::paintComponent (button);
        const auto all = test::paintedBounds (image, 0x80);
        // The top row is the one just below the first painted row, the middle row the painted
        // area's centre, each searched with threshold 0x80.
        const auto top = test::paintedBounds (image, 0x80, { 0, all.getY() + 1, 20, 1 });
        const auto middle = test::paintedBounds (image, 0x80, { 0, all.getCentreY(), 20, 1 });
        ASSERT_FALSE (top.isEmpty()) << direction;
        ASSERT_FALSE (middle.isEmpty()) << direction;
        if (direction == ArrowButton::left)
            EXPECT_LT (middle.getX(), top.getX()) << "\"<\"";
        else
            EXPECT_GT (middle.getX(), top.getX()) << "\">\" for direction " << direction;
        button.setLookAndFeel (nullptr);
    }
}

TEST (SmallButtons, UndoRedoFollowTheUndoManager)
{
    juce::UndoManager undoManager;
    UndoRedoButtons buttons (undoManager);
    auto& undo = buttons.getUndoButton();
    auto& redo = buttons.getRedoButton();

    // Until the first change message each tooltip is the name.
    EXPECT_EQ (undo.getTooltip(), "Undo");
    EXPECT_EQ (redo.getTooltip(), "Redo");

    // Waits for the first change message, after which the tooltips carry the shortcut and both
    // buttons are disabled with nothing to undo.
    test::runMessageLoopUntil ([&] { return undo.getTooltip() != "Undo"; });
    EXPECT_FALSE (undo.isEnabled());
    EXPECT_FALSE (redo.isEnabled());
    // A tooltip is the name, a space, the transaction's description and four spaces before the
    // shortcut, so an empty description leaves five spaces.
    EXPECT_EQ (undo.getTooltip(), "Undo     |[Ctrl+Z]|");
    EXPECT_EQ (redo.getTooltip(), "Redo     |[Shift+Ctrl+Z]|");

    undoManager.beginNewTransaction ("open patch");
    undoManager.perform (new NamedAction());
    undoManager.beginNewTransaction ("move slider");
    undoManager.perform (new NamedAction());
    undoManager.undo();
    test::runMessageLoopUntil ([&] { return redo.isEnabled(); });
    EXPECT_TRUE (undo.isEnabled());
    EXPECT_TRUE (redo.isEnabled());
    // After undoing "move slider" the undo button names the earlier "open patch" and redo names
    // the undone one.
    EXPECT_EQ (undo.getTooltip(), "Undo open patch    |[Ctrl+Z]|");
    EXPECT_EQ (redo.getTooltip(), "Redo move slider    |[Shift+Ctrl+Z]|");

    // The buttons drive the undo manager.
    redo.triggerClick();
    test::runMessageLoopUntil ([&] { return ! redo.isEnabled(); });
    EXPECT_FALSE (undoManager.canRedo());
    EXPECT_EQ (undo.getTooltip(), "Undo move slider    |[Ctrl+Z]|");
    // Two clicks undo both transactions, leaving redo to name "open patch".
    undo.triggerClick();
    undo.triggerClick();
    test::runMessageLoopUntil ([&] { return ! undo.isEnabled(); });
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_EQ (redo.getTooltip(), "Redo open patch    |[Shift+Ctrl+Z]|");

    // Change messages of other broadcasters are ignored.
    juce::ChangeBroadcaster other;
    // A broadcaster other than the undo manager must leave the tooltips as they were.
    buttons.changeListenerCallback (&other);
    EXPECT_EQ (redo.getTooltip(), "Redo open patch    |[Shift+Ctrl+Z]|");
}

TEST (SmallButtons, UndoRedoAndZoomLayouts)
{
    juce::UndoManager undoManager;
    UndoRedoButtons undoRedo (undoManager);
    struct Halves
    {
        int width, undo, redo;
    };
    // Undo takes half the width rounded down and redo the rest: 7 gives 3 and 4.
    for (const auto& c : { Halves { 7, 3, 4 }, Halves { 60, 30, 30 }, Halves { 0, 0, 0 } })
    {
        undoRedo.setSize (c.width, 20);
        EXPECT_EQ (undoRedo.getUndoButton().getBounds(), juce::Rectangle<int> (0, 0, c.undo, 20)) << c.width;
        EXPECT_EQ (undoRedo.getRedoButton().getBounds(), juce::Rectangle<int> (c.undo, 0, c.redo, 20)) << c.width;
    }

    ZoomButtons zoom;
    EXPECT_EQ (zoom.getResetButton().getName(), "Reset zoom");
    EXPECT_EQ (zoom.getZoomInButton().getTooltip(), "Zoom in");
    EXPECT_EQ (zoom.getZoomOutButton().getTooltip(), "Zoom out");
    using R = juce::Rectangle<int>;
    struct Layout
    {
        int width, height;
        R reset, zoomIn, zoomOut;
    };
    // Reset is a square as wide as the smaller side, full height, against the right edge; zoom in
    // and out share the strip left of it, 6 pixels in from top and bottom, and zoom out takes the
    // odd pixel: height 31 leaves 19, split 9 and 10, while height 8 leaves nothing and both get
    // height 0.
    for (const auto& c : { Layout { 60, 30, { 30, 0, 30, 30 }, { 0, 6, 30, 9 }, { 0, 15, 30, 9 } },
                           Layout { 60, 31, { 29, 0, 31, 31 }, { 0, 6, 29, 9 }, { 0, 15, 29, 10 } },
                           Layout { 20, 40, { 0, 0, 20, 40 }, { 0, 6, 0, 14 }, { 0, 20, 0, 14 } },
                           Layout { 10, 8, { 2, 0, 8, 8 }, { 0, 6, 2, 0 }, { 0, 6, 2, 0 } } })
    {
        zoom.setSize (c.width, c.height);
        EXPECT_EQ (zoom.getResetButton().getBounds(), c.reset) << c.width << " x " << c.height;
        EXPECT_EQ (zoom.getZoomInButton().getBounds(), c.zoomIn) << c.width << " x " << c.height;
        EXPECT_EQ (zoom.getZoomOutButton().getBounds(), c.zoomOut) << c.width << " x " << c.height;
    }

    // Placed in a parent, the zoom buttons take the same colour toggled or not; reset keeps its own.
    juce::Component parent;
    juce::LookAndFeel_V4 lookAndFeel;
    lookAndFeel.setColour (juce::DrawableButton::textColourId, juce::Colours::orange);
    lookAndFeel.setColour (juce::DrawableButton::textColourOnId, juce::Colours::blue);
    parent.setLookAndFeel (&lookAndFeel);
    parent.addAndMakeVisible (zoom);
    // Both zoom buttons report the plain text colour orange as their "on" colour, while reset
    // keeps the look and feel's blue.
    EXPECT_EQ (zoom.getZoomInButton().findColour (juce::DrawableButton::textColourOnId), juce::Colours::orange);
    EXPECT_EQ (zoom.getZoomOutButton().findColour (juce::DrawableButton::textColourOnId), juce::Colours::orange);
    EXPECT_EQ (zoom.getResetButton().findColour (juce::DrawableButton::textColourOnId), juce::Colours::blue);
    parent.removeChildComponent (&zoom);
    parent.setLookAndFeel (nullptr);
}

TEST (SmallButtonsWithPointer, UndoButtonClickUndoes)
{
    juce::UndoManager undoManager;
    UndoRedoButtons buttons (undoManager);
    buttons.setSize (60, 30);
    undoManager.beginNewTransaction ("move slider");
    undoManager.perform (new NamedAction());
    // Clicking a disabled button does nothing, so the test waits for the change message to enable
    // undo.
    test::runMessageLoopUntil ([&] { return buttons.getUndoButton().isEnabled(); });

    test::DesktopMouse mouse (buttons);
    // At width 60 undo covers x 0 to 29 and redo x 30 to 59, so these two clicks hit undo, then
    // redo.
    mouse.click ({ 15, 15 });
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_TRUE (undoManager.canRedo());
    mouse.click ({ 45, 15 });
    EXPECT_TRUE (undoManager.canUndo());
}

} // namespace
} // namespace tep
