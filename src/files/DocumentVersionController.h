#pragma once

#include "files/Version.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tep::common
{

// Brings a patch tree written by any version up to the current format before it is loaded:
// refuses a patch that needs a newer program or whose version cannot be read, runs the steps
// from its version on, and stamps the result with the current "version" and "minVersion".
// Message thread (or any single thread); works on a private copy.
class DocumentVersionController
{
public:
    // One conversion step, from trees of version `from` (and older) to version `to`.
    class Converter
    {
    public:
        Converter (const char* fromVersion, const char* toVersion);
        virtual ~Converter() = default;

        // Rewrites the whole patch root, which it may replace by another tree. Returns the error
        // text, nothing on success.
        virtual std::optional<juce::String> performConversion (juce::ValueTree& root) = 0;

        const Version from;
        const Version to;
    };

    using Chain = std::vector<std::unique_ptr<Converter>>;

    // The program's version, written as "version"; a tree without one is taken as current.
    static const char* const currentVersion;
    // Written as "minVersion"; also the default of a tree without one.
    static const char* const minimumVersion;

    static const juce::Identifier versionProperty;
    static const juce::Identifier minVersionProperty;

    // The steps in the order they are tried, made anew for every conversion.
    static Chain makeChain();

    // On success the tree refers to a converted, stamped deep copy; on failure it is untouched and
    // the text says why (a newer patch, an unreadable version, a failing step).
    static std::optional<juce::String> convert (juce::ValueTree& tree);
    static std::optional<juce::String> convert (juce::ValueTree& tree, const Chain& chain);

    // Stamps the tree with the step's `to` version, then runs the step.
    static std::optional<juce::String> applyConverter (Converter& converter, juce::ValueTree& tree);
};

// Calls the visitor on every descendant of the tree (not the tree itself) of the given type, depth
// first in document order. The visitor may change the element, replace its children or remove it;
// every other element is still reached exactly once, and a removed one is not descended into.
void forEachDescendant (const juce::ValueTree& tree, const juce::Identifier& type,
                        const std::function<void (juce::ValueTree&)>& visit);

} // namespace tep::common
