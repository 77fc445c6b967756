/*
 * Checks the comb unit's description: its fixed record fields, the full parameter layout in
 * declaration order, the value texts that fold in the global transpose and decay scale, and what a
 * recall does when a filter is switched on. Each test builds a DescriptionHost around
 * comb::Processor, which creates the document from the description, and reads or sets parameters
 * through it.
 */
#include <gtest/gtest.h>

#include "engine/ModulatedParameter.h"
#include "engine/ModuleProcessorWrapper.h"
#include "model/BoolParameter.h"
#include "model/ValueTraits.h"
#include "units/DescriptionHost.h"
#include "units/comb/CombDescription.h"
#include "units/comb/CombProcessor.h"

#include <optional>

namespace tep
{
namespace
{

using CombHost = test::DescriptionHost<comb::Processor>;

TEST (CombDescription, Record)
{
    const auto& d = comb::description;
    EXPECT_EQ (d.id.toString(), "TEPComb");
    EXPECT_EQ (d.name, "TEP Comb");
    EXPECT_EQ (d.description, "Advanced comb filter bank with digital waveguides features");
    EXPECT_TRUE (d.makeData().empty());
    EXPECT_TRUE (d.nonPresetIds.empty());
    EXPECT_FLOAT_EQ (d.editorAspectRatio, 0.9f);
    EXPECT_EQ (d.editorMinimumBounds, juce::Rectangle<int> (0, 0, 150, 150));
    EXPECT_EQ (d.editorMaximumBounds, juce::Rectangle<int> (0, 0, 6000, 6000));
    EXPECT_EQ (d.outputRange.minimum, 0.0f);
    EXPECT_EQ (d.outputRange.maximum, 0.0f);

    // As many outputs as inputs, at least one.
    test::expectMatchingMainChannels (d);
}

TEST (CombDescription, ParameterLayout)
{
    CombHost host { comb::description };
    const auto& parameters = host.getParameters();
    // The row count checked below must match this: 7 global rows, 4 per filter and 2 more global
    // rows give 73 only when comb::numFilters is 16.
    ASSERT_EQ (parameters.size(), 73);

    // Rows are compared by index, so they must follow the order in which the layout declares the
    // parameters, with these globals first.
    std::vector<test::ParameterRow> rows = {
        { "drywet", "Mix", "Crossfade between the dry and wet signal", 0, 1, 0, 1, 0.5f, 0.01f, {} },
        { "spread", "Spread",
          "Channel-locality of each comb filter's processes. At 0%, each comb filter processes only the channels it is "
          "assigned to; at 100%, each comb filter processes all channels in parallel (multi-mono).",
          0, 1, 0, 1, 0.5f, 0.01f, {} },
        { "damping", "Damp", "Amount of high frequencies attenuation as signal decays", 0, 1, 0, 1, 0, 0.01f, {} },
        { "inharmonicity", "Warp", "Warps the partials frequencies produced by comb filtering", 0, 1, 0, 1, 0, 0.01f, {} },
        { "position", "Phase",
          "Position of the output taps: at 0% it is a regular comb filter; at 100%, only the odd harmonics resonate",
          0, 1, 0, 1, 0, 0.01f, {} },
        { "global_gain", "Gain", "Gain of each comb filter", -120, 12, 0, 4, 0, 0.01f, 0.0f },
        { "predelay", "Predelay", "Pre-delay of each comb filter", 0, 0.4f, 0, 0.5f, 0, 0.01f, {} },
    };

    for (int i = 0; i < comb::numFilters; ++i)
    {
        const auto n = juce::String (i);
        // Ids use the zero-based index, while the description counts filters from 1, so index 0
        // reads "Filter 1 Active".
        rows.push_back ({ "active_" + n, "Active", "Filter " + juce::String (i + 1) + " Active", 0, 1, 1, 100000, 0, 0, {} });
        rows.push_back ({ "pitch_" + n, "Pitch", "Pitch of the filter", 0, 120, 0, 1, 69, 0.01f, {} });
        rows.push_back ({ "decay_" + n, "Decay", "Decay time of the filter", 0, 20, 0, 0.25f, 1, 0.01f, {} });
        rows.push_back ({ "gain_" + n, "Gain", "Gain of the filter", -120, 12, 0, 4, 0, 0.01f, 0.0f });
    }

    // The transpose and decay scale parameters come after all the filters.
    rows.push_back ({ "transpose", "Transposition", "Global transposition of all filters", -36, 36, 0.01f, 1, 0, 0.01f, 0.0f });
    rows.push_back ({ "decay_scale", "Decay Scale", "Global scaling of the decay parameters for all comb filters", 0, 4, 0,
                      0.5f, 1, 0.01f, 1.0f });

    ASSERT_EQ (rows.size(), (size_t) parameters.size());

    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto& row = rows[k];
        // Every parameter, switches included, must be a FloatParameter; a failed cast stops this
        // row before it is dereferenced.
        auto* p = dynamic_cast<FloatParameter*> (parameters[(int) k]);
        ASSERT_NE (p, nullptr) << row.id;
        SCOPED_TRACE (k);
        test::expectParameter (*p, row);

        // Only the switches are not modulatable.
        const auto isSwitch = row.id.startsWith ("active_");
        EXPECT_EQ (dynamic_cast<ActiveParameter*> (p) != nullptr, isSwitch) << row.id;
        EXPECT_EQ (dynamic_cast<ModulatedFloatParameter*> (p) != nullptr, ! isSwitch) << row.id;
    }

    // The layout makes no "DATA" entries.
    EXPECT_FALSE (host.document.state.getChildWithName ("DATA").isValid());
}

TEST (CombDescription, PitchAndDecayTextsShowWhatSounds)
{
    CombHost host { comb::description };
    // With these globals away from their neutral values, the shown texts differ from the stored
    // values.
    host.set ("transpose", 12.0f);
    host.set ("decay_scale", 2.0f);

    auto& pitch = host.param ("pitch_4");
    auto& decay = host.param ("decay_4");
    // Stored pitch 69 plus the transpose of 12 shows as the text for 81; stored decay 1.5 times
    // the scale of 2 shows as 3 seconds.
    EXPECT_EQ (pitch.getText (pitch.convertTo0to1 (69.0f), 100), valueTexts::pitchText (81.0f));
    EXPECT_NEAR (valueTexts::timeValue (decay.getText (decay.convertTo0to1 (1.5f), 100)), 3.0f, 1.0e-3f);

    // Typed texts are taken as what sounds.
    EXPECT_NEAR (decay.getValueForText (valueTexts::timeText (3.0f)), decay.convertTo0to1 (1.5f), 1.0e-4f);
}

TEST (CombDescription, ARecallSwitchingAFilterOnFadesItsGainAndJumpsPitchAndDecay)
{
    CombHost host { comb::description };
    test::expectRecallSwitchingOn (host, "active_2", { "gain_2", 6.0f }, -60.0f, { "pitch_2", 80.0f }, { "decay_2", 5.0f });
}

} // namespace
} // namespace tep
