#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <unordered_set>

namespace tep::common
{

// The factory and the user patch libraries read into one tree of folders and patch files.
class PatchLibraryManager
{
public:
    // Natural order ignoring case: "patch 2" before "Patch 10"; names equal this way are one key.
    struct NaturalLess
    {
        bool operator() (const juce::String& a, const juce::String& b) const { return a.compareNatural (b, false) < 0; }
    };

    // A folder (with children, empty file) or a patch file (its full path, no children).
    struct Entry
    {
        juce::String file;
        std::map<juce::String, Entry, NaturalLess> children;
    };

    // Folders below this depth are not read: the guard against endless folder trees.
    static constexpr int maxDepth = 16;

    // Adds the folder's patch files (extension exactly ".teptools") and its folders holding patch
    // files at any depth to the entry, merging folders of the same name; a file replaces one of the
    // same name. Hidden entries are skipped. A folder reached again through a symbolic link is not
    // read twice, so link loops end.
    static void scanFolder (const juce::File& folder, Entry& entry);

private:
    static void scan (const juce::File& folder, Entry& entry, int depth, std::unordered_set<std::string>& visited);
};

} // namespace tep::common
