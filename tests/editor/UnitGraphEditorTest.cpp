/*
 * Tests the row of unit panels in the main editor's units area. Panels and add buttons follow the
 * chain document through inserts, removals, moves and undo. Other checks cover the add button's
 * picker, scrolling to a new panel, the splash for an empty chain, maximising, the unit selector's
 * buttons and titles, the splash's recent patches, and banner drags that reorder units with their
 * fades and edge scrolling. The remaining checks are the row's width budget, audio file drops that
 * become players, centring and proportional scroll. Row builds a real MainProcessor with optional
 * starting units, and show() creates the units area and a DesktopMouse on it. types() reads the
 * chain and panelTypes() reads the editor, so tests can check that the two agree.
 */
#include <gtest/gtest.h>

#include "editor/MainEditorUnitsArea.h"
#include "editor/SplashScreen.h"
#include "editor/UnitGraphEditor.h"
#include "editor/UnitSelector.h"
#include "engine/MainProcessor.h"
#include "engine/ModuleDescription.h"
#include "engine/ModuleRegistry.h"
#include "engine/UnitProcessorWrapper.h"
#include "support/DesktopMouse.h"
#include "support/DrawnText.h"
#include "support/LabelText.h"
#include "support/MessageLoop.h"
#include "ui/CallOutBoxCallback.h"
#include "ui/LookAndFeel.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tep
{
namespace
{

using common::MainEditor;
using common::UnitGraphEditor;

// The unit row of a real main processor inside its units area, on the desktop.
struct Row
{
    // The chain starts with units of these types.
    explicit Row (std::initializer_list<const char*> types = {})
    {
        // The processor gets an empty parameter layout and an empty property map. The settings
        // member is declared before processor, so it is built first and outlives it.
        processor = std::make_unique<common::MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                              std::map<juce::Identifier, juce::var>(), nullptr);
        // Index -1 appends, so the units keep the order given.
        for (auto* type : types)
            insert (-1, type);
    }

    // The units area, whose editor views the chain, is destroyed before the processor that owns
    // the chain, and the mouse before the area.
    ~Row()
    {
        mouse.reset();
        area.reset();
        processor.reset();
    }

    // Without a call to show there is no area, editor or mouse. Tests that must not scroll pass a
    // width of 3000.
    void show (int width = 1200, int height = 600)
    {
        area = std::make_unique<MainEditor::UnitsArea> (chain());
        area->setLookAndFeel (&common::getLookAndFeelInstance());
        area->setSize (width, height);
        mouse = std::make_unique<test::DesktopMouse> (*area);
    }

    common::UnitGraphProcessor& chain() { return processor->getUnitChain(); }
    UnitGraphEditor& editor() { return area->getEditor(); }
    common::GraphDocument::Modules& modules() { return chain().getDocument().getModules(); }
    juce::UndoManager& undo() { return *processor->getDocument().undoManager; }
    void insert (int index, const char* type) { modules().insertModule (index, type, {}); }
    // The most recent undo description. JUCE's StringArray gives an empty string when there is
    // none.
    juce::String lastUndo() { return undo().getUndoDescriptions()[0]; }

    juce::StringArray types()
    {
        juce::StringArray result;
        for (auto& m : chain().getModules())
            result.add (m->getDescription().id.toString());
        return result;
    }

    // Panel order as the editor shows it, by unit type.
    juce::StringArray panelTypes()
    {
        juce::StringArray result;
        for (int i = 0; i < editor().getNumPanels(); ++i)
            result.add (editor().getPanel (i).getUnit().getDescription().id.toString());
        return result;
    }

    // Converts a point in a component's own coordinates to area coordinates, which is where the
    // DesktopMouse works.
    juce::Point<int> inArea (juce::Component& c, juce::Point<int> p) { return area->getLocalPoint (&c, p); }
    // The middle of a panel's banner, where a drag takes it.
    juce::Point<int> banner (int panel)
    {
        // The banner's drag area is where a press starts a move of the panel.
        auto& drag = editor().getPanel (panel).getBanner().getDragArea();
        return inArea (drag, drag.getLocalBounds().getCentre());
    }

    juce::PropertySet settings;
    std::unique_ptr<common::MainProcessor> processor;
    std::unique_ptr<MainEditor::UnitsArea> area;
    std::unique_ptr<test::DesktopMouse> mouse;
};

// With two panels there are three add buttons: before, between and after. The layout uses a
// leading 40-pixel slot, 40-pixel gaps between panels and 40 pixels after the last panel, with
// each 20-pixel button 10 pixels into its slot and centred vertically.
TEST (UnitGraphEditorWithPointer, PanelsAndAddButtonsFollowTheChain)
{
    Row row { "TEPGain", "TEPViz" };
    row.show();
    auto& editor = row.editor();

    EXPECT_EQ (editor.getNumPanels(), 2);
    EXPECT_EQ (editor.getNumAddButtons(), 3);
    EXPECT_FALSE (editor.getSplashScreen().isVisible());
    EXPECT_EQ (editor.getAddButton (1).getTooltip(), "Insert module here");

    // Leading slot 40, gaps 40, buttons 20 x 20 centred in their slots.
    const auto h = editor.getHeight();
    EXPECT_EQ (editor.getAddButton (0).getBounds(), juce::Rectangle<int> (10, (h - 20) / 2, 20, 20));
    EXPECT_EQ (editor.getPanel (0).getX(), 40);
    EXPECT_EQ (editor.getPanel (1).getX(), editor.getPanel (0).getRight() + 40);
    EXPECT_EQ (editor.getAddButton (1).getX(), editor.getPanel (0).getRight() + 10);
    EXPECT_EQ (editor.getWidth(), editor.getPanel (1).getRight() + 40);

    // Removal through the chain document; the remaining buttons still insert at their own index.
    row.modules().removeModule (0);
    EXPECT_EQ (row.panelTypes(), juce::StringArray ("TEPViz"));
    EXPECT_EQ (editor.getNumAddButtons(), 2);
    // Undoing the removal brings back both the panel and the third button.
    row.undo().undo();
    EXPECT_EQ (row.panelTypes(), juce::StringArray ("TEPGain", "TEPViz"));
    EXPECT_EQ (editor.getNumAddButtons(), 3);

    // Moves: (0, 99) puts the first last; (5, 0) only lays out.
    row.insert (-1, "TEPGen");
    // Index 5 is out of range for three units, so this only lays out and the order stays the same.
    editor.moduleMoved (5, 0);
    EXPECT_EQ (row.panelTypes(), juce::StringArray ("TEPGain", "TEPViz", "TEPGen"));
    // 99 is past the end, so the first unit goes last, and the panels follow the chain.
    row.modules().moveModule (0, 99);
    EXPECT_EQ (row.panelTypes(), row.types());
    EXPECT_EQ (row.panelTypes(), juce::StringArray ("TEPViz", "TEPGen", "TEPGain"));

    // Close from a panel of the row; a panel outside it changes nothing.
    editor.closeRequested (editor.getPanel (1));
    EXPECT_EQ (row.lastUndo(), "remove module TEPGen");
    EXPECT_EQ (row.types(), juce::StringArray ("TEPViz", "TEPGain"));
    // A panel for an existing unit that does not belong to the row is ignored by closeRequested.
    // The row's panel for that same unit stays, so the match is on the panel, not the unit.
    auto outside = std::unique_ptr<common::UnitEditorWrapper> (
        dynamic_cast<common::UnitEditorWrapper*> (editor.getPanel (0).getUnit().createEditor()));
    editor.closeRequested (*outside);
    EXPECT_EQ (row.types(), juce::StringArray ("TEPViz", "TEPGain"));
}

// Each add button inserts at its own index. The pick numbers follow registry order: 6 is TEPGain,
// 5 TEPTime, 1 TEPGen, 3 TEPBand. The new type is therefore expected[c.button]. The stub is put
// back to the foreground check at the end.
TEST (UnitGraphEditorWithPointer, AddButtonOpensThePickerAndInsertsAtItsIndex)
{
    // The call-out would close as soon as another window on the display takes the front.
    common::CallOutBoxCallback::isProgramInFront = [] { return true; };
    Row row { "TEPGain", "TEPViz" };
    row.show (3000, 600);
    auto& editor = row.editor();
    const auto click = [&] (juce::Component& c) { row.mouse->click (row.inArea (c, c.getLocalBounds().getCentre())); };

    const struct
    {
        int removeFirst; // a unit removed before the click, or -1
        int button;
        int pick;
        juce::StringArray expected;
    } cases[] {
        { -1, 1, 6, { "TEPGain", "TEPGain", "TEPViz" } },
        { -1, 0, 5, { "TEPTime", "TEPGain", "TEPGain", "TEPViz" } },
        { -1, 4, 1, { "TEPTime", "TEPGain", "TEPGain", "TEPViz", "TEPGen" } },
        // After a removal the last button went: button 2 still inserts at 2.
        { 0, 2, 3, { "TEPGain", "TEPGain", "TEPBand", "TEPViz", "TEPGen" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        if (c.removeFirst >= 0)
            row.modules().removeModule (c.removeFirst);
        click (editor.getAddButton (c.button));
        ASSERT_TRUE (test::runMessageLoopUntil ([&] { return editor.getOpenPicker() != nullptr; }));
        auto picker = editor.getOpenPicker();
        // The picker is 330 x 380, and its content is inset 25 pixels on each side, giving 280 x
        // 330.
        EXPECT_EQ (picker->getBounds().getWidth(), 330);
        EXPECT_EQ (picker->getHeight(), 380);
        EXPECT_EQ (picker->getContent().getBounds(), juce::Rectangle<int> (25, 25, 280, 330));
        auto* box = picker->findParentComponentOfClass<juce::CallOutBox>();
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (box->isShowing());

        click (picker->getContent().getButton (c.pick));
        // The test's handle is released before waiting for the editor to report the picker closed.
        picker.reset();
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return editor.getOpenPicker() == nullptr; }));
        EXPECT_EQ (row.types(), c.expected);
        EXPECT_EQ (row.panelTypes(), c.expected);
        EXPECT_EQ (row.lastUndo(), "insert module " + c.expected[c.button]);
        EXPECT_TRUE (editor.getPanel (c.button).isVisible());
    }

    // At this point there are five units and six buttons. Undo of the last insert gives four and
    // five, and redo gives them back.
    row.undo().undo();
    EXPECT_EQ (editor.getNumPanels(), 4);
    EXPECT_EQ (editor.getNumAddButtons(), 5);
    row.undo().redo();
    EXPECT_EQ (editor.getNumPanels(), 5);
    EXPECT_EQ (editor.getNumAddButtons(), 6);
    common::CallOutBoxCallback::isProgramInFront = [] { return juce::Process::isForegroundProcess(); };
}

TEST (UnitGraphEditorWithPointer, InsertingScrollsTheRowToTheNewPanel)
{
    // Three comb panels are wider than a 700-pixel viewport, so the row scrolls.
    Row row { "TEPComb", "TEPComb", "TEPComb" };
    row.show (700, 600);
    auto& editor = row.editor();
    auto& viewport = row.area->getViewport();
    ASSERT_GT (editor.getWidth(), viewport.getWidth());
    EXPECT_EQ (viewport.getViewPositionX(), 0);

    // A new last panel lies right of the view: the row scrolls until it is in view.
    editor.insertUnit (3, "TEPGain");
    // The new last panel at index 3 starts off to the right of the view, so the insert scrolls
    // until the whole panel is visible.
    EXPECT_TRUE (viewport.getViewArea().contains (editor.getPanel (3).getBounds()));
    EXPECT_GT (viewport.getViewPositionX(), 0);
    // And back to the first.
    editor.insertUnit (0, "TEPGain");
    // Inserting at 0 scrolls left until the view starts at the new first panel's x, which is 40.
    EXPECT_EQ (viewport.getViewPositionX(), editor.getPanel (0).getX());
}

TEST (UnitGraphEditorWithPointer, EmptyChainShowsTheSplash)
{
    Row row;
    row.show (1200, 600);
    auto& editor = row.editor();
    EXPECT_EQ (editor.getNumPanels(), 0);
    EXPECT_TRUE (editor.getSplashScreen().isVisible());
    EXPECT_FALSE (editor.getAddButton (0).isVisible());
    // The splash is 0.75 × the editor's height wide, and the editor is exactly that wide. The
    // leading add button is hidden.
    EXPECT_EQ (editor.getSplashScreen().getWidth(), (int) (0.75f * (float) editor.getHeight()));
    EXPECT_EQ (editor.getWidth(), editor.getSplashScreen().getWidth());

    // The splash's picker inserts at 0.
    editor.getSplashScreen().getUnitSelector().getButton (0).triggerClick();
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_EQ (row.types(), juce::StringArray ("TEPPlay"));
    EXPECT_EQ (row.lastUndo(), "insert module TEPPlay");
    EXPECT_FALSE (editor.getSplashScreen().isVisible());
    EXPECT_TRUE (editor.getAddButton (0).isVisible());
}

TEST (UnitGraphEditorWithPointer, MaximisedPanelFillsTheArea)
{
    Row row { "TEPGain", "TEPViz" };
    // The value is set before show, so the editor starts with unit 1 maximised.
    row.chain().getModules()[1]->getDocument().getValueById ("editorMaximized").setValue (true);
    row.show (900, 600);
    auto& editor = row.editor();

    ASSERT_EQ (editor.getMaximizedPanel(), &editor.getPanel (1));
    auto& panel = editor.getPanel (1);
    const auto maximum = panel.getConstrainer()->getMaximumWidth();
    // A maximised panel takes the area's width less 50, up to its constrainer's maximum. Every
    // other panel and every add button is hidden.
    EXPECT_EQ (panel.getWidth(), std::min (maximum, 900 - 50));
    EXPECT_FALSE (editor.getPanel (0).isVisible());
    for (int i = 0; i < editor.getNumAddButtons(); ++i)
        EXPECT_FALSE (editor.getAddButton (i).isVisible());

    panel.getUnit().getDocument().getValueById ("editorMaximized").setValue (false);
    EXPECT_EQ (editor.getMaximizedPanel(), nullptr);
    EXPECT_TRUE (editor.getPanel (0).isVisible());
    EXPECT_TRUE (editor.getAddButton (2).isVisible());
    // Back in the row at the width its own rule gives.
    EXPECT_GT (panel.getWidth(), 0);
    // Unmaximised, the panel is narrower again and sits one 40-pixel gap after panel 0.
    EXPECT_LT (panel.getWidth(), std::min (maximum, 900 - 50));
    EXPECT_EQ (panel.getX(), editor.getPanel (0).getRight() + 40);
    EXPECT_EQ (editor.getWidth(), panel.getRight() + 40);

    // A unit that comes back maximised (here by undoing its removal) is shown maximised.
    editor.getPanel (0).getUnit().getDocument().getValueById ("editorMaximized").setValue (true);
    ASSERT_EQ (editor.getMaximizedPanel(), &editor.getPanel (0));
    row.modules().removeModule (0);
    EXPECT_EQ (editor.getMaximizedPanel(), nullptr);
    // The restored unit still carries its maximised value, so it comes back maximised and hides
    // the other panel.
    row.undo().undo();
    ASSERT_EQ (row.panelTypes(), juce::StringArray ("TEPGain", "TEPViz"));
    EXPECT_EQ (editor.getMaximizedPanel(), &editor.getPanel (0));
    EXPECT_FALSE (editor.getPanel (1).isVisible());
}

TEST (UnitGraphEditorWithPointer, UnMaximisingKeepsTheRestoredPanelInView)
{
    Row row { "TEPComb", "TEPComb", "TEPComb", "TEPComb", "TEPComb" };
    row.show (700, 600);
    auto& editor = row.editor();
    auto& viewport = row.area->getViewport();
    // Scrolls the 700-pixel view to the fourth of five comb panels, so the view starts past 0.
    editor.showPanel (3);
    ASSERT_GT (viewport.getViewPositionX(), 0);

    auto maximized = editor.getPanel (3).getUnit().getDocument().getValueById ("editorMaximized");
    maximized.setValue (true);
    ASSERT_EQ (editor.getMaximizedPanel(), &editor.getPanel (3));
    maximized.setValue (false);
    ASSERT_EQ (editor.getMaximizedPanel(), nullptr);
    // After maximising and unmaximising, panel 3 must still lie wholly inside the view.
    EXPECT_TRUE (viewport.getViewArea().contains (editor.getPanel (3).getBounds()))
        << viewport.getViewArea().toString() << " " << editor.getPanel (3).getBounds().toString();
}

TEST (UnitSelector, ButtonsInRegistryOrderReportTheirType)
{
    // Alone in a process nothing has filled the registry yet.
    common::registerModuleTypes();
    // Eight types at 600 x 700 take three rows.
    common::UnitSelector selector;
    selector.setSize (600, 700);
    const auto& types = common::getUnitDescriptions();
    ASSERT_EQ (types.size(), 8u);
    EXPECT_EQ (selector.getNumRows(), 3);

    juce::Identifier chosen;
    // onClick is still empty here, so the click changes nothing.
    selector.getButton (5).triggerClick();  // never set: nothing happens
    selector.onClick = [&] (const juce::Identifier& id) { chosen = id; };
    for (int i = 0; i < 8; ++i)
    {
        auto& button = selector.getButton (i);
        // Each tooltip is the type's name in asterisks, four spaces and the type's description.
        EXPECT_EQ (button.getTooltip(), "*" + types[(size_t) i]->name + "*    " + types[(size_t) i]->description);
        button.triggerClick();
        ASSERT_TRUE (test::deliverPendingMessages());
        EXPECT_EQ (chosen, types[(size_t) i]->id);
    }
    // The loop ends on the last button, TEPViz. Button 5 then gives TEPTime.
    EXPECT_EQ (chosen.toString(), "TEPViz");
    selector.getButton (5).triggerClick();
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_EQ (chosen.toString(), "TEPTime");

    // Every type shows its own drawing; at a 100-pixel square the icon is drawn at a quarter of its
    // 400-unit size and its strokes are 1.5 pixels wide.
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (types[(size_t) i]->name);
        EXPECT_FALSE (types[(size_t) i]->icon().getDrawableBounds().isEmpty());
        auto& button = selector.getButton (i);
        // A button 100 x 119 has a 100 x 100 icon area, a quarter of the icon's 400-unit drawing.
        // Stroke widths are scaled by 0.25 to 1.5 pixels, so the drawing's own strokes are 6
        // units.
        button.setBounds (0, 0, 100, 119);
        ASSERT_EQ (button.getIconArea(), juce::Rectangle<int> (0, 0, 100, 100));
        int strokes = 0;
        // Walks every descendant of the button, checking each stroked path.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
            if (auto* path = dynamic_cast<juce::DrawablePath*> (&c); path != nullptr && path->getStrokeType().getStrokeThickness() > 0.0f)
            {
                EXPECT_NEAR (path->getStrokeType().getStrokeThickness() * 0.25f, 1.5f, 1.0e-3f);
                ++strokes;
            }
            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (button);
        EXPECT_GT (strokes, 0);
    }
}

TEST (UnitSelector, EveryTitleReadsTepAndItsTypeInTheCallOutAndOnTheSplash)
{
    // A title too wide for its strip is narrowed before a word is dropped: "tep comb", never
    // "comb" beside "tep play".
    common::registerModuleTypes();
    test::ScopedProgramLookAndFeel programLook (common::getLookAndFeelInstance());
    const auto& types = common::getUnitDescriptions();

    // Joins the text runs drawn inside the clip and drops spaces. The result must be the type's
    // name in lower case, also without spaces, so no word may be cut off or lost.
    const auto check = [&types] (common::UnitSelector& selector) {
        for (int i = 0; i < (int) types.size(); ++i)
        {
            auto& button = selector.getButton (i);
            SCOPED_TRACE (types[(size_t) i]->name + " in a button " + button.getBounds().toString());
            juce::String drawn;
            for (const auto& run : test::drawnTexts (button))
                if (run.insideClip())
                    drawn += run.text;
            EXPECT_EQ (drawn.removeCharacters (" "), types[(size_t) i]->name.toLowerCase().removeCharacters (" "));
        }
    };

    // The add buttons' call-out: the picker 25 pixels inside 330 x 380.
    {
        SCOPED_TRACE ("call-out");
        common::UnitSelector selector;
        selector.setLookAndFeel (&common::getLookAndFeelInstance());
        // The picker's content size inside the call-out.
        selector.setSize (280, 330);
        check (selector);
        selector.setLookAndFeel (nullptr);
    }

    // The splash of an empty row, from a small window to a large one.
    Row row;
    for (const auto height : { 380, 450, 520, 600, 700, 900 })
    {
        SCOPED_TRACE ("splash " + juce::String (height) + " high");
        common::SplashScreen splash (row.processor->getFileManager(), {});
        splash.setLookAndFeel (&common::getLookAndFeelInstance());
        // The splash keeps the 0.75 width-to-height proportion at each height.
        splash.setSize ((int) (0.75f * (float) height), height);
        check (splash.getUnitSelector());
        splash.setLookAndFeel (nullptr);
    }
}

// With one file the list is 68 high, and five files take two rows for 100, so a second row adds
// 32. With no files the list is 0 high. It is still shown, and the picker takes 30-pixel margins
// on a 600 x 800 splash: 540 wide and 800 - 90 high. At 420 high the list is hidden so the picker
// keeps its room.
TEST (SplashScreen, RecentPatchesTakeRowsOfFour)
{
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    Row row;
    auto& files = row.processor->getFileManager();

    const struct
    {
        int count;
        int splashHeight;
        int listHeight;
        bool listShown;
    } cases[] {
        { 0, 800, 0, true },
        { 5, 800, 100, true },
        { 1, 800, 68, true },
        // The picker would keep less than 280 pixels: no list.
        { 5, 420, 100, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.count);
        files.clearRecentFiles();
        for (int i = 0; i < c.count; ++i)
        {
            const auto file = folder.getFile().getChildFile ("patch" + juce::String (i) + ".tep");
            file.replaceWithText ("x");
            files.addToRecentFiles (file);
        }
        common::SplashScreen splash (files, {});
        splash.setSize (600, c.splashHeight);
        auto& list = splash.getRecentFilesSelector();
        EXPECT_EQ (list.getNumButtons(), c.count);
        EXPECT_EQ (list.getHeight(), c.listHeight);
        EXPECT_EQ (list.isVisible(), c.listShown);
        if (c.count == 0)
        {
            EXPECT_EQ (splash.getUnitSelector().getBounds(), juce::Rectangle<int> (30, 30, 540, c.splashHeight - 90));
        }
        if (c.count == 5)
        {
            EXPECT_EQ (list.getLabel().getText(), "Recent patches");
            auto& fifth = list.getButton (4);
            // The fifth button starts a second row at x 0, below the fourth.
            EXPECT_EQ (fifth.getX(), 0);
            EXPECT_GT (fifth.getY(), list.getButton (3).getY());
            // The tooltip gives "File" in asterisks and the full path between the markers.
            EXPECT_EQ (list.getButton (0).getTooltip(),
                       "*File*    _`" + files.getRecentFiles().getFile (0).getFullPathName() + "`_");
        }
    }
}

TEST (SplashScreenWithPointer, RecentPatchesFollowTheListAndLoadAfterTheUnsavedQuestion)
{
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    Row row { "TEPGain" };
    auto& files = row.processor->getFileManager();
    files.clearRecentFiles();
    common::SplashScreen splash (files, {});
    splash.setSize (600, 800);
    auto& list = splash.getRecentFilesSelector();
    // The recent list was cleared before the splash was made, so it starts empty at height 0.
    EXPECT_EQ (list.getHeight(), 0);

    // A patch saved while the splash shows: the list appears with its button.
    const auto patch = folder.getFile().getChildFile ("One gain.teptools");
    ASSERT_TRUE (files.saveStateToFile (patch));
    // The splash updates live: one added file shows the label and a button named after the file
    // without its extension.
    files.addToRecentFiles (patch);
    ASSERT_EQ (list.getNumButtons(), 1);
    EXPECT_TRUE (list.isVisible());
    EXPECT_EQ (list.getHeight(), 68);
    EXPECT_TRUE (list.getLabel().isVisible());
    EXPECT_EQ (list.getButton (0).getName(), "One gain");

    // With unsaved changes the click asks first; "no" loads the patch as it was saved.
    row.modules().removeModule (0);
    // The modified flag follows the removal asynchronously, so the test waits for it.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return row.processor->getDocument().isModified(); }));
    juce::StringArray questions;
    // The save question is answered "no" at once, so loading goes ahead without saving the
    // removal.
    files.getDialogs().askToSave = [&] (const juce::String& text, std::function<void (common::FileManager::Dialogs::Answer)> answer) {
        questions.add (text);
        answer (common::FileManager::Dialogs::no);
    };
    row.mouse.reset();
    test::DesktopMouse mouse (splash);
    mouse.click (splash.getLocalPoint (&list.getButton (0), list.getButton (0).getLocalBounds().getCentre()));
    // Loading the patch brings back the one gain unit that was saved.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return row.types() == juce::StringArray ("TEPGain"); }));
    EXPECT_EQ (questions.size(), 1);
    EXPECT_EQ (files.getCurrentFile(), patch);

    // Clearing the list takes every button and the label away at once.
    files.clearRecentFiles();
    EXPECT_EQ (list.getNumButtons(), 0);
    EXPECT_EQ (list.getHeight(), 0);
    EXPECT_FALSE (list.getLabel().isVisible());
}

TEST (DeviceChainDragHandlerWithPointer, DraggingBannersMovesUnits)
{
    // Drop places in editor x, from the panels A, B, C.
    const auto gapBefore = [] (int i) { return [i] (UnitGraphEditor& e) { return e.getPanel (i).getX() - 20; }; };
    const auto afterLast = [] (UnitGraphEditor& e) { return e.getPanel (2).getRight() + 20; };
    const auto pastCentre = [] (int i, int by) {
        return [i, by] (UnitGraphEditor& e) { return e.getPanel (i).getBounds().getCentreX() + by; };
    };
    const struct
    {
        const char* what;
        int source;
        std::function<int (UnitGraphEditor&)> x;
        int expectedFrom, expectedTo;
    } cases[] {
        { "A after C", 0, afterLast, 0, 2 },
        { "C before A", 2, gapBefore (0), 2, 0 },
        { "A on the gap right after itself", 0, gapBefore (1), -1, -1 },
        { "A on its own left half", 0, pastCentre (0, -10), -1, -1 },
        { "B on the gap before it", 1, gapBefore (1), -1, -1 },
        { "B on the gap after it", 1, gapBefore (2), -1, -1 },
        { "B just short of C's centre", 1, pastCentre (2, -2), -1, -1 },
        { "B past C's centre", 1, pastCentre (2, 2), 1, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Row row { "TEPGain", "TEPViz", "TEPGen" };
        row.show (3000, 600);
        auto& editor = row.editor();
        const auto before = row.types();
        std::vector<bool> states;
        editor.getDragHandler().onDragStateChange = [&] (bool s) { states.push_back (s); };

        const auto start = row.banner (c.source);
        row.mouse->press (start);
        // A first 5-pixel step starts the drag before the move to the drop place.
        row.mouse->dragTo (start + juce::Point<int> (5, 0));
        row.mouse->dragTo (row.inArea (editor, { c.x (editor), start.y }));
        EXPECT_EQ (editor.getDragHandler().moveTargetBar.isVisible(), c.expectedFrom >= 0);
        EXPECT_TRUE (editor.getDragHandler().sourceOverlay.isVisible());
        // While dragging, the source overlay covers the source panel, and the bar shows only for a
        // drop that would move something.
        EXPECT_EQ (editor.getDragHandler().sourceOverlay.getBounds(), editor.getPanel (c.source).getBounds());
        row.mouse->release();
        EXPECT_FALSE (editor.getDragHandler().moveTargetBar.isVisible());
        EXPECT_FALSE (editor.getDragHandler().sourceOverlay.isVisible());

        auto expected = before;
        if (c.expectedFrom >= 0)
        {
            // The expected order comes from StringArray::move with the same indices, and the undo
            // entry names the moved unit.
            expected.move (c.expectedFrom, c.expectedTo);
            EXPECT_EQ (row.lastUndo(), "move module " + before[c.expectedFrom]);
        }
        EXPECT_EQ (row.types(), expected);
        EXPECT_EQ (row.panelTypes(), expected);
        // Each drag reports true when it starts and false when it ends.
        EXPECT_EQ (states, (std::vector<bool> { true, false }));
    }
}

TEST (DeviceChainDragHandlerWithPointer, ClickAndEscapeMoveNothing)
{
    Row row { "TEPGain", "TEPViz", "TEPGen" };
    row.show (3000, 600);
    auto& editor = row.editor();
    auto& handler = editor.getDragHandler();
    const auto before = row.types();
    std::vector<bool> states;
    handler.onDragStateChange = [&] (bool s) { states.push_back (s); };

    const auto start = row.banner (0);
    // A plain click reports only false, with no true before it.
    row.mouse->click (start);
    EXPECT_EQ (states, (std::vector<bool> { false }));

    // Escape typed during a drag cancels it: no bar, nothing moves on release. With Shift, Ctrl
    // or Alt held it is not for the drag, which goes on and moves A after C.
    const auto end = row.inArea (editor, { editor.getPanel (2).getRight() + 20, start.y });
    for (int modifiers : { 0, (int) juce::ModifierKeys::shiftModifier, (int) juce::ModifierKeys::ctrlModifier,
                           (int) juce::ModifierKeys::altModifier })
    {
        SCOPED_TRACE (modifiers);
        states.clear();
        row.mouse->press (start);
        row.mouse->dragTo (start + juce::Point<int> (5, 0));
        row.mouse->dragTo (end);
        // Only a bare Escape cancels. A cancelled drag still ends with false on release and moves
        // nothing.
        row.mouse->pressKey (juce::KeyPress (juce::KeyPress::escapeKey, modifiers, 0));
        const bool cancelled = modifiers == 0;
        EXPECT_EQ (handler.moveTargetBar.isVisible(), ! cancelled);
        EXPECT_EQ (handler.sourceOverlay.isVisible(), ! cancelled);
        row.mouse->dragTo (end + juce::Point<int> (3, 0));
        row.mouse->release();

        EXPECT_EQ (states, (std::vector<bool> { true, false }));
        if (cancelled)
        {
            EXPECT_EQ (row.types(), before);
        }
        else
        {
            EXPECT_EQ (row.types(), juce::StringArray ("TEPViz", "TEPGen", "TEPGain"));
            // The move is undone so that the next round starts from the same order.
            row.undo().undo();
            EXPECT_EQ (row.types(), before);
        }
    }
}

TEST (DeviceChainDragHandlerWithPointer, AddButtonsAndSplashFadeOutOverADragAndComeBackAtOnce)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Reads the current alpha of each component in the faded set.
    const auto alphas = [] (const std::vector<juce::Component*>& faded) {
        std::vector<float> result;
        for (auto* c : faded)
            result.push_back (c->getAlpha());
        return result;
    };

    // A drag of a banner fades every add button; a file drag onto an empty row fades the splash.
    for (const bool emptyRow : { false, true })
    {
        SCOPED_TRACE (emptyRow ? "splash" : "add buttons");
        Row row;
        if (! emptyRow)
            for (auto* type : { "TEPGain", "TEPViz" })
                row.insert (-1, type);
        row.show (3000, 600);
        auto& editor = row.editor();
        std::vector<juce::Component*> faded;
        if (emptyRow)
            faded.push_back (&editor.getSplashScreen());
        else
            for (int i = 0; i < editor.getNumAddButtons(); ++i)
                faded.push_back (&editor.getAddButton (i));

        const auto started = juce::Time::getMillisecondCounter();
        const juce::StringArray files { "/x/a.wav" };
        if (emptyRow)
        {
            // On an empty row a file drag fades the splash instead. The file path need not exist.
            row.area->fileDragEnter (files, 100, 100);
        }
        else
        {
            const auto start = row.banner (0);
            row.mouse->press (start);
            row.mouse->dragTo (start + juce::Point<int> (5, 0));
            row.mouse->dragTo (start + juce::Point<int> (200, 0));
        }

        for (auto* c : faded)
        {
            // Right after the drag starts the fade is running, and alpha is still above half.
            EXPECT_TRUE (animator.isAnimating (c));
            EXPECT_GT (c->getAlpha(), 0.5f);
        }
        ASSERT_TRUE (test::runMessageLoopUntil ([&] { return alphas (faded) == std::vector<float> (faded.size(), 0.0f); }));
        // The fade to zero takes at least UnitGraphEditor::fadeMilliseconds.
        EXPECT_GE (juce::Time::getMillisecondCounter() - started, (juce::uint32) UnitGraphEditor::fadeMilliseconds);

        if (emptyRow)
            row.area->fileDragExit (files);
        else
            row.mouse->release();
        // When the drag ends, alpha is back to 1 at once and no animation is left running.
        EXPECT_EQ (alphas (faded), std::vector<float> (faded.size(), 1.0f));
        for (auto* c : faded)
            EXPECT_FALSE (animator.isAnimating (c));
    }
}

TEST (DeviceChainDragHandlerWithPointer, HeldNearAnEdgeTheRowScrollsTenPixelsPerRepeat)
{
    Row row { "TEPComb", "TEPComb", "TEPComb", "TEPComb" };
    row.show (900, 600);
    auto& editor = row.editor();
    auto& viewport = row.area->getViewport();
    // The viewport starts at x 0, so area and viewport coordinates agree for the edge positions
    // below.
    ASSERT_EQ (viewport.getX(), 0);
    ASSERT_GT (editor.getWidth(), viewport.getWidth() + 200);

    const auto start = row.banner (0);
    row.mouse->press (start);
    row.mouse->dragTo (start + juce::Point<int> (5, 0));

    // While the button is held and the mouse stands still, the framework repeats the drag every
    // 40 ms. It asks the display whether the button is down, which no test presses: the repeats
    // are given here as the framework gives them, a drag at the same place.
    auto mouseSource = juce::Desktop::getInstance().getMainMouseSource();
    const auto holdAt = [&] (int x, int repeats) {
        std::vector<int> positions;
        row.mouse->dragTo ({ x, start.y });
        positions.push_back (viewport.getViewPositionX());
        for (int i = 0; i < repeats; ++i)
        {
            // triggerFakeMove stands in for the framework's repeat, so each call is one repeat at
            // the same place.
            mouseSource.triggerFakeMove();
            test::deliverPendingMessages();
            positions.push_back (viewport.getViewPositionX());
        }
        return positions;
    };

    // Within 50 pixels of the right edge: 10 pixels further right per repeat.
    EXPECT_EQ (holdAt (viewport.getRight() - 5, 3), (std::vector<int> { 10, 20, 30, 40 }));
    // In the middle: no scroll.
    EXPECT_EQ (holdAt (viewport.getBounds().getCentreX(), 2), (std::vector<int> { 40, 40, 40 }));
    // Near the left edge: back again.
    EXPECT_EQ (holdAt (5, 2), (std::vector<int> { 30, 20, 10 }));

    // The drag is cancelled so that the release moves nothing.
    editor.getDragHandler().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &editor);
    row.mouse->release();
}

TEST (UnitGraphEditorWithPointer, ARowPastTheWidthBudgetIsCut)
{
    // Wide comb panels (6000 pixels at most): sixteen fit the 100000-pixel budget with their gaps,
    // the seventeenth gets what is left, the eighteenth nothing.
    Row row;
    for (int i = 0; i < 18; ++i)
    {
        row.insert (-1, "TEPComb");
        row.chain().getModules().back()->getDocument().getValueById ("editorAspectRatio").setValue (20.0);
    }
    row.show (1200, 600);
    auto& editor = row.editor();
    // At ratio 20 a comb panel hits its 6000-pixel maximum. A panel plus its gap takes 6040.
    ASSERT_EQ (editor.getPanel (0).getWidth(), 6000);

    EXPECT_EQ (editor.getWidth(), UnitGraphEditor::widthBudget);
    // The sixteenth panel ends at 40 + 16 × 6040 - 40 = 96640. The seventeenth starts at 96680 and
    // has up to the budget.
    EXPECT_EQ (editor.getPanel (15).getRight(), 40 + 16 * 6040 - 40);
    EXPECT_EQ (editor.getPanel (16).getX(), 40 + 16 * 6040);
    // The last panel and the last button start where the budget ends.
    EXPECT_EQ (editor.getPanel (17).getX(), UnitGraphEditor::widthBudget);
    // The eighteenth panel starts at the budget, with its trailing add button 10 pixels before it.
    EXPECT_EQ (editor.getAddButton (18).getX(), UnitGraphEditor::widthBudget - 10);
}

TEST (UnitsAreaWithPointer, DroppedAudioFilesBecomePlayers)
{
    Row row { "TEPGain", "TEPViz" };
    row.show (3000, 600);
    auto& area = *row.area;
    auto& editor = row.editor();

    const struct
    {
        juce::StringArray files;
        bool interested;
    } filters[] {
        { { "/x/SONG.WAV" }, true },
        { { "/x/a.txt", "/x/b.flac" }, true },
        { { "/x/a.aiff" }, true },
        { { "/x/a.ogg" }, true },
        { { "/x/a.mp3" }, true },
        { { "/x/a.txt" }, false },
        // Formats the player cannot read here.
        { { "/x/a.m4a", "/x/b.aac", "/x/c.caf" }, false },
        { {}, false },
    };
    for (const auto& f : filters)
        EXPECT_EQ (area.isInterestedInFileDrag (f.files), f.interested) << f.files.joinIntoString (",");

    // A decomposed accent is kept as it is: names here are bytes, and the file is found by them.
    const juce::StringArray paths { "/x/one.wav", juce::String (juce::CharPointer_UTF8 ("/x/cafe\xcc\x81.ogg")), "/x/three.txt" };
    auto& handler = editor.getDragHandler();
    // Every gap is a drop place for files, the panels' own included; no panel is marked.
    const int gapXs[] { 20, editor.getPanel (1).getX() - 20, editor.getPanel (1).getRight() + 20 };
    for (int k = 0; k < 3; ++k)
    {
        const auto at = area.getLocalPoint (&editor, juce::Point<int> (gapXs[k], 100));
        area.fileDragMove (paths, at.x, at.y);
        EXPECT_EQ (handler.targetIndex, k);
        EXPECT_TRUE (handler.moveTargetBar.isVisible());
        EXPECT_FALSE (handler.sourceOverlay.isVisible());
    }
    area.fileDragExit (paths);
    EXPECT_FALSE (handler.moveTargetBar.isVisible());
    // A file drag over a row with panels leaves the add buttons at full alpha.
    for (int i = 0; i < editor.getNumAddButtons(); ++i)
        EXPECT_EQ (editor.getAddButton (i).getAlpha(), 1.0f);

    const auto gap = area.getLocalPoint (&editor, juce::Point<int> (editor.getPanel (1).getX() - 20, 100));
    area.fileDragEnter (paths, gap.x, gap.y);
    EXPECT_TRUE (handler.moveTargetBar.isVisible());
    // Leaving after entering inserts nothing.
    area.fileDragExit (paths);
    EXPECT_EQ (row.types(), juce::StringArray ("TEPGain", "TEPViz"));

    area.fileDragEnter (paths, gap.x, gap.y);
    area.fileDragMove (paths, gap.x, gap.y);
    area.filesDropped (paths, gap.x, gap.y);
    // Each dropped path becomes a TEPPlay at the drop index, in order, the text file included, and
    // each player's source is its path.
    EXPECT_EQ (row.types(), juce::StringArray ("TEPGain", "TEPPlay", "TEPPlay", "TEPPlay", "TEPViz"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (row.chain().getModules()[(size_t) i + 1]->getDocument().getValueById ("source").getValue().toString(),
                   paths[i]);
}

TEST (UnitsAreaWithPointer, EmptyChainTakesFilesAtTheStartAndNarrowRowsAreCentred)
{
    Row row;
    row.show (3000, 600);
    auto& area = *row.area;
    auto& editor = row.editor();
    // A row narrower than the area is centred: the viewport's x is (3000 - editor width - scroll
    // bar thickness) / 2.
    EXPECT_EQ (area.getViewport().getX(), (3000 - editor.getWidth() - area.getViewport().getScrollBarThickness()) / 2);

    const juce::StringArray paths { "/x/a.wav" };
    area.fileDragEnter (paths, 1500, 100);
    // On an empty chain the target bar covers the whole editor, and a drop inserts at 0.
    EXPECT_EQ (editor.getDragHandler().moveTargetBar.getBounds(), editor.getLocalBounds());
    area.filesDropped (paths, 1500, 100);
    EXPECT_EQ (row.types(), juce::StringArray ("TEPPlay"));
    EXPECT_EQ (row.lastUndo(), "insert module TEPPlay");
}

TEST (UnitsAreaWithPointer, AWideRowKeepsItsProportionalScrollWhenItChangesWidth)
{
    Row row { "TEPComb", "TEPGain", "TEPComb", "TEPComb" };
    row.show (600, 500);
    auto& area = *row.area;
    auto& editor = row.editor();
    auto& viewport = area.getViewport();
    // This row is wider than the area, so the viewport is not centred and fills the area.
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (0, 0, 600, 500));
    ASSERT_GT (editor.getWidth(), 2 * viewport.getWidth());

    viewport.setViewPosition (editor.getWidth() / 4, 0);
    const auto ratio = (float) viewport.getViewPositionX() / (float) editor.getWidth();
    const auto widthBefore = editor.getWidth();

    // A taller area makes every panel wider; the view stays at the same fraction of the row.
    area.setSize (600, 650);
    EXPECT_GT (editor.getWidth(), widthBefore);
    // The view position stays at the same fraction of the row, truncated to an int. Starting at a
    // quarter, it stays at a quarter of the new width.
    EXPECT_EQ (viewport.getViewPositionX(), (int) (ratio * (float) editor.getWidth()));
    // Panels and gaps still follow one another.
    for (int i = 1; i < editor.getNumPanels(); ++i)
        EXPECT_EQ (editor.getPanel (i).getX(), editor.getPanel (i - 1).getRight() + 40) << i;
    EXPECT_EQ (editor.getWidth(), editor.getPanel (3).getRight() + 40);
}

} // namespace
} // namespace tep
