#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace tep::common
{

// Patch files are read whole into memory: a larger file is refused before it is read.
inline constexpr juce::int64 maxPatchFileSize = (juce::int64) 64 * 1024 * 1024;

// The patch tree in the bytes of a patch file. On failure the tree is left alone and the text
// says why: "File is too large to be a patch" or "File is corrupted: not valid XML".
std::optional<juce::String> readPatchText (const void* data, size_t numBytes, juce::ValueTree& tree);

// The same from a file, also "Could not read file" when it is not a regular file or cannot be
// read whole. Never waits on the file (see readRegularFile). Message thread.
std::optional<juce::String> readPatchFile (const juce::File& file, juce::ValueTree& tree);

} // namespace tep::common
