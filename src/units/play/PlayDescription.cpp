/*
 * Builds the play unit's parameter identifiers, its parameter layout, its default non-parameter
 * data, and the ModuleDescription record that hands these factories to the engine. The editor
 * looks parameters up by the identifiers defined here. "rate" is built before the per-playhead
 * loop, because each playhead's pitch keeps a pointer to it, but it is added to the layout after
 * every playhead, so it comes last. Each playhead's active switch is linked to that playhead's
 * gain, start and pitch before ownership of all of them moves into the layout.
 */
#include "units/play/PlayDescription.h"

#include "engine/ModuleProcessor.h"
#include "model/BoolParameter.h"
#include "model/CompositeParameters.h"
#include "model/ModulatedParameter.h"
#include "model/ValueTraits.h"
#include "resources/Resources.h"
#include "units/ChannelLayoutRule.h"
#include "units/IndexedIdentifiers.h"
#include "units/MixParameter.h"

#include <optional>

namespace tep::play
{
namespace ids
{
const juce::Identifier loop { "loop" };
const juce::Identifier mix { "mix" };
const juce::Identifier spread { "spread" };
const juce::Identifier globalGain { "global_gain" };
const juce::Identifier globalPlay { "global_play" };
const juce::Identifier record { "record" };
const juce::Identifier rate { "rate" };
const juce::Identifier regionPosition { "region_position" };
const juce::Identifier regionDuration { "region_duration" };
const juce::Identifier envelopeFade { "envelope_fade" };
const juce::Identifier envelopeDeclick { "envelope_declick" };
const juce::Identifier envelopeSlant { "envelope_slant" };
const juce::Identifier envelopeEasing { "envelope_easing" };
// Each array holds one identifier per playhead, built by indexedIdentifiers from the prefix;
// makeParameters reads entry i for playhead i, from 0 to numPlayheads - 1.
const std::array<juce::Identifier, numPlayheads> active = indexedIdentifiers<numPlayheads> ("active_");
const std::array<juce::Identifier, numPlayheads> start = indexedIdentifiers<numPlayheads> ("start_");
const std::array<juce::Identifier, numPlayheads> pitch = indexedIdentifiers<numPlayheads> ("pitch_");
const std::array<juce::Identifier, numPlayheads> gain = indexedIdentifiers<numPlayheads> ("gain_");
const std::array<juce::Identifier, numPlayheads> play = indexedIdentifiers<numPlayheads> ("play_");

// These three are document data rather than parameters: makeData gives their defaults, and the
// layout never holds them.
const juce::Identifier source { "source" };
const juce::Identifier regionHrange { "region_hrange" };
const juce::Identifier regionHoffset { "region_hoffset" };
} // namespace ids

namespace
{

using Range = juce::NormalisableRange<float>;
using Switch = ModulatedBoolParameter;
using Gain = GainTrait<ModulatedFloatParameter>;
using Percent = PercentTrait<ModulatedFloatParameter>;
using Pitch = WithRelativePitchParameterMultipliedByRate<SemitonesTrait<ModulatedFloatParameter>>;

// Shared by the global gain and by each playhead's gain. The range runs from -120 to 12 with
// interval 0 (continuous) and skew 4, and the default is 0. With juce::NormalisableRange's skew, a
// normalised 0.5 maps to 0.5^(1/4) ≈ 0.841 of the span, so -120 + 0.841 × 132 ≈ -9. Most of the
// control's travel therefore lies near the top of the range.
std::unique_ptr<Gain> makeGain (const juce::Identifier& id, const juce::String& name, const juce::String& text)
{
    return std::make_unique<Gain> (id, name, text, Range (-120.0f, 12.0f, 0.0f, 4.0f), 0.0f, 0.01f,
                                   std::optional<float> (0.0f));
}

} // namespace

// The globals are added first and then five parameters per playhead, in the order play, active,
// start, pitch, gain. "rate" is added last, but it has to exist before the loop so that its
// pointer can be passed to every pitch parameter.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Loop is the only global switch that defaults to on; play and record both start off.
    layout.add (std::make_unique<Switch> (ids::loop, "Loop",
                                          "When toggled on, playback loops until paused. When toggled off, the region "
                                          "plays once until Play/Pause is toggled another time.",
                                          true, 1.0f));
    layout.add (std::make_unique<Switch> (ids::globalPlay, "Play",
                                          "Global transport state. Toggles playback of all playheads", false, 1.0f));
    layout.add (std::make_unique<Switch> (ids::record, "Record", "Record input into a temporary buffer", false, 1.0f));
    layout.add (makeGain (ids::globalGain, "Gain", "Output gain of all playheads"));

    // Made first for the playheads' pitch texts; added last.
    auto rate = std::make_unique<RatioTrait<ModulatedFloatParameter>> (
        ids::rate, "Rate", "Playback speed, relative to nominal file speed. Negative means reverse.",
        Range (-2.0f, 2.0f, 0.0f, 1.0f), 1.0f, 0.01f, std::optional<float> (0.0f), std::initializer_list<float> { 1.0f, -1.0f });

    layout.add (makeMixParameter (ids::mix, "Mix",
                                  "Crossfades between the input signal (0%) and the playheads signal (100%)", 0.5f, 0.01f));
    layout.add (makeMixParameter (ids::spread, "Spread",
                                  "Channel-locality of each playhead. At 0%, each playhead reads only the channels it is "
                                  "assigned to; at 100%, each playhead reads all channels in parallel (multi-mono).",
                                  0.5f, 0.01f));
    layout.add (makeMixParameter (ids::regionPosition, "Position", "Center position of the playback region.", 0.5f, 0.0f));
    layout.add (std::make_unique<Percent> (ids::regionDuration, "Duration",
                                           "Duration of the playback region in percentage of the total file length.", 1.0f,
                                           0.0f, 0.5f, juce::Range<float> (0.0f, 1.0f), std::nullopt,
                                           std::initializer_list<float> {}));
    layout.add (makeMixParameter (ids::envelopeFade, "Fade",
                                  "Combined length of the fade-in and fade-out envelope. In loop mode it determines the "
                                  "cross fade time.",
                                  0.0f, 0.0f));
    layout.add (std::make_unique<TimeTrait<ModulatedFloatParameter>> (
        ids::envelopeDeclick, "Declick",
        "Minimum time of any fades. A value of 0 allows clicks; anything above smoothly fades any transition: start, "
        "stop, (cross-)fade.",
        Range (0.0f, 0.1f, 0.0f, 1.0f), 0.01f, 0.0f));
    layout.add (std::make_unique<BipolarPercentTrait<ModulatedFloatParameter>> (
        ids::envelopeSlant, "Slant", "Ratio of time spent fading in vs. fading out", 0.0f, 0.0f, std::initializer_list<float> {}));
    layout.add (makeMixParameter (ids::envelopeEasing, "Ease",
                                  "Easing curve of the applied fades, from linear (0%), to abrupt (100%)", 0.0f, 0.0f));

    // i is used as the array index, and number (i + 1) is used in display names, so playhead 0 is
    // shown as "Play 1" and "Active 1".
    for (size_t i = 0; i < (size_t) numPlayheads; ++i)
    {
        const auto number = juce::String (i + 1);

        auto start = std::make_unique<Percent> (
            ids::start[i], "Start", "Playhead position after it ended playing, or the Stop button was pressed.", 0.0f, 0.05f,
            1.0f, juce::Range<float> (-0.5f, 1.5f), std::nullopt, std::initializer_list<float> { 0.0f, 1.0f });
        // Pitch keeps the raw pointer from rate.get(). Moving rate into the layout at the end
        // transfers ownership only, so the object this pointer refers to stays the same.
        auto pitch = std::make_unique<Pitch> (rate.get(), ids::pitch[i], "Pitch",
                                              "Playhead playback speed, in semitones relative to nominal file speed.",
                                              Range (-24.0f, 24.0f, 0.0f, 1.0f), 0.0f, 0.005f, true);
        auto gain = makeGain (ids::gain[i], "Gain", "Playhead output gain");

        layout.add (std::make_unique<Switch> (
            ids::play[i], "Play " + number,
            "Playhead " + number + " playback state. If global playback is enabled, this control is inverted.", false, 1.0f));

        // A recall that switches the playhead fades its gain; start and pitch jump or stay.
        auto active = std::make_unique<ActiveParameter> (ids::active[i], "Active " + number, "Playhead " + number + " active",
                                                         i == 0, 100000.0f);
        // The raw pointers have to be taken here, before start, pitch and gain are moved into the
        // layout two lines below; after that move, get() returns null. Only playhead 0 starts
        // active (i == 0).
        active->setLinkedParameters (gain.get(), start.get(), pitch.get());
        layout.add (std::move (active));

        layout.add (std::move (start), std::move (pitch), std::move (gain));
    }

    // By this point all sixteen pitch parameters hold a pointer to this rate parameter, so it is
    // added only once the loop has finished.
    layout.add (std::move (rate));
    return layout;
}

std::map<juce::Identifier, juce::var> makeData()
{
    // "source" starts as an empty string, and both zoom values start as the double 0.0.
    return { { ids::source, juce::var (juce::String()) },
             { ids::regionHrange, juce::var (0.0) },
             { ids::regionHoffset, juce::var (0.0) } };
}

// An immediately invoked lambda, so the const record is fully filled in during static
// initialisation and is never modified afterwards.
const ModuleDescription description = [] {
    ModuleDescription d;
    d.id = "TEPPlay";
    d.name = "TEP Play";
    d.description = "Audio file player with multiple playheads, variable speed, looping features and adjustable crossfading "
                    "envelope";
    // The icon and the two factories are stored as references to functions; makeProcessor and
    // makeEditor are only declared in the header.
    d.icon = Resources::playIcon;
    d.makeParameters = makeParameters;
    d.makeData = makeData;
    // The overview's zoom belongs to the view, not to the sound: snapshots leave it alone.
    d.nonPresetIds = { ids::regionHrange, ids::regionHoffset };
    d.isBusesLayoutSupported = hasMatchingMainChannels;
    d.createProcessor = makeProcessor;
    // The editor keeps a 1:1 aspect ratio within bounds of 200×150 up to 4000×3000.
    d.editorAspectRatio = 1.0f;
    d.editorMinimumBounds = { 0, 0, 200, 150 };
    d.editorMaximumBounds = { 0, 0, 4000, 3000 };
    d.createEditor = makeEditor;
    return d;
}();

} // namespace tep::play
