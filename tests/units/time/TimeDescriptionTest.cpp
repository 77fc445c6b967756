/*
 * Pins down the time unit's description: its identity texts and editor bounds, the single y_axis
 * data value, the bus layout rule, and the full ordered list of 138 parameters with their kinds,
 * ranges, defaults, smoothing, origins and snaps. Other tests check how the delay and cutoff texts
 * depend on delay_scale, transport_speed and transposition, and how a ramped recall fades a tap's
 * gain while its switch, cutoff and delay jump. Parameters are matched to table rows by index, so
 * the table's order is the parameters' order.
 */
#include <gtest/gtest.h>

#include "engine/ModulatedParameter.h"
#include "engine/ModuleProcessorWrapper.h"
#include "model/BoolParameter.h"
#include "model/CompositeParameters.h"
#include "model/FastMath.h"
#include "model/ValueTraits.h"
#include "units/DescriptionHost.h"
#include "units/time/TimeDescription.h"
#include "units/time/TimeProcessor.h"

#include <optional>
#include <set>
#include <vector>

namespace tep
{
namespace
{

using TimeHost = test::DescriptionHost<time::Processor>;
using Modulated = ModulatedFloatParameter;

// This uses dynamic_cast, so it is also true for any class derived from Kind; the check at the end
// of ParameterLayout relies on this for the traits built on Modulated.
template <typename Kind>
bool is (const FloatParameter* p)
{
    return dynamic_cast<const Kind*> (p) != nullptr;
}

TEST (TimeDescription, Record)
{
    const auto& d = time::description;
    EXPECT_EQ (d.id.toString(), "TEPTime");
    EXPECT_EQ (d.name, "TEP Time");
    EXPECT_EQ (d.description,
               "Multi-tap delay with variable transport speed, granular playback, and per-tap output bandpass filters");
    EXPECT_TRUE (d.nonPresetIds.empty());
    EXPECT_FLOAT_EQ (d.editorAspectRatio, 0.9f);
    EXPECT_EQ (d.editorMinimumBounds, juce::Rectangle<int> (0, 0, 150, 150));
    EXPECT_EQ (d.editorMaximumBounds, juce::Rectangle<int> (0, 0, 4000, 3000));
    // Both ends of the output range are zero.
    EXPECT_EQ (d.outputRange.minimum, 0.0f);
    EXPECT_EQ (d.outputRange.maximum, 0.0f);

    // One data value, an integer.
    const auto data = d.makeData();
    // makeData has exactly one entry, and the host's document carries the same value as a DATA
    // node.
    ASSERT_EQ (data.size(), 1u);
    const auto& yAxis = data.at ("y_axis");
    EXPECT_TRUE (yAxis.isInt());
    EXPECT_EQ ((int) yAxis, 1);

    TimeHost host { d };
    const auto node = Document::findChildWithId (host.document.state, "y_axis");
    ASSERT_TRUE (node.isValid());
    EXPECT_TRUE (node.hasType (tep::ids::DATA));
    EXPECT_TRUE (node.getProperty ("value").isInt());
    EXPECT_EQ ((int) node.getProperty ("value"), 1);
}

TEST (TimeDescription, LayoutRule)
{
    // 1/1, 2/2 … 16/16 run; 2/1, 1/2, 0/2 and 0/0 are refused.
    test::expectMatchingMainChannels (time::description);

    // A layout with an input bus and no output bus is refused, and so is the reverse below.
    juce::AudioProcessor::BusesLayout noOutputBus;
    noOutputBus.inputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (time::description.isBusesLayoutSupported (noOutputBus));

    juce::AudioProcessor::BusesLayout noInputBus;
    noInputBus.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (time::description.isBusesLayoutSupported (noInputBus));
}

TEST (TimeDescription, ParameterLayout)
{
    TimeHost host { time::description };
    const auto& parameters = host.getParameters();
    // There are 7 global parameters, 4 per tap for 32 taps, and 3 more globals at the end: 7 + 128
    // + 3 = 138.
    ASSERT_EQ (parameters.size(), 138);

    using Kind = bool (*) (const FloatParameter*);
    struct Row
    {
        juce::String id, name, description;
        Kind kind;
        // These fields are compared to the parameter's NormalisableRange, its default in plain
        // units and its smoothing time.
        float start, end, interval, skew, defaultValue, smoothing;
        std::optional<float> origin;
        std::set<float> snaps;
    };

    const Kind percent = is<PercentTrait<Modulated>>;
    const Kind gain = is<GainTrait<Modulated>>;
    // typeid needs the exact type Modulated, so a trait derived from it fails here; the text check
    // needs 12.3456 to round to two decimals.
    const Kind plain = [] (const FloatParameter* p) {
        // The plain modulatable kind keeps the default texts: two decimals at most.
        return typeid (*p) == typeid (Modulated) && p->getText (p->convertTo0to1 (12.3456f), 100) == "12.35";
    };

    std::vector<Row> rows = {
        { "mix", "Mix", "Crossfade between the dry and wet signal", percent, 0, 1, 0, 1, 0.5f, 0.01f, {}, {} },
        { "spread", "Spread",
          "Channel-locality of each tap. At 0%, each tap outputs only on the channels it is assigned to; at 100%, each "
          "tap plays all channels in parallel (multi-mono).",
          percent, 0, 1, 0, 1, 0.5f, 0.01f, {}, {} },
        { "global_gain", "Gain", "Global gain of all taps", gain, -120, 12, 0, 4, 0, 0.01f, 0.0f, { 0.0f } },
        { "feedback", "Feedback",
          "Amount of the sum of all taps that is fed back into the input. Careful: with several taps, may bloom and "
          "provoke loud sounds (even under 100%).",
          percent, 0, 1.5f, 0, 1, 0, 0.01f, {}, { 1.0f } },
        { "filter_resonance", "Bandpass",
          "How much band-pass filtering is applied to each tap. The bigger this value, the more resonance (or "
          "Q-factor) the band-pass filter has. 0 means no filtering at all.",
          plain, 0, 50, 0, 0.25f, 0, 0.01f, {}, {} },
        { "rotate", "Rotate",
          "Rotates the channels in the feedback path. At 0%, each channel feeds back into itself; at 100%, each "
          "channel feeds back into the next one, and the last one feeds back into the first, resulting in a "
          "generalized ping-pong delay-like effect.",
          percent, 0, 1, 0, 1, 0, 0.01f, {}, {} },
        { "crossfade_time", "Crossfade time",
          "Duration of the tap's playback grains. When >0, a change in delay time will result in a crossfade, hence "
          "no repitch; at 0, grains are so small that playback is continuous, which repitches the input when delay "
          "time is changed.",
          is<TimeTrait<Modulated>>, 0, 0.2f, 0, 0.25f, 0, 0.01f, {}, {} },
    };

    // Each tap adds four rows in this order: active, delay, cutoff, gain.
    for (int i = 0; i < time::numTaps; ++i)
    {
        const auto n = juce::String (i);
        const auto tap = "Tap " + juce::String (i + 1);
        rows.push_back ({ "active_" + n, "Active", tap + " Active", is<ActiveParameter>, 0, 1, 1, 100000, 0, 0, {}, {} });
        rows.push_back ({ "delay_" + n, "Delay", tap + " delay time",
                          is<WithParameterMultiplied<WithParameterDivided<TimeTrait<Modulated>>>>, 0, 1.5f, 0, 1, 0,
                          0.04f, {}, {} });
        rows.push_back ({ "cutoff_" + n, "Cutoff", tap + " band-pass filter cutoff frequency",
                          is<WithParameterAdded<PitchTrait<Modulated>>>, 24, 138, 0, 1, 102, 0.005f, {}, {} });
        rows.push_back ({ "gain_" + n, "Gain", tap + " gain", gain, -120, 12, 0, 4, 0, 0.01f, 0.0f, { 0.0f } });
    }

    rows.push_back ({ "transposition", "Transposition", "Transposes the cutoff frequencies of all taps",
                      is<SemitonesTrait<Modulated>>, -36, 36, 0.01f, 1, 0, 0.01f, 0.0f, { 0.0f } });
    rows.push_back ({ "delay_scale", "Delay scale", "Ratio by which all delay times are scaled", is<RatioTrait<Modulated>>,
                      0, 8, 0, 0.3333f, 1, 0.04f, 1.0f, { 1.0f } });
    rows.push_back ({ "transport_speed", "Speed",
                      "Transport speed, or how fast the digital \"tape\" is moving. Affects the speed at which the "
                      "input audio is written to the buffer, as well as the read speed.",
                      is<RatioTrait<Modulated>>, 0, 1, 0, 0.5f, 1, 0.01f, {}, {} });

    // A table that is too short or too long fails here, before any row is matched by index.
    ASSERT_EQ (rows.size(), (size_t) parameters.size());

    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto& row = rows[k];
        // Every parameter, including the active switches, must be a FloatParameter.
        auto* p = dynamic_cast<FloatParameter*> (parameters[(int) k]);
        ASSERT_NE (p, nullptr) << row.id;
        EXPECT_EQ (p->getParameterID(), row.id) << k;
        EXPECT_EQ (p->getName (100), row.name) << row.id;
        EXPECT_EQ (p->getDescription(), row.description) << row.id;
        EXPECT_TRUE (row.kind (p)) << row.id << " is of another kind";

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, row.start) << row.id;
        EXPECT_EQ (range.end, row.end) << row.id;
        EXPECT_EQ (range.interval, row.interval) << row.id;
        // Only the skew allows float rounding; the start, end and interval must be exact.
        EXPECT_FLOAT_EQ (range.skew, row.skew) << row.id;
        EXPECT_FALSE (range.symmetricSkew) << row.id;
        // The default is compared in plain units, so a row's 0.5 means half of the range's plain
        // value and not a normalised position.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue) << row.id;
        EXPECT_FLOAT_EQ (p->getSmoothingSeconds(), row.smoothing) << row.id;
        EXPECT_EQ (p->getOrigin(), row.origin) << row.id;
        EXPECT_EQ (p->getSnapValues(), row.snaps) << row.id;

        // Only the switches are not modulatable.
        EXPECT_EQ (is<Modulated> (p), ! row.id.startsWith ("active_")) << row.id;
    }

    // The last tap's ids and texts.
    for (const auto& [id, description] : { std::pair { "active_31", "Tap 32 Active" },
                                           std::pair { "delay_31", "Tap 32 delay time" },
                                           std::pair { "cutoff_31", "Tap 32 band-pass filter cutoff frequency" },
                                           std::pair { "gain_31", "Tap 32 gain" } })
        EXPECT_EQ (host.param (id).getDescription(), description);
}

TEST (TimeDescription, DelayAndCutoffTextsShowWhatSounds)
{
    TimeHost host { time::description };
    auto& delay = host.param ("delay_7");
    auto& cutoff = host.param ("cutoff_7");
    const auto delayText = [&delay] (float seconds) { return delay.getText (delay.convertTo0to1 (seconds), 100); };

    // Skewed ranges give the factors back within rounding: the texts are compared as values.
    struct Case
    {
        float scale, speed, delay, heard;
    };
    // The heard time is delay × scale ÷ speed: 0.5 × 2 ÷ 0.5 = 2, 1.5 × 8 ÷ 1 = 12, and 1 × 0.5 ÷
    // 0.25 = 2.
    const Case cases[] = {
        { 2.0f, 0.5f, 0.5f, 2.0f },
        { 8.0f, 1.0f, 1.5f, 12.0f },
        { 1.0f, 1.0f, 0.25f, 0.25f },
        { 0.5f, 0.25f, 1.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        host.set ("delay_scale", c.scale);
        host.set ("transport_speed", c.speed);
        const auto text = delayText (c.delay);
        EXPECT_TRUE (text.endsWith (" s") || text.endsWith (" ms")) << text;
        // The text is parsed back to seconds and compared within a relative 1e-4, so both " s" and
        // " ms" texts count.
        EXPECT_NEAR (valueTexts::timeValue (text), c.heard, c.heard * 1.0e-4f) << c.scale << "x, speed " << c.speed;
    }

    // Typed text is read as heard: 2 s heard is 0.5 s of tape at 2x and half speed.
    host.set ("delay_scale", 2.0f);
    host.set ("transport_speed", 0.5f);
    // getValueForText applies the inverse: 2 s heard × 0.5 speed ÷ 2 scale = 0.5 s of tape.
    EXPECT_NEAR (delay.convertFrom0to1 (delay.getValueForText ("2 s")), 0.5f, 1.0e-4f);

    // Where the factors come back exactly, so does the text: the longest delay.
    host.set ("delay_scale", 8.0f);
    host.set ("transport_speed", 1.0f);
    EXPECT_EQ (delayText (1.5f), "12 s");

    // A stopped tape never plays its delays back.
    host.set ("transport_speed", 0.0f);
    // At speed zero every delay shows infinitySymbol, including a delay of zero.
    for (const auto seconds : { 0.0f, 0.5f, 1.5f })
        EXPECT_EQ (delayText (seconds), infinitySymbol) << seconds;

    host.set ("transposition", 12.0f);
    // The cutoff text adds the transposition to the pitch: 69 + 12 = 81 and 102 − 7.5 = 94.5.
    EXPECT_EQ (cutoff.getText (cutoff.convertTo0to1 (69.0f), 100), valueTexts::pitchText (81.0f));
    host.set ("transposition", -7.5f);
    EXPECT_EQ (cutoff.getText (cutoff.convertTo0to1 (102.0f), 100), valueTexts::pitchText (94.5f));
}

TEST (TimeDescription, ARecallSwitchingATapOnFadesItsGainAndJumpsCutoffAndDelay)
{
    TimeHost host { time::description };
    for (auto* p : host.getParameters())
        dynamic_cast<FloatParameter&> (*p).prepare (48000.0f);

    auto& active = host.param ("active_5");
    auto& gain = host.param ("gain_5");
    auto& cutoff = host.param ("cutoff_5");
    auto& delay = host.param ("delay_5");
    const auto plain = [] (FloatParameter& p) { return p.convertFrom0to1 (p.getValue()); };

    // As a snapshot recall over eight blocks does: the switch first.
    const auto step = 0.125f;
    for (auto* p : { &active, &gain, &cutoff, &delay })
    {
        const auto target = p == &active ? 1.0f : p == &gain ? 6.0f : p == &cutoff ? 60.0f : 0.75f;
        p->startRamp (target, step);
    }
    // After one advance, the switch, cutoff and delay already sit at their targets, while the gain
    // is still below −60 dB.
    host.advanceParameters();

    EXPECT_EQ (plain (active), 1.0f);
    EXPECT_FLOAT_EQ (plain (cutoff), 60.0f);
    EXPECT_FLOAT_EQ (plain (delay), 0.75f);
    EXPECT_LT (plain (gain), -60.0f);

    // Eight more advances bring the gain to its 6 dB target.
    for (int b = 0; b < 8; ++b)
        host.advanceParameters();
    EXPECT_FLOAT_EQ (plain (gain), 6.0f);
}

} // namespace
} // namespace tep
