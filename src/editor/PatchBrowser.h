#pragma once

#include "files/FileManager.h"
#include "files/PatchLibraryManager.h"
#include "ui/FileBrowser.h"

namespace tep::common
{

// The toolbar's patch chooser: a file browser that follows the file manager's current file and
// unsaved changes, loads what is chosen through the file manager, and adds to its menu the factory
// and user patch libraries merged into one tree. Message thread only.
class PatchBrowser : public tep::FileBrowser,
                     public FileManager::Listener
{
public:
    // The pair of library folders one level of the menu stands for.
    struct MultiPath
    {
        juce::File factoryFolder;
        juce::File userFolder;
    };

    explicit PatchBrowser (FileManager& fileManager);
    ~PatchBrowser() override;

    void populatePopupMenu (juce::PopupMenu& menu) override;

    void currentFileChanged (const juce::File& newFile) override;
    void documentModifiedChanged (bool isModified) override;

    void addPatchLibraryItems (juce::PopupMenu& menu, const PatchLibraryManager::Entry& entry, const MultiPath& paths);

    // "Patch library": makes the user folder and opens it (its nearest existing parent when it
    // cannot be made).
    static void openUserLibrary();

private:
    FileManager& fileManager;
};

} // namespace tep::common
