/*
 * Exercises FileBrowser, a bar with previous and next arrows around a file-name label, against a
 * temporary folder of patch files. PatchFolder builds and removes the folder. BrowserHost owns the
 * browser and records each file name the browser hands to its owner callback. describe and
 * findItem read the popup menu the browser fills. The tests check that the browser reports choices
 * but keeps its own current file, so every arrow, menu item and click shows up only in
 * BrowserHost::chosen. The pointer tests rely on the 200 x 25 size that BrowserHost sets.
 */
#include <gtest/gtest.h>

#include "resources/Resources.h"
#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "ui/DesktopOpener.h"
#include "ui/FileBrowser.h"

#include <vector>

namespace tep
{
namespace
{

using test::DesktopMouse;
using R = juce::Rectangle<int>;

// A temporary folder of patches "a 1", "A 2", "a 10" and a hidden one, a text file and a folder
// whose name matches the patches' pattern; removed with the object.
struct PatchFolder
{
    PatchFolder()
    {
        // The member initialiser has already chosen the temporary path, so the folder can be
        // created here before anything is written into it.
        folder.createDirectory();
        // The names are written out of sorted order, so any order the browser reports comes from
        // its own sorting.
        for (const auto* name : { "a 10.tep", "A 2.tep", ".hidden.tep", "a 1.tep", "notes.txt" })
            folder.getChildFile (name).replaceWithText ("x");
        // A folder whose name matches "*.tep" lets the tests show that folders never appear among
        // the siblings.
        folder.getChildFile ("more.tep").createDirectory();
    }

    // Recursive deletion also removes the "more.tep" folder and any file a test deleted or left
    // behind.
    ~PatchFolder() { folder.deleteRecursively(); }

    // Gives a child path whether or not the file exists, so tests can also name files such as
    // "gone.tep" that were never created.
    juce::File operator[] (const char* name) const { return folder.getChildFile (name); }

    juce::File folder = juce::File::createTempFile ("browser");
};

// The browser with its choices recorded.
struct BrowserHost
{
    // The callback stores only file names, so tests compare names rather than full paths; chosen
    // is declared before browser, so it exists before the browser can call back.
    explicit BrowserHost (juce::RecentlyOpenedFilesList* recent = nullptr, const juce::String& wildcard = "*.tep")
        : browser (wildcard, [this] (const juce::File& f) { chosen.push_back (f.getFileName()); }, recent)
    {
        // At 200 x 25 the pointer tests hit the previous arrow at x 12, the next arrow at x 187
        // and the name at x 100.
        browser.setSize (200, 25);
    }

    juce::StringArray siblingNames() const
    {
        juce::StringArray names;
        // Reduces the browser's sibling files to their names, so a whole listing can be compared
        // against one StringArray.
        for (const auto& f : browser.getSiblings())
            names.add (f.getFileName());
        return names;
    }

    std::vector<juce::String> chosen;
    FileBrowser browser;
};

// One line per menu entry: "[header] text", "---", "text", "[x] text" (ticked), with " |" for a
// column break after it.
std::vector<juce::String> describe (const juce::PopupMenu& menu)
{
    std::vector<juce::String> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators are checked first, then section headers, and only plain items get the tick
        // prefix, so a ticked header would still read "[header]".
        juce::String line = item.isSeparator ? "---" : item.isSectionHeader ? "[header] " + item.text
                                                   : (item.isTicked ? "[x] " : "") + item.text;
        if (item.shouldBreakAfter)
            line << " |";
        lines.push_back (line);
    }
    return lines;
}

// Returns the first entry with that exact text, or nullptr when there is none; callers dereference
// the result directly, so the entry is expected to exist.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

TEST (FileBrowser, ListsTheFolderInNaturalOrderAndStepsThroughIt)
{
    PatchFolder folder;
    BrowserHost h;
    h.browser.setFile (folder["A 2.tep"], {});

    // The order is natural and ignores case: the hidden file comes first, "A 2" sits between "a 1"
    // and "a 10" because numbers compare by value, and the "more.tep" folder is left out.
    EXPECT_EQ (h.siblingNames(), (juce::StringArray { ".hidden.tep", "a 1.tep", "A 2.tep", "a 10.tep" }));
    EXPECT_EQ (h.browser.getLabel().getText(), "A 2.tep");
    EXPECT_EQ (h.browser.getLabel().getFont().getTypefaceStyle(), Resources::regularTypeface()->getStyle());
    EXPECT_EQ (h.browser.getLabel().getFont().getHeight(), 14.0f);
    // With empty extra text the tooltip ends right after the backquoted path.
    EXPECT_EQ (h.browser.getTooltip(), "*File*    _`" + folder["A 2.tep"].getFullPathName() + "`_");
    EXPECT_EQ (h.browser.getPreviousButton().getTooltip(), "Open previous in directory");
    EXPECT_EQ (h.browser.getNextButton().getTooltip(), "Open next in directory");

    h.browser.setFile (folder["A 2.tep"], "48 kHz, 2 channels");
    // Non-empty extra text follows the path after a single space.
    EXPECT_EQ (h.browser.getTooltip(), "*File*    _`" + folder["A 2.tep"].getFullPathName() + "`_ 48 kHz, 2 channels");

    struct Case
    {
        const char* current;
        bool previous, next;
    };
    // The first sibling has no previous, the last has no next, and "notes.txt" fails the "*.tep"
    // pattern, so it has no siblings and both arrows are disabled.
    for (const auto& c : { Case { "A 2.tep", true, true }, Case { ".hidden.tep", false, true },
                           Case { "a 10.tep", true, false }, Case { "notes.txt", false, false } })
    {
        h.browser.setFile (folder[c.current], {});
        EXPECT_EQ (h.browser.getPreviousButton().isEnabled(), c.previous) << c.current;
        EXPECT_EQ (h.browser.getNextButton().isEnabled(), c.next) << c.current;
    }

    SCOPED_TRACE ("patterns separated by ; or , match without regard to case");
    BrowserHost several (nullptr, "*.TEP; *.txt");
    several.browser.setFile (folder["notes.txt"], {});
    // The upper-case "*.TEP" still matches the lower-case ".tep" files, the space after ";" is
    // ignored, and the folder is still left out.
    EXPECT_EQ (several.siblingNames(), (juce::StringArray { ".hidden.tep", "a 1.tep", "A 2.tep", "a 10.tep", "notes.txt" }));
}

TEST (FileBrowser, MissingFilesAndFoldersShowUntitled)
{
    PatchFolder folder;
    // An empty File, a file that does not exist, a matching folder and the patch folder itself
    // must all reset the browser.
    for (const auto& file : { juce::File(), folder["gone.tep"], folder["more.tep"], folder.folder })
    {
        BrowserHost h;
        // Setting a real file first shows that each of these cases clears earlier state rather
        // than just keeping the defaults.
        h.browser.setFile (folder["A 2.tep"], "extra");
        h.browser.setFile (file, "extra");
        EXPECT_EQ (h.browser.getLabel().getText(), "(untitled)") << file.getFullPathName();
        EXPECT_EQ (h.browser.getLabel().getFont().getTypefaceStyle(), Resources::italicTypeface()->getStyle());
        EXPECT_TRUE (h.browser.getTooltip().isEmpty());
        EXPECT_TRUE (h.browser.getSiblings().isEmpty());
        EXPECT_FALSE (h.browser.getPreviousButton().isEnabled());
        EXPECT_FALSE (h.browser.getNextButton().isEnabled());
        juce::PopupMenu menu;
        h.browser.populatePopupMenu (menu);
        // With no current file the browser adds no entries at all, not even the "Same directory"
        // item.
        EXPECT_EQ (menu.getNumItems(), 0);
    }
}

TEST (FileBrowser, ModifiedMarkAndLayout)
{
    PatchFolder folder;
    BrowserHost h;
    h.browser.setFile (folder["A 2.tep"], {});
    h.browser.setModified (true);
    EXPECT_EQ (h.browser.getLabel().getText(), "A 2.tep *");
    // The label is enabled only while the mark is shown, so its enabled state follows the modified
    // flag.
    EXPECT_TRUE (h.browser.getLabel().isEnabled());
    h.browser.setModified (false);
    EXPECT_EQ (h.browser.getLabel().getText(), "A 2.tep");
    EXPECT_FALSE (h.browser.getLabel().isEnabled());
    h.browser.setModified (true);
    h.browser.setFile (folder["a 1.tep"], {});
    EXPECT_EQ (h.browser.getLabel().getText(), "a 1.tep") << "a new file drops the mark";

    struct Case
    {
        int width;
        R previous, next, label;
    };
    // The expected numbers match 17 x 17 buttons centred in end strips of up to 25 pixels, with
    // the left strip taken first. At width 30 the right strip spans 25 to 30, so the next button
    // centres on 27.5 and starts at 19. At width 10 the left strip takes all 10 pixels, so the
    // previous button starts at 5 - 8.5 = -3.
    for (const auto& c : { Case { 200, { 4, 4, 17, 17 }, { 179, 4, 17, 17 }, { 25, 0, 150, 25 } },
                           Case { 30, { 4, 4, 17, 17 }, { 19, 4, 17, 17 }, { 25, 0, 0, 25 } },
                           Case { 10, { -3, 4, 17, 17 }, { 2, 4, 17, 17 }, { 10, 0, 0, 25 } } })
    {
        h.browser.setSize (c.width, 25);
        EXPECT_EQ (h.browser.getPreviousButton().getBounds(), c.previous) << c.width;
        EXPECT_EQ (h.browser.getNextButton().getBounds(), c.next) << c.width;
        EXPECT_EQ (h.browser.getLabel().getBounds(), c.label) << c.width;
    }

    bool self = true, children = true;
    h.browser.getLabel().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self) << "clicks on the name reach the browser";
}

TEST (FileBrowser, MenuListsRecentFilesThenTheFolder)
{
    PatchFolder folder;
    juce::RecentlyOpenedFilesList recent;
    BrowserHost h (&recent);

    SCOPED_TRACE ("an empty recent list adds nothing");
    h.browser.setFile (folder["A 2.tep"], {});
    juce::PopupMenu menu;
    h.browser.populatePopupMenu (menu);
    // "Same directory" is a plain item rather than a header, and the current file is ticked among
    // the siblings.
    const std::vector<juce::String> folderPart { "Same directory", "---", ".hidden.tep", "a 1.tep", "[x] A 2.tep", "a 10.tep" };
    EXPECT_EQ (describe (menu), folderPart);

    SCOPED_TRACE ("three recent files of which one was deleted");
    // The list keeps the last added first.
    recent.addFile (folder["a 1.tep"]);
    recent.addFile (folder["gone.tep"]);
    recent.addFile (folder["A 2.tep"]);
    // The list still holds the deleted file, so leaving "gone.tep" out of the menu is the
    // browser's own filtering.
    ASSERT_EQ (recent.getNumFiles(), 3);
    juce::PopupMenu withRecent;
    h.browser.populatePopupMenu (withRecent);
    // The most recent file comes first and is ticked because it is current, and a column break
    // follows the last recent entry that still exists.
    auto expected = std::vector<juce::String> { "[header] Recent files", "---", "[x] A 2.tep", "a 1.tep |" };
    expected.insert (expected.end(), folderPart.begin(), folderPart.end());
    EXPECT_EQ (describe (withRecent), expected);

    SCOPED_TRACE ("the items hand their files to the owner; the browser opens nothing");
    findItem (withRecent, "a 1.tep")->action();
    findItem (withRecent, "a 10.tep")->action();
    EXPECT_EQ (h.chosen, (std::vector<juce::String> { "a 1.tep", "a 10.tep" }));
    // Choosing entries does not move the browser to them; only the owner's callback sees the
    // choice.
    EXPECT_EQ (h.browser.getFile(), folder["A 2.tep"]);

    SCOPED_TRACE ("\"Same directory\" opens the folder through the desktop's opener");
    std::vector<juce::StringArray> launched;
    {
        // The launcher is replaced only within this block; returning true reports a successful
        // launch without starting anything.
        ScopedDesktopLauncher launcher ([&launched] (const juce::StringArray& arguments) {
            launched.push_back (arguments);
            return true;
        });
        findItem (withRecent, "Same directory")->action();
    }
    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched[0], (juce::StringArray { "xdg-open", folder.folder.getFullPathName() }));

    SCOPED_TRACE ("an item chosen after the browser went does nothing");
    auto gone = std::make_unique<BrowserHost>();
    gone->browser.setFile (folder["A 2.tep"], {});
    juce::PopupMenu late;
    gone->browser.populatePopupMenu (late);
    // The std::function is copied out so that it outlives both the menu and the browser.
    const auto action = findItem (late, "a 1.tep")->action;
    gone.reset();
    // The action must return without touching the destroyed host; nothing is checked beyond that.
    action();
}

TEST (FileBrowserWithPointer, ArrowsOpenTheNeighboursThatStillExist)
{
    PatchFolder folder;
    BrowserHost h;
    h.browser.setFile (folder["A 2.tep"], {});
    DesktopMouse mouse (h.browser);

    mouse.click ({ 187, 12 });
    mouse.click ({ 12, 12 });
    EXPECT_EQ (h.chosen, (std::vector<juce::String> { "a 10.tep", "a 1.tep" }));
    // Both clicks report a neighbour, yet the current file stays where setFile put it.
    EXPECT_EQ (h.browser.getFile(), folder["A 2.tep"]) << "the owner decides what becomes current";

    SCOPED_TRACE ("a neighbour deleted since setFile is not opened");
    // The file is deleted after setFile has listed it, so the arrow has to check at click time
    // whether the neighbour still exists.
    folder["a 10.tep"].deleteFile();
    h.chosen.clear();
    mouse.click ({ 187, 12 });
    EXPECT_TRUE (h.chosen.empty());

    SCOPED_TRACE ("a click on the name opens the menu");
    mouse.click ({ 100, 12 });
    // dismissAllActiveMenus returns true only if a menu was open, which proves the click opened
    // one.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Pending messages are delivered so the dismissal completes before the test checks that
    // nothing was chosen.
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_TRUE (h.chosen.empty());
}

TEST (FileBrowserWithPointer, OutlineBrightensUnderThePointer)
{
    BrowserHost h;
    h.browser.setColour (juce::ComboBox::outlineColourId, juce::Colours::white);
    DesktopMouse mouse (h.browser);
    // Row 0 at x 100 lies on the top edge of the outline, away from both arrows.
    const auto outlineAlpha = [&] { return test::paintComponent (h.browser).getPixelAt (100, 0).getAlpha(); };

    mouse.moveAway();
    EXPECT_NEAR (outlineAlpha(), 0x33, 2);
    mouse.moveTo ({ 100, 12 });
    EXPECT_NEAR (outlineAlpha(), 0xcc, 2);
    // Pressing opens the menu, yet the outline stays bright while the button is held.
    mouse.press ({ 100, 12 });
    EXPECT_NEAR (outlineAlpha(), 0xcc, 2);
    mouse.release();
    juce::PopupMenu::dismissAllActiveMenus();
    // The loop runs until no menu remains to dismiss, so no open menu outlives the test.
    EXPECT_TRUE (test::runMessageLoopUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }));
}

} // namespace
} // namespace tep
