#pragma once

#include "files/FileManager.h"
#include "ui/FileBrowser.h"

namespace tep::common
{

// The toolbar's patch browser: shows the current patch (" *" while it has unsaved changes), steps
// through the patches of its folder and offers the recent ones; a choice loads the patch. The
// file manager outlives it. Message thread only.
class PatchBrowser : public FileBrowser,
                     private FileManager::Listener
{
public:
    explicit PatchBrowser (FileManager& fileManager);
    ~PatchBrowser() override;

private:
    void currentFileChanged (const juce::File& newFile) override;
    void documentModifiedChanged (bool isModified) override;

    FileManager& fileManager;
};

} // namespace tep::common
