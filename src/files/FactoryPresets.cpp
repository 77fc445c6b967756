#include "files/FactoryPresets.h"

#include "files/DocumentVersionController.h"
#include "files/FactoryPatch.h"
#include "model/FastMath.h"

namespace tep::common
{

namespace
{
const juce::ValueTree& getFactoryPatch()
{
    // Parsed once per run and held to the end; readers only take copies of parts of it.
    static const juce::ValueTree patch = [] {
        const auto xml = juce::parseXML (getFactoryPatchText());
        jassert (xml != nullptr);
        auto tree = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();

        // Read like any patch: brought to the current format once, for every later reader. Refused,
        // it stays as it was read.
        DocumentVersionController::convert (tree);
        return tree;
    }();

    return patch;
}
} // namespace

UnitDocument::Preset readFactoryUnitPreset (const juce::ValueTree& factoryRoot, const UnitDocument& document,
                                            const juce::String& moduleTag, int n)
{
    const auto snapshot = factoryRoot.getChildWithName ("units")
                              .getChildWithName (moduleTag)
                              .getChildWithName ("presets")
                              .getChildWithName (UnitDocument::presetElementName (n));

    if (moduleTag != "TEPPlay")
        return UnitDocument::readPreset (document, snapshot);

    // The player's factory snapshots name sound files by paths of another machine.
    auto copy = snapshot.createCopy();
    for (auto source = Document::findChildWithId (copy, "source"); source.isValid();
         source = Document::findChildWithId (copy, "source"))
        copy.removeChild (source, nullptr);

    return UnitDocument::readPreset (document, copy);
}

UnitDocument::Preset getFactoryUnitPreset (const UnitDocument& document, const juce::String& moduleTag, int n)
{
    return readFactoryUnitPreset (getFactoryPatch(), document, moduleTag, n);
}

} // namespace tep::common
