/*
 * Connects a file browser to the file manager. Choosing a file loads it through the manager, and
 * the manager's notifications keep the shown file and the modified mark up to date.
 */
#include "ui/PatchBrowser.h"

namespace tep::common
{

PatchBrowser::PatchBrowser (FileManager& manager)
    : FileBrowser (juce::String ("*.") + patchFileExtension,
                   [&manager] (const juce::File& file) { manager.loadStateFromFile (file); },
                   // Only read by the browser's menu.
                   const_cast<juce::RecentlyOpenedFilesList*> (&manager.getRecentFiles())),
      fileManager (manager)
{
    setTooltip ("Show patch browser");
    // The browser listens from construction on and stops in the destructor, so the manager must
    // outlive it.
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

} // namespace tep::common
