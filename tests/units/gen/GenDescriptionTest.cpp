/*
 * Checks the gen unit's description: its record fields, which bus layouts it accepts, its
 * waveforms and their ids, the full ordered list of 79 parameters with ranges, defaults and
 * display texts, how pitch and spread texts depend on ratio and global spread, and how a recall
 * that switches a generator on treats its gain, pitch and spread. Static records are read directly
 * from gen::description. Tests that need live parameter objects build a DescriptionHost from it
 * and read or set values through that host.
 */
#include <gtest/gtest.h>

#include "engine/ModulatedParameter.h"
#include "engine/ModuleProcessorWrapper.h"
#include "model/BoolParameter.h"
#include "model/Formatters.h"
#include "model/ValueTraits.h"
#include "resources/Resources.h"
#include "units/DescriptionHost.h"
#include "units/gen/GenDescription.h"

#include <optional>
#include <vector>

namespace tep
{
namespace
{

using GenHost = test::DescriptionHost<>;

TEST (GenDescription, Record)
{
    const auto& d = gen::description;
    // The icon is compared by address, so it must be the very resource object that Resources hands
    // out, not an equal copy; the output range is expected to be 0 at both ends.
    EXPECT_EQ (d.id.toString(), "TEPGen");
    EXPECT_EQ (d.name, "TEP Gen");
    EXPECT_EQ (d.description, "Oscillator bank with mixable classic waveforms and input envelope following/ducking");
    EXPECT_TRUE (d.makeData().empty());
    EXPECT_TRUE (d.nonPresetIds.empty());
    EXPECT_FLOAT_EQ (d.editorAspectRatio, 0.6f);
    EXPECT_EQ (d.editorMinimumBounds, juce::Rectangle<int> (0, 0, 150, 150));
    EXPECT_EQ (d.editorMaximumBounds, juce::Rectangle<int> (0, 0, 4000, 3000));
    EXPECT_EQ (d.outputRange.minimum, 0.0f);
    EXPECT_EQ (d.outputRange.maximum, 0.0f);
    EXPECT_EQ (&d.icon(), &Resources::genIcon());
}

// The rows show that any layout with at least one output channel passes, whatever the input count
// (0 in / 1 out and 2 in / 1 out both pass), while every row with zero output channels fails.
TEST (GenDescription, AnOutputWithAChannelIsEnoughWhateverTheInputs)
{
    struct Layout
    {
        int inputs, outputs;
        bool supported;
    };

    const Layout layouts[] = { { 1, 1, true }, { 2, 2, true },  { 16, 16, true }, { 0, 1, true },  { 0, 2, true },
                               { 2, 1, true }, { 1, 8, true },  { 0, 0, false },  { 2, 0, false } };
    for (const auto& l : layouts)
        EXPECT_EQ (gen::description.isBusesLayoutSupported (ModuleProcessorWrapper::makeBusesLayout (l.inputs, l.outputs)),
                   l.supported)
            << l.inputs << " in, " << l.outputs << " out";

    // No output bus at all.
    juce::AudioProcessor::BusesLayout inputOnly;
    // A layout with an input bus and no output bus at all is rejected too; it is checked
    // separately from the zero-output rows built by makeBusesLayout.
    inputOnly.inputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (gen::description.isBusesLayoutSupported (inputOnly));
}

TEST (GenDescription, Waveforms)
{
    struct Row
    {
        const char *id, *name, *description;
    };

    const Row rows[] = {
        { "sine", "Sine", "Amount of sine phase modulation." },
        { "triangle", "Triangle", "Morphs from saw to triangle wave." },
        { "rectangle", "Rectangle", "Rectangle pulse width. Morphs from square wave to single-sample impulse." },
        { "noise", "Noise", "Morphs from low-pass-filtered to resonant band-pass-filtered white noise." },
    };

    // Order matters: index w ties waveforms[w] to ids::waveformGain[w] and ids::waveformMorph[w],
    // so those id arrays must follow the same sine, triangle, rectangle, noise order.
    ASSERT_EQ (gen::waveforms.size(), std::size (rows));
    for (size_t w = 0; w < std::size (rows); ++w)
    {
        EXPECT_EQ (gen::waveforms[w].id, rows[w].id);
        EXPECT_EQ (gen::waveforms[w].name, rows[w].name);
        EXPECT_EQ (gen::waveforms[w].description, rows[w].description);
        EXPECT_EQ (gen::ids::waveformGain[w].toString(), juce::String ("gain_") + rows[w].id);
        EXPECT_EQ (gen::ids::waveformMorph[w].toString(), juce::String ("morph_") + rows[w].id);
    }
}

TEST (GenDescription, ParameterLayout)
{
    // Rows are built in the host's parameter order: five unit-wide parameters, a morph and gain
    // pair per waveform, four per generator, then ratio and global_spread. That gives 5 + 2 × 4 +
    // 4 × numGenerators + 2 = 79, which holds only with 16 generators.
    GenHost host { gen::description };
    const auto& parameters = host.getParameters();

    // Picks which text formatter each parameter is expected to use in the loop below.
    enum Kind
    {
        percent,
        bipolar,
        plain,
        time,
        gain,
        ratio,
        pitch,
        spread,
        active
    };

    // Adds only the kind to test::ParameterRow; the numeric arguments are forwarded to it in the
    // order the constructor lists them.
    struct Row : test::ParameterRow
    {
        Row (juce::String i, juce::String n, juce::String d, Kind k, float s, float e, float in, float sk, float def,
             float sm, std::optional<float> o)
            : test::ParameterRow { i, n, d, s, e, in, sk, def, sm, o }, kind (k)
        {
        }

        Kind kind;
    };

    // Each row is paired with the host parameter at the same index, so the position of a row in
    // this vector is part of what is checked.
    std::vector<Row> rows = {
        { "drywet", "Mix", "Crossfades between the input signal (0%) and the oscillators signal (100%)", percent, 0, 1, 0, 1,
          0.5f, 0.01f, {} },
        { "envelope_follow", "Follow",
          "At 0%, all generators are constantly on. At positive values (Follow), each generator gain follows "
          "more-and-more the amplitude envelope of the input signal. At negative values (Duck), each generator gain is "
          "reduced more-and-more when the envelope of the input signal increases.",
          bipolar, -1, 1, 0, 1, 0, 0.01f, 0.0f },
        { "bandwidth", "Select",
          "Frequency selectivity of the input envelope follower. How much each generator envelope follower listens "
          "only to frequencies close to that of this generator. This value is the Q factor of a band-pass filter "
          "applied to the input before envelope-following.",
          plain, 0.005f, 32, 0, 0.25f, 0.005f, 0.01f, {} },
        { "reactivity", "React",
          "Envelope follower reactivity, or time it takes for the envelope follower to rise or fall when the input's "
          "gain envelope rises or fall. At 0s, it reacts instantly, resulting in ring modulation-type effects.",
          time, 0, 3, 0, 0.25f, 0.1f, 0, {} },
        { "global_gain", "Gain", "Output gain of each generator", gain, -120, 12, 0, 4, 0, 0.01f, 0.0f },
    };

    for (const auto& w : gen::waveforms)
    {
        // Per waveform, morph comes before gain; only the sine's gain defaults to 0 dB, the other
        // three default to -120 dB.
        rows.push_back ({ "morph_" + w.id, w.name + " timbre", w.description, percent, 0, 1, 0, 1, 0, 0.01f, {} });
        rows.push_back ({ "gain_" + w.id, w.name + " gain", "Gain of the " + w.name + " oscillator", gain, -120, 0, 0, 7,
                          w.id == "sine" ? 0.0f : -120.0f, 0.01f, {} });
    }

    for (int i = 0; i < gen::numGenerators; ++i)
    {
        const auto n = juce::String (i);
        // Each generator adds active, freq, spread and gain in that order; the switch steps by 1
        // over 0..1 and defaults off, the pitch defaults to 69 on 24..132 and the gain to -12 dB.
        rows.push_back ({ "active_" + n, "Active", "Generator " + juce::String (i + 1) + " Active", active, 0, 1, 1, 100000,
                          0, 0, {} });
        rows.push_back ({ "freq_" + n, "Pitch", "Pitch of the generator", pitch, 24, 132, 0, 1, 69, 0.01f, {} });
        rows.push_back ({ "spread_" + n, "Spread",
                          "Channel-locality of the generator. At 0%, the generator outputs only to the channels it is "
                          "assigned to; at 100%, the generator outputs on all channels.",
                          spread, -1, 1, 0, 1, 0, 0.01f, 0.0f });
        rows.push_back ({ "gain_" + n, "Gain", "Individual gain of the generator", gain, -120, 0, 0, 6, -12, 0.01f, {} });
    }

    rows.push_back ({ "ratio", "Ratio", "Ratio by which all generator's frequencies are multiplied.", ratio, 0, 16, 0, 0.25f,
                      1, 0.01f, 1.0f });
    rows.push_back ({ "global_spread", "Spread",
                      "Global channel-locality of all generators. This value is added to the local **Spread** of each "
                      "generator.",
                      percent, 0, 1, 0, 1, 0.5f, 0.01f, {} });

    // Both counts are asserted before the loop, so a mismatch stops the test instead of indexing
    // past either list.
    ASSERT_EQ (rows.size(), 79u);
    ASSERT_EQ (parameters.size(), 79);

    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto& row = rows[k];
        // Every parameter, the switches included, must be a FloatParameter; a failed cast stops at
        // that row.
        auto* p = dynamic_cast<FloatParameter*> (parameters[(int) k]);
        ASSERT_NE (p, nullptr) << row.id;
        SCOPED_TRACE (k);
        test::expectParameter (*p, row);
        EXPECT_TRUE (p->getSnapValues().size() <= 1u) << row.id;

        // Kinds: each shows its values with its own text.
        const auto v = row.kind == active ? 1.0f : row.defaultValue;
        // Text is taken at the default value, except for switches, which are read in their on
        // position.
        const auto text = p->getText (p->convertTo0to1 (v), 100);
        switch (row.kind)
        {
            case percent:
            case bipolar:
            // Spread text adds the global spread, whose default is 0.5: an own spread of 0 must
            // read as percentText (0.5), as the next test shows with 0.5 + 0.25 reading 75%.
            case spread: EXPECT_EQ (text, valueTexts::percentText (row.kind == spread ? v + 0.5f : v)) << row.id; break;
            case plain: EXPECT_EQ (text, FloatParameter::numberText (v)) << row.id; break;
            case time: EXPECT_EQ (text, valueTexts::timeText (v)) << row.id; break;
            case gain: EXPECT_EQ (text, valueTexts::gainText (v)) << row.id; break;
            case ratio: EXPECT_EQ (text, valueTexts::ratioText (v)) << row.id; break;
            case pitch: EXPECT_EQ (text, valueTexts::pitchText (v)) << row.id; break;
            case active: EXPECT_EQ (text, valueTexts::boolText (1.0f)) << row.id; break;
        }

        // Only the switches are not modulatable.
        EXPECT_EQ (dynamic_cast<ActiveParameter*> (p) != nullptr, row.kind == active) << row.id;
        // Together with the line above this makes each parameter exactly one of the two: a switch
        // or a modulated float.
        EXPECT_EQ (dynamic_cast<ModulatedFloatParameter*> (p) != nullptr, row.kind != active) << row.id;
    }

    // The identifiers the processor uses name the same parameters.
    for (size_t i = 0; i < (size_t) gen::numGenerators; ++i)
        EXPECT_EQ (gen::ids::active[i].toString(), "active_" + juce::String ((int) i));
    // The description makes no data, so the host document gets no DATA child.
    EXPECT_FALSE (host.document.state.getChildWithName ("DATA").isValid());
}

TEST (GenDescription, PitchAndSpreadTextsShowWhatSounds)
{
    GenHost host { gen::description };
    auto& pitch = host.param ("freq_0");
    auto& spread = host.param ("spread_3");

    host.set ("ratio", 2.0f);
    // Pitch text shows the sounding pitch, 69 + 12 × log2 (2) = 81 at ratio 2; parsing goes back
    // the other way, so typing A4 stores 57.
    EXPECT_EQ (pitch.getText (pitch.convertTo0to1 (69.0f), 100), valueTexts::pitchText (81.0f));
    // A pitch typed in is taken as what sounds: 12 semitones lower at ratio 2.
    EXPECT_NEAR (pitch.convertFrom0to1 (pitch.getValueForText (valueTexts::pitchText (81.0f))), 69.0f, 1.0e-3f);
    EXPECT_NEAR (pitch.convertFrom0to1 (pitch.getValueForText ("A4")), 57.0f, 1.0e-3f);

    // At ratio 0 nothing sounds: the text is that of 0 Hz.
    host.set ("ratio", 0.0f);
    // At ratio 0 the sounding frequency is 0 whatever the stored pitch, so the text is that of 0
    // Hz.
    EXPECT_EQ (pitch.getText (pitch.convertTo0to1 (69.0f), 100), formatFrequency (0.0f, 0.0f));

    host.set ("global_spread", 0.25f);
    EXPECT_EQ (spread.getText (spread.convertTo0to1 (0.5f), 100), valueTexts::percentText (0.75f));
    // Parsing removes the global spread again: typing 50% at global 0.25 stores 0.25.
    EXPECT_NEAR (spread.convertFrom0to1 (spread.getValueForText ("50%")), 0.25f, 1.0e-4f);
}

TEST (GenDescription, ARecallSwitchingAGeneratorOnFadesItsGainAndJumpsPitchAndSpread)
{
    // From the default -12 dB a ramp would never pass below it: this one starts from silence.
    GenHost host { gen::description };
    // Targets: gain_5 goes to -6 dB, freq_5 to 80 and spread_5 to 0.5; as the test name states,
    // the gain must fade in while pitch and spread take their new values at once.
    test::expectRecallSwitchingOn (host, "active_5", { "gain_5", -6.0f }, -40.0f, { "freq_5", 80.0f }, { "spread_5", 0.5f });
}

} // namespace
} // namespace tep
