#pragma once

#include <juce_core/juce_core.h>

namespace tep::common
{

// What readRegularFile found.
enum class FileReadResult
{
    read,
    // Missing, not a regular file (a folder, a FIFO, a device, a socket), unopenable, or shorter
    // than its size said.
    unreadable,
    // Larger than the limit given; nothing was read.
    tooLarge
};

// Reads the whole file into destination (replacing what it held) when it is a regular file of at
// most maxSize bytes. It never waits on the file: the path is opened without blocking and looked
// at through the open descriptor, so a FIFO or device put in a file's place is refused at once,
// where an ordinary open would wait for a writer forever. Any thread.
FileReadResult readRegularFile (const juce::File& file, juce::int64 maxSize, juce::MemoryBlock& destination);

} // namespace tep::common
