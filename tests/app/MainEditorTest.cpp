/*
 * Tests the main editor inside the main window. It covers where the separator between the unit row
 * and the modulation pane sits, how the stored setting is read, changed by drag or double click
 * and written back at close, and how window, content and editor sizes follow each other within the
 * editor's limits. It also checks the side bar's width and column layout, and the modulation
 * pane's panels: picker, renaming, locking, reordering, closing and wires. EditorRig opens the
 * window on the fake device with no inputs and gives shortcuts down the editor tree. PeerMouse
 * drives the window's peer with timestamped events, and WiredRig adds a band unit with one source
 * connected to a slider.
 */
#include <gtest/gtest.h>

#include "app/Editor.h"
#include "app/WindowRig.h"
#include "editor/MainEditorUnitsArea.h"
#include "editor/ScrollableModulationGraphEditor.h"
#include "editor/Sidebar.h"
#include "engine/ModulatedParameter.h"
#include "engine/ModulationSource.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/control/ControlDescription.h"
#include "modulations/peak/PeakDescription.h"
#include "support/LabelText.h"
#include "ui/ModuleAreaSeparator.h"
#include "ui/Slider.h"

#include <set>

namespace app
{
namespace
{

using tep::common::ModulationEditorWrapper;
using tep::common::ModulationGraphEditor;

// The mouse of the window's display, driven through the window's peer in window coordinates.
struct PeerMouse
{
    juce::Component& window;
    // Event timestamps: each event advances the clock by 1, and each gesture first jumps it by
    // 1000 so separate gestures never read as a double click.
    juce::int64 clock = juce::Time::currentTimeMillis();

    // buttons holds ModifierKeys flags; 0 is a move or release.
    void send (juce::Point<int> at, int buttons)
    {
        juce::Desktop::setMousePosition (window.localPointToGlobal (at));
        const juce::ModifierKeys mods (buttons);
        // Set as the current modifiers during the event, for code that reads
        // ModifierKeys::currentModifiers, then cleared so a button never stays held.
        juce::ModifierKeys::currentModifiers = mods;
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, ++clock);
        juce::ModifierKeys::currentModifiers = {};
    }

    // Converts a point local to the component into window coordinates.
    juce::Point<int> at (juce::Component& component, juce::Point<int> local)
    {
        return window.getLocalPoint (&component, local);
    }
    juce::Point<int> centreOf (juce::Component& component)
    {
        return at (component, component.getLocalBounds().getCentre());
    }

    // Clicks far apart in time never make a double click.
    void click (juce::Point<int> p, int button = juce::ModifierKeys::leftButtonModifier)
    {
        clock += 1000;
        send (p, 0);
        send (p, button);
        send (p, 0);
    }
    void click (juce::Component& c) { click (centreOf (c)); }
    void rightClick (juce::Component& c) { click (centreOf (c), juce::ModifierKeys::rightButtonModifier); }

    // Two press-release pairs with consecutive timestamps in one gesture, which the peer sees as a
    // double click.
    void doubleClick (juce::Point<int> p)
    {
        clock += 1000;
        send (p, 0);
        for (int i = 0; i < 2; ++i)
        {
            send (p, juce::ModifierKeys::leftButtonModifier);
            send (p, 0);
        }
    }

    // After the press the pointer moves 3 pixels with the button down before it jumps to the
    // target, so the component gets a drag event near the start as well as at the end.
    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        clock += 1000;
        send (from, 0);
        send (from, juce::ModifierKeys::leftButtonModifier);
        send (from + juce::Point<int> (3, 0), juce::ModifierKeys::leftButtonModifier);
        send (to, juce::ModifierKeys::leftButtonModifier);
        send (to, 0);
    }

    ~PeerMouse() { juce::Desktop::setMousePosition ({ 1, 1 }); }
};

// A main window with its editor, on the fake device.
struct EditorRig : test::WindowRig
{
    // A given setting is stored under Editor::settingKey before the window opens, so the editor
    // reads it as it is built; null leaves the setting untouched.
    explicit EditorRig (const char* paneSetting = nullptr)
    {
        if (paneSetting != nullptr)
            settings.setValue (Editor::settingKey, paneSetting);
        open (0); // no inputs: no mute notice in the way
        // A fixed position on screen, so that coordinates sent through the peer are known.
        window->setTopLeftPosition (50, 40);
        tep::test::deliverPendingMessages();
    }

    // Each accessor walks down from the window's content with unchecked casts; they hold only
    // while the content and editor are the program's own types.
    MainContentComponent& content() { return *dynamic_cast<MainContentComponent*> (window->getContentComponent()); }
    Editor& editor() { return *dynamic_cast<Editor*> (content().getEditor()); }
    tep::common::MainEditor& main() { return editor().getMainEditor(); }
    ModulationGraphEditor& pane() { return main().getModulationArea().getGraphEditor(); }
    juce::UndoManager& undo() { return processor().getGlobals().undoManager; }
    tep::common::GraphDocument::Modules& sources() { return processor().getModulationChain().getDocument().getModules(); }

    // The editor's size; the content and the window follow.
    void sizeEditor (int w, int h)
    {
        // Only the editor is sized; the window follows through messages, which are delivered
        // before returning.
        editor().setSize (w, h);
        tep::test::deliverPendingMessages();
    }

    tep::ModulationSource& source (int index)
    {
        // The reference dynamic_cast throws std::bad_cast if the module at that index is not a
        // ModulationSource; the index is not range-checked.
        return dynamic_cast<tep::ModulationSource&> (*processor().getModulationChain().getModules()[(size_t) index]);
    }

    // Call-outs are looked for among the editor's direct children only; returns null when none is
    // up.
    juce::CallOutBox* findCallOut()
    {
        for (auto* child : editor().getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                return box;
        return nullptr;
    }
};

int paneHeight (EditorRig& rig)
{
    return rig.main().getModulationArea().getHeight();
}

TEST (MainEditor, SeparatorFollowsTheStoredPositionAndStoresItAtExit)
{
    struct Case
    {
        const char* setting; // null: none stored
        int editorHeight;    // asked for; the window's title bar may shrink on a short window, which
                             // the editor then gets on top
        int expectedPane;    // -1: not fixed
        int expectedUnitRow; // -1: not fixed
        const char* stored;  // at exit
    };
    // Pixel counts from the bottom, unreadable and empty settings, and none at all, each in a
    // short and a tall editor.
    const Case cases[] {
        { nullptr, 700, -1, -1, "75%" }, { nullptr, 1000, -1, -1, "75%" }, { "", 800, -1, -1, "75%" },
        { "-180", 600, 179, -1, "-180" }, { "-180", 1100, 179, -1, "-180" }, { "abc", 700, 249, -1, "abc" },
        // 250 px of unit row: within the limits in a short editor, held by them in a tall one.
        { "250", 470, -1, 250, "250" }, { "250", 1200, 249, -1, "250" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.setting == nullptr ? "none" : c.setting) + " at " + juce::String (c.editorHeight));
        EditorRig rig (c.setting);
        rig.sizeEditor (1000, c.editorHeight);
        // The height is read back, as a short window may leave the editor more than was asked for.
        const auto height = rig.editor().getHeight();
        const auto pane = paneHeight (rig);
        const auto unitRow = rig.main().getUnitsArea().getHeight();
        if (c.expectedPane >= 0)
        {
            EXPECT_EQ (pane, c.expectedPane);
        }
        if (c.expectedUnitRow >= 0)
        {
            EXPECT_EQ (unitRow, c.expectedUnitRow);
        }
        // With nothing stored or an empty string the split is three quarters.
        if (c.setting == nullptr || juce::String (c.setting).isEmpty())
        {
            // Three quarters of the room above and below the bar, within the limits.
            const auto available = height - 10 - 16;
            EXPECT_EQ (unitRow, std::clamp (available * 75000 / 100000, available + 1 - 250, available + 1 - 100));
        }
        // The pane stays between 99 and 249 pixels in every case.
        EXPECT_GE (pane, 99);
        EXPECT_LE (pane, 249);
        // The unit row takes the rest above the 16-px bar.
        EXPECT_EQ (unitRow + 16 + pane, height - 10);
        rig.close();
        // The setting is written back as it was read, even "abc"; an absent or empty one becomes
        // "75%".
        EXPECT_EQ (rig.settings.getValue (Editor::settingKey), c.stored);
    }
}

TEST (MainEditorWithPointer, DraggingAndDoubleClickingTheBarAreRemembered)
{
    EditorRig rig ("-180");
    rig.sizeEditor (1000, 800);
    PeerMouse mouse { *rig.window };
    auto& bar = rig.main().getSeparator().getResizer();

    // Dragged up by 40 px: a pixel count from the bottom stays one.
    const auto start = mouse.centreOf (bar);
    // Dragged up 40 pixels the pane grows by 40: -180 becomes -220 and the pane 179 becomes 219.
    mouse.drag (start, start - juce::Point<int> (0, 40));
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    EXPECT_EQ (rig.editor().getModulationPaneHeight().toString(), "-220");
    EXPECT_EQ (paneHeight (rig), 219);

    // A double click on the bar resets the split to three quarters, which is what gets stored at
    // close.
    mouse.doubleClick (mouse.centreOf (bar));
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    EXPECT_EQ (rig.editor().getModulationPaneHeight().toString(), "75%");
    rig.close();
    EXPECT_EQ (rig.settings.getValue (Editor::settingKey), "75%");
}

TEST (MainEditor, WindowFollowsTheEditorWithinItsLimits)
{
    EditorRig rig;
    auto& content = rig.content();
    auto& editor = rig.editor();
    EXPECT_TRUE (rig.processor().hasEditor());

    // The editor's constrainer carries the limits that the window has to respect.
    auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 500);
    EXPECT_EQ (limits->getMinimumHeight(), 300);
    EXPECT_EQ (limits->getMaximumWidth(), 5000);
    EXPECT_EQ (limits->getMaximumHeight(), 5000);

    struct Case
    {
        int w, h;
    };
    for (const auto& c : { Case { 1200, 900 }, Case { 800, 600 }, Case { 1400, 650 } })
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        // One pass: the content takes the editor's size plus the status bar at once.
        editor.setSize (c.w, c.h);
        EXPECT_EQ (content.getWidth(), c.w);
        // The content is the editor's height plus the 40-pixel status bar, already before any
        // message is delivered.
        EXPECT_EQ (content.getHeight(), c.h + 40);
        ASSERT_TRUE (tep::test::deliverPendingMessages());
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h));
        EXPECT_EQ (rig.window->getContentComponent()->getBounds().getHeight(), c.h + 40);

        auto& main = rig.main();
        auto& sidebar = main.getSidebar();
        // The main editor starts 10 pixels down and takes the rest of the editor's height.
        EXPECT_EQ (main.getBounds(), juce::Rectangle<int> (0, 10, c.w, c.h - 10));
        EXPECT_EQ (sidebar.getRight(), c.w);
        EXPECT_EQ (sidebar.getY(), 0);
        // The side bar stops 8 pixels above the bottom of the main editor.
        EXPECT_EQ (sidebar.getHeight(), c.h - 10 - 8);
        // The separator takes the full height and every pixel left of the side bar.
        EXPECT_EQ (main.getSeparator().getBounds(), juce::Rectangle<int> (0, 0, c.w - sidebar.getWidth(), c.h - 10));
    }

    // The window cannot make the editor smaller or larger than its limits (on a short window the
    // title bar shrinks and leaves the editor a little more than asked for).
    content.setSize (300, 200);
    EXPECT_EQ (editor.getWidth(), 500);
    EXPECT_GE (editor.getHeight(), 300);
    EXPECT_LE (editor.getHeight(), 330);
    EXPECT_EQ (content.getHeight(), editor.getHeight() + 40);
    // Too large a content: the editor is held at 5000, and the content still adds exactly 40 to
    // its height.
    content.setSize (6000, 6000);
    EXPECT_EQ (editor.getWidth(), 5000);
    EXPECT_LE (editor.getHeight(), 5000);
    EXPECT_EQ (content.getWidth(), editor.getWidth());
    EXPECT_EQ (content.getHeight(), editor.getHeight() + 40);

    // A side bar wider than the main editor takes all of it.
    auto& main = rig.main();
    const auto sidebarWidth = main.getSidebar().getWidth();
    // A main editor 10 pixels narrower than the side bar: the side bar gets all its width and 400
    // - 8 = 392 of its height, and the separator none.
    main.setSize (sidebarWidth - 10, 400);
    EXPECT_EQ (main.getSidebar().getBounds(), juce::Rectangle<int> (0, 0, sidebarWidth - 10, 392));
    EXPECT_EQ (main.getSeparator().getWidth(), 0);
}

TEST (Sidebar, WidthFollowsTheWiderGainStage)
{
    struct Case
    {
        int input, output, expected;
    };
    // The width is the wider stage plus 28, but at least 60: 50 + 28 = 78, 33 + 28 = 61, while 20
    // + 28 = 48 rises to 60.
    for (const auto& c : { Case { 40, 50, 78 }, Case { 50, 40, 78 }, Case { 10, 20, 60 }, Case { 0, 0, 60 },
                           Case { 32, 32, 60 }, Case { 33, 1, 61 } })
        EXPECT_EQ (tep::common::Sidebar::widthFor (c.input, c.output), c.expected) << c.input << ", " << c.output;

    // In the window, the frames are 66 px tall and set the width.
    EditorRig rig;
    auto& sidebar = rig.main().getSidebar();
    EXPECT_EQ (sidebar.getInput().getHeight(), 66);
    EXPECT_EQ (sidebar.getOutput().getHeight(), 66);
    // The frames in the window are measured and passed through the same rule.
    EXPECT_EQ (sidebar.getWidth(), tep::common::Sidebar::widthFor (sidebar.getInput().getWidth(), sidebar.getOutput().getWidth()));
}

TEST (Sidebar, ColumnSplitsTheHeightBetweenTheControls)
{
    EditorRig rig;
    // A side bar built on its own, outside the window, for layout alone.
    tep::common::Sidebar sidebar (rig.processor());
    const auto w = sidebar.getWidth();
    ASSERT_GT (w, 16);

    // The 300 asked for is ignored; the width stays the side bar's own.
    sidebar.setBounds (0, 0, 300, 600);
    EXPECT_EQ (sidebar.getWidth(), w); // the side bar keeps its own width
    // The recorder takes the bottom 105 pixels, 16 in from the left.
    EXPECT_EQ (sidebar.getRecordEditor().getBounds(), juce::Rectangle<int> (16, 495, w - 16, 105));
    EXPECT_EQ (sidebar.getInput().getY(), 12);
    EXPECT_EQ (sidebar.getOutput().getBottom(), 483);
    EXPECT_EQ (sidebar.getMorphTime().getY(), 111);
    EXPECT_EQ (sidebar.getMorphTime().getHeight(), 111);
    EXPECT_EQ (sidebar.getMorphTime().getContent().getWidth(), 24);
    EXPECT_EQ (sidebar.getRandomAmount().getHeight(), 81);
    EXPECT_EQ (sidebar.getRandomAmount().getWidth(), 24);
    EXPECT_EQ (sidebar.getRandomAmount().getBottom(), sidebar.getRandomize().getY());
    EXPECT_EQ (sidebar.getRandomize().getBottom(), 384);
    EXPECT_EQ (sidebar.getRandomize().getWidth(), 28);

    // Shorter than the recorder: all of it is the recorder's.
    sidebar.setBounds (0, 0, 300, 80);
    EXPECT_EQ (sidebar.getRecordEditor().getBounds(), juce::Rectangle<int> (16, 0, w - 16, 80));
    EXPECT_EQ (sidebar.getMorphTime().getHeight(), 0);
    EXPECT_EQ (sidebar.getRandomAmount().getHeight(), 0);
}

TEST (Sidebar, MorphTimeLabelBreaksBetweenItsWords)
{
    EditorRig rig;
    // Plain fonts resolve to the program's typeface under the window's look and feel.
    juce::Typeface::clearTypefaceCache();
    tep::common::Sidebar sidebar (rig.processor());
    const auto own = sidebar.getWidth();

    // Its own width, and narrower ones an editor smaller than the side bar gives it.
    for (const auto width : { own, 58, 56 })
    {
        SCOPED_TRACE (width);
        sidebar.setBounds (0, 0, width, 600);
        auto& label = sidebar.getMorphTime().getLabel();
        ASSERT_GT (label.getWidth(), 0);

        // Lays the label's text out as it would be drawn, giving the lines, font height and
        // whether anything was cut.
        const auto text = tep::test::layOutLabelText (label);
        EXPECT_EQ (label.getText(), "Morph time");
        EXPECT_EQ (text.fontHeight, 14.0f);
        EXPECT_FALSE (text.cut);
        EXPECT_EQ (text.joined(), "Morph time");
        // Any break falls between the two words, never inside one.
        for (const auto& line : text.lines)
            EXPECT_TRUE (line == "Morph" || line == "time" || line == "Morph time") << line;
        // Letters inside a word are less than a pixel apart more than usual, so the text is not
        // spread to fill the line.
        EXPECT_LT (text.widestGapInWord, 1.0f);
        // The text stays within the label's area, with half a pixel allowed for rounding.
        EXPECT_LE (text.extent.getRight(), text.area.getRight() + 0.5f);
    }
}

TEST (ModulationGraphEditor, SmallestFreeId)
{
    struct Case
    {
        std::vector<int> ids;
        int expected;
    };
    // The smallest non-negative id not in the list: order and duplicates do not matter, and {1, 2}
    // gives 0.
    const Case cases[] { { {}, 0 }, { { 0, 1 }, 2 }, { { 0, 1, 3 }, 2 }, { { 3, 1, 0 }, 2 }, { { 1, 2 }, 0 },
                         { { 0, 0, 1 }, 2 }, { { 5 }, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (ModulationGraphEditor::smallestFreeId (c.ids), c.expected);
}

// Whether the component's image differs from its background colour near the point.
bool paintsNear (juce::Component& component, juce::Point<int> p)
{
    const auto background = component.findColour (juce::ResizableWindow::backgroundColourId);
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    // Checks the 5-by-5 square around p; any pixel unlike the background colour counts.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (image.getPixelAt (p.x + dx, p.y + dy) != background)
                return true;
    return false;
}

TEST (ModulationGraphEditorWithPointer, PickerAppendsSourcesWithTheSmallestFreeId)
{
    test::InFront inFront;
    struct Case
    {
        std::vector<int> ids;
        int button; // agitation, peak, control
        int expectedId;
    };
    // Gaps in the ids are filled first ({0, 1, 3} gives 2); with none, the next id follows; an
    // empty pane gives 0.
    const Case cases[] { { { 0, 1, 3 }, 1, 2 }, { { 0, 1 }, 2, 2 }, { {}, 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedId);
        EditorRig rig;
        rig.sizeEditor (1400, 900);
        auto& pane = rig.pane();
        for (auto id : c.ids)
            rig.sources().insertModule (-1, tep::agitation::description.id, id);
        ASSERT_EQ (pane.getNumPanels(), (int) c.ids.size());

        if (c.ids.empty())
        {
            // Only the add button, in a dashed bracket.
            EXPECT_EQ (pane.getWidth(), 93);
            EXPECT_EQ (pane.getAddButton().getBounds(), juce::Rectangle<int> (33, (pane.getHeight() - 30) / 2, 30, 30));
            // The bracket's top edge above the button, and nothing in the open middle.
            EXPECT_TRUE (paintsNear (pane, { 40, 6 }));
            EXPECT_FALSE (paintsNear (pane, { 15, 30 }));
        }

        PeerMouse mouse { *rig.window };
        mouse.click (pane.getAddButton());
        // The picker opens as a call-out on the editor after a message pass.
        ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return rig.findCallOut() != nullptr; }));
        auto picker = pane.getOpenPicker();
        ASSERT_NE (picker, nullptr);
        EXPECT_EQ (picker->getWidth(), 280);
        EXPECT_EQ (picker->getHeight(), 120);
        auto& selector = picker->getContent();
        const std::vector<const tep::ModuleDescription*> types { &tep::agitation::description, &tep::peak::description,
                                                                 &tep::control::description };
        // The three type buttons come in the order agitation, peak, control.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (selector.getButton (i).getName(), types[(size_t) i]->name);

        mouse.click (selector.getButton (c.button));
        // Choosing a type closes the picker through the message loop.
        EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return rig.findCallOut() == nullptr; }));
        ASSERT_EQ (pane.getNumPanels(), (int) c.ids.size() + 1);
        auto& added = rig.source ((int) c.ids.size());
        EXPECT_EQ (added.getId(), c.expectedId);
        EXPECT_EQ (added.getDescription().id, types[(size_t) c.button]->id);
        // The insert is one undo step, named after the module type's id.
        EXPECT_EQ (rig.undo().getUndoDescription(), "insert module " + types[(size_t) c.button]->id.toString());
        EXPECT_TRUE (pane.getAddButton().isVisible());
        // With panels present the pane ends 15 pixels past the add button.
        EXPECT_EQ (pane.getWidth(), pane.getAddButton().getRight() + 15);
    }
}

TEST (ModulationGraphEditorWithPointer, PanelsRenameLockCloseAndReorder)
{
    test::InFront inFront;
    EditorRig rig;
    rig.sizeEditor (1400, 900);
    auto& pane = rig.pane();
    for (const auto* type : { &tep::agitation::description, &tep::peak::description, &tep::control::description })
        rig.sources().insertModule (-1, type->id, std::nullopt);
    ASSERT_EQ (pane.getNumPanels(), 3);
    PeerMouse mouse { *rig.window };
    int menus = 0;
    juce::PopupMenu shown;
    // Each panel's menu hook is replaced so a right click is counted and its menu kept instead of
    // shown.
    for (int i = 0; i < 3; ++i)
        pane.getPanel (i).showMenu = [&menus, &shown] (juce::PopupMenu menu) {
            ++menus;
            shown = std::move (menu);
        };

    // Widths follow the height and the type's factor; 16 px between panels.
    for (int i = 0; i < 3; ++i)
    {
        auto& panel = pane.getPanel (i);
        EXPECT_EQ (panel.getHeight(), pane.getHeight());
        // Each width is the size factor times the pane's height, rounded.
        EXPECT_EQ (panel.getWidth(), juce::roundToInt (panel.getSizeFactor() * (float) panel.getHeight()));
        // The first panel starts at x 11; each later one 16 pixels after the one before.
        EXPECT_EQ (panel.getX(), i == 0 ? 11 : pane.getPanel (i - 1).getRight() + 16);
        EXPECT_EQ (panel.getNameLabel().getTooltip(), "Click to edit name; drag to move");
        EXPECT_EQ (panel.getNameLabel().getText(), "");
    }

    // Rename: one transaction with the old display name; undo brings the label back.
    auto& first = pane.getPanel (0);
    auto& source = first.getSource();
    const auto oldName = source.getDisplayName();
    // A click on the name label starts editing it.
    mouse.click (first.getNameLabel());
    ASSERT_TRUE (first.getNameLabel().isBeingEdited());

    // No lock menu while the name is edited.
    mouse.rightClick (first.getNameLabel());
    EXPECT_EQ (menus, 0);
    juce::PopupMenu::dismissAllActiveMenus(); // the text field's own menu

    first.getNameLabel().getCurrentTextEditor()->setText ("Wobble", false);
    // Closing the editor commits the text, making one undo step.
    first.getNameLabel().hideEditor (false);
    EXPECT_EQ (rig.undo().getUndoDescription(), "rename " + oldName + " to Wobble");
    EXPECT_EQ (source.getDisplayName(), "Wobble");
    rig.undo().undo();
    // The label follows the undo through the message loop, so the loop runs until it is empty
    // again.
    EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return first.getNameLabel().getText().isEmpty(); }));
    EXPECT_EQ (source.getDisplayName(), oldName);

    // The lock menu: "Lock", then "Locked" ticked; the padlock sits left of the handle.
    struct LockCase
    {
        bool locked;
        const char* item;
    };
    // The first pass finds the source unlocked and locks it by its menu item; the second pass
    // expects the locked state.
    for (const auto& c : { LockCase { false, "Lock" }, LockCase { true, "Locked" } })
    {
        SCOPED_TRACE (c.item);
        ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return first.isLocked() == c.locked; }));
        ASSERT_TRUE (tep::test::deliverPendingMessages());

        const auto menusBefore = menus;
        mouse.rightClick (first.getNameLabel());
        ASSERT_EQ (menus, menusBefore + 1);
        // The menu has exactly one item.
        juce::PopupMenu::MenuItemIterator items (shown);
        ASSERT_TRUE (items.next());
        const auto item = items.getItem();
        EXPECT_EQ (item.text, c.item);
        EXPECT_EQ (item.isTicked, c.locked);
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (items.next());

        auto& padlock = first.getLockButton();
        if (c.locked)
        {
            // Locked, the padlock is 16 wide, 5 left of the handle, and the name label ends 5 left
            // of it.
            EXPECT_EQ (padlock.getRight(), first.getHandle().getX() - 5);
            EXPECT_EQ (padlock.getWidth(), 16);
            EXPECT_EQ (first.getNameLabel().getRight(), padlock.getX() - 5);
        }
        else
        {
            // Unlocked, the padlock takes no room and the name ends 5 left of the handle.
            EXPECT_TRUE (padlock.getBounds().isEmpty());
            EXPECT_EQ (first.getNameLabel().getRight(), first.getHandle().getX() - 5);
            // Choosing "Lock" locks the source.
            ASSERT_TRUE (item.action != nullptr);
            item.action();
        }
    }
    EXPECT_EQ (rig.undo().getUndoDescription(), "lock " + source.getName());
    EXPECT_EQ (pane.getAddButton().getTooltip(), "Add modulation");
    EXPECT_EQ (first.getLockButton().getTooltip(),
               "Modulation is locked: it is not affected by global randomization.    |[click unlock]|");
    // A click on the padlock unlocks, after which it takes no room again.
    mouse.click (first.getLockButton());
    EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return ! first.isLocked() && first.getLockButton().getWidth() == 0; }));
    EXPECT_EQ (rig.undo().getUndoDescription(), "unlock " + source.getName());

    // Dragging the first panel by its name past the last one's centre moves it to the end.
    const auto firstType = source.getDescription().id;
    auto& last = pane.getPanel (2);
    // The drop point is 5 pixels right of the last panel's centre, 40 down in the pane.
    mouse.drag (mouse.centreOf (first.getNameLabel()), mouse.at (pane, { last.getBounds().getCentreX() + 5, 40 }));
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    EXPECT_EQ (&pane.getPanel (2).getSource(), &source);
    EXPECT_EQ (rig.undo().getUndoDescription(), "move module " + firstType.toString());
    EXPECT_EQ (pane.getDragHandler().cornerRadius, 5);
    EXPECT_EQ (pane.getDragHandler().endBarWidth, 16);
    // The move marker is hidden again after the drop.
    EXPECT_FALSE (pane.getDragHandler().moveTargetBar.isVisible());

    // Close: the source goes in one step, which the chain files under the name of the
    // disconnection that comes with every removal; undo brings it back.
    auto& closing = pane.getPanel (0);
    auto* closingSource = &closing.getSource();
    const auto closingName = closingSource->getDisplayName();
    EXPECT_EQ (closing.getCloseButton().getTooltip(), "Disconnect and close");
    // The close button removes the source after a message pass.
    mouse.click (closing.getCloseButton());
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    ASSERT_EQ (pane.getNumPanels(), 2);
    EXPECT_NE (&pane.getPanel (0).getSource(), closingSource);
    EXPECT_EQ (rig.undo().getUndoDescription(), "disconnect all modulations from " + closingName);
    // Undo puts the source back at the front.
    rig.undo().undo();
    ASSERT_EQ (pane.getNumPanels(), 3);
    EXPECT_EQ (pane.getPanel (0).getSource().getDisplayName(), closingName);
}

TEST (ModulationGraphEditorWithPointer, DragMarkersAreSixteenPixelsAtTheEnds)
{
    EditorRig rig;
    rig.sizeEditor (1400, 900);
    auto& pane = rig.pane();
    for (int i = 0; i < 2; ++i)
        rig.sources().insertModule (-1, tep::agitation::description.id, std::nullopt);
    auto& handler = pane.getDragHandler();

    // Dragging the second panel before the first: the marker is 16 px left of the first.
    PeerMouse mouse { *rig.window };
    auto& second = pane.getPanel (1);
    const auto from = mouse.centreOf (second.getNameLabel());
    // Pressed but not released, so the marker can be checked mid-drag.
    mouse.send (from, 0);
    mouse.send (from, juce::ModifierKeys::leftButtonModifier);
    // x 2 lies left of the first panel, which starts at 11, so the drop target is before it.
    mouse.send (mouse.at (pane, { 2, 40 }), juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (handler.moveTargetBar.isVisible());
    // The marker is 16 wide and ends at the first panel's left edge, as tall as the panel.
    EXPECT_EQ (handler.moveTargetBar.getBounds(),
               juce::Rectangle<int> (pane.getPanel (0).getX() - 16, 0, 16, pane.getPanel (0).getHeight()));
    // The overlay covers the panel being dragged.
    EXPECT_EQ (handler.sourceOverlay.getBounds(), second.getBounds());
    mouse.send (mouse.at (pane, { 2, 40 }), 0);
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    // After the release the dragged panel is first.
    EXPECT_EQ (&pane.getPanel (0), &second);
}

// A band unit with the first source connected to one of its sliders.
struct WiredRig : EditorRig
{
    WiredRig()
    {
        sizeEditor (1400, 900);
        // A band unit appended to the unit chain, then two agitation sources appended to the
        // modulation chain.
        processor().getUnitChain().getDocument().getModules().insertModule (-1, tep::band::description.id, {});
        for (int i = 0; i < 2; ++i)
            sources().insertModule (-1, tep::agitation::description.id, std::nullopt);
        tep::test::deliverPendingMessages();

        // The first modulatable slider of the unit row.
        for (auto* slider : findSliders (main().getUnitsArea()))
            if (auto* parameter = slider->getModulatedParameter(); parameter != nullptr && slider->isShowing())
            {
                control = slider;
                break;
            }
        if (control != nullptr)
            connected = tep::connectModulation (control->getModulatedParameter()->connections, source (0),
                                                *control->getModulatedParameter(), false, false);
    }

    // Collects sliders among every descendant, pre-order: a child is added before anything inside
    // it.
    static std::vector<tep::Slider*> findSliders (juce::Component& root)
    {
        std::vector<tep::Slider*> found;
        for (auto* child : root.getChildren())
        {
            if (auto* slider = dynamic_cast<tep::Slider*> (child))
                found.push_back (slider);
            for (auto* inner : findSliders (*child))
                found.push_back (inner);
        }
        return found;
    }

    tep::ModulationHandle& handle (int index) { return pane().getPanel (index).getHandle(); }

    tep::Slider* control = nullptr;
    bool connected = false;
};

TEST (ModulationWires, ShowAllReachesEveryPanelAndDrawsAcrossBothAreas)
{
    WiredRig rig;
    ASSERT_NE (rig.control, nullptr);
    ASSERT_TRUE (rig.connected);
    auto& wires = rig.processor().getWireViewManager();
    auto& separator = rig.main().getSeparator();

    // The separator's image before the wires are shown, to compare with after.
    const auto before = separator.createComponentSnapshot (separator.getLocalBounds(), true, 1.0f);
    wires.setShowWires (true);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE (rig.handle (i).getShowWires()) << i;
    ASSERT_EQ (rig.handle (0).getWires().size(), 1);
    // Only the first source has a connection, so only its handle carries a wire.
    EXPECT_EQ (rig.handle (1).getWires().size(), 0); // nothing connected

    // The wire lies on the separator and runs from the pane up into the unit row.
    auto* wire = rig.handle (0).getWires()[0];
    EXPECT_EQ (wire->getWireParent(), &separator);
    const auto geometry = wire->getGeometry();
    const auto paneTop = rig.main().getModulationArea().getY();
    // The wire starts below the top of the pane and ends more than 16 pixels above it, past the
    // bar into the unit row.
    EXPECT_GT (geometry.start.y, (float) paneTop);
    EXPECT_LT (geometry.end.y, (float) paneTop - 16);
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    const auto after = separator.createComponentSnapshot (separator.getLocalBounds(), true, 1.0f);
    int changed = 0;
    // The handle may have made its wires anew meanwhile: the one drawn is the one it holds now.
    ASSERT_EQ (rig.handle (0).getWires().size(), 1);
    const auto drawn = rig.handle (0).getWires()[0]->getGeometry();
    juce::Path curve;
    // Rebuilds the wire's quadratic curve and checks points at a quarter, a half and three
    // quarters of its length; each counts if any pixel in the 3-by-3 square around it changed.
    curve.startNewSubPath (drawn.start);
    curve.quadraticTo (drawn.control, drawn.end);
    for (const auto t : { 0.25f, 0.5f, 0.75f })
    {
        // A point along the wire's curve and its neighbours.
        const auto p = curve.getPointAlongPath (t * curve.getLength());
        bool differs = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                differs = differs
                          || before.getPixelAt (juce::roundToInt (p.x) + dx, juce::roundToInt (p.y) + dy)
                                 != after.getPixelAt (juce::roundToInt (p.x) + dx, juce::roundToInt (p.y) + dy);
        changed += differs ? 1 : 0;
    }
    // All three points changed, so the wire is drawn along its whole length.
    EXPECT_EQ (changed, 3);

    // A new panel shows its wires at once; a removal leaves the others shown.
    rig.sources().insertModule (-1, tep::peak::description.id, std::nullopt);
    ASSERT_EQ (rig.pane().getNumPanels(), 3);
    // A panel added while wires are shown shows its wires at once.
    EXPECT_TRUE (rig.handle (2).getShowWires());
    // Removing the middle panel leaves two, both still showing, with the first keeping its wire.
    rig.sources().removeModule (1);
    ASSERT_EQ (rig.pane().getNumPanels(), 2);
    EXPECT_TRUE (rig.handle (0).getShowWires());
    EXPECT_TRUE (rig.handle (1).getShowWires());
    EXPECT_EQ (rig.handle (0).getWires().size(), 1);

    // Hidden again, and previews follow the button.
    wires.setShowWires (false);
    // Hiding drops the wire objects, not only their visibility.
    EXPECT_FALSE (rig.handle (0).getShowWires());
    EXPECT_EQ (rig.handle (0).getWires().size(), 0);
    // A preview rebuilds the wire and ending the preview removes it again.
    wires.previewShowWires (true);
    EXPECT_TRUE (rig.handle (0).getShowWires());
    EXPECT_EQ (rig.handle (0).getWires().size(), 1);
    wires.previewShowWires (false);
    EXPECT_EQ (rig.handle (0).getWires().size(), 0);
}

} // namespace
} // namespace app
