/*
 * Puts the patch chooser on top of the generic file browser, with patch files as its filter and
 * the file manager's recent files as its history. The menu is rebuilt each time it is populated:
 * the browser's own items come first, then a new column with the "Patch library" entry and the
 * factory and user folders scanned into one tree. Loads from the browser and from library items go
 * through a weak reference to the file manager, so a choice made after it is gone does nothing.
 */
#include "editor/PatchBrowser.h"

#include "ui/DesktopOpener.h"

namespace tep::common
{

// The load callback holds a weak reference rather than the manager itself, so it turns into a
// no-op once the file manager is destroyed.
PatchBrowser::PatchBrowser (FileManager& fileManagerToUse)
    : FileBrowser (juce::String ("*.") + patchFileExtension,
                   [manager = juce::WeakReference<FileManager> (&fileManagerToUse)] (const juce::File& file)
                   {
                       if (manager != nullptr)
                           manager->loadStateFromFile (file);
                   },
                   &fileManagerToUse.getRecentFiles()),
      fileManager (fileManagerToUse)
{
    // Registered here and removed in the destructor, so current-file and modified notifications
    // reach the browser only while it exists.
    fileManager.addListener (this);
}

PatchBrowser::~PatchBrowser()
{
    fileManager.removeListener (this);
}

void PatchBrowser::currentFileChanged (const juce::File& newFile)
{
    setFile (newFile, {});
}

void PatchBrowser::documentModifiedChanged (bool isModified)
{
    setModified (isModified);
}

void PatchBrowser::populatePopupMenu (juce::PopupMenu& menu)
{
    FileBrowser::populatePopupMenu (menu);

    const MultiPath roots { FileManager::getFactoryPatchFolder(), FileManager::getUserPatchFolder() };
    PatchLibraryManager::Entry root;
    // Both folders are scanned into the same root, so the user tree adds to the factory tree
    // rather than replacing it.
    PatchLibraryManager::scanFolder (roots.factoryFolder, root);
    PatchLibraryManager::scanFolder (roots.userFolder, root);

    // Walking the iterator to the end is how the last existing item is found; flagging it to break
    // after starts the library in a column of its own.
    if (menu.getNumItems() > 0)
    {
        // The library opens a column of its own.
        juce::PopupMenu::MenuItemIterator it (menu);
        juce::PopupMenu::Item* last = nullptr;
        while (it.next())
            last = &it.getItem();
        if (last != nullptr)
            last->shouldBreakAfter = true;
    }

    menu.addItem (juce::translate ("Patch library"), [] { openUserLibrary(); });
    menu.addSeparator();

    // With both folders empty, a disabled "(empty)" item stands in for the tree.
    if (! root.children.empty())
        addPatchLibraryItems (menu, root, roots);
    else
        menu.addItem ("(empty)", false, false, nullptr);
}

void PatchBrowser::addPatchLibraryItems (juce::PopupMenu& menu, const PatchLibraryManager::Entry& entry,
                                         const MultiPath& paths)
{
    // Linux names are case-sensitive: ticks compare exact paths.
    const auto current = fileManager.getCurrentFile();
    const juce::WeakReference<FileManager> manager (&fileManager);

    for (const auto& [name, child] : entry.children)
    {
        if (! child.children.empty())
        {
            // Each submenu level tracks the same relative folder in both roots, so a folder found
            // in only one of them still gets a pair of paths.
            const MultiPath sub { paths.factoryFolder.getChildFile (name), paths.userFolder.getChildFile (name) };
            juce::PopupMenu subMenu;
            addPatchLibraryItems (subMenu, child, sub);
            // A submenu is ticked when the current patch lies anywhere inside either of its two
            // folders.
            const auto inside = current.isAChildOf (sub.factoryFolder) || current.isAChildOf (sub.userFolder);
            menu.addSubMenu (name, subMenu, true, nullptr, inside);
        }
        else
        {
            const juce::File file (child.file);
            menu.addItem (name, true, file.getFullPathName() == current.getFullPathName(), [manager, file]
                          {
                              if (manager != nullptr)
                                  manager->loadStateFromFile (file);
                          });
        }
    }
}

void PatchBrowser::openUserLibrary()
{
    auto folder = FileManager::getUserPatchFolder();
    folder.createDirectory();
    // When createDirectory fails, this climbs to the nearest folder that exists; a root is its own
    // parent, which ends the loop.
    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();
    openOnDesktop (folder);
}

} // namespace tep::common
