/*
 * Loads each of the viz unit's factory snapshots into a UnitHost and checks every parameter lies
 * within its range, every data entry matches a default-data id with text shaped like that
 * default's kind, and no two snapshots are the same. It also checks that snapshots 6 and 7 share
 * snapshot 0's parameters but not its data, and that snapshot 0 holds the default parameter
 * values.
 */
#include <gtest/gtest.h>

#include "files/UnitHost.h"
#include "units/viz/VizDescription.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tep
{
namespace
{

TEST (VizFactorySnapshots, EightDistinctSnapshotsOfEverySettingWithinItsRange)
{
    juce::UndoManager undoManager;
    test::UnitHost host (&undoManager, viz::description.id, viz::createParameterLayout());

    const auto data = viz::createDefaultData();
    std::vector<common::UnitDocument::Preset> presets;

    for (int n = 0; n < common::UnitDocument::numPresets; ++n)
    {
        SCOPED_TRACE ("snapshot " + std::to_string (n));
        const auto& preset = host.document.getFactoryPreset (n);

        // An id the unit does not know would have been skipped.
        ASSERT_EQ (preset.parameters.size(), 15u);
        for (const auto& [id, value] : preset.parameters)
        {
            auto& p = host.param (id.toString());
            const auto& range = p.getNormalisableRange();
            EXPECT_TRUE (value >= range.start && value <= range.end) << id.toString() << " = " << value;
        }

        ASSERT_EQ (preset.data.size(), data.size());
        for (const auto& [id, value] : preset.data)
        {
            const auto found = data.find (id);
            ASSERT_NE (found, data.end()) << id.toString();
            // Stored as text, as a patch file stores them: read back to the default's kind.
            if (found->second.isString())
                EXPECT_TRUE (value.toString().isEmpty()) << id.toString();
            else
                EXPECT_TRUE (value.toString().containsOnly ("-0123456789")) << id.toString() << " = " << value.toString();
        }

        presets.push_back (preset);
    }

    const auto sameParameters = [] (const auto& a, const auto& b) { return a.parameters == b.parameters; };
    const auto sameData = [] (const auto& a, const auto& b) {
        // Entries are compared pairwise in order; the four-iterator std::equal also returns false
        // when the counts differ.
        return std::equal (a.data.begin(), a.data.end(), b.data.begin(), b.data.end(),
                           [] (const auto& x, const auto& y) { return x.first == y.first && x.second == y.second; });
    };

    // A pair fails only when both its parameters and its data match.
    for (size_t a = 0; a < presets.size(); ++a)
        for (size_t b = a + 1; b < presets.size(); ++b)
            EXPECT_FALSE (sameParameters (presets[a], presets[b]) && sameData (presets[a], presets[b]))
                << "snapshots " << a << " and " << b << " are the same";

    // Snapshots 0, 6 and 7 keep the default settings and differ in which channels they show.
    for (const auto n : { 6, 7 })
    {
        EXPECT_TRUE (sameParameters (presets[0], presets[(size_t) n])) << n;
        EXPECT_FALSE (sameData (presets[0], presets[(size_t) n])) << n;
    }
    for (const auto& [id, value] : presets[0].parameters)
        EXPECT_NEAR (value, host.param (id.toString()).convertFrom0to1 (host.param (id.toString()).getDefaultValue()),
                     1e-6f * std::max (1.0f, std::abs (value)))
            << id.toString();
}

} // namespace
} // namespace tep
