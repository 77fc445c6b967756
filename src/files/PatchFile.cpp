#include "files/PatchFile.h"

#include "files/XmlText.h"

namespace tep::common
{

namespace
{
const char* const tooLargeText = "File is too large to be a patch";
const char* const notXmlText = "File is corrupted: not valid XML";
const char* const unreadableText = "Could not read file";
} // namespace

std::optional<juce::String> readPatchText (const void* data, size_t numBytes, juce::ValueTree& tree)
{
    if (numBytes > (size_t) maxPatchFileSize)
        return juce::String (tooLargeText);

    const auto xml = readXmlText (data, numBytes);
    if (xml == nullptr)
        return juce::String (notXmlText);

    tree = juce::ValueTree::fromXml (*xml);
    return std::nullopt;
}

std::optional<juce::String> readPatchFile (const juce::File& file, juce::ValueTree& tree)
{
    if (! file.existsAsFile())
        return juce::String (unreadableText);

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return juce::String (unreadableText);

    // Checked on the open stream: the file may have changed since it was looked at.
    const auto size = in.getTotalLength();
    if (size > maxPatchFileSize)
        return juce::String (tooLargeText);
    if (size < 0)
        return juce::String (unreadableText);

    juce::MemoryBlock bytes ((size_t) size);
    if (size > 0 && in.read (bytes.getData(), (int) size) != (int) size)
        return juce::String (unreadableText);

    return readPatchText (bytes.getData(), bytes.getSize(), tree);
}

} // namespace tep::common
