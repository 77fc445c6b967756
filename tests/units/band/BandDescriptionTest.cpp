/*
 * Checks the band unit's description: its record fields and editor data, the 70 parameters in
 * order, the width texts both ways, pitch texts under transposition, the ramps of a recall that
 * switches a band on, the bus layouts it accepts, and that a hosted unit builds a band processor.
 * BandHost hosts the description, and expectedLayout lists each parameter as a Row in the order
 * the layout must hold.
 */
#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"
#include "engine/ModuleProcessorWrapper.h"
#include "engine/ModuleTestSupport.h"
#include "model/CompositeParameters.h"
#include "resources/Resources.h"
#include "units/band/BandTestSupport.h"

#include <optional>
#include <typeinfo>
#include <vector>

namespace tep
{
namespace
{

using test::BandHost;

// One row of the layout as the unit's other parts rely on it.
struct Row
{
    juce::String id;
    // Compared with typeid of the parameter object, so it must name the exact dynamic class, not a
    // base class.
    const std::type_info& kind;
    juce::String name;
    juce::String description;
    float start, end, interval, skew;
    float defaultValue;
    float smoothing;
    // The expected origin; where present, it must also appear once among the snap values.
    std::optional<float> reference;
};

using Modulated = ModulatedFloatParameter;

// Five global parameters come first, then four per band for 16 bands, then transpose, giving 5 +
// 64 + 1 = 70 rows, the count that ParameterLayout asserts.
std::vector<Row> expectedLayout()
{
    std::vector<Row> rows {
        { "slope", typeid (SemitonesTrait<Modulated>), "Slope",
          "Number of semitones to transition from cutting to passing, and conversely.", 0.0f, 36.0f, 0.0f, 0.7071f,
          0.0f, 0.0f, std::nullopt },
        { "bump", typeid (RatioTrait<Modulated>), "Bump",
          "Adds a bell-shaped boost at the transition frequencies. The bump's width is determined by **Slope**, and "
          "its height is in ratio of the gain.",
          0.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.0f, std::nullopt },
        { "spread", typeid (PercentTrait<Modulated>), "Spread",
          "Channel-locality of each band. At 0%, each band processes only the channels it is assigned to; at 100 %, "
          "all bands process all channels in parallel (multi-mono).",
          0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, std::nullopt },
        { "mix", typeid (PercentTrait<Modulated>), "Mix", "Crossfade between the dry and wet signal", 0.0f, 1.0f, 0.0f,
          1.0f, 1.0f, 0.0f, std::nullopt },
        { "gain", typeid (GainTrait<Modulated>), "Gain", "Global gain of all bands", -120.0f, 12.0f, 0.0f, 4.0f, 0.0f,
          0.01f, 0.0f },
    };

    for (int i = 0; i < 16; ++i)
    {
        const auto n = juce::String (i);
        // Only band 0 is active by default; the name is the same for every band, while the
        // description counts bands from 1.
        rows.push_back ({ "active_" + n, typeid (ActiveParameter), "Active", "Band " + juce::String (i + 1) + " Active",
                          0.0f, 1.0f, 1.0f, 100000.0f, i == 0 ? 1.0f : 0.0f, 0.0f, std::nullopt });
        rows.push_back ({ "pitch_" + n, typeid (WithParameterAdded<PitchTrait<Modulated>>), "Pitch",
                          "Center frequency of the band", 24.0f, 138.0f, 0.0f, 1.0f, 81.0f, 0.0f, std::nullopt });
        rows.push_back ({ "width_" + n, typeid (Modulated), "Width",
                          "Width of the band, in semitones. Positive width means band-pass, negative width means "
                          "band-reject.",
                          -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f });
        rows.push_back ({ "gain_" + n, typeid (GainTrait<Modulated>), "Gain", "Gain of the band", -120.0f, 24.0f, 0.0f,
                          3.8f, 0.0f, 0.0f, 0.0f });
    }

    rows.push_back ({ "transpose", typeid (SemitonesTrait<Modulated>), "Transposition",
                      "Transposes all bands center frequencies", -48.0f, 48.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f });
    return rows;
}

} // namespace

TEST (BandDescription, Record)
{
    const auto& d = band::description;
    EXPECT_EQ (d.id.toString(), "TEPBand");
    EXPECT_EQ (d.name, "TEP Band");
    EXPECT_EQ (d.description, "Bandpass filter bank with variable center, bandwidth and steepness");
    EXPECT_TRUE (d.nonPresetIds.empty());
    EXPECT_EQ (d.editorAspectRatio, 0.9f);
    EXPECT_EQ (d.editorMinimumBounds, juce::Rectangle<int> (0, 0, 150, 150));
    EXPECT_EQ (d.editorMaximumBounds, juce::Rectangle<int> (0, 0, 6000, 6000));
    EXPECT_EQ (d.outputRange.minimum, 0.0f);
    EXPECT_EQ (d.outputRange.maximum, 0.0f);

    // The editor data holds a single entry, y_axis, which must be stored as an int 1 and not
    // merely compare equal to it.
    const auto data = d.makeData();
    ASSERT_EQ (data.size(), 1u);
    EXPECT_EQ (data.at ("y_axis"), juce::var (1));
    EXPECT_TRUE (data.at ("y_axis").isInt());

    // The editor comes with the band editor.
    EXPECT_EQ (&d.icon(), &Resources::bandIcon());
}

TEST (BandDescription, ParameterLayout)
{
    BandHost host;
    const auto& parameters = host.getParameters();
    const auto rows = expectedLayout();
    // Parameters are matched to rows by index, so the test checks the layout's order as well as
    // its content.
    ASSERT_EQ (parameters.size(), 70);
    ASSERT_EQ (rows.size(), 70u);

    for (int i = 0; i < 70; ++i)
    {
        const auto& row = rows[(size_t) i];
        auto* p = dynamic_cast<FloatParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr) << i;
        SCOPED_TRACE (row.id);

        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (typeid (*p), row.kind);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getDescription(), row.description);
        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_EQ (range.interval, row.interval);
        EXPECT_EQ (range.skew, row.skew);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
        // On a fresh host each set value still sits at its default.
        EXPECT_EQ (p->convertFrom0to1 (p->getValue()), row.defaultValue);
        EXPECT_EQ (p->getSmoothingSeconds(), row.smoothing);
        EXPECT_EQ (p->getOrigin(), row.reference);
        if (row.reference)
        {
            EXPECT_EQ (p->getSnapValues().count (*row.reference), 1u);
        }
    }

    // The state tree: one "PARAM" per parameter and the editor's axis choice.
    int params = 0, data = 0;
    for (const auto& child : host.document.state)
    {
        params += child.hasType ("PARAM") ? 1 : 0;
        data += child.hasType ("DATA") ? 1 : 0;
    }
    EXPECT_EQ (params, 70);
    EXPECT_EQ (data, 1);
    EXPECT_EQ (host.document.getValueById ("y_axis").getValue(), juce::var (1));
}

TEST (BandDescription, WidthTextsBothWays)
{
    struct ToText
    {
        float width;
        const char* text;
    };
    // Every case here fits 120 (1 − w)² semitones for w ≥ 0 and −120 w² for w < 0: 0.75 gives 120
    // × 0.0625 = 7.5, and −0.123 gives −120 × 0.0151 ≈ −1.82.
    for (const auto& test : { ToText { 0.0f, "120 st" }, ToText { 0.5f, "30 st" }, ToText { -0.5f, "-30 st" },
                              ToText { 1.0f, "0 st" }, ToText { -1.0f, "-120 st" }, ToText { 0.75f, "7.5 st" },
                              ToText { -0.123f, "-1.82 st" } })
        EXPECT_EQ (band::widthText (test.width), test.text) << test.width;

    struct FromText
    {
        const char* text;
        float width;
    };
    // Parsing accepts the unit with or without a space, or no unit at all; texts beyond 120 st in
    // size give the widest band of their sign, width 0 or −1, and 0 st means width 1.
    for (const auto& test : { FromText { "30 st", 0.5f }, FromText { "30", 0.5f }, FromText { "-30 st", -0.5f },
                              FromText { "0", 1.0f }, FromText { "120", 0.0f }, FromText { "-120 st", -1.0f },
                              FromText { "-500", -1.0f }, FromText { "7.5st", 0.75f },
                              // Too wide a pass band is the widest one, not a reject band.
                              FromText { "500", 0.0f }, FromText { "120.5 st", 0.0f } })
        EXPECT_FLOAT_EQ (band::widthValue (test.text), test.width) << test.text;

    // The parameter uses them, in normalised values.
    BandHost host;
    auto& width = host.param ("width_7");
    EXPECT_EQ (width.getText (width.convertTo0to1 (0.5f), 100), "30 st");
    EXPECT_FLOAT_EQ (width.convertFrom0to1 (width.getValueForText ("-30 st")), -0.5f);
    // Through the parameter as well, 1000 st is clamped to the widest pass band, width 0.
    EXPECT_FLOAT_EQ (width.convertFrom0to1 (width.getValueForText ("1000 st")), 0.0f);
}

TEST (BandDescription, PitchTextsIncludeTheTransposition)
{
    BandHost host;
    auto& pitch = host.param ("pitch_2");
    // The same normalised value is shown before and after the transposition.
    const auto plain = pitch.convertTo0to1 (69.0f);
    const auto untransposed = pitch.getText (plain, 100);
    EXPECT_EQ (untransposed, valueTexts::pitchText (69.0f));

    // Transposing by 12 makes the same plain value show as 81 instead of 69 without any block
    // being advanced, and parsing the old text now gives 69 − 12 = 57.
    host.set ("transpose", 12.0f);
    EXPECT_EQ (pitch.getText (plain, 100), valueTexts::pitchText (81.0f));
    EXPECT_NEAR (pitch.convertFrom0to1 (pitch.getValueForText (untransposed)), 57.0f, 0.01f);
}

TEST (BandDescription, SwitchingABandOnFadesItsGainInAndJumpsPitchAndWidth)
{
    BandHost host;
    auto& active = host.param ("active_3");
    auto& gain = host.param ("gain_3");
    auto& pitch = host.param ("pitch_3");
    auto& width = host.param ("width_3");
    for (auto* p : { &active, &gain, &pitch, &width })
        p->prepare (48000.0f);

    // A snapshot recall: a ramp of every parameter, the switch first.
    constexpr float step = 0.25f;
    active.startRamp (1.0f, step);
    gain.startRamp (0.0f, step);
    pitch.startRamp (100.0f, step);
    width.startRamp (0.5f, step);
    for (auto* p : { &active, &gain, &pitch, &width })
        p->advanceBlock();

    const auto target = gain.convertTo0to1 (0.0f);
    // After one block the gain's normalised value is s² (3 − 2s) of its target, starting from 0:
    // with s = 0.25 that is 0.0625 × 2.5 = 0.15625, while pitch and width reach their targets in
    // the same block.
    EXPECT_FLOAT_EQ (gain.getValue(), target * step * step * (3.0f - 2.0f * step)) << "from the bottom of its range";
    EXPECT_FLOAT_EQ (pitch.convertFrom0to1 (pitch.getValue()), 100.0f);
    EXPECT_FLOAT_EQ (width.convertFrom0to1 (width.getValue()), 0.5f);
}

TEST (BandDescription, LayoutRule)
{
    using Set = juce::AudioChannelSet;
    // Builds a buses layout from lists of input and output channel sets.
    const auto layout = [] (std::vector<Set> inputs, std::vector<Set> outputs) {
        juce::AudioProcessor::BusesLayout l;
        for (const auto& s : inputs)
            l.inputBuses.add (s);
        for (const auto& s : outputs)
            l.outputBuses.add (s);
        return l;
    };
    const auto& rule = band::description.isBusesLayoutSupported;

    // The cases fit a rule where the first input bus and the output bus must exist, be enabled and
    // have the same channel count; a further input bus, such as the mono one beside five channels,
    // is allowed.
    EXPECT_TRUE (rule (layout ({ Set::stereo() }, { Set::stereo() })));
    EXPECT_TRUE (rule (layout ({ Set::mono() }, { Set::mono() })));
    EXPECT_TRUE (rule (layout ({ Set::discreteChannels (5), Set::mono() }, { Set::discreteChannels (5) })));
    EXPECT_FALSE (rule (layout ({ Set::stereo() }, { Set::mono() })));
    EXPECT_FALSE (rule (layout ({ Set::disabled() }, { Set::disabled() })));
    EXPECT_FALSE (rule (layout ({}, { Set::stereo() })));
    EXPECT_FALSE (rule (layout ({ Set::stereo() }, {})));
    // Here the first input bus is mono while the output is stereo, so the channel counts differ.
    EXPECT_FALSE (rule (layout ({ Set::mono(), Set::mono() }, { Set::stereo() })));
}

TEST (BandDescription, HostedUnitMakesABandProcessor)
{
    test::TestModuleWrapper wrapper (band::description);
    // Two channels in and out at 44.1 kHz; with that setup the processor reports two filters.
    wrapper.configure (2, 2, 44100.0f);

    auto* processor = dynamic_cast<band::Processor*> (wrapper.getProcessor());
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getNumFilters(), 2);
    // The processor must hold the wrapper's own document object, checked by address.
    EXPECT_EQ (&processor->document, &wrapper.getDocument());
    EXPECT_EQ (wrapper.getLatencySamples(), 42);
}

} // namespace tep
