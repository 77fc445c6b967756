/*
 * Tests the popup menu PatchBrowser builds from PatchLibraryManager's merge of the factory and
 * user patch folders. The fixture points XDG_DATA_HOME and XDG_DATA_DIRS at a temporary folder;
 * because members initialise in declaration order, both variables are set before the factory and
 * user folder constants are read from FileManager. describe flattens a menu into one string per
 * item so whole menus compare as string arrays, and menuLines builds a fresh browser each time so
 * the menu reflects the files on disk at that moment. Tests cover the empty placeholder, merging,
 * sorting and filtering, the action that creates and opens the user folder, and following the
 * current file.
 */
#include <gtest/gtest.h>

#include "editor/PatchBrowser.h"
#include "files/FileTestSupport.h"
#include "files/PatchLibraryManager.h"
#include "ui/DesktopOpener.h"

#include <unistd.h>

namespace tep::common
{
namespace
{

// Factory and user libraries in folders of the test's own (through the XDG variables).
class PatchBrowserTest : public ::testing::Test, protected test::FileManagerHarness
{
protected:
    juce::File factoryFile (const juce::String& path) const { return factory.getChildFile (path); }
    juce::File userFile (const juce::String& path) const { return user.getChildFile (path); }

    // Creates missing parent folders and writes a one-character file; returns the file so a call
    // can be assigned or passed on.
    static juce::File put (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("x");
        return f;
    }

    // One line per item: "text", "[x] text" ticked, "(off) text" disabled, "|" after a column break,
    // "---" a separator, sub-menus indented under their item.
    static juce::StringArray describe (const juce::PopupMenu& menu, const juce::String& indent = {})
    {
        juce::StringArray lines;
        // Iterates this level only; sub-menus are described by the recursive call with two more
        // spaces of indent, e.g. "  [x] B.teptools" under "[x] Drones".
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
            {
                lines.add (indent + "---");
                continue;
            }
            auto line = indent + (item.isTicked ? "[x] " : "") + (item.isEnabled ? "" : "(off) ") + item.text
                        + (item.shouldBreakAfter ? " |" : "");
            lines.add (line);
            if (item.subMenu != nullptr)
                lines.addArray (describe (*item.subMenu, indent + "  "));
        }
        return lines;
    }

    // Iterates recursively (second argument true), so items inside sub-menus are found too; the
    // pointer is into the menu and stays valid only while the menu lives.
    juce::PopupMenu::Item* find (juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    juce::StringArray menuLines()
    {
        PatchBrowser browser (*manager);
        juce::PopupMenu menu;
        browser.populatePopupMenu (menu);
        return describe (menu);
    }

    test::TemporaryFolder folder;
    // Declared after folder and before factory and user, so the variables are in place when those
    // two constants are computed.
    test::ScopedEnvironment home { "XDG_DATA_HOME", folder.file ("home").getFullPathName() };
    test::ScopedEnvironment dirs { "XDG_DATA_DIRS", folder.file ("system").getFullPathName() };
    const juce::File factory = FileManager::getFactoryPatchFolder();
    const juce::File user = FileManager::getUserPatchFolder();
};

TEST_F (PatchBrowserTest, EmptyLibrariesShowADisabledPlaceholder)
{
    // Shows the two libraries resolve under the test's own roots, not the real desktop's.
    ASSERT_TRUE (factory.isAChildOf (folder.file ("system")));
    ASSERT_TRUE (user.isAChildOf (folder.file ("home")));

    // Nothing in either library: the heading, a separator and a disabled "(empty)" placeholder.
    EXPECT_EQ (menuLines(), juce::StringArray ({ "Patch library", "---", "(off) (empty)" }));

    // With entries of its own the base ends its last column; folders without patches stay out.
    factoryFile ("Empty/Deeper").createDirectory();
    // A current file outside both libraries gives the browser entries of its own above the library
    // section.
    const auto current = put (folder.file ("elsewhere/mine.teptools"));
    put (folder.file ("elsewhere/other.teptools"));
    manager->setCurrentFile (current);
    const auto lines = menuLines();
    const auto library = lines.indexOf ("Patch library");
    ASSERT_GT (library, 0);
    EXPECT_TRUE (lines[library - 1].endsWith (" |")) << lines.joinIntoString ("\n");
    // Two past the heading skips the separator; Empty/Deeper holds no patch, so the placeholder
    // still shows and nothing follows it.
    EXPECT_EQ (lines[library + 2], "(off) (empty)");
    EXPECT_EQ (lines.size(), library + 3);
}

TEST_F (PatchBrowserTest, MergesSortsAndFiltersBothLibraries)
{
    // Expected below: factory and user Drones merge into one sub-menu, the user's Same.teptools
    // wins over the factory's, names sort without regard to case and by number ("patch 2" before
    // "Patch 10"), and the upper-case extension, the text file, hidden files, hidden folders and
    // folders without patches are all left out.
    put (factoryFile ("Drones/A.teptools"));
    put (userFile ("Drones/B.teptools"));
    put (factoryFile ("Same.teptools"));
    const auto userSame = put (userFile ("Same.teptools"));
    put (userFile ("Patch 10.teptools"));
    put (factoryFile ("patch 2.teptools"));
    put (userFile ("Loud.TEPTOOLS"));
    put (userFile ("notes.txt"));
    put (userFile (".hidden.teptools"));
    put (userFile (".Hidden/C.teptools"));
    userFile ("Only/Empty").createDirectory();

    // A link back to its own folder, and one to the library root: the scan ends.
    put (userFile ("Loop/D.teptools"));
    // "up" points at the library root and "self" at Loop itself; Loop still lists only D.teptools.
    ASSERT_EQ (::symlink ("..", userFile ("Loop/up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (".", userFile ("Loop/self").getFullPathName().toRawUTF8()), 0);

    // The current file ticks both the patch and the folder holding it.
    const auto current = userFile ("Drones/B.teptools");
    manager->setCurrentFile (current);

    auto lines = menuLines();
    // Drops everything above the heading.
    lines.removeRange (0, lines.indexOf ("Patch library")); // the base's own entries
    EXPECT_EQ (lines.joinIntoString ("\n"), juce::StringArray ({ "Patch library", "---",
                                                                 "[x] Drones", "  A.teptools", "  [x] B.teptools",
                                                                 "Loop", "  D.teptools",
                                                                 "patch 2.teptools", "Patch 10.teptools", "Same.teptools" })
                                                .joinIntoString ("\n"));

    // Scanning factory and then user into one root: the user file replaces the factory entry of
    // the same name, and a folder entry carries an empty file path.
    PatchLibraryManager::Entry root;
    PatchLibraryManager::scanFolder (factory, root);
    PatchLibraryManager::scanFolder (user, root);
    EXPECT_EQ (root.children.at ("Same.teptools").file, userSame.getFullPathName());
    EXPECT_EQ (root.children.at ("Drones").file, "");
}

TEST_F (PatchBrowserTest, PatchLibraryMakesTheUserFolderAndOpensIt)
{
    // A folder name a shell would run: it must reach the launcher as one argument.
    test::ScopedEnvironment odd ("XDG_DATA_HOME", folder.file ("$(touch pwned) \"q\" 'x'").getFullPathName());
    // Read after the odd variable is set, so the target lies under the folder with the shell
    // syntax in its name.
    const auto target = FileManager::getUserPatchFolder();
    // Not there yet, so the action itself must create it.
    ASSERT_FALSE (target.exists());

    juce::Array<juce::StringArray> launched;
    // Records each argument list and reports success; nothing is launched.
    ScopedDesktopLauncher launcher ([&] (const juce::StringArray& args) {
        launched.add (args);
        return true;
    });

    PatchBrowser browser (*manager);
    juce::PopupMenu menu;
    browser.populatePopupMenu (menu);
    auto* item = find (menu, "Patch library");
    ASSERT_NE (item, nullptr);
    ASSERT_TRUE (item->action != nullptr);
    // Runs the item's action directly, as choosing it in the menu would.
    item->action();

    EXPECT_TRUE (target.isDirectory());
    ASSERT_EQ (launched.size(), 1);
    // Exactly two arguments, the path unsplit despite its spaces and quotes.
    EXPECT_EQ (launched[0], juce::StringArray ("xdg-open", target.getFullPathName()));
    // No file appeared from the command in the folder name, so no shell ran it.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}

TEST_F (PatchBrowserTest, FollowsTheCurrentFileAndItsChanges)
{
    const auto patch = put (userFile ("Drones/B.teptools"));
    // The browser exists before the current file is set, so getFile must follow the manager's
    // later change rather than a value read at construction.
    PatchBrowser browser (*manager);
    manager->setCurrentFile (patch);
    EXPECT_EQ (browser.getFile(), patch);
}

} // namespace
} // namespace tep::common
