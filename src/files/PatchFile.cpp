/*
 * Turns patch bytes or a patch file into a value tree and reports any failure as a text for the
 * user. readPatchFile reads the file through readRegularFile, which stops at maxPatchFileSize, and
 * hands the bytes to readPatchText, which parses the XML. checkPatchLimits works on a tree that
 * has already been read.
 */
#include "files/PatchFile.h"

#include "engine/XmlText.h"
#include "files/RegularFile.h"

namespace tep::common
{

namespace
{
const char* const tooLargeText = "File is too large to be a patch";
const char* const notXmlText = "File is corrupted: not valid XML";
const char* const unreadableText = "Could not read file";
} // namespace

// Goes through the sections in the order listed and returns at the first one that is over its
// limit. A missing section is an invalid tree with no children, so it passes. For example, 65
// units gives "This patch has 65 units; at most 64 can be loaded."
std::optional<juce::String> checkPatchLimits (const juce::ValueTree& patch)
{
    const struct
    {
        const char* section;
        int limit;
        const char* things;
    } limits[] = { { "units", maxPatchUnits, "units" }, { "modulations", maxPatchSources, "modulation sources" } };

    for (const auto& limit : limits)
        if (const auto count = patch.getChildWithName (limit.section).getNumChildren(); count > limit.limit)
            return "This patch has " + juce::String (count) + " " + limit.things + "; at most " + juce::String (limit.limit)
                 + " can be loaded.";

    return std::nullopt;
}

std::optional<juce::String> readPatchText (const void* data, size_t numBytes, juce::ValueTree& tree)
{
    // The size is checked here as well, because bytes can arrive without going through
    // readRegularFile.
    if (numBytes > (size_t) maxPatchFileSize)
        return juce::String (tooLargeText);

    const auto xml = readXmlText (data, numBytes);
    if (xml == nullptr)
        return juce::String (notXmlText);

    // The tree is assigned only after the XML has parsed, so a failure leaves the caller's tree as
    // it was.
    tree = juce::ValueTree::fromXml (*xml);
    return std::nullopt;
}

std::optional<juce::String> readPatchFile (const juce::File& file, juce::ValueTree& tree)
{
    juce::MemoryBlock bytes;
    switch (readRegularFile (file, maxPatchFileSize, bytes))
    {
        case FileReadResult::tooLarge:
            return juce::String (tooLargeText);
        case FileReadResult::unreadable:
            return juce::String (unreadableText);
        case FileReadResult::read:
            break;
    }

    return readPatchText (bytes.getData(), bytes.getSize(), tree);
}

} // namespace tep::common
