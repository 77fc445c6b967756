// The text road of a patch file alone, fast enough for deep exploration: size cap, XML text checks,
// version gate, conversion steps and the validation of every section, without building a unit.
// Whatever the bytes, nothing may crash, hang or leak, a refusal must leave the tree it was given,
// and the running patch must never change.

#include "FuzzSupport.h"
#include "files/PatchFile.h"

#include <cstdint>

namespace
{

using tep::fuzz::fail;

struct Fixture
{
    Fixture()
    {
        processor = tep::fuzz::makeProcessor (settings);
        processor->getStateInformation (baselineBytes);
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::PropertySet settings;
    std::unique_ptr<tep::common::MainProcessor> processor;
    juce::MemoryBlock baselineBytes;
    uint64_t runs = 0;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& f = fixture();

    juce::ValueTree tree;
    if (tep::common::readPatchText (data, size, tree).has_value())
    {
        if (tree.isValid())
            fail ("a refused text produced a tree");
        return 0;
    }

    // Conversion and section validation as a load does them, on copies. A refused conversion
    // leaves the handle on the tree it was given; a successful one points it at a stamped copy.
    auto patch = tree;
    const auto refusal = f.processor->checkPatch (patch);
    const auto converted = patch != tree;
    if (converted && patch.isValid() && (patch["version"].toString() != "1.0.1" || patch["minVersion"].toString() != "0.9"))
        fail ("a converted tree is not stamped", patch.toXmlString());
    if (! converted && ! refusal.has_value() && tree.isValid())
        fail ("an accepted tree was not converted", tree.toXmlString());

    // Every so often: the running patch is untouched, to the byte.
    if (++f.runs % 256 == 0)
    {
        juce::MemoryBlock after;
        f.processor->getStateInformation (after);
        if (after != f.baselineBytes)
            fail ("checking a patch changed the running one");
    }

    return 0;
}
