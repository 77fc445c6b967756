/*
 * Builds the time unit's type record, which holds its parameter layout, its stored data and the
 * factories the engine calls. makeParameters creates transposition, delay scale and transport
 * speed first. It hands raw pointers to them to each tap's delay and cutoff. It then adds the
 * seven global parameters and 32 groups of four per-tap parameters, and finally those three. The
 * identifiers in ids are the keys that the editor looks parameters and data up by. description is
 * filled in once by a lambda run during static initialisation.
 */
#include "units/time/TimeDescription.h"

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

namespace tep::time
{
namespace ids
{
const juce::Identifier mix { "mix" };
const juce::Identifier spread { "spread" };
const juce::Identifier globalGain { "global_gain" };
const juce::Identifier delayScale { "delay_scale" };
const juce::Identifier transposition { "transposition" };
const juce::Identifier feedback { "feedback" };
const juce::Identifier rotate { "rotate" };
const juce::Identifier filterResonance { "filter_resonance" };
const juce::Identifier crossfadeTime { "crossfade_time" };
const juce::Identifier transportSpeed { "transport_speed" };
const juce::Identifier yAxis { "y_axis" };
// indexedIdentifiers builds one identifier per tap from the prefix, in tap order from 0. The loop
// in makeParameters and the editor read these arrays with the same index.
const std::array<juce::Identifier, numTaps> active = indexedIdentifiers<numTaps> ("active_");
const std::array<juce::Identifier, numTaps> delay = indexedIdentifiers<numTaps> ("delay_");
const std::array<juce::Identifier, numTaps> cutoff = indexedIdentifiers<numTaps> ("cutoff_");
const std::array<juce::Identifier, numTaps> gain = indexedIdentifiers<numTaps> ("gain_");
} // namespace ids

namespace
{

using Range = juce::NormalisableRange<float>;
using Percent = PercentTrait<ModulatedFloatParameter>;
using Gain = GainTrait<ModulatedFloatParameter>;
using Time = TimeTrait<ModulatedFloatParameter>;
using Ratio = RatioTrait<ModulatedFloatParameter>;
// Seconds of tape, shown as heard: times the delay scale, divided by the transport speed.
using TapDelay = WithParameterMultiplied<WithParameterDivided<Time>>;
// A pitch, shown with the transposition added.
using TapCutoff = WithParameterAdded<PitchTrait<ModulatedFloatParameter>>;

// The smoothing value shared by most parameters. The delay scale and tap delays pass 0.04 instead,
// and the tap cutoffs pass 0.005.
constexpr float smoothing = 0.01f;

} // namespace

// The layout ends up owning both the tap parameters and the three parameters they point at.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameters()
{
    // Made first, since every tap's delay and cutoff show their texts through them; added last.
    auto transposition = std::make_unique<SemitonesTrait<ModulatedFloatParameter>> (
        ids::transposition, "Transposition", "Transposes the cutoff frequencies of all taps",
        Range (-36.0f, 36.0f, 0.01f, 1.0f), 0.0f, smoothing, true);
    // Range 0 to 8 with a skew of about a third. This puts the default 1 near the control's
    // midpoint: (1 / 8)^0.3333 ≈ 0.5.
    auto delayScale = std::make_unique<Ratio> (ids::delayScale, "Delay scale", "Ratio by which all delay times are scaled",
                                               Range (0.0f, 8.0f, 0.0f, 0.3333f), 1.0f, 0.04f, std::optional<float> (1.0f),
                                               std::initializer_list<float> {});
    // Range 0 to 1 with skew 0.5, so a speed of 0.25 sits at the midpoint ((0.25)^0.5 = 0.5). The
    // default 1 is the top of the range, so the speed can only be lowered from there. It passes
    // std::nullopt where the delay scale passes 1.0.
    auto transportSpeed = std::make_unique<Ratio> (
        ids::transportSpeed, "Speed",
        "Transport speed, or how fast the digital \"tape\" is moving. Affects the speed at which the input audio is "
        "written to the buffer, as well as the read speed.",
        Range (0.0f, 1.0f, 0.0f, 0.5f), 1.0f, smoothing, std::nullopt, std::initializer_list<float> {});

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeMixParameter (ids::mix, "Mix", "Crossfade between the dry and wet signal", 0.5f, smoothing));
    layout.add (makeMixParameter (ids::spread, "Spread",
                                  "Channel-locality of each tap. At 0%, each tap outputs only on the channels it is "
                                  "assigned to; at 100%, each tap plays all channels in parallel (multi-mono).",
                                  0.5f, smoothing));
    // Gain in dB from -120 to +12 with skew 4, which gives the loud end most of the travel. 0 dB
    // sits at ((0 + 120) / 132)^4 ≈ 0.68 of the control.
    layout.add (std::make_unique<Gain> (ids::globalGain, "Gain", "Global gain of all taps", Range (-120.0f, 12.0f, 0.0f, 4.0f),
                                        0.0f, smoothing, std::optional<float> (0.0f)));
    layout.add (std::make_unique<Percent> (
        ids::feedback, "Feedback",
        "Amount of the sum of all taps that is fed back into the input. Careful: with several taps, may bloom and "
        "provoke loud sounds (even under 100%).",
        0.0f, smoothing, 1.0f, juce::Range<float> (0.0f, 1.5f), std::nullopt, std::initializer_list<float> { 1.0f }));
    // A plain ModulatedFloatParameter with no trait. Skew 0.25 puts the control's midpoint at 50 ×
    // 0.5^4 = 3.125, so most of the travel goes to low resonance.
    layout.add (std::make_unique<ModulatedFloatParameter> (
        ids::filterResonance, "Bandpass",
        "How much band-pass filtering is applied to each tap. The bigger this value, the more resonance (or Q-factor) "
        "the band-pass filter has. 0 means no filtering at all.",
        Range (0.0f, 50.0f, 0.0f, 0.25f), 0.0f, smoothing));
    layout.add (makeMixParameter (ids::rotate, "Rotate",
                                  "Rotates the channels in the feedback path. At 0%, each channel feeds back into "
                                  "itself; at 100%, each channel feeds back into the next one, and the last one feeds "
                                  "back into the first, resulting in a generalized ping-pong delay-like effect.",
                                  0.0f, smoothing));
    // Skew 0.25 puts the control's midpoint at 0.2 × 0.5^4 = 0.0125.
    layout.add (std::make_unique<Time> (
        ids::crossfadeTime, "Crossfade time",
        "Duration of the tap's playback grains. When >0, a change in delay time will result in a crossfade, hence no "
        "repitch; at 0, grains are so small that playback is continuous, which repitches the input when delay time is "
        "changed.",
        Range (0.0f, 0.2f, 0.0f, 0.25f), 0.0f, smoothing));

    // numTaps is an int. It is cast once so that i matches the std::array subscripts of ids.
    for (size_t i = 0; i < (size_t) numTaps; ++i)
    {
        // Shown names count from 1 while the ids use the 0-based i: i = 0 gives "Tap 1" with
        // ids::delay[0].
        const auto tap = "Tap " + juce::String (i + 1);
        // Every tap starts inactive (default false).
        auto active = std::make_unique<ActiveParameter> (ids::active[i], "Active", tap + " Active", false, 100000.0f);
        // The delay scale and transport speed are passed in the same order as TapDelay's nesting,
        // multiplier outside and divisor inside. The range is 0 to 1.5, linear, with a default of
        // 0.
        auto delay = std::make_unique<TapDelay> (delayScale.get(), transportSpeed.get(), ids::delay[i], "Delay",
                                                 tap + " delay time", Range (0.0f, 1.5f, 0.0f, 1.0f), 0.0f, 0.04f);
        // Cutoff from 24 to 138, linear, with a default of 102. The transposition is the parameter
        // added to it.
        auto cutoff = std::make_unique<TapCutoff> (transposition.get(), ids::cutoff[i], "Cutoff",
                                                   tap + " band-pass filter cutoff frequency",
                                                   Range (24.0f, 138.0f, 0.0f, 1.0f), 102.0f, 0.005f);
        // Uses the same range, skew and default as the global gain, so 0 dB also sits near 0.68 of
        // the control.
        auto gain = std::make_unique<Gain> (ids::gain[i], "Gain", tap + " gain", Range (-120.0f, 12.0f, 0.0f, 4.0f), 0.0f,
                                            smoothing, std::optional<float> (0.0f));

        // A recall that switches the tap fades its gain; cutoff and delay jump or stay.
        active->setLinkedParameters (gain.get(), cutoff.get(), delay.get());

        // One add call per tap, in the order active, delay, cutoff, gain.
        layout.add (std::move (active), std::move (delay), std::move (cutoff), std::move (gain));
    }

    // These come last in the layout. Moving a unique_ptr transfers ownership without relocating
    // the object, so the pointers the taps already hold stay valid.
    layout.add (std::move (transposition), std::move (delayScale), std::move (transportSpeed));
    return layout;
}

std::map<juce::Identifier, juce::var> makeData()
{
    return { { ids::yAxis, juce::var (1) } };
}

// Only names the factory functions and does not call them, so building the record creates no
// parameters, processor or editor.
const ModuleDescription description = [] {
    ModuleDescription d;
    d.id = "TEPTime";
    d.name = "TEP Time";
    d.description = "Multi-tap delay with variable transport speed, granular playback, and per-tap output bandpass filters";
    d.icon = Resources::timeIcon;
    d.makeParameters = makeParameters;
    d.makeData = makeData;
    // Bus layouts are accepted by the shared channel rule, matching a processor that uses one
    // channel count for inputs and outputs.
    d.isBusesLayoutSupported = hasMatchingMainChannels;
    d.createProcessor = makeProcessor;
    // Width over height of 0.9, bounded between 150×150 and 4000×3000 pixels.
    d.editorAspectRatio = 0.9f;
    d.editorMinimumBounds = { 0, 0, 150, 150 };
    d.editorMaximumBounds = { 0, 0, 4000, 3000 };
    d.createEditor = makeEditor;
    return d;
}();

} // namespace tep::time
