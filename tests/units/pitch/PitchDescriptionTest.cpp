#include <gtest/gtest.h>

#include "engine/ModulatedParameter.h"
#include "model/BoolParameter.h"
#include "model/CompositeParameters.h"
#include "model/FastMath.h"
#include "model/ValueTraits.h"
#include "units/DescriptionHost.h"
#include "units/pitch/PitchDescription.h"

#include <optional>
#include <set>

namespace tep
{
namespace
{

using PitchHost = test::DescriptionHost<>;

// Pins the pitch unit's identity, texts, editor bounds and output range. It also pins that the
// unit has no extra data.
TEST (PitchDescription, Record)
{
    const auto& d = pitch::description;
    EXPECT_EQ (d.id.toString(), "TEPPitch");
    EXPECT_EQ (d.name, "TEP Pitch");
    EXPECT_EQ (d.description,
               "Bank of granular pitch shifting delays with waveform similarity detection and buffer freezing feature");
    EXPECT_TRUE (d.makeData().empty());
    EXPECT_TRUE (d.nonPresetIds.empty());
    EXPECT_FLOAT_EQ (d.editorAspectRatio, 0.9f);
    EXPECT_EQ (d.editorMinimumBounds, juce::Rectangle<int> (0, 0, 150, 150));
    EXPECT_EQ (d.editorMaximumBounds, juce::Rectangle<int> (0, 0, 4000, 3000));
    EXPECT_EQ (d.outputRange.minimum, 0.0f);
    EXPECT_EQ (d.outputRange.maximum, 0.0f);

    // As many outputs as inputs, at least one.
    test::expectMatchingMainChannels (d);
}

// Compares every parameter of the pitch unit, by position, with the expected row. Each row gives
// the range, skew, default, smoothing, snap values and the parameter class that its Kind stands
// for.
TEST (PitchDescription, ParameterLayout)
{
    PitchHost host { pitch::description };
    const auto& parameters = host.getParameters();

    // Each kind corresponds to one parameter class in the kinds table below, so a row's kind also
    // states which class its parameter must be.
    enum Kind
    {
        decibels,
        percent,
        seconds,
        ratio,
        onOff,
        shiftedSemitones,
        scaledSeconds,
        voiceSwitch
    };

    // Adds to the shared parameter row what this unit also checks: the class kind and the exact
    // set of snap values.
    struct Row : test::ParameterRow
    {
        Kind kind;
        std::set<float> snaps;
    };

    // Arguments follow the ParameterRow order: id, name, text, start, end, interval, skew,
    // default, smoothing. The snaps come before the optional symmetric flag, and the origin is
    // derived from them.
    const auto row = [] (juce::String id, juce::String name, juce::String text, Kind kind, float start, float end,
                         float interval, float skew, float defaultValue, float smoothing, std::set<float> snaps,
                         bool symmetric = false) {
        // Where a parameter has snap values, its origin is the largest of them ("rate": 1 of -1 and 1).
        const auto origin = snaps.empty() ? std::optional<float>() : std::optional<float> (*snaps.rbegin());
        return Row { { id, name, text, start, end, interval, skew, defaultValue, smoothing, origin, symmetric }, kind, snaps };
    };

    const auto freezeText = "Stops feeding audio into this pitch shifter buffer, and read current content in-place.";

    // Order matters: rows are matched to the host's parameters by index. The eight global
    // parameters come first, then five per shifter, then rate and delay_ratio last.
    std::vector<Row> rows = {
        row ("global_gain", "Gain", "Global gain of all pitch shifters", decibels, -120, 12, 0, 4, 0, 0.01f, { 0.0f }),
        row ("window", "Window", "Duration of the pitch-shifted grains", seconds, 0.004f, 2, 0, 0.25f, 0.05f, 0, {}),
        row ("mix", "Mix", "Crossfades between the dry (0%) and the wet signal (100%)", percent, 0, 1, 0, 1, 0.5f, 0.01f, {}),
        row ("feedback", "Feedback", "How much of each pitch shifter's output is reinjected into its input", percent, 0, 1, 0,
             1, 0, 0.01f, {}),
        row ("spread", "Spread",
             "Channel-locality of each pitch shifter. At 0%, each pitch shifter processes only the channels it is assigned "
             "to; at 100 %, all pitch shifters process all channels in parallel (multi-mono).",
             percent, 0, 1, 0, 1, 0.5f, 0.01f, {}),
        row ("detection", "Detect",
             "Precision of the correlation detection. At 100%, grains are slightly shifted to better match each other, "
             "resulting in a more natural pitch shift. At 0%, this correction is disabled, resulting in an amplitude "
             "modulation-type effect.",
             percent, 0, 1, 0, 1, 1, 0, {}),
        row ("rotate", "Rotate",
             "Rotates the channels in the feedback path. At 0%, each channel's feedback paths is completely independent; "
             "at 100%, each channel feeds back into its successor and the last one feeds back into the first, resulting "
             "in a generalized ping-pong delay-like effect.",
             percent, 0, 1, 0, 1, 0, 0, {}),
        row ("global_freeze", "Freeze", "Inverts the Freeze state of all pitch shifters (see local **Freeze** parameter)",
             onOff, 0, 1, 1, 1, 0, 0, {}),
    };

    // Each shifter contributes freeze, active, pitch, delay and gain, in that order, with the
    // index as suffix and the 1-based number in the active text.
    for (int i = 0; i < pitch::numShifters; ++i)
    {
        const auto n = juce::String (i);
        rows.push_back (row ("freeze_" + n, "Freeze", freezeText, onOff, 0, 1, 1, 1, 0, 0, {}));
        rows.push_back (row ("active_" + n, "Active", "Shifter " + juce::String (i + 1) + " Active", voiceSwitch, 0, 1, 1,
                             100000, 0, 0, {}));
        // Symmetric: no transposition sits in the middle of the axis.
        rows.push_back (row ("pitch_" + n, "Pitch", "Pitch shifting amount. Sets the grains playback rate relative to normal rate.",
                             shiftedSemitones, -24, 24, 0, 0.6f, 0, 0.005f, { 0.0f }, true));
        rows.push_back (row ("delay_" + n, "Delay", "Pitch shifter delay time", scaledSeconds, 0, 5, 0, 0.5f, 0, 0, {}));
        rows.push_back (row ("gain_" + n, "Gain", "Pitch shifter gain", decibels, -120, 12, 0, 4, 0, 0.01f, { 0.0f }));
    }

    rows.push_back (row ("rate", "Rate", "Scales all pitches by the given ratio. Negative ratios mean reverse grain playback.",
                         ratio, -2, 4, 0, 1, 1, 0, { -1.0f, 1.0f }));
    rows.push_back (row ("delay_ratio", "Delay Ratio", "Scales all delays by the given ratio.", ratio, 0, 2, 0, 1, 1, 0,
                         { 1.0f }));

    // The 50 rows are 8 global, 5 per shifter and 2 trailing, so (50 − 10) / 5 = 8 shifters.
    ASSERT_EQ (rows.size(), 50u);
    ASSERT_EQ ((size_t) parameters.size(), rows.size());

    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto& r = rows[k];
        // An ASSERT failure here ends the whole test, since the later checks would dereference the
        // pointer.
        auto* p = dynamic_cast<FloatParameter*> (parameters[(int) k]);
        ASSERT_NE (p, nullptr) << r.id;
        test::expectParameter (*p, r);
        EXPECT_EQ (p->getSnapValues(), r.snaps) << r.id;

        // The null pointer only carries the type T into the lambda; the check is whether p
        // dynamically casts to T.
        const auto is = [p] <typename T> (T*) { return dynamic_cast<T*> (p) != nullptr; };
        // Rows with a delay_ id are kept out of the seconds check, so only the scaledSeconds entry
        // has to match them.
        const std::pair<Kind, bool> kinds[] = {
            { decibels, is ((GainTrait<ModulatedFloatParameter>*) nullptr) },
            { percent, is ((PercentTrait<ModulatedFloatParameter>*) nullptr) },
            { seconds, is ((TimeTrait<ModulatedFloatParameter>*) nullptr) && ! r.id.startsWith ("delay_") },
            { ratio, is ((RatioTrait<ModulatedFloatParameter>*) nullptr) },
            { onOff, is ((ModulatedBoolParameter*) nullptr) },
            { shiftedSemitones,
              is ((WithRelativePitchParameterMultipliedByRate<SemitonesTrait<ModulatedFloatParameter>>*) nullptr) },
            { scaledSeconds, is ((WithParameterMultiplied<TimeTrait<ModulatedFloatParameter>>*) nullptr) },
            { voiceSwitch, is ((ActiveParameter*) nullptr) },
        };
        // A parameter must match the class of its own kind and none of the other seven.
        for (const auto& [kind, matches] : kinds)
            EXPECT_EQ (matches, kind == r.kind) << r.id << ", kind " << (int) kind;

        // Every parameter but the shifter switches is modulatable.
        EXPECT_EQ (dynamic_cast<ModulatedParameter*> (p) != nullptr, r.kind != voiceSwitch) << r.id;
    }

    // With a symmetric −24 to 24 range, no transposition sits at the normalised midpoint 0.5.
    EXPECT_FLOAT_EQ (host.param ("pitch_3").convertTo0to1 (0.0f), 0.5f);
    // Pairs with the empty makeData in the record test: the document holds no DATA child.
    EXPECT_FALSE (host.document.state.getChildWithName ("DATA").isValid());
}

// Checks that the displayed pitch includes the global rate. It also checks that the displayed
// delay includes delay_ratio, and that typed text converts back to the stored value.
TEST (PitchDescription, PitchAndDelayTextsShowWhatSounds)
{
    PitchHost host { pitch::description };
    auto& pitch = host.param ("pitch_5");
    auto& delay = host.param ("delay_5");
    // Renders the text of a stored semitone value, going through its normalised form as a host
    // would.
    const auto pitchText = [&pitch] (float semitones) { return pitch.getText (pitch.convertTo0to1 (semitones), 100); };

    struct Case
    {
        float rate, pitch;
        float shown; // semitones
    };

    // The rate's octaves are added, its sign ignored.
    const Case cases[] = {
        { 1.0f, 3.0f, 3.0f }, { 2.0f, 0.0f, 12.0f }, { 2.0f, -5.0f, 7.0f }, { 4.0f, 1.0f, 25.0f }, { -1.0f, 2.0f, 2.0f },
        { 0.5f, 0.0f, -12.0f },
    };

    for (const auto& c : cases)
    {
        host.set ("rate", c.rate);
        const auto text = pitchText (c.pitch);
        EXPECT_TRUE (text.endsWith (" st")) << text;
        EXPECT_NEAR (FloatParameter::leadingNumber (text), c.shown, 0.01f) << "rate " << c.rate << ", pitch " << c.pitch;
    }

    // At rate 0 nothing is heard.
    host.set ("rate", 0.0f);
    // Rate 0 has no finite octave count, so the text is minus infinity.
    EXPECT_EQ (pitchText (4.0f), "-" + infinitySymbol);

    // Typed text is taken as what sounds.
    host.set ("rate", 2.0f);
    // At rate 2, typing 12 st stores 12 − 12 = 0 semitones.
    EXPECT_NEAR (pitch.convertFrom0to1 (pitch.getValueForText ("12 st")), 0.0f, 1.0e-3f);

    for (const auto ratio : { 0.5f, 1.0f, 2.0f })
    {
        host.set ("delay_ratio", ratio);
        // The shown delay is the stored one times the ratio (1.5 s at ratio 0.5 shows 0.75 s).
        // Typing that shown time gives back the stored 1.5 s.
        EXPECT_NEAR (valueTexts::timeValue (delay.getText (delay.convertTo0to1 (1.5f), 100)), 1.5f * ratio, 1.0e-3f) << ratio;
        EXPECT_NEAR (delay.convertFrom0to1 (delay.getValueForText (valueTexts::timeText (1.5f * ratio))), 1.5f, 1.0e-3f)
            << ratio;
    }
}

// The active switch treats every positive normalised value as on. A shared helper then checks a
// recall that turns shifter 6 on with the given gain, pitch and delay values.
TEST (PitchDescription, ARecallSwitchingAShifterOnFadesItsGainAndJumpsPitchAndDelay)
{
    PitchHost host { pitch::description };

    // Any positive normalised value is on.
    auto& active = host.param ("active_6");
    for (const auto v : { 1.0e-6f, 0.01f, 0.5f, 1.0f })
        EXPECT_EQ (active.convertFrom0to1 (v), 1.0f) << v;
    EXPECT_EQ (active.convertFrom0to1 (0.0f), 0.0f);

    test::expectRecallSwitchingOn (host, "active_6", { "gain_6", 6.0f }, -60.0f, { "pitch_6", 7.0f }, { "delay_6", 2.0f });
}

} // namespace
} // namespace tep
