/*
 * Exercises the cursor surface's list view through a simulated desktop mouse. It checks that rows
 * mirror the shown cursors and that name clicks select according to the modifier keys. It also
 * checks that one selected row's slider drags the other selected rows, that a row's delete button
 * can be undone, that the list's show button and the panel's share one toggle state, and that the
 * list's height follows its row count. ListedSurface prepares three shown cursors and opens the
 * list from the panel, and each action is followed by settle() before state is read.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "ui/CursorSurfaceTestSupport.h"

#include <vector>

namespace tep
{
namespace
{

using test::centreIn;
using test::DesktopMouse;
using Surface = test::CursorSurface;

// "Filter 1", "Filter 4" and "Filter 7" shown (cursors 0, 3 and 6), nothing selected, the list
// switched on from the panel.
struct ListedSurface : Surface
{
    // frameHeight goes straight to the surface; 300 leaves room for three rows with the panel
    // shown.
    explicit ListedSurface (int frameHeight = 300) : Surface (frameHeight)
    {
        // Setting a cursor's active parameter to 1 shows it; indices 0, 3 and 6 are not adjacent,
        // so a row matching its cursor proves rows follow the shown cursors rather than bank
        // positions.
        for (const int i : shownCursors)
            set (comb::ids::active[(size_t) i].toString(), 1.0f);
        // The first settle lets the shown cursors take effect before the panel's list button is
        // clicked; the second leaves the list open for every test.
        settle();
        mouse.click (centreIn (*editor, surface->getPanel().getListButton()));
        settle();
    }

    CursorsListView& list() { return surface->getListView(); }

    // Row r lists cursor shownCursors[r], which is how the tests map rows back to cursors.
    const int shownCursors[3] { 0, 3, 6 };
    // Declared members are initialised before the constructor body runs, so the mouse exists when
    // the body clicks the panel button.
    DesktopMouse mouse { *editor };
};

TEST (CursorsListViewWithPointer, RowsFollowTheShownCursorsAndNameClicksSelectByModifiers)
{
    ListedSurface s;
    auto& list = s.list();
    ASSERT_TRUE (list.isVisible());
    ASSERT_EQ (list.getNumRows(), 3);
    for (int row = 0; row < 3; ++row)
    {
        auto& label = list.getLabel (row);
        EXPECT_EQ (&label.getCursor(), &s.cursor (s.shownCursors[row]));
        EXPECT_EQ (label.getText(), s.cursor (s.shownCursors[row]).getName());
        EXPECT_EQ (label.getTooltip(), label.getText() + "    |[click select, Ctrl-click toggle selection]|");
        EXPECT_EQ (list.getXSlider (row).getParameter(), &s.cursor (s.shownCursors[row]).getXParameter());
        EXPECT_NE (list.getThirdSlider (row), nullptr);
        // The default surface has no satellites, so every row reports none.
        EXPECT_EQ (list.getSatellite (row), nullptr);
    }
    // Header texts are taken from the last row's cursor, names cut to at most 100 characters.
    EXPECT_EQ (list.getXHeader().getText(), s.cursor (6).getXParameter().getName (100));
    EXPECT_EQ (list.getThirdHeader().getText(), s.cursor (6).getThirdParameter()->getName (100));

    struct Case
    {
        const char* name;
        int row;
        juce::ModifierKeys modifiers;
        const char* selected;
    };
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    // The cases run in order on one surface, each starting from the selection the previous one
    // left: row 1 is cursor 3, row 2 cursor 6, row 0 cursor 0, so a plain click gives "3", Ctrl
    // adds 6, Ctrl on row 1 again drops 3, Shift adds 0, and a plain click leaves only 6.
    const std::vector<Case> cases {
        { "click selects only", 1, {}, "3" },
        { "ctrl-click adds", 2, ctrl, "3 6" },
        { "ctrl-click toggles off", 1, ctrl, "6" },
        { "shift-click adds", 0, juce::ModifierKeys::shiftModifier, "0 6" },
        { "click selects only again", 2, {}, "6" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        s.mouse.setModifiers (c.modifiers);
        s.mouse.click (centreIn (*s.editor, list.getLabel (c.row)));
        // Modifiers are cleared at once so they cannot leak into the next case's settle or click.
        s.mouse.setModifiers ({});
        s.settle();
        EXPECT_EQ (s.selectedIndices(), c.selected);
        // Rows are rebuilt: selected names keep the label's colour, the others take the buttons'.
        ASSERT_EQ (list.getNumRows(), 3);
        for (int row = 0; row < 3; ++row)
        {
            auto& label = list.getLabel (row);
            const bool selected = s.cursor (s.shownCursors[row]).isSelected();
            // Only unselected rows carry an explicit text colour; selected rows fall back to the
            // label's own.
            EXPECT_EQ (label.isColourSpecified (juce::Label::textColourId), ! selected) << row;
            if (! selected)
                EXPECT_EQ (label.findColour (juce::Label::textColourId), list.findColour (juce::DrawableButton::textColourId));
        }
    }
}

TEST (CursorsListViewWithPointer, ASelectedRowsSliderMovesTheOtherSelectedRowsAlong)
{
    ListedSurface s;
    auto& list = s.list();
    // Cursors 0 and 3 are selected below with different starting values; cursor 6 stays unselected
    // and must not move.
    const float before[] { 0.3f, 0.5f, 0.4f };
    for (int row = 0; row < 3; ++row)
        s.cursor (s.shownCursors[row]).getXParameter().setValueNotifyingHost (before[row]);
    auto& selection = s.surface->getLassoSelection();
    selection.selectOnly (&s.cursor (0));
    selection.addToSelection (&s.cursor (3));
    s.settle();
    ASSERT_EQ (list.getNumRows(), 3);

    // Grabbing the thumb keeps the offsets; a press beside it would first set every member there.
    auto& leader = list.getXSlider (0);
    // The thumb's anchor point is converted into editor coordinates so the press lands on the
    // thumb itself.
    const auto start = s.editor->getLocalPoint (&leader, leader.getAnchorPoint());
    s.mouse.press (start);
    s.mouse.dragTo (start + juce::Point<int> (15, 0));
    s.mouse.dragTo (start + juce::Point<int> (30, 0));
    s.mouse.release();
    s.settle();

    // The followers are compared against the leader's actual movement rather than a fixed amount,
    // since the drag's pixel-to-value mapping is not fixed here.
    const auto moved = s.cursor (0).getXParameter().getValue() - before[0];
    EXPECT_GT (moved, 0.01f);
    EXPECT_NEAR (s.cursor (3).getXParameter().getValue() - before[1], moved, 1e-4f);
    EXPECT_FLOAT_EQ (s.cursor (6).getXParameter().getValue(), before[2]);
}

TEST (CursorsListViewWithPointer, ARowsDeleteHidesItsCursorAndUndoBringsItBackAsItWas)
{
    ListedSurface s;
    auto& list = s.list();
    auto& cursor = s.cursor (3);
    cursor.getXParameter().setValueNotifyingHost (0.7f);
    s.settle();
    // Pending values are flushed before the history is cleared so the removal is the only undo
    // entry.
    s.document.flushParameterValues();
    s.globals.undoManager.clearUndoHistory();

    // Row 1 belongs to cursor 3, whose name is "Filter 4".
    s.mouse.click (centreIn (*s.editor, list.getDeleteButton (1)));
    s.settle();
    EXPECT_FALSE (cursor.isVisible());
    EXPECT_EQ (s.undoNames()[0], "remove Filter 4");
    ASSERT_EQ (list.getNumRows(), 2);
    // After the removal the list closes up, so row 1 now shows cursor 6.
    EXPECT_EQ (&list.getLabel (1).getCursor(), &s.cursor (6));

    s.globals.undoManager.undo();
    s.settle();
    EXPECT_TRUE (cursor.isVisible());
    EXPECT_FLOAT_EQ (cursor.getXParameter().getValue(), 0.7f);
    EXPECT_EQ (list.getNumRows(), 3);
}

TEST (CursorsListViewWithPointer, BothShowButtonsShareOneState)
{
    ListedSurface s;
    auto& list = s.list();
    auto& panelButton = s.surface->getPanel().getListButton();
    EXPECT_TRUE (list.isVisible());
    EXPECT_TRUE (list.getShowButton().getToggleState());
    EXPECT_TRUE (panelButton.getToggleState());

    // Clicking the list's own show button hides the list and unticks the panel's button too.
    s.mouse.click (centreIn (*s.editor, list.getShowButton()));
    s.settle();
    EXPECT_FALSE (list.isVisible());
    EXPECT_FALSE (panelButton.getToggleState());

    // The list sits over the bottom of the surface, above every other child.
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (0, 300 - (3 * 20 + 32), 400, 3 * 20 + 32));
    EXPECT_EQ (s.surface->getChildren().getLast(), &list);
}

TEST (CursorsListView, ItIsAsHighAsItsRowsNeedAtMostItsParent)
{
    struct Case
    {
        const char* name;
        int frameHeight, rows, height;
    };
    // One row needs 20 + 32 = 52 pixels; a 40-pixel surface caps it at 40; no rows give height 0.
    // The bottom always meets the surface's bottom.
    for (const auto& c : std::vector<Case> { { "one row", 300, 1, 52 },
                                             { "one row in a low surface", 40, 1, 40 },
                                             { "none", 300, 0, 0 } })
    {
        SCOPED_TRACE (c.name);
        Surface s (c.frameHeight);
        // A new surface shows no cursor, so only the cases with rows show one, cursor 5.
        if (c.rows > 0)
        {
            s.set (comb::ids::active[5].toString(), 1.0f);
            s.settle();
        }
        auto& list = s.surface->getListView();
        EXPECT_EQ (list.getNumRows(), c.rows);
        EXPECT_EQ (list.getHeight(), c.height);
        EXPECT_EQ (list.getBottom(), c.frameHeight);
        EXPECT_EQ (list.getWidth(), 400);
    }
}

} // namespace
} // namespace tep
