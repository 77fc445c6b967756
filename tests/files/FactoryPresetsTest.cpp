/*
 * Checks the factory snapshots that units read from the embedded patch and how they are recalled.
 * It covers the values read for a gain unit, the stamp of the embedded patch, the empty results
 * for a type with no entry, and the dropping of the player's source data. A last test recalls
 * every band and comb snapshot on a real processing unit and checks that each parameter reaches
 * its stored value. The gain test also shows the numbering: recall number n brings back snapshot n
 * − 1, and a snapshot the user wrote takes the factory one's place.
 */
#include <gtest/gtest.h>

#include "UnitHost.h"
#include "engine/UnitProcessorWrapper.h"
#include "files/FactoryPatch.h"
#include "files/FactoryPresets.h"
#include "support/TestProcessor.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace tep
{
namespace
{

using common::UnitDocument;

TEST (FactoryPresets, GainUnitSnapshotsComeFromTheEmbeddedPatch)
{
    // Four parameters whose ids match those stored for the gain type in the embedded patch,
    // declared in the same order in which the snapshot lists them.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<FloatParameter> ("echo", "Echo", "", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f, 0.0f));
    layout.add (std::make_unique<FloatParameter> ("gain", "Gain", "", juce::NormalisableRange<float> (-60.0f, 24.0f), 0.0f, 0.0f));
    layout.add (std::make_unique<FloatParameter> ("muffle", "Muffle", "", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f, 0.0f));
    layout.add (std::make_unique<FloatParameter> ("trim", "Trim", "", juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f, 0.0f));
    juce::UndoManager undoManager;
    // The host is given the "TEPGain" type, which selects that type's entries in the embedded
    // patch.
    test::UnitHost host (&undoManager, "TEPGain", std::move (layout));

    struct Row
    {
        int n;
        float echo, gain, muffle, trim;
    };
    // The expected values are exactly what the snapshots hold, compared for equality, not rounded.
    for (const auto& row : { Row { 0, 0.0f, -6.000001430511475f, 0.5f, 1.430511474609375e-6f },
                             Row { 3, 1.0f, -23.99999809265137f, 0.0f, 1.430511474609375e-6f },
                             Row { 7, 1.0f, -23.99999809265137f, 1.0f, 19.99999809265137f } })
    {
        const auto& preset = host.document.getFactoryPreset (row.n);
        // ASSERT, so the indexed reads below never go past the end.
        ASSERT_EQ (preset.parameters.size(), 4u) << row.n;
        EXPECT_EQ (preset.parameters[0], std::make_pair (juce::Identifier ("echo"), row.echo));
        EXPECT_EQ (preset.parameters[1], std::make_pair (juce::Identifier ("gain"), row.gain));
        EXPECT_EQ (preset.parameters[2], std::make_pair (juce::Identifier ("muffle"), row.muffle));
        EXPECT_EQ (preset.parameters[3], std::make_pair (juce::Identifier ("trim"), row.trim));
    }

    // Without a user snapshot the factory one is recalled (number 6 is snapshot 5); a written
    // one takes its place.
    host.controller.recall (6, 1.0f);
    // One block lets the recall ramp reach its target before the plain value is read.
    host.advanceBlocks (1);
    EXPECT_NEAR (host.plain ("gain"), -6.0f, 1e-4f);
    EXPECT_FLOAT_EQ (host.plain ("echo"), 1.0f);

    host.setPlain ("gain", 10.0f);
    // Writing snapshot 5 stores the current gain of 10 as the user's snapshot, replacing factory
    // snapshot 5 for later recalls.
    host.document.writePreset (5);
    // Recall 5 is snapshot 4, which has no user copy and still gives the factory gain of −12.
    host.controller.recall (5, 1.0f);
    host.advanceBlocks (1);
    EXPECT_NEAR (host.plain ("gain"), -12.0f, 1e-4f);
    host.controller.recall (6, 1.0f);
    host.advanceBlocks (1);
    // Recall 6 now brings back the written value, not the factory −6.
    EXPECT_NEAR (host.plain ("gain"), 10.0f, 1e-4f);
}

// The test reads the raw XML rather than a unit's document, so it checks the stamp as it is
// stored.
TEST (FactoryPresets, TheEmbeddedPatchIsInTheCurrentFormat)
{
    // Stamped current, no conversion step runs on it: an older stamp would, for instance, invert
    // the play switches of a player snapshot whose "global_play" is on.
    const auto xml = juce::parseXML (common::getFactoryPatchText());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TEPTools");
    EXPECT_EQ (xml->getStringAttribute ("version"), "1.0.1");
    EXPECT_EQ (xml->getStringAttribute ("minVersion"), "0.9");
}

TEST (FactoryPresets, MissingTypesAreEmptyAndThePlayerNeverSetsItsSource)
{
    juce::UndoManager undoManager;
    // The default host type has no entry in the embedded patch, so every snapshot comes back with
    // no parameters and no data.
    test::UnitHost host (&undoManager);
    for (int n = 0; n < UnitDocument::numPresets; ++n)
        EXPECT_TRUE (host.document.getFactoryPreset (n).parameters.empty() && host.document.getFactoryPreset (n).data.empty());

    // An empty record recalls nothing.
    host.controller.recall (1, 1.0f);
    // No ramp starts for an empty snapshot, so nothing in the unit moves.
    EXPECT_EQ (host.controller.activeRamps.load(), 0);

    const auto root = juce::ValueTree::fromXml (R"(<TEPTools><units>
        <TEPPlay><presets><preset_2>
          <PARAM id="gain" value="3.0"/><DATA id="source" value="/somewhere/a.wav"/><DATA id="colour" value="blue"/>
        </preset_2></presets></TEPPlay></units></TEPTools>)");
    ASSERT_TRUE (root.isValid());

    // The player's "source" DATA item is left out of the result while "colour" is kept, and the
    // "gain" parameter is read as well.
    const auto player = common::readFactoryUnitPreset (root, host.document, "TEPPlay", 2);
    ASSERT_EQ (player.data.size(), 1u);
    EXPECT_EQ (player.data[0].first, juce::Identifier ("colour"));
    EXPECT_EQ (player.parameters.size(), 1u);
    // The held tree is left as it was.
    EXPECT_TRUE (Document::findChildWithId (root.getChild (0).getChild (0).getChild (0).getChild (0), "source").isValid());
    // A snapshot number with no preset element gives an empty record rather than an error.
    EXPECT_TRUE (common::readFactoryUnitPreset (root, host.document, "TEPPlay", 3).parameters.empty());
}

} // namespace
} // namespace tep

namespace tep
{
namespace
{

// Every band and comb factory snapshot sets every parameter a snapshot holds, differs from the
// others, and brings a real unit to its values when recalled.
TEST (FactoryPresets, BandAndCombSnapshotsRecallOnARealUnit)
{
    for (const auto* type : { &band::description, &comb::description })
    {
        SCOPED_TRACE (type->id.toString());
        Globals globals;
        juce::PropertySet settings;
        // A real unit needs globals, settings, a file manager and a source list; the patch
        // processor is built from a null pointer and only backs the file manager.
        test::TestProcessor patch { nullptr };
        common::FileManager fileManager { settings, patch };
        test::NoSources sources;
        common::UnitProcessorWrapper unit (*type, globals, fileManager, sources);
        // Two in, two out, at 48 kHz in 64-sample blocks, which matches the IOBuffers size used
        // below.
        unit.setPlayConfigDetails (2, 2, 48000.0, 64);
        unit.prepare (48000.0f);
        // Set after prepare and before any snapshot is loaded.
        globals.morphTime = 0.0f;

        // The ids of all parameters a snapshot can hold; every factory snapshot must set exactly
        // this set.
        std::set<juce::String> held;
        for (auto* p : unit.getPresetParameters())
            held.insert (p->getParameterID());
        // A lower bound that fails if the preset parameter list comes back nearly empty.
        ASSERT_GT (held.size(), 60u);

        std::vector<std::vector<std::pair<juce::Identifier, float>>> seen;
        for (int n = 0; n < UnitDocument::numPresets; ++n)
        {
            SCOPED_TRACE (n);
            const auto& preset = unit.getDocument().getFactoryPreset (n);

            std::set<juce::String> ids;
            for (const auto& [id, value] : preset.parameters)
                ids.insert (id.toString());
            EXPECT_EQ (ids, held);
            // The id set can match while an id repeats, so the sizes are compared too.
            EXPECT_EQ (preset.parameters.size(), held.size()) << "no id twice";
            // Each snapshot's full list is compared with all earlier ones, so two snapshots that
            // differ only in order still count as distinct.
            EXPECT_EQ (std::find (seen.begin(), seen.end(), preset.parameters), seen.end()) << "distinct";
            seen.push_back (preset.parameters);

            unit.getPresetController().loadPreset (n);
            IOBuffers<Float, 64> block (2, 2);
            juce::MidiBuffer midi;
            // Seeded with the snapshot number, so each run feeds the same noise.
            juce::Random random (n);
            for (int b = 0; b < 200; ++b)
            {
                // Noise in [−0.25, 0.25) on both channels of each of the 200 blocks; every output
                // sample must stay finite.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 64; ++i)
                        block.all[c][i] = random.nextFloat() * 0.5f - 0.25f;
                unit.process (block, midi);
                for (int c = 0; c < 2; ++c)
                    ASSERT_TRUE (std::all_of (block.all[c], block.all[c] + 64, [] (Float x) { return std::isfinite (x); }));
            }

            // Loading sets the controller's current index to the snapshot's number.
            EXPECT_EQ (unit.getPresetController().currentIndex.load(), n);
            std::map<juce::String, float> values;
            for (const auto& [id, value] : preset.parameters)
                values[id.toString()] = value;

            for (const auto& [id, value] : preset.parameters)
            {
                // A voice switched off keeps its pitch and width and fades its gain out.
                const auto voice = id.toString().fromLastOccurrenceOf ("_", false, false);
                // An id is skipped when it ends in "_" and digits, is not itself an "active_" id,
                // and the snapshot sets that voice's "active_" to zero. Such values need not reach
                // the stored number.
                if (! id.toString().startsWith ("active_") && voice.containsOnly ("0123456789")
                    && values.count ("active_" + voice) != 0 && values["active_" + voice] == 0.0f)
                    continue;

                auto& parameter = dynamic_cast<FloatParameter&> (*unit.getDocument().getParameter (id.toString()));
                // The tolerance scales with each parameter's range, for example 1e-5 × 84 dB for a
                // range from −60 to 24.
                const auto range = parameter.getNormalisableRange().getRange().getLength();
                // getValue is normalised, so it is mapped back to the plain value before
                // comparing.
                EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValue()), value, range * 1.0e-5f) << id.toString();
            }
        }
    }
}

} // namespace
} // namespace tep
