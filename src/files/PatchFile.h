#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace tep::common
{

// Patch files are read whole into memory: a larger file is refused before it is read.
inline constexpr juce::int64 maxPatchFileSize = (juce::int64) 64 * 1024 * 1024;

// How many units and modulation sources a patch may hold: far more than any real patch has, few
// enough that building them stays within reach of the memory a computer has (a comb unit takes
// 17 MB, a play or pitch unit about 110 MB) and within a few seconds of silence.
inline constexpr int maxPatchUnits = 64;
inline constexpr int maxPatchSources = 64;

// The refusal of a patch tree with more units or modulation sources than that, before anything
// is built: "This patch has 65 units; at most 64 can be loaded."
std::optional<juce::String> checkPatchLimits (const juce::ValueTree& patch);

// The refusal of a patch whose building ran out of memory.
inline constexpr const char* notEnoughMemoryText = "There is not enough memory to load this patch.";

// The patch tree in the bytes of a patch file. On failure the tree is left alone and the text
// says why: "File is too large to be a patch" or "File is corrupted: not valid XML".
std::optional<juce::String> readPatchText (const void* data, size_t numBytes, juce::ValueTree& tree);

// The same from a file, also "Could not read file" when it is not a regular file or cannot be
// read whole. Never waits on the file (see readRegularFile). Message thread.
std::optional<juce::String> readPatchFile (const juce::File& file, juce::ValueTree& tree);

} // namespace tep::common
