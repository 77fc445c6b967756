/*
 * Brings a patch tree to the current version. convert reads the tree's version and minimum version
 * and returns a message instead of converting when it cannot read the tree. Otherwise it runs, on
 * a copy, each converter of the chain whose source version the tree has not passed, re-reading the
 * version after each one, and stamps the current and minimum versions at the end. The caller's
 * tree is replaced only when every step succeeded. forEachDescendant visits the descendants of one
 * type while the visitor may change the tree.
 */
#include "files/DocumentVersionController.h"

#include "files/PatchConverters.h"

namespace tep::common
{

const char* const DocumentVersionController::currentVersion = TEP_APP_VERSION;
const char* const DocumentVersionController::minimumVersion = "0.9";

const juce::Identifier DocumentVersionController::versionProperty { "version" };
const juce::Identifier DocumentVersionController::minVersionProperty { "minVersion" };

DocumentVersionController::Converter::Converter (const char* fromVersion, const char* toVersion)
    : from (Version::fromString (fromVersion)), to (Version::fromString (toVersion))
{
}

// Ascending by source version, since convert walks the list once, in order.
DocumentVersionController::Chain DocumentVersionController::makeChain()
{
    Chain chain;
    chain.push_back (std::make_unique<Version_0_1_to_0_2_Converter>());
    chain.push_back (std::make_unique<Version_0_2_to_0_3_Converter>());
    chain.push_back (std::make_unique<Version_0_3_to_0_4_Converter>());
    chain.push_back (std::make_unique<Version_0_5_to_0_6_Converter>());
    chain.push_back (std::make_unique<Version_0_7_to_0_8_Converter>());
    return chain;
}

std::optional<juce::String> DocumentVersionController::convert (juce::ValueTree& tree)
{
    return convert (tree, makeChain());
}

namespace
{
juce::String readVersionText (const juce::ValueTree& tree, const juce::Identifier& property, const char* fallback)
{
    return tree.hasProperty (property) ? tree[property].toString() : juce::String (fallback);
}

// A file may hold any text there; the alert shows its start.
juce::String shortened (const juce::String& text)
{
    constexpr int maxLength = 40;
    return text.length() <= maxLength ? text : text.substring (0, maxLength) + "...";
}
} // namespace

std::optional<juce::String> DocumentVersionController::convert (juce::ValueTree& tree, const Chain& chain)
{
    // Taken as 0.0.0, such a version would run every step on a tree that may well be current.
    const auto versionText = readVersionText (tree, versionProperty, currentVersion);
    auto version = Version::parse (versionText);
    if (! version.has_value())
        return juce::translate ("This patch has an unreadable version \"%1\".").replace ("%1", shortened (versionText));

    const auto application = Version::fromString (currentVersion);
    const auto required = Version::fromString (readVersionText (tree, minVersionProperty, minimumVersion));

    if (application < required)
        return juce::translate ("This patch was created with a newer version %1 and is not readable with this version %2. "
                                "Upgrade this application to open it.")
            .replace ("%1", version->toString())
            .replace ("%2", application.toString());

    // The work happens on a copy, so a converter that fails leaves the caller's tree as it was.
    auto copy = tree.createCopy();

    // Example: a tree at 0.4 skips the first three converters and runs 0.5 to 0.6 because 0.4 <=
    // 0.5; it then reads 0.6 back and runs 0.7 to 0.8.
    for (const auto& converter : chain)
    {
        if (! (*version <= converter->from))
            continue;

        if (auto error = applyConverter (*converter, copy))
            return error;

        version = Version::fromString (readVersionText (copy, versionProperty, currentVersion));
    }

    if (copy.isValid())
    {
        copy.setProperty (versionProperty, currentVersion, nullptr);
        copy.setProperty (minVersionProperty, minimumVersion, nullptr);
    }

    tree = copy;
    return std::nullopt;
}

// The target version is written before the converter runs, so a converter that changes the version
// has the last word.
std::optional<juce::String> DocumentVersionController::applyConverter (Converter& converter, juce::ValueTree& tree)
{
    if (tree.isValid())
        tree.setProperty (versionProperty, converter.to.toString(), nullptr);

    return converter.performConversion (tree);
}

//==============================================================================
namespace
{
void walk (const juce::ValueTree& parent, const juce::Identifier& type, const std::function<void (juce::ValueTree&)>& visit)
{
    // The visitor may remove or add children: the walk follows the children as they were, and
    // skips those that have left meanwhile.
    std::vector<juce::ValueTree> children;
    children.reserve ((size_t) parent.getNumChildren());
    for (const auto& child : parent)
        children.push_back (child);

    for (auto child : children)
    {
        // A child that the visit of an earlier sibling moved away or removed is skipped.
        if (child.getParent() != parent)
            continue;

        if (child.hasType (type))
        {
            visit (child);
            // A matching child is visited before its own children, and a child that the visitor
            // took out of the parent is not descended into.
            if (child.getParent() != parent)
                continue;
        }

        walk (child, type, visit);
    }
}
} // namespace

// Only descendants are visited, never the tree itself.
void forEachDescendant (const juce::ValueTree& tree, const juce::Identifier& type,
                        const std::function<void (juce::ValueTree&)>& visit)
{
    walk (tree, type, visit);
}

} // namespace tep::common
