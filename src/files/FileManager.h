#pragma once

#include <juce_core/juce_core.h>

namespace tep::common
{

// The program's patch files. So far it only keeps the current patch file, which units hand to
// their processors (a unit may refer to files next to the patch). Message thread.
class FileManager
{
public:
    FileManager() = default;
    FileManager (const FileManager&) = delete;
    FileManager& operator= (const FileManager&) = delete;

    // No file for a patch that was never saved or loaded.
    const juce::File& getCurrentFile() const noexcept { return currentFile; }
    void setCurrentFile (const juce::File& file) { currentFile = file; }

private:
    juce::File currentFile;
};

} // namespace tep::common
