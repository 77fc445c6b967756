#pragma once

#include <juce_core/juce_core.h>

namespace tep::common
{

// Moves the file to the desktop's Trash through GIO, which also writes the trash info file that
// lets the file manager restore it. Returns whether the file went. GLib reads XDG_DATA_HOME once,
// at its first use. Message thread.
bool moveFileToTrash (const juce::File& file);

// Renames the file to the target in one step that fails when the target already exists (JUCE's
// moveFileTo deletes an existing target first). Falls back to a hard link and unlink on file
// systems that cannot rename exclusively. Returns whether the file was renamed.
bool renameFileExclusively (const juce::File& source, const juce::File& target);

} // namespace tep::common
