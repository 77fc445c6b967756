/*
 * Drives the cursor surface with a simulated mouse and key presses. The tests cover adding cursors
 * by clicking empty spots, the ghost preview disc, rubber-band selection by modifier, keyboard
 * select-all and removal, group dragging, double-click removal, satellite placement and grouped
 * satellite clicks, panel visibility by frame height, wheel and modulation reaching the other
 * selected cursors, Ctrl-drag gliding and stacking order. Most tests build a fresh CursorSurface
 * and call settle() after each action before reading state. Undo checks read the newest entry
 * first.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "ui/CursorSurfaceTestSupport.h"

#include <vector>

namespace tep
{
namespace
{

using test::DesktopMouse;
using Surface = test::CursorSurface;

TEST (CursorsWithPointer, ClicksOnEmptySpotsShowTheNextCursorThereSelectedAloneUntilAllAreShown)
{
    Surface s;
    DesktopMouse mouse (*s.editor);
    struct Case
    {
        juce::Point<int> click, expected;
    };
    // Clicks near an edge are pulled at least 10 pixels inside: (3, 200) becomes (10, 200) and
    // (395, 2) becomes (390, 10) on the 400-pixel-wide area.
    const std::vector<Case> cases { { { 100, 100 }, { 100, 100 } }, { { 3, 200 }, { 10, 200 } }, { { 395, 2 }, { 390, 10 } } };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE ((int) i);
        // Each click on an empty spot shows the next hidden cursor in bank order and selects it
        // alone, naming the undo entry by its one-based number.
        s.addAt (mouse, cases[i].click);
        EXPECT_TRUE (s.cursor ((int) i).isVisible());
        EXPECT_EQ (s.centre ((int) i), cases[i].expected);
        EXPECT_EQ (s.selected(), s.cursors ({ (int) i }));
        EXPECT_TRUE (s.cursor ((int) i).isSelected());
        EXPECT_EQ (s.undoNames()[0], "add Filter " + juce::String ((int) i + 1));
    }

    {
        SCOPED_TRACE ("Alt-click clears and adds nothing");
        // An Alt-click only clears the selection; the count of shown cursors stays 3.
        mouse.setModifiers (juce::ModifierKeys::altModifier);
        s.addAt (mouse, { 200, 150 });
        mouse.setModifiers ({});
        EXPECT_TRUE (s.selected().isEmpty());
        EXPECT_EQ (s.surface->countVisible(), 3);
    }
    {
        SCOPED_TRACE ("once all are shown a click adds nothing and the ghost goes");
        // The remaining cursors are shown directly so no hidden cursor is left.
        for (int i = 3; i < s.surface->size(); ++i)
            s.surface->addCursor();
        s.settle();
        // With nothing left to add, hovering an empty spot keeps the ghost hidden, addCursor
        // returns null and a click adds no undo entry.
        mouse.moveTo ({ 300, 250 });
        EXPECT_FALSE (s.surface->getGhost().isVisible());
        const auto names = s.undoNames();
        EXPECT_EQ (s.surface->addCursor(), nullptr);
        s.addAt (mouse, { 300, 250 });
        EXPECT_EQ (s.undoNames(), names);
        EXPECT_FALSE (s.surface->getGhost().isVisible());
    }
}

TEST (CursorsWithPointer, GhostIsA40PixelDiscOfTwoTranslucentWhites)
{
    Surface s;
    DesktopMouse mouse (*s.editor);
    mouse.moveTo ({ 150, 5 });
    // The ghost is 40 pixels wide centred on the pointer but kept 10 pixels inside, so the pointer
    // at y 6 gives a centre at (150, 10) and bounds from (130, -10).
    mouse.moveTo ({ 150, 6 });
    auto& ghost = s.surface->getGhost();
    EXPECT_TRUE (ghost.isVisible());
    EXPECT_EQ (ghost.getBounds(), juce::Rectangle<int> (130, -10, 40, 40));
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    ghost.paint (g);
    // Near the top edge only the outer disc covers the pixel; the centre has both discs over each
    // other, so the alpha is a + b - a * b / 255, allowed 2 off for rounding.
    EXPECT_EQ (image.getPixelAt (20, 2).getAlpha(), 0x12);
    EXPECT_NEAR (image.getPixelAt (20, 20).getAlpha(), 0x12 + 0x26 - 0x12 * 0x26 / 255, 2);
}

TEST (CursorsWithPointer, RubberBandsSelectReplaceAddOrToggleWhatTheyMeet)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys modifiers;
        const char* expected;
    };
    // Cursors 0, 1, 2 at (50, 50), (150, 50), (250, 50); 1 and 2 selected before the band, which
    // meets 0 and 1.
    const std::vector<Case> cases {
        { "plain", {}, "0 1" },
        { "shift adds", juce::ModifierKeys::shiftModifier, "0 1 2" },
        { "ctrl toggles", juce::ModifierKeys::ctrlModifier, "0 2" },
        { "alt toggles", juce::ModifierKeys::altModifier, "0 2" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh surface per case keeps one case's selection from carrying into the next.
        Surface s;
        DesktopMouse mouse (*s.editor);
        for (const auto x : { 50, 150, 250 })
            s.addAt (mouse, { x, 50 });
        s.surface->getLassoSelection().selectOnly (&s.cursor (1));
        s.surface->getLassoSelection().addToSelection (&s.cursor (2));

        mouse.setModifiers (c.modifiers);
        // The press at (20, 20) is on empty space, so dragging starts a band rather than moving a
        // cursor.
        mouse.press ({ 20, 20 });
        mouse.dragTo ({ 100, 60 });
        // The band touches cursor 1's disc (radius 6 at x 150) at x 144.
        mouse.dragTo ({ 144, 80 });
        EXPECT_TRUE (s.surface->getLasso().isVisible());
        mouse.release();
        mouse.setModifiers ({});
        EXPECT_EQ (s.selectedIndices(), c.expected);
        EXPECT_EQ (s.surface->countVisible(), 3);
        EXPECT_FALSE (s.surface->getLasso().isVisible());
    }
    {
        SCOPED_TRACE ("a band meeting none clears");
        Surface s;
        DesktopMouse mouse (*s.editor);
        s.addAt (mouse, { 50, 50 });
        // This band spans only empty space, so it clears the selection.
        mouse.press ({ 200, 200 });
        mouse.dragTo ({ 260, 260 });
        mouse.release();
        EXPECT_TRUE (s.selected().isEmpty());
    }
}

TEST (CursorsWithPointer, KeysSelectAllAndRemoveTheSelectionOnlyWithoutModifiers)
{
    Surface s;
    DesktopMouse mouse (*s.editor);
    for (const auto x : { 50, 150, 250 })
        s.addAt (mouse, { x, 50 });
    const auto names = s.undoNames();

    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool consumed;
        int selected, visible;
    };
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    // The cases run in sequence from cursor 2 alone selected after the last add: the
    // extra-modifier keys are not consumed and change nothing, Ctrl+A selects all three shown, and
    // a plain backspace removes every selected one.
    const std::vector<Case> cases {
        { "ctrl+shift+A does nothing", juce::KeyPress ('a', ctrl | juce::ModifierKeys::shiftModifier, 0), false, 1, 3 },
        { "ctrl+A selects the shown cursors", juce::KeyPress ('a', ctrl, 0), true, 3, 3 },
        { "ctrl+backspace does nothing", juce::KeyPress (juce::KeyPress::backspaceKey, ctrl, 0), false, 3, 3 },
        { "backspace removes the selection", juce::KeyPress (juce::KeyPress::backspaceKey), true, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (s.surface->keyPressed (c.key), c.consumed);
        s.settle();
        EXPECT_EQ (s.selected().size(), c.selected);
        EXPECT_EQ (s.surface->countVisible(), c.visible);
    }
    EXPECT_EQ (s.undoNames()[0], "remove selected cursors");

    // Undo shows them again; hiding a selected cursor by undo deselects it.
    s.globals.undoManager.undo();
    s.settle();
    EXPECT_EQ (s.surface->countVisible(), 3);
    // The second undo reverts cursor 2's add while cursor 2 is selected, so hiding it must also
    // drop it from the selection.
    s.surface->getLassoSelection().selectOnly (&s.cursor (2));
    s.globals.undoManager.undo();
    s.settle();
    EXPECT_FALSE (s.cursor (2).isVisible());
    EXPECT_TRUE (s.selected().isEmpty());
    EXPECT_FALSE (s.cursor (2).isSelected());
}

TEST (CursorsWithPointer, DraggingOneSelectedCursorMovesTheOthersByTheSameOffset)
{
    Surface s;
    DesktopMouse mouse (*s.editor);
    // Cursors 0, 1 and 2 are shown at (50, 100), (150, 100) and (250, 100) and all selected.
    s.showThreeSelected (mouse);

    // The press is on cursor 1; the two drag steps sum to an offset of (30, 30), which every
    // selected cursor receives.
    mouse.press ({ 150, 100 });
    mouse.dragTo ({ 170, 110 });
    mouse.dragTo ({ 180, 130 });
    mouse.release();
    s.settle();
    EXPECT_EQ (s.centre (1), juce::Point<int> (180, 130));
    EXPECT_EQ (s.centre (0), juce::Point<int> (80, 130));
    EXPECT_EQ (s.centre (2), juce::Point<int> (280, 130));
    EXPECT_EQ (s.selected().size(), 3);
}

TEST (CursorsWithPointer, DoubleClicksRemoveWhatIsSelectedAfterTheSecondRelease)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys modifiers;
        int visibleAfter;
    };
    for (const auto& c : std::vector<Case> { { "plain: only the clicked one", {}, 2 },
                                             { "shift: every selected one", juce::ModifierKeys::shiftModifier, 0 } })
    {
        SCOPED_TRACE (c.name);
        Surface s;
        DesktopMouse mouse (*s.editor);
        s.showThreeSelected (mouse);
        // Values still on their way to the document would otherwise land after the clear.
        s.document.flushParameterValues();
        s.globals.undoManager.clearUndoHistory();

        mouse.setModifiers (c.modifiers);
        // A plain double-click on cursor 1 removes only it, leaving 2; with Shift all three
        // selected go. Either way one undo entry is recorded.
        mouse.doubleClick ({ 150, 100 });
        s.settle();
        EXPECT_FALSE (s.cursor (1).isVisible());
        EXPECT_EQ (s.surface->countVisible(), c.visibleAfter);
        EXPECT_EQ (s.undoNames(), juce::StringArray ("remove selected cursors"));
    }
}

TEST (Cursors, SatellitesTryRightThenLeftThenBelowThenAbove)
{
    struct Case
    {
        const char* name;
        std::vector<juce::Point<float>> blockers;
        juce::Point<int> expected; // offset of the satellite's centre from cursor 0's
    };
    // The satellite sits 39 pixels from its cursor; each blocker is a cursor placed at the
    // previous choice, (139, 100) right, (61, 100) left and (100, 139) below, forcing the next
    // one.
    const std::vector<Case> cases {
        { "right", {}, { 39, 0 } },
        { "left", { { 139, 100 } }, { -39, 0 } },
        { "below", { { 139, 100 }, { 61, 100 } }, { 0, 39 } },
        { "above", { { 139, 100 }, { 61, 100 }, { 100, 139 } }, { 0, -39 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The surface gets a 300-pixel frame and shared satellites of width 25 placed 39 pixels
        // out.
        Surface s (300, { 1, 25.0f, 39.0f }, Surface::Satellites::shared);
        s.show (0, { 100, 100 });
        for (size_t i = 0; i < c.blockers.size(); ++i)
            s.show ((int) i + 1, c.blockers[i]);
        auto* satellite = s.cursor (0).getSatellite();
        ASSERT_NE (satellite, nullptr);
        EXPECT_EQ (satellite->getParentComponent(), s.surface.get());
        EXPECT_TRUE (satellite->isVisible());
        // Cursor 5 is never shown, so its satellite must stay hidden.
        EXPECT_FALSE (s.cursor (5).getSatellite()->isVisible());
        // The offset is measured from cursor 0's centre and allowed 1 pixel for integer rounding.
        const auto offset = satellite->getBounds().getCentre() - juce::Point<int> (100, 100);
        EXPECT_NEAR (offset.x, c.expected.x, 1);
        EXPECT_NEAR (offset.y, c.expected.y, 1);
        EXPECT_EQ (satellite->getWidth(), 25);
    }
}

TEST (CursorsWithPointer, AClickOnASelectedCursorsSatelliteSwitchesEverySelectedOne)
{
    Surface s (300, { 1, 25.0f, 39.0f }, Surface::Satellites::shared);
    s.show (0, { 60, 60 });
    s.show (1, { 200, 60 });
    s.show (2, { 300, 200 });
    auto& selection = s.surface->getLassoSelection();
    selection.selectOnly (&s.cursor (0));
    selection.addToSelection (&s.cursor (2));
    s.settle();
    // The satellite group holds one entry per selected cursor, here two.
    ASSERT_EQ (s.surface->getSatelliteGroup().size(), 2);

    // All three satellites switch the same "spread" here: a grouped click flips it once for the
    // clicked satellite and once more for the other selected one, and leaves cursor 1's alone.
    auto& spread = s.param ("spread");
    spread.setValueNotifyingHost (0.0f);
    s.settle();
    DesktopMouse mouse (*s.editor);
    mouse.click (s.cursor (0).getSatellite()->getBounds().getCentre());
    EXPECT_FLOAT_EQ (spread.getValue(), 0.0f);

    // With only cursor 0 selected the group shrinks to one, so a click flips "spread" once, from 0
    // to 1.
    selection.selectOnly (&s.cursor (0));
    s.settle();
    EXPECT_EQ (s.surface->getSatelliteGroup().size(), 1);
    mouse.click (s.cursor (0).getSatellite()->getBounds().getCentre());
    EXPECT_FLOAT_EQ (spread.getValue(), 1.0f);
}

TEST (Cursors, ThePanelShowsOnlyInFramesOfAtLeast251Pixels)
{
    struct Case
    {
        int frameHeight;
        juce::Rectangle<int> panel;
        int cursorArea;
    };
    // A 250-pixel frame has no panel and a full-height cursor area; from 251 the panel takes the
    // bottom 51 pixels, leaving 251 - 51 = 200 and 300 - 51 = 249.
    for (const auto& c : std::vector<Case> { { 250, {}, 250 }, { 251, { 0, 200, 400, 51 }, 200 }, { 300, { 0, 249, 400, 51 }, 249 } })
    {
        SCOPED_TRACE (c.frameHeight);
        Surface s (c.frameHeight);
        EXPECT_EQ (s.surface->getPanel().getBounds(), c.panel);
        // Cursor components and the lasso both span exactly the cursor area above the panel.
        EXPECT_EQ (s.cursor (0).getHeight(), c.cursorArea);
        EXPECT_EQ (s.surface->getLasso().getHeight(), c.cursorArea);
    }
}

TEST (CursorsWithPointer, WheelAndModulationOnOneSelectedCursorReachTheOthers)
{
    Surface s;
    DesktopMouse mouse (*s.editor);
    s.showThreeSelected (mouse);
    const float thirds[] { 0.2f, 0.5f, 0.9f };
    for (int i = 0; i < 3; ++i)
        s.cursor (i).getThirdParameter()->setValueNotifyingHost (thirds[i]);
    s.settle();

    {
        SCOPED_TRACE ("an Alt-wheel step on one moves every third by the same amount, clamped");
        mouse.setModifiers (juce::ModifierKeys::altModifier);
        // A wheel step of 0.2 with Alt moves each third value by 0.1, and 0.9 + 0.1 stops at the
        // upper limit 1.0.
        mouse.turnWheel ({ 150, 100 }, 0.2f);
        mouse.setModifiers ({});
        const float expected[] { 0.3f, 0.6f, 1.0f };
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR (s.cursor (i).getThirdParameter()->getValue(), expected[i], 1e-5f) << i;
        EXPECT_EQ (s.selected().size(), 3);
    }
    {
        SCOPED_TRACE ("a source connected on one reaches x, y and the third of the others at full range");
        // Connecting a source to cursor 1's x and notifying its thumb gives the other selected
        // cursors one full-scale link on each of x, y and the third, while cursor 1's own y stays
        // unlinked.
        auto& source = s.sources.add (3);
        auto& x = dynamic_cast<ModulatedParameter&> (s.cursor (1).getXParameter());
        ASSERT_TRUE (connectModulation (x.connections, source, x, true, true));
        s.cursor (1).getThumb().notifyConnected (source);
        for (const int i : { 0, 2 })
            for (auto* p : { &s.cursor (i).getXParameter(), &s.cursor (i).getYParameter(), s.cursor (i).getThirdParameter() })
            {
                const auto& links = dynamic_cast<ModulatedParameter&> (*p).getLinks();
                ASSERT_EQ (links.size(), 1u) << i << " " << p->paramID;
                EXPECT_FLOAT_EQ (links.front()->scale.load(), 1.0f);
            }
        EXPECT_EQ (dynamic_cast<ModulatedParameter&> (s.cursor (1).getYParameter()).getLinks().size(), 0u);
    }
    {
        SCOPED_TRACE ("a wheel step on an unselected cursor selects it alone and moves only it");
        // Cursor 3 is shown unselected at (300, 200); a wheel step over it selects it alone, and
        // cursor 0's third must keep its value.
        s.show (3, { 300, 200 });
        s.surface->getLassoSelection().selectOnly (&s.cursor (0));
        s.settle();
        const auto before = s.cursor (0).getThirdParameter()->getValue();
        mouse.setModifiers (juce::ModifierKeys::altModifier);
        mouse.turnWheel ({ 300, 200 }, -0.2f);
        mouse.setModifiers ({});
        EXPECT_EQ (s.selected(), s.cursors ({ 3 }));
        EXPECT_FLOAT_EQ (s.cursor (0).getThirdParameter()->getValue(), before);
    }
}

TEST (CursorsWithPointer, ACtrlDragPassesTheElasticGlideOnToTheOthersUntilTheRelease)
{
    Surface s;
    DesktopMouse mouse (*s.editor);
    s.showThreeSelected (mouse);
    const auto valueBefore = s.cursor (0).getXParameter().getValue();

    mouse.setModifiers (juce::ModifierKeys::ctrlModifier);
    // The Ctrl-drag moves cursor 1 by 20 pixels, so the others aim at start x + 20: 70 for cursor
    // 0 and 270 for cursor 2, converted to normalised values.
    mouse.press ({ 150, 100 });
    mouse.dragTo ({ 160, 100 });
    mouse.dragTo ({ 170, 100 });
    // The others glide towards their start plus the offset; their values wait for the audio side.
    for (const int i : { 0, 2 })
    {
        auto& x = s.cursor (i).getXParameter();
        const auto target = s.cursor (i).toNormalised ({ (float) (50 + 100 * i + 20), 100.0f }).x;
        EXPECT_NEAR (x.getApproachTarget(), target, 1e-4f) << i;
        EXPECT_GT (x.getApproachRate(), 0.0f) << i;
    }
    EXPECT_FLOAT_EQ (s.cursor (0).getXParameter().getValue(), valueBefore);
    mouse.release();
    mouse.setModifiers ({});
    // After the release neither axis of the followers has a glide rate left.
    for (const int i : { 0, 2 })
    {
        EXPECT_EQ (s.cursor (i).getXParameter().getApproachRate(), 0.0f) << i;
        EXPECT_EQ (s.cursor (i).getYParameter().getApproachRate(), 0.0f) << i;
    }
    EXPECT_EQ (s.selected().size(), 3);
}

TEST (CursorsWithPointer, StackingFollowsTheBankAndClicksCycleThroughStackedCursors)
{
    Surface s (300, { 1, 25.0f, 39.0f }, Surface::Satellites::shared);
    auto& surface = *s.surface;
    const auto& children = surface.getChildren();
    // Children are each cursor followed by its satellite in bank order, then the lasso, panel,
    // ghost and list view, so 2 × size + 4 in all.
    ASSERT_EQ (children.size(), 2 * surface.size() + 4);
    for (int i = 0; i < surface.size(); ++i)
    {
        EXPECT_EQ (children[2 * i], &s.cursor (i)) << i;
        EXPECT_EQ (children[2 * i + 1], s.cursor (i).getSatellite()) << i;
    }
    const auto n = 2 * surface.size();
    EXPECT_EQ (children[n], &surface.getLasso());
    EXPECT_EQ (children[n + 1], &surface.getPanel());
    EXPECT_EQ (children[n + 2], &surface.getGhost());
    EXPECT_EQ (children[n + 3], &surface.getListView());

    // Cursors 0 and 1 on the same spot, 1 in front and selected.
    s.show (0, { 100, 100 });
    s.show (1, { 100, 100 });
    DesktopMouse mouse (*s.editor);
    struct Case
    {
        int pressed, selectedAfter;
    };
    // The cases run in sequence: pressing the front cursor raises it, its release sends it to the
    // back, and the other one, now on top, becomes selected, so the pressed index alternates.
    for (const auto& c : std::vector<Case> { { 1, 0 }, { 0, 1 }, { 1, 0 } })
    {
        SCOPED_TRACE (c.pressed);
        mouse.press ({ 100, 100 });
        // The pressed cursor comes to the front, still under the list view.
        const auto& front = surface.getChildren();
        EXPECT_GT (front.indexOf (&s.cursor (c.pressed)), front.indexOf (&s.cursor (1 - c.pressed)));
        EXPECT_EQ (front.getLast(), &surface.getListView());
        mouse.release();
        s.settle();
        // At the release it goes behind everything, and the one now on top is selected.
        EXPECT_EQ (surface.getChildren().getFirst(), &s.cursor (c.pressed));
        EXPECT_EQ (s.selected(), s.cursors ({ c.selectedAfter }));
        EXPECT_EQ (surface.getChildren().getLast(), &surface.getListView());
    }
}

} // namespace
} // namespace tep
