/*
 * Pins down the play unit's description: its record, the exact order and settings of all 93
 * parameters, its default data and how pitch texts depend on the rate. Each parameter is checked
 * against a row of the expected class, name, description, range, default, smoothing, origin and
 * snap values, built by small helpers for the repeated gain and switch shapes. The last test ramps
 * one playhead's parameters block by block through a host to show how switching it on and off
 * moves its gain, start and pitch.
 */
#include <gtest/gtest.h>

#include "engine/ModulatedParameter.h"
#include "engine/ModuleProcessorWrapper.h"
#include "model/BoolParameter.h"
#include "model/CompositeParameters.h"
#include "model/Document.h"
#include "model/FastMath.h"
#include "model/ValueTraits.h"
#include "resources/Resources.h"
#include "units/DescriptionHost.h"
#include "units/play/PlayDescription.h"

#include <functional>
#include <optional>
#include <set>
#include <typeinfo>

namespace tep
{
namespace
{

using PlayHost = test::DescriptionHost<>;
using Kind = std::function<bool (const juce::AudioProcessorParameter*)>;

// Compares dynamic types with typeid, so a subclass of T fails, which is stricter than a
// dynamic_cast.
template <typename T>
Kind exactly()
{
    return [] (const juce::AudioProcessorParameter* p) { return typeid (*p) == typeid (T); };
}

TEST (PlayDescription, Record)
{
    const auto& d = play::description;
    EXPECT_EQ (d.id.toString(), "TEPPlay");
    EXPECT_EQ (d.name, "TEP Play");
    EXPECT_EQ (d.description, "Audio file player with multiple playheads, variable speed, looping features and adjustable "
                              "crossfading envelope");
    EXPECT_EQ (&d.icon(), &Resources::playIcon());
    // Only the two view data ids are listed, and the "source" data is not among them.
    ASSERT_EQ (d.nonPresetIds.size(), 2u);
    EXPECT_EQ (d.nonPresetIds[0].toString(), "region_hrange");
    EXPECT_EQ (d.nonPresetIds[1].toString(), "region_hoffset");
    EXPECT_FLOAT_EQ (d.editorAspectRatio, 1.0f);
    EXPECT_EQ (d.editorMinimumBounds, juce::Rectangle<int> (0, 0, 200, 150));
    EXPECT_EQ (d.editorMaximumBounds, juce::Rectangle<int> (0, 0, 4000, 3000));
    EXPECT_EQ (d.outputRange.minimum, 0.0f);
    EXPECT_EQ (d.outputRange.maximum, 0.0f);

    // 1/1 and 8/8 and the rest of the matching layouts run; mono into stereo is refused.
    test::expectMatchingMainChannels (d);
    // Eight in and eight out is accepted, while one in and two out is refused.
    EXPECT_TRUE (d.isBusesLayoutSupported (ModuleProcessorWrapper::makeBusesLayout (8, 8)));
    EXPECT_FALSE (d.isBusesLayoutSupported (ModuleProcessorWrapper::makeBusesLayout (1, 2)));
}

TEST (PlayDescription, ParameterLayout)
{
    PlayHost host { play::description };
    const auto& parameters = host.getParameters();

    using Switch = ModulatedBoolParameter;
    using Gain = GainTrait<ModulatedFloatParameter>;
    using Percent = PercentTrait<ModulatedFloatParameter>;
    using Pitch = WithRelativePitchParameterMultipliedByRate<SemitonesTrait<ModulatedFloatParameter>>;

    // One expected parameter; origin is empty where the parameter has none, and snapValues is
    // empty where there are no snap points.
    struct Row
    {
        juce::String id;
        Kind kind;
        juce::String name, description;
        float start, end, interval, skew, defaultValue, smoothing;
        std::optional<float> origin;
        std::set<float> snapValues;
    };

    // Every gain runs from -120 to 12 dB with skew 4, defaults to 0 dB, smooths over 10 ms, and
    // both its origin and its only snap value are 0 dB.
    const auto gainRow = [] (juce::String id, juce::String description) {
        return Row { id, exactly<Gain>(), "Gain", description, -120, 12, 0, 4, 0, 0.01f, 0.0f, { 0.0f } };
    };
    // Switches are whole steps from 0 to 1, with no smoothing, origin or snaps.
    const auto switchRow = [] (juce::String id, juce::String name, juce::String description, bool on) {
        return Row { id, exactly<Switch>(), name, description, 0, 1, 1, 1, on ? 1.0f : 0.0f, 0, {}, {} };
    };

    // The rows follow the parameters' index order: twelve global parameters, then five for each
    // playhead, then the rate last.
    std::vector<Row> rows = {
        switchRow ("loop", "Loop",
                   "When toggled on, playback loops until paused. When toggled off, the region plays once until "
                   "Play/Pause is toggled another time.",
                   true),
        switchRow ("global_play", "Play", "Global transport state. Toggles playback of all playheads", false),
        switchRow ("record", "Record", "Record input into a temporary buffer", false),
        gainRow ("global_gain", "Output gain of all playheads"),
        { "mix", exactly<Percent>(), "Mix", "Crossfades between the input signal (0%) and the playheads signal (100%)", 0,
          1, 0, 1, 0.5f, 0.01f, {}, {} },
        { "spread", exactly<Percent>(), "Spread",
          "Channel-locality of each playhead. At 0%, each playhead reads only the channels it is assigned to; at 100%, "
          "each playhead reads all channels in parallel (multi-mono).",
          0, 1, 0, 1, 0.5f, 0.01f, {}, {} },
        { "region_position", exactly<Percent>(), "Position", "Center position of the playback region.", 0, 1, 0, 1, 0.5f,
          0, {}, {} },
        { "region_duration", exactly<Percent>(), "Duration",
          "Duration of the playback region in percentage of the total file length.", 0, 1, 0, 0.5f, 1, 0, {}, {} },
        { "envelope_fade", exactly<Percent>(), "Fade",
          "Combined length of the fade-in and fade-out envelope. In loop mode it determines the cross fade time.", 0, 1,
          0, 1, 0, 0, {}, {} },
        { "envelope_declick", exactly<TimeTrait<ModulatedFloatParameter>>(), "Declick",
          "Minimum time of any fades. A value of 0 allows clicks; anything above smoothly fades any transition: start, "
          "stop, (cross-)fade.",
          0, 0.1f, 0, 1, 0.01f, 0, {}, {} },
        { "envelope_slant", exactly<BipolarPercentTrait<ModulatedFloatParameter>>(), "Slant",
          "Ratio of time spent fading in vs. fading out", -1, 1, 0, 1, 0, 0, 0.0f, { 0.0f } },
        { "envelope_easing", exactly<Percent>(), "Ease", "Easing curve of the applied fades, from linear (0%), to abrupt (100%)",
          0, 1, 0, 1, 0, 0, {}, {} },
    };

    // Ids count from 0 and shown names from 1: the first playhead has the id "play_0" and the name
    // "Play 1".
    for (int i = 0; i < play::numPlayheads; ++i)
    {
        const auto n = juce::String (i), number = juce::String (i + 1);
        rows.push_back (switchRow ("play_" + n, "Play " + number,
                                   "Playhead " + number
                                       + " playback state. If global playback is enabled, this control is inverted.",
                                   false));
        // Only the first playhead is active by default.
        rows.push_back ({ "active_" + n, exactly<ActiveParameter>(), "Active " + number, "Playhead " + number + " active", 0,
                          1, 1, 100000, i == 0 ? 1.0f : 0.0f, 0, {}, {} });
        // Start reaches half a file beyond each end and snaps to the file's start and end.
        rows.push_back ({ "start_" + n, exactly<Percent>(), "Start",
                          "Playhead position after it ended playing, or the Stop button was pressed.", -0.5f, 1.5f, 0, 1, 0,
                          0.05f, {}, { 0.0f, 1.0f } });
        // The semitone class is wrapped by one that takes the rate into account, as the pitch text
        // test shows.
        rows.push_back ({ "pitch_" + n, exactly<Pitch>(), "Pitch",
                          "Playhead playback speed, in semitones relative to nominal file speed.", -24, 24, 0, 1, 0, 0.005f,
                          0.0f, { 0.0f } });
        rows.push_back (gainRow ("gain_" + n, "Playhead output gain"));
    }

    // The rate snaps to full reverse, stop and nominal speed.
    rows.push_back ({ "rate", exactly<RatioTrait<ModulatedFloatParameter>>(), "Rate",
                      "Playback speed, relative to nominal file speed. Negative means reverse.", -2, 2, 0, 1, 1, 0.01f, 0.0f,
                      { -1.0f, 0.0f, 1.0f } });

    // 12 global parameters, 16 times 5 for the playheads and the rate make 93.
    ASSERT_EQ (parameters.size(), 93);
    ASSERT_EQ ((size_t) parameters.size(), rows.size());

    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto& row = rows[k];
        // The cast requires every parameter, switches included, to be a FloatParameter.
        auto* p = dynamic_cast<FloatParameter*> (parameters[(int) k]);
        ASSERT_NE (p, nullptr) << row.id;
        EXPECT_EQ (p->getParameterID(), row.id) << k;
        EXPECT_TRUE (row.kind (p)) << row.id << " is of the wrong class";
        EXPECT_EQ (p->getName (100), row.name) << row.id;
        EXPECT_EQ (p->getDescription(), row.description) << row.id;

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start) << row.id;
        EXPECT_FLOAT_EQ (range.end, row.end) << row.id;
        EXPECT_EQ (range.interval, row.interval) << row.id;
        EXPECT_FLOAT_EQ (range.skew, row.skew) << row.id;
        // No parameter uses a skew that is symmetric around the middle.
        EXPECT_FALSE (range.symmetricSkew) << row.id;
        // The default is compared in plain units, after converting it from its normalised form.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue) << row.id;
        EXPECT_FLOAT_EQ (p->getSmoothingSeconds(), row.smoothing) << row.id;
        EXPECT_EQ (p->getOrigin(), row.origin) << row.id;
        EXPECT_EQ (p->getSnapValues(), row.snapValues) << row.id;
    }
}

TEST (PlayDescription, DefaultData)
{
    // makeData yields exactly three entries.
    const auto data = play::makeData();
    ASSERT_EQ (data.size(), 3u);
    // equalsWithSameType also checks the type, so the ranges must be doubles and the source a
    // string.
    EXPECT_TRUE (data.at ("source").equalsWithSameType (juce::var (juce::String())));
    EXPECT_TRUE (data.at ("region_hrange").equalsWithSameType (juce::var (0.0)));
    EXPECT_TRUE (data.at ("region_hoffset").equalsWithSameType (juce::var (0.0)));

    // They become the unit's three "DATA" entries.
    PlayHost host { play::description };
    // Only children of type "DATA" count, and each of the three ids is then found among them.
    int dataChildren = 0;
    for (const auto& child : host.document.state)
        dataChildren += child.hasType ("DATA") ? 1 : 0;
    EXPECT_EQ (dataChildren, 3);
    for (const auto* id : { "source", "region_hrange", "region_hoffset" })
        EXPECT_TRUE (Document::findChildWithId (host.document.state, id).hasType ("DATA")) << id;
}

TEST (PlayDescription, PitchTextShowsTheTranspositionThatSounds)
{
    PlayHost host { play::description };
    auto& pitch = host.param ("pitch_3");
    // The text is produced from the normalised value, at a length of up to 100 characters.
    const auto text = [&] (float semitones) { return pitch.getText (pitch.convertTo0to1 (semitones), 100); };

    struct Row
    {
        float rate, pitch;
        juce::String shown;
    };

    // Only the rate's magnitude counts; a rate of 0 has no pitch.
    const Row rows[] = {
        { 1.0f, 0.0f, valueTexts::semitonesText (0.0f) },    { -2.0f, 0.0f, valueTexts::semitonesText (12.0f) },
        { 2.0f, -5.0f, valueTexts::semitonesText (7.0f) },   { 0.5f, 3.0f, valueTexts::semitonesText (-9.0f) },
        { 0.0f, 0.0f, "-" + infinitySymbol },                { 0.0f, 7.0f, "-" + infinitySymbol },
    };

    // Each row is displayed as pitch plus 12·log2|rate|: rate 2 with pitch -5 shows 7, and rate
    // 0.5 with pitch 3 shows -9. At rate 0 the text is minus infinity, whatever the pitch.
    for (const auto& row : rows)
    {
        host.set ("rate", row.rate);
        EXPECT_EQ (text (row.pitch), row.shown) << "rate " << row.rate << ", pitch " << row.pitch;
    }

    // Typed text is the transposition that sounds: 12·log2|rate| comes off.
    host.set ("rate", -2.0f);
    // At rate -2 a stored 0 shows as 12 st.
    EXPECT_EQ (text (0.0f), "12 st");
    // Typed text is read the other way: "12 st" at rate -2 stores 0, and a bare "5" stores 5 - 12
    // = -7.
    EXPECT_NEAR (pitch.convertFrom0to1 (pitch.getValueForText ("12 st")), 0.0f, 1e-4f);
    EXPECT_NEAR (pitch.convertFrom0to1 (pitch.getValueForText ("5")), -7.0f, 1e-4f);
    host.set ("rate", 0.5f);
    // At rate 0.5 the offset is -12, so typing "-12" stores 0.
    EXPECT_NEAR (pitch.convertFrom0to1 (pitch.getValueForText ("-12")), 0.0f, 1e-4f);
}

TEST (PlayDescription, ARecallSwitchingAPlayheadFadesItsGainAndJumpsStartAndPitch)
{
    PlayHost host { play::description };
    // The parameters must be prepared for a sample rate before they can ramp.
    for (auto* p : host.getParameters())
        dynamic_cast<FloatParameter&> (*p).prepare (48000.0f);

    const auto plain = [] (FloatParameter& p) { return p.convertFrom0to1 (p.getValue()); };
    auto& active = host.param ("active_5");
    auto& gain = host.param ("gain_5");
    auto& start = host.param ("start_5");
    auto& pitch = host.param ("pitch_5");

    // Off to on over eight blocks: the gain rises from the bottom, start and pitch are there at once.
    const auto step = 0.125f;
    // A step of 0.125 per block means a ramp finishes after eight blocks.
    active.startRamp (1.0f, step);
    gain.startRamp (-6.0f, step);
    start.startRamp (0.75f, step);
    pitch.startRamp (7.0f, step);
    // After the first block, active, start and pitch are at their targets, while the gain has
    // barely left the floor.
    host.advanceParameters();

    EXPECT_EQ (plain (active), 1.0f);
    EXPECT_FLOAT_EQ (plain (start), 0.75f);
    EXPECT_FLOAT_EQ (plain (pitch), 7.0f);
    EXPECT_LT (plain (gain), -60.0f);
    // Eight more blocks bring the gain up to its -6 dB target.
    for (int b = 0; b < 8; ++b)
        host.advanceParameters();
    EXPECT_FLOAT_EQ (plain (gain), -6.0f);

    // On to off: the gain falls to the bottom, start and pitch stay where they are.
    active.startRamp (0.0f, step);
    // The gain target here is 0 dB, yet the gain ends at -120, the floor, because the playhead
    // switches off.
    gain.startRamp (0.0f, step);
    start.startRamp (0.25f, step);
    pitch.startRamp (-3.0f, step);
    // The targets for start and pitch, 0.25 and -3, never take effect.
    for (int b = 0; b < 9; ++b)
        host.advanceParameters();

    EXPECT_EQ (plain (active), 0.0f);
    EXPECT_FLOAT_EQ (plain (start), 0.75f);
    EXPECT_FLOAT_EQ (plain (pitch), 7.0f);
    EXPECT_FLOAT_EQ (plain (gain), -120.0f);
}

} // namespace
} // namespace tep
