/*
 * Drives the main window's commands the way a user reaches them: through the window's key
 * mappings, direct invocations, the menu bar model and the patch file hooks. The helpers ask the
 * command manager for a command's info each time it is needed, so the enabled and ticked states
 * always reflect the window at that moment. The tests cover the command names and keys, and the
 * states that follow the undo history, the zoom and the current file. They also cover modal
 * windows, menus with recent files, the wire key, screenshots, colour schemes and randomising the
 * control under the pointer.
 */
#include <gtest/gtest.h>

#include "WindowRig.h"
#include "app/AboutWindow.h"
#include "app/SettingsComponent.h"
#include "ui/LookAndFeel.h"
#include "ui/SliderTestSupport.h"

#include <unistd.h>

namespace app
{
namespace
{

using test::WindowRig;
using tep::test::runMessageLoop;
using tep::test::runMessageLoopUntil;

// The modifier flags the key tables and presses below combine, for example `ctrl | shift`.
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

// The command as the command manager sees it now.
juce::ApplicationCommandInfo infoOf (MainWindow& window, juce::CommandID id)
{
    // Starts from the id alone; the target the manager finds fills in the name, description,
    // category and flags.
    juce::ApplicationCommandInfo info (id);
    window.getCommandManager().getTargetForCommand (id, info);
    return info;
}

bool isActive (MainWindow& window, juce::CommandID id)
{
    // Active means the disabled flag is clear in the info just filled in.
    return (infoOf (window, id).flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

bool isTicked (MainWindow& window, juce::CommandID id)
{
    return (infoOf (window, id).flags & juce::ApplicationCommandInfo::isTicked) != 0;
}

// A key as the window's key mappings receive it; true when a command took it.
bool press (MainWindow& window, int key, int modifiers = 0)
{
    // True only when a mapped command accepted the key; the tests rely on a disabled command
    // giving false.
    return window.getCommandManager().getKeyMappings()->keyPressed (juce::KeyPress (key, juce::ModifierKeys (modifiers), 0),
                                                                     &window);
}

bool invokeFrom (MainWindow& window, juce::CommandID id, juce::ApplicationCommandTarget::InvocationInfo::InvocationMethod method,
                 bool keyDown = true)
{
    juce::ApplicationCommandTarget::InvocationInfo info (id);
    info.invocationMethod = method;
    info.isKeyDown = keyDown;
    // `false` runs the command at once rather than posting it, so its effect can be checked on the
    // next line.
    return window.getCommandManager().invoke (info, false);
}

// One item of a menu: its command, or its text; "-" for a separator, "[name]" for a submenu.
juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    // Command items are shown as their id in hex, so a menu can be compared with the id table
    // without depending on its visible text.
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            items.add ("-");
        else if (item.subMenu != nullptr)
            items.add ("[" + item.text + "]");
        else if (item.commandManager != nullptr)
            items.add (juce::String::toHexString (item.itemID));
        else
            items.add (item.text);
    }
    return items;
}

juce::PopupMenu menuOf (MainWindow& window, int index)
{
    auto* model = &window.getMenuBarModel();
    // The menu name comes from the bar's own names; past the last index the name is empty and the
    // menu has no items.
    return model->getMenuForIndex (index, model->getMenuBarNames()[index]);
}

const juce::PopupMenu* recentMenuOf (const juce::PopupMenu& fileMenu)
{
    // Returns the first submenu of the File menu, which the menus test expects to be "Open
    // Recent".
    for (juce::PopupMenu::MenuItemIterator it (fileMenu); it.next();)
        if (it.getItem().subMenu != nullptr)
            return it.getItem().subMenu.get();
    return nullptr;
}

// The fifteen ids in the order the window lists them, as in the table of the next test.
const juce::CommandID allCommands[] = { 0x5A6F496E, 0x5A6F4F75, 0x52655A6F, 0x52655374, 0x41626F75,
                                        0x53685365, 0x4F70656E, 0x53617665, 0x53614173, 0x556E646F,
                                        0x5265646F, 0x536E6170, 0x57697265, 0x52616E43, 0x52616E64 };

// Checks each command's short name, description, category and exact key list. The ids must come
// back in the same order as the table.
TEST (MainWindowCommands, ListsTheFifteenCommandsWithTheirTextsAndKeys)
{
    struct Case
    {
        juce::CommandID id;
        const char* name;
        const char* description;
        const char* category;
        std::vector<juce::KeyPress> keys;
    };
    const auto key = [] (int code, int modifiers) { return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0); };
    const Case cases[] = {
        { 0x5A6F496E, "Zoom In", "Zoom in", "View", { key ('=', ctrl) } },
        { 0x5A6F4F75, "Zoom Out", "Zoom out", "View", { key ('-', ctrl) } },
        { 0x52655A6F, "Reset Zoom", "Reset zoom to default", "View", { key ('0', ctrl) } },
        { 0x52655374, "New", "New document", "File", { key ('n', ctrl) } },
        { 0x41626F75, "About TEP Tools Quenda", "Show About window", "Help", {} },
        { 0x53685365, "Settings...", "Open application settings", "Edit", { key (',', ctrl) } },
        { 0x4F70656E, "Open...", "Open patch file", "File", { key ('o', ctrl) } },
        { 0x53617665, "Save", "Save patch file to ", "File", { key ('s', ctrl) } },
        { 0x53614173, "Save as...", "Save patch file to new file", "File", { key ('s', ctrl | shift) } },
        { 0x556E646F, "Undo ", "Undo ", "Edit", { key ('z', ctrl) } },
        { 0x5265646F, "Redo ", "Redo ", "Edit", { key ('z', ctrl | shift) } },
        { 0x536E6170, "Take a screenshot...", "Save a screenshot of the window as a high-definition image", "View", { key ('4', ctrl) } },
        { 0x57697265, "Show modulation wires", "Shows all connected modulation wires", "View", { key ('w', 0) } },
        { 0x52616E43, "Change the application skin", "Randomize all colors", "View", { key ('f', ctrl | shift | alt) } },
        { 0x52616E64, "Randomize control", "Randomizes control under mouse cursor", "Edit", { key ('r', 0) } },
    };

    WindowRig rig;
    auto& window = rig.open();
    auto& manager = window.getCommandManager();

    juce::Array<juce::CommandID> listed;
    manager.getFirstCommandTarget (0)->getAllCommands (listed);
    // Exactly fifteen, so a command added or removed fails here before the per-command checks.
    ASSERT_EQ (listed.size(), (int) std::size (cases));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        // The window lists its commands in table order, so each index has a fixed id.
        EXPECT_EQ (listed[(int) i], c.id);
        const auto info = infoOf (window, c.id);
        EXPECT_EQ (info.shortName, c.name);
        EXPECT_EQ (info.description, c.description);
        EXPECT_EQ (info.categoryName, c.category);
        const auto keys = manager.getKeyMappings()->getKeyPressesAssignedToCommand (c.id);
        // The mapping set returns a `juce::Array`; it is turned into a vector to compare with the
        // expected keys in order.
        EXPECT_EQ (std::vector<juce::KeyPress> (keys.begin(), keys.end()), c.keys);
        // Only the wire key acts on its press and again on its release.
        EXPECT_EQ ((info.flags & juce::ApplicationCommandInfo::wantsKeyUpDownCallbacks) != 0, c.id == 0x57697265);
    }

    // On Linux the command key is Ctrl: the colour key is Shift+Ctrl+Alt+F.
    EXPECT_EQ (juce::KeyPress (juce::KeyPress::createFromDescription ("shift + ctrl + alt + F")), key ('f', ctrl | shift | alt));
}

// Undo, redo, zoom and save follow what there is to undo, the zoom and the patch's file.
TEST (MainWindowCommands, StatesFollowTheHistoryTheZoomAndTheFile)
{
    test::ScopedDefaultZoom zoom;
    tep::test::TemporaryFolder folder;
    // The data home points into this folder, so the library patch written below stays inside it.
    const tep::test::ScopedEnvironment data ("XDG_DATA_HOME", folder.file ("data").getFullPathName());

    WindowRig rig;
    auto& window = rig.open();
    auto& undo = window.getProcessor().getGlobals().undoManager;

    // An empty history: both greyed, no transaction named.
    EXPECT_EQ (infoOf (window, 0x556E646F).shortName, "Undo ");
    EXPECT_EQ (infoOf (window, 0x5265646F).shortName, "Redo ");
    EXPECT_FALSE (isActive (window, 0x556E646F));
    EXPECT_FALSE (isActive (window, 0x5265646F));
    EXPECT_FALSE (press (window, 'z', ctrl));

    window.getProcessor().getUnitChain().getDocument().getModules().insertModule (-1, tep::band::description.id, {});
    ASSERT_TRUE (undo.getUndoDescription().isNotEmpty());
    // The undo name is "Undo " plus the description of the latest transaction, here the unit
    // insertion.
    EXPECT_EQ (infoOf (window, 0x556E646F).shortName, "Undo " + undo.getUndoDescription());
    EXPECT_TRUE (isActive (window, 0x556E646F));

    // Through the keys, undo and redo.
    const auto redoName = "Redo " + undo.getUndoDescription();
    EXPECT_TRUE (press (window, 'z', ctrl));
    // Undo removes the one band unit just inserted, so the count is 0; redo restores it to 1.
    EXPECT_EQ (test::numUnits (window.getProcessor()), 0u);
    EXPECT_EQ (infoOf (window, 0x5265646F).shortName, redoName);
    EXPECT_TRUE (press (window, 'z', ctrl | shift));
    EXPECT_EQ (test::numUnits (window.getProcessor()), 1u);

    // Reset Zoom: greyed and ticked at the default.
    EXPECT_FALSE (isActive (window, 0x52655A6F));
    EXPECT_TRUE (isTicked (window, 0x52655A6F));
    // Zooming in leaves the default, which enables Reset Zoom and clears its tick; Ctrl+0 returns
    // to the default.
    EXPECT_TRUE (press (window, '=', ctrl));
    EXPECT_TRUE (isActive (window, 0x52655A6F));
    EXPECT_FALSE (isTicked (window, 0x52655A6F));
    EXPECT_TRUE (press (window, '0', ctrl));
    EXPECT_FALSE (isActive (window, 0x52655A6F));

    // Save: enabled without a file, disabled right after an open, enabled by an edit.
    EXPECT_TRUE (isActive (window, 0x53617665));
    EXPECT_EQ (infoOf (window, 0x53617665).description, "Save patch file to ");

    const auto mine = folder.file ("mine.teptools");
    test::writePatch (mine, 0);
    rig.files().loadStateFromFile (mine);
    ASSERT_EQ (rig.files().getCurrentFile(), mine);
    // A fresh load leaves nothing to save, and the description gains the file's name.
    EXPECT_FALSE (isActive (window, 0x53617665));
    EXPECT_EQ (infoOf (window, 0x53617665).description, "Save patch file to mine.teptools");
    window.getProcessor().getUnitChain().getDocument().getModules().insertModule (-1, tep::band::description.id, {});
    // The patch is marked modified once the change message arrives.
    EXPECT_TRUE (runMessageLoopUntil ([&window] { return isActive (window, 0x53617665); }));
    // Saving writes the inserted band unit's id into the file and disables Save again.
    EXPECT_TRUE (press (window, 's', ctrl));
    EXPECT_TRUE (mine.loadFileAsString().contains (tep::band::description.id.toString()));
    EXPECT_FALSE (isActive (window, 0x53617665));

    // A library patch is never overwritten: saving asks for a file.
    const auto library = tep::common::FileManager::getUserPatchFolder().getChildFile ("lib.teptools");
    library.getParentDirectory().createDirectory();
    test::writePatch (library, 0);
    const auto before = library.loadFileAsString();
    rig.files().loadStateFromFile (library);
    ASSERT_EQ (rig.files().getCurrentFile(), library);
    window.getProcessor().getUnitChain().getDocument().getModules().insertModule (-1, tep::band::description.id, {});
    ASSERT_TRUE (runMessageLoopUntil ([&window] { return isActive (window, 0x53617665); }));

    juce::StringArray asked;
    rig.files().getDialogs().chooseFile = [&asked] (const juce::String& title, const juce::File&, const juce::String&, bool forSaving,
                                                    std::function<void (const juce::File&)> chosen) {
        asked.add (title + (forSaving ? " (save)" : " (open)"));
        // An empty file answers the chooser as a cancel, so nothing is written and the library
        // file keeps its text.
        chosen ({});
    };
    EXPECT_TRUE (press (window, 's', ctrl));
    EXPECT_EQ (asked.size(), 1);
    EXPECT_EQ (library.loadFileAsString(), before);
}

// A value that has not reached the patch yet (a drag in progress, the documents' timers not
// run) belongs to its own transaction: undo takes it back, not the edit before it.
TEST (MainWindowCommands, UndoTakesBackAValueStillOnItsWay)
{
    WindowRig rig;
    auto& window = rig.open();
    auto& undo = window.getProcessor().getGlobals().undoManager;
    window.getProcessor().getUnitChain().getDocument().getModules().insertModule (-1, tep::band::description.id, {});

    // A parameter of the main document, changed outside any flush of values into the patch.
    auto* amount = window.getProcessor().getDocument().getParameter ("random_amount");
    ASSERT_NE (amount, nullptr);
    const auto before = amount->getValue();
    // Opens a named transaction before the change, so the change is kept apart from the unit
    // insertion.
    undo.beginNewTransaction ("move Random amount slider");
    amount->setValueNotifyingHost (before * 0.5f);

    EXPECT_TRUE (press (window, 'z', ctrl));
    // Undo restores the value but keeps the unit, so only the still-pending change is undone; redo
    // brings back half the value.
    EXPECT_EQ (test::numUnits (window.getProcessor()), 1u);
    EXPECT_EQ (amount->getValue(), before);
    EXPECT_EQ (undo.getRedoDescription(), "move Random amount slider");

    EXPECT_TRUE (press (window, 'z', ctrl | shift));
    EXPECT_EQ (amount->getValue(), before * 0.5f);
}

// An alert or another modal window disables every command; call-out boxes do not.
TEST (MainWindowCommands, ModalWindowsButNotCallOutsDisableEveryCommand)
{
    WindowRig rig;
    auto& window = rig.open();
    window.getProcessor().getUnitChain().getDocument().getModules().insertModule (-1, tep::band::description.id, {});

    // Each command's state with no modal window open, as the reference for every case.
    std::map<juce::CommandID, bool> free;
    for (const auto id : allCommands)
        free[id] = isActive (window, id);
    EXPECT_TRUE (free[0x556E646F]);

    struct Case
    {
        const char* name;
        std::function<void()> open;
        bool disables;
    };
    const Case cases[] = {
        { "alert",
          [] {
              auto* alert = new juce::AlertWindow ("An alert", "in the way", juce::MessageBoxIconType::NoIcon);
              alert->addButton ("OK", 1);
              // Modal, and deleted when dismissed, so cancelling all modal components below also
              // frees it.
              alert->enterModalState (true, nullptr, true);
          },
          true },
        { "settings panel", [&window] { press (window, ',', ctrl); }, false },
        { "about window", [&window] { window.getLogo().triggerClick(); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open();
        // Waits until the dialog has actually become modal before reading the command states.
        ASSERT_TRUE (runMessageLoopUntil ([] { return test::anyModalDialog(); }));
        for (const auto id : allCommands)
            EXPECT_EQ (isActive (window, id), free[id] && ! c.disables) << juce::String::toHexString (id);
        // A key of a disabled command does nothing.
        EXPECT_EQ (press (window, 'z', ctrl), ! c.disables);
        // Where Ctrl+Z worked, it undid the band unit; the redo puts it back, so one unit remains
        // at the end.
        if (! c.disables)
            press (window, 'z', ctrl | shift);

        // Closes whatever the case opened and waits until no modal dialog is left before the next
        // case.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        ASSERT_TRUE (runMessageLoopUntil ([] { return ! test::anyModalDialog(); }));
    }
    EXPECT_EQ (test::numUnits (window.getProcessor()), 1u);
}

TEST (MainWindowCommands, MenusHoldTheCommandsAndTheRecentFiles)
{
    tep::test::TemporaryFolder folder;
    WindowRig rig;
    auto& window = rig.open();

    auto* model = &window.getMenuBarModel();
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->getMenuBarNames(), juce::StringArray ({ "File", "Edit", "View", "Help" }));
    ASSERT_NE (window.getMenuBarComponent(), nullptr);
    // The menu bar spans the full width under the title bar, and the content starts below it.
    EXPECT_EQ (window.getMenuBarComponent()->getBounds(),
               juce::Rectangle<int> (0, window.getTitleBarHeight(), window.getWidth(), MainWindow::menuBarHeight));
    EXPECT_EQ (window.getContentComponent()->getY(), window.getTitleBarHeight() + MainWindow::menuBarHeight);

    const auto hex = [] (juce::CommandID id) { return juce::String::toHexString (id); };
    // Without an application object there is no "Quit" (it is the application's command).
    const juce::StringArray expected[] = {
        { hex (0x52655374), hex (0x4F70656E), "[Open Recent]", hex (0x53617665), hex (0x53614173), "-", hex (0x536E6170) },
        { hex (0x556E646F), hex (0x5265646F), "-", hex (0x53685365) },
        { hex (0x5A6F496E), hex (0x5A6F4F75), hex (0x52655A6F), "-", hex (0x57697265) },
        { hex (0x41626F75) },
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (itemsOf (menuOf (window, i)), expected[i]) << i;
    // Index 4 is past the four menus, so the bar model gives an empty menu.
    EXPECT_TRUE (itemsOf (menuOf (window, 4)).isEmpty());

    // "Open Recent": only "Clear" while empty; a deleted file is left out; "Clear" empties it.
    const auto emptyFileMenu = menuOf (window, 0);
    const auto* recent = recentMenuOf (emptyFileMenu);
    ASSERT_NE (recent, nullptr);
    EXPECT_EQ (itemsOf (*recent), juce::StringArray ({ "Clear" }));

    const auto kept = folder.file ("kept.teptools");
    const auto gone = folder.file ("gone.teptools");
    test::writePatch (kept, 1);
    test::writePatch (gone, 0);
    rig.files().addToRecentFiles (kept);
    rig.files().addToRecentFiles (gone);
    // The second file is deleted after being added, so the rebuilt menu must leave it out.
    ASSERT_TRUE (gone.deleteFile());

    const auto fileMenu = menuOf (window, 0);
    recent = recentMenuOf (fileMenu);
    ASSERT_NE (recent, nullptr);
    juce::StringArray expectedRecent;
    // The remaining file appears by its full path, followed by a separator and "Clear".
    expectedRecent.addArray ({ kept.getFullPathName(), "-", "Clear" });
    EXPECT_EQ (itemsOf (*recent), expectedRecent);

    // Its item opens the file.
    juce::PopupMenu::MenuItemIterator it (*recent);
    ASSERT_TRUE (it.next());
    ASSERT_TRUE (it.getItem().action != nullptr);
    // The item's action opens the file: it becomes current, and the one-unit patch is loaded.
    it.getItem().action();
    EXPECT_EQ (rig.files().getCurrentFile(), kept);
    EXPECT_EQ (test::numUnits (window.getProcessor()), 1u);
}

// Held down, W shows the wires and its release hides them, whatever the menu did before; the
// menu toggles them and the tick follows.
TEST (MainWindowCommands, WireKeyShowsWhileHeldAndTheMenuToggles)
{
    using Method = juce::ApplicationCommandTarget::InvocationInfo;
    WindowRig rig;
    auto& window = rig.open();
    auto& wires = window.getProcessor().getWireViewManager();
    constexpr juce::CommandID wire = 0x57697265;

    struct Step
    {
        Method::InvocationMethod method;
        bool keyDown;
        bool shown;
    };
    // Traced from hidden: the menu toggles them on; a key press shows them and the release hides
    // them. A later press shows them again, the menu toggles them off, and the release leaves them
    // off. The menu turns them on, and a button invocation toggles them off like the menu.
    const Step steps[] = {
        { Method::fromMenu, true, true },     { Method::fromKeyPress, true, true },  { Method::fromKeyPress, false, false },
        { Method::fromKeyPress, true, true }, { Method::fromMenu, true, false },     { Method::fromKeyPress, false, false },
        { Method::fromMenu, true, true },     { Method::fromButton, true, false },
    };

    EXPECT_FALSE (isTicked (window, wire));
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE ((int) i);
        // Each step invokes the wire command synchronously by the given method and key state, then
        // checks both the wire view and the tick.
        EXPECT_TRUE (invokeFrom (window, wire, steps[i].method, steps[i].keyDown));
        EXPECT_EQ (wires.getShowWires(), steps[i].shown);
        EXPECT_EQ (isTicked (window, wire), steps[i].shown);
    }
}

bool isRoot()
{
    // Root can write into read-only folders, so the two read-only cases apply only to other users.
    return ::geteuid() == 0;
}

// A 1000 x 700 window gives a 4000 x 2800 PNG, which replaces an existing file; a place that
// cannot be written to says so and leaves everything as it was.
TEST (MainWindowCommands, ScreenshotIsFourTimesTheWindowOrAnError)
{
    tep::test::TemporaryFolder folder;
    WindowRig rig;
    auto& window = rig.open();
    juce::StringArray errors;
    window.showError = [&errors] (const juce::String& title, const juce::String& text) { errors.add (title + ": " + text); };
    // A 1000 x 700 window; the screenshot is four times that on each side, 4000 x 2800.
    window.setBounds (40, 40, 1000, 700);
    ASSERT_TRUE (tep::test::deliverPendingMessages());

    const auto shot = folder.write ("shot.png", "an older file");
    EXPECT_TRUE (window.saveScreenshot (shot));
    EXPECT_TRUE (errors.isEmpty());
    const auto image = juce::ImageFileFormat::loadFrom (shot);
    EXPECT_EQ (image.getWidth(), 4000);
    EXPECT_EQ (image.getHeight(), 2800);
    // Only the screenshot is left in the folder: it replaced the older file, and no temporary file
    // stays.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "a temporary file is left";

    const auto readOnly = folder.file ("read-only");
    readOnly.createDirectory();
    const auto kept = folder.write ("read-only/kept.png", "kept");
    // A read-only folder holding one existing file, for the last two cases.
    readOnly.setReadOnly (true);

    struct Case
    {
        const char* name;
        juce::File target;
        bool applies;
    };
    const Case cases[] = {
        { "missing folder", folder.file ("missing/shot.png"), true },
        { "folder is a file", folder.write ("plain", "x").getChildFile ("shot.png"), true },
        { "read-only system folder", juce::File ("/proc/shot.png"), true },
        // The picture is written, but cannot take the name: the move fails and says so.
        { "name taken by a folder", folder.write ("taken.png/inside", "x").getParentDirectory(), true },
        // Root writes into read-only folders.
        { "read-only folder, new file", readOnly.getChildFile ("new.png"), ! isRoot() },
        { "read-only folder, existing file", kept, ! isRoot() },
    };
    for (const auto& c : cases)
    {
        if (! c.applies)
            continue;
        SCOPED_TRACE (c.name);
        errors.clear();
        // Every failing case must leave the target as it found it: absent stays absent and an
        // existing file stays in place.
        const auto existed = c.target.existsAsFile();
        EXPECT_FALSE (window.saveScreenshot (c.target));
        // Each failure reports the same single error through the window's `showError` hook.
        EXPECT_EQ (errors, juce::StringArray ({ "Saving error: Could not write to the specified file." }));
        EXPECT_EQ (c.target.existsAsFile(), existed);
    }
    EXPECT_TRUE (folder.file ("taken.png/inside").existsAsFile());
    // Only the screenshot and the plain file lie at the top level; the read-only and "taken.png"
    // entries are folders, and nothing temporary is left.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 2) << "a temporary file is left";
    EXPECT_EQ (kept.loadFileAsString(), "kept");
    // The read-only folder still holds only its original file.
    EXPECT_EQ (readOnly.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    readOnly.setReadOnly (false);
}

// Ctrl+4 with a name typed without ".png" saves under the name with it, asking first when that
// file exists, as a patch's name gains its extension.
TEST (MainWindowCommands, ScreenshotNamesGainTheirExtension)
{
    tep::test::TemporaryFolder folder;
    WindowRig rig;
    auto& window = rig.open();
    auto& dialogs = rig.files().getDialogs();
    juce::File answer;
    juce::String asked;
    dialogs.chooseFile = [&] (const juce::String& title, const juce::File&, const juce::String& pattern, bool forSaving,
                              std::function<void (const juce::File&)> chosen) {
        asked = title + " " + pattern + (forSaving ? " (save)" : " (open)");
        chosen (answer);
    };
    juce::StringArray replaceQuestions;
    bool replace = false;
    dialogs.askToReplace = [&] (const juce::File& file, std::function<void (bool)> reply) {
        replaceQuestions.add (file.getFileName());
        reply (replace);
    };
    // True when the file loads as an image, which the plain-text files written here never do.
    const auto pictureIn = [] (const juce::File& file) { return juce::ImageFileFormat::loadFrom (file).isValid(); };

    answer = folder.file ("shot");
    ASSERT_TRUE (press (window, '4', ctrl));
    // The save waits for the chooser answer, so the test pumps messages until "shot.png" appears.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return folder.file ("shot.png").existsAsFile(); }));
    EXPECT_EQ (asked, "Save screenshot *.png (save)");
    EXPECT_TRUE (pictureIn (folder.file ("shot.png")));
    EXPECT_FALSE (folder.file ("shot").exists());
    EXPECT_TRUE (replaceQuestions.isEmpty());

    // The name with its extension exists: kept unless the user agrees to replace it.
    const auto older = folder.write ("older.png", "an older file");
    answer = folder.file ("older");
    ASSERT_TRUE (press (window, '4', ctrl));
    EXPECT_TRUE (tep::test::deliverPendingMessages());
    // The existing "older.png" triggers one question; the answer "no" keeps its text.
    EXPECT_EQ (replaceQuestions, juce::StringArray ("older.png"));
    EXPECT_EQ (older.loadFileAsString(), "an older file");
    replace = true;
    ASSERT_TRUE (press (window, '4', ctrl));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return pictureIn (older); }));
    // Agreeing replaces "older.png" with a picture, and no file without the extension is made.
    EXPECT_FALSE (folder.file ("older").exists());

    // A name that has it is taken as it is; a cancelled chooser writes nothing.
    answer = folder.file ("plain.png");
    ASSERT_TRUE (press (window, '4', ctrl));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return pictureIn (folder.file ("plain.png")); }));
    EXPECT_FALSE (folder.file ("plain.png.png").exists());
    // An empty chosen file cancels the save.
    answer = juce::File();
    ASSERT_TRUE (press (window, '4', ctrl));
    EXPECT_TRUE (tep::test::deliverPendingMessages());
    // Three files remain: "shot.png", "older.png" and "plain.png".
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
}

// 'RanC' gives the four look-and-feel instances new colours and tells the window's components.
TEST (MainWindowCommands, RandomColoursRecolourTheFourInstancesAndRepaint)
{
    using tep::common::LookAndFeel;
    // The colour schemes before the test, so they can be put back at the end for the tests that
    // follow.
    std::vector<std::pair<LookAndFeel*, juce::LookAndFeel_V4::ColourScheme>> saved;
    for (auto* lookAndFeel : { &tep::common::getMainLookAndFeel(), &tep::common::getLookAndFeelInstance(),
                               &tep::common::getModulationLookAndFeel(), &tep::common::getUnitLookAndFeel() })
        saved.emplace_back (lookAndFeel, lookAndFeel->getCurrentColourScheme());

    struct Probe : juce::Component
    {
        void lookAndFeelChanged() override { ++changes; }
        int changes = 0;
    };

    {
        WindowRig rig;
        auto& window = rig.open();
        Probe probe;
        window.getContentComponent()->addAndMakeVisible (probe);

        EXPECT_TRUE (press (window, 'f', ctrl | shift | alt));
        for (auto& [lookAndFeel, scheme] : saved)
        {
            // Either the window background or the default text colour must differ from its saved
            // value for the instance to count as recoloured.
            const auto ids = { juce::LookAndFeel_V4::ColourScheme::windowBackground, juce::LookAndFeel_V4::ColourScheme::defaultText };
            bool differs = false;
            for (const auto id : ids)
                differs = differs || lookAndFeel->getCurrentColourScheme().getUIColour (id) != scheme.getUIColour (id);
            EXPECT_TRUE (differs);
        }
        // The probe added to the content counts look-and-feel change calls, so a positive count
        // shows the window told its components.
        EXPECT_GT (probe.changes, 0);
        window.getContentComponent()->removeChildComponent (&probe);
    }

    // Puts each instance's scheme back, since these instances outlive the window.
    for (auto& [lookAndFeel, scheme] : saved)
        lookAndFeel->setColourScheme (scheme);
}

} // namespace
} // namespace app

namespace app
{
namespace
{

// 'Rand' randomises the control under the pointer and nothing elsewhere.
TEST (MainWindowCommandsWithPointer, RandomizeActsOnTheControlUnderThePointer)
{
    WindowRig rig;
    auto& window = rig.open();
    window.setBounds (40, 40, 1000, 700);
    ASSERT_TRUE (tep::test::deliverPendingMessages());

    // A slider inside a host component, whose log records each randomisation.
    tep::test::ValueSliderHost slider (tep::Slider::horizontalSettings);
    auto& content = *window.getContentComponent();
    content.addAndMakeVisible (slider.host);
    slider.host.setTopLeftPosition (100, 100);
    ASSERT_TRUE (tep::test::deliverPendingMessages());

    // Sets the desktop pointer and sends a mouse move through the window's peer, so the window
    // knows which component is under the pointer.
    const auto moveTo = [&window] (juce::Point<int> at) {
        juce::Desktop::setMousePosition (window.localPointToGlobal (at));
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), {},
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        tep::test::deliverPendingMessages();
    };

    // The pointer is at the slider's centre, so R randomises it once.
    moveTo (window.getLocalPoint (slider.slider.get(), slider.slider->getLocalBounds().getCentre()));
    EXPECT_TRUE (press (window, 'r'));
    EXPECT_EQ (slider.log.count ("randomized"), 1);

    // Beside the slider, on its host, and over the status bar: nothing.
    for (const auto at : { window.getLocalPoint (&slider.host, juce::Point<int> (5, 5)), juce::Point<int> (500, window.getHeight() - 20) })
    {
        moveTo (at);
        EXPECT_TRUE (press (window, 'r'));
        EXPECT_EQ (slider.log.count ("randomized"), 1);
    }

    content.removeChildComponent (&slider.host);
    // Removes the slider and moves the pointer to the desktop corner, so nothing from this test
    // stays under the pointer.
    juce::Desktop::setMousePosition ({ 1, 1 });
}

} // namespace
} // namespace app
