/*
 * Builds the library tree by walking folders recursively. scanFolder starts a new set of resolved
 * paths, and one scan shares that set through its whole recursion. scan adds each ".teptools" file
 * as a leaf and goes into each subfolder one level deeper. The walk is bounded by maxDepth and by
 * refusing any folder whose real path was already visited. Calling scanFolder again on the same
 * entry merges into what earlier calls added.
 */
#include "files/PatchLibraryManager.h"

#include "files/FileManager.h"

#include <climits>
#include <cstdlib>

namespace tep::common
{

namespace
{

// The folder's path with every link resolved; empty when it cannot be resolved.
std::string realPath (const juce::File& folder)
{
    // realpath writes at most PATH_MAX bytes, including the terminator, into this buffer.
    char buffer[PATH_MAX];
    if (::realpath (folder.getFullPathName().toRawUTF8(), buffer) == nullptr)
        return {};
    return buffer;
}

} // namespace

void PatchLibraryManager::scanFolder (const juce::File& folder, Entry& entry)
{
    std::unordered_set<std::string> visited;
    scan (folder, entry, 0, visited);
}

void PatchLibraryManager::scan (const juce::File& folder, Entry& entry, int depth,
                                std::unordered_set<std::string>& visited)
{
    if (depth > maxDepth || ! folder.isDirectory())
        return;

    const auto real = realPath (folder);
    // A folder whose path cannot be resolved is skipped. insert reports false when the real path
    // was seen already, for example a link that points back to a parent, and that folder is then
    // skipped.
    if (real.empty() || ! visited.insert (real).second)
        return;

    const auto extension = juce::String (".") + patchFileExtension;

    for (const auto& item : juce::RangedDirectoryIterator (folder, false, "*",
                                                             juce::File::findFilesAndDirectories))
    {
        const auto& child = item.getFile();
        const auto name = child.getFileName();
        if (item.isHidden() || name.startsWithChar ('.'))
            continue;

        if (item.isDirectory())
        {
            // The name may already be present from an earlier scanFolder call, or as a name that
            // NaturalLess counts as equal. The folder is then merged into that entry, and the
            // entry stays even when the folder holds nothing.
            const auto existing = entry.children.find (name);
            if (existing != entry.children.end())
            {
                scan (child, existing->second, depth + 1, visited);
            }
            else
            {
                Entry sub;
                scan (child, sub, depth + 1, visited);
                // A folder that is new here is kept only when its scan found a patch file
                // somewhere below it.
                if (! sub.children.empty())
                    entry.children.emplace (name, std::move (sub));
            }
        }
        else if (child.getFileExtension() == extension)
        {
            // A file of the same name replaces the earlier entry. Clearing children turns an entry
            // that was a folder into a leaf.
            auto& leaf = entry.children[name];
            leaf.file = child.getFullPathName();
            leaf.children.clear();
        }
    }
}

} // namespace tep::common
