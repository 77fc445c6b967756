/*
 * Declares the pitch unit's parameters and its module description. makeParameters builds the
 * layout for the host, and the description ties the layout, the processor, the editor and their
 * bounds together. The global controls come first, then five per shifter (freeze, active, pitch,
 * delay, gain), then rate and delay ratio. The shifters' pitch and delay parameters point to those
 * last two.
 */
#include "units/pitch/PitchDescription.h"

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

namespace tep::pitch
{
namespace ids
{
// Indexed by shifter, 0 .. numShifters - 1; the loop in makeParameters uses entry i for shifter i.
const std::array<juce::Identifier, numShifters> pitch = indexedIdentifiers<numShifters> ("pitch_");
const std::array<juce::Identifier, numShifters> active = indexedIdentifiers<numShifters> ("active_");
const std::array<juce::Identifier, numShifters> delay = indexedIdentifiers<numShifters> ("delay_");
const std::array<juce::Identifier, numShifters> gain = indexedIdentifiers<numShifters> ("gain_");
const std::array<juce::Identifier, numShifters> freeze = indexedIdentifiers<numShifters> ("freeze_");
const juce::Identifier globalGain { "global_gain" };
const juce::Identifier window { "window" };
const juce::Identifier mix { "mix" };
const juce::Identifier feedback { "feedback" };
const juce::Identifier spread { "spread" };
const juce::Identifier detection { "detection" };
const juce::Identifier rotate { "rotate" };
const juce::Identifier rate { "rate" };
const juce::Identifier delayRatio { "delay_ratio" };
const juce::Identifier globalFreeze { "global_freeze" };
} // namespace ids

namespace
{

using Range = juce::NormalisableRange<float>;
using Gain = GainTrait<ModulatedFloatParameter>;
using Ratio = RatioTrait<ModulatedFloatParameter>;
using Pitch = WithRelativePitchParameterMultipliedByRate<SemitonesTrait<ModulatedFloatParameter>>;
using Delay = WithParameterMultiplied<TimeTrait<ModulatedFloatParameter>>;

// Passed as the smoothing of the gains, mix, feedback and spread.
constexpr float smoothing = 0.01f;

std::unique_ptr<Gain> makeGain (const juce::Identifier& id, const juce::String& text)
{
    // The range is -120 .. 12 dB with a default of 0 dB. Skew 4 gives most of the slider's travel
    // to the upper end of the range.
    return std::make_unique<Gain> (id, "Gain", text, Range (-120.0f, 12.0f, 0.0f, 4.0f), 0.0f, smoothing,
                                   std::optional<float> (0.0f));
}

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout makeParameters()
{
    // Made first, since every shifter's pitch and delay show their values through them; added last.
    auto rate = std::make_unique<Ratio> (ids::rate, "Rate",
                                         "Scales all pitches by the given ratio. Negative ratios mean reverse grain playback.",
                                         Range (-2.0f, 4.0f, 0.0f, 1.0f), 1.0f, 0.0f, std::optional<float> (1.0f),
                                         std::initializer_list<float> { -1.0f });
    auto delayRatio = std::make_unique<Ratio> (ids::delayRatio, "Delay Ratio", "Scales all delays by the given ratio.",
                                               Range (0.0f, 2.0f, 0.0f, 1.0f), 1.0f, 0.0f, std::optional<float> (1.0f),
                                               std::initializer_list<float> {});

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeGain (ids::globalGain, "Global gain of all pitch shifters"));
    // Ranges from 4 ms to 2 s with a default of 50 ms; skew 0.25 gives short windows most of the
    // slider.
    layout.add (std::make_unique<TimeTrait<ModulatedFloatParameter>> (ids::window, "Window", "Duration of the pitch-shifted grains",
                                                                      Range (0.004f, 2.0f, 0.0f, 0.25f), 0.05f, 0.0f));
    // Mix, feedback and spread pass smoothing here, whereas detect and rotate below pass 0 in that
    // place.
    layout.add (makeMixParameter (ids::mix, "Mix", "Crossfades between the dry (0%) and the wet signal (100%)", 0.5f, smoothing));
    layout.add (makeMixParameter (ids::feedback, "Feedback",
                                  "How much of each pitch shifter's output is reinjected into its input", 0.0f, smoothing));
    layout.add (makeMixParameter (ids::spread, "Spread",
                                  "Channel-locality of each pitch shifter. At 0%, each pitch shifter processes only the "
                                  "channels it is assigned to; at 100 %, all pitch shifters process all channels in "
                                  "parallel (multi-mono).",
                                  0.5f, smoothing));
    layout.add (makeMixParameter (ids::detection, "Detect",
                                  "Precision of the correlation detection. At 100%, grains are slightly shifted to better "
                                  "match each other, resulting in a more natural pitch shift. At 0%, this correction is "
                                  "disabled, resulting in an amplitude modulation-type effect.",
                                  1.0f, 0.0f));
    layout.add (makeMixParameter (ids::rotate, "Rotate",
                                  "Rotates the channels in the feedback path. At 0%, each channel's feedback paths is "
                                  "completely independent; at 100%, each channel feeds back into its successor and the "
                                  "last one feeds back into the first, resulting in a generalized ping-pong delay-like "
                                  "effect.",
                                  0.0f, 0.0f));
    layout.add (std::make_unique<ModulatedBoolParameter> (
        ids::globalFreeze, "Freeze", "Inverts the Freeze state of all pitch shifters (see local **Freeze** parameter)", false, 1.0f));

    // Makes one group of five parameters per shifter, each using the shifter's own identifiers.
    for (size_t i = 0; i < (size_t) numShifters; ++i)
    {
        auto freeze = std::make_unique<ModulatedBoolParameter> (
            ids::freeze[i], "Freeze", "Stops feeding audio into this pitch shifter buffer, and read current content in-place.",
            false, 1.0f);
        auto active = std::make_unique<ActiveParameter> (ids::active[i], "Active",
                                                         "Shifter " + juce::String (i + 1) + " Active", false, 100000.0f);
        // Symmetric skew: no transposition sits in the middle of the range.
        auto pitch = std::make_unique<Pitch> (rate.get(), ids::pitch[i], "Pitch",
                                              "Pitch shifting amount. Sets the grains playback rate relative to normal rate.",
                                              Range (-24.0f, 24.0f, 0.0f, 0.6f, true), 0.0f, 0.005f, true);
        // Ranges from 0 to 5 s with a default of 0, and skew 0.5 for finer short delays. It is
        // tied to delayRatio the way pitch is tied to rate.
        auto delay = std::make_unique<Delay> (delayRatio.get(), ids::delay[i], "Delay", "Pitch shifter delay time",
                                              Range (0.0f, 5.0f, 0.0f, 0.5f), 0.0f, 0.0f);
        auto gain = makeGain (ids::gain[i], "Pitch shifter gain");

        // A recall that switches the shifter fades its gain; pitch and delay jump or stay.
        active->setLinkedParameters (gain.get(), pitch.get(), delay.get());

        // The group's objects pass to the layout here. Active keeps the plain pointers it was
        // given to gain, pitch and delay, which stay valid because moving a unique_ptr leaves its
        // object in place.
        layout.add (std::move (freeze), std::move (active), std::move (pitch), std::move (delay), std::move (gain));
    }

    // Handing the ratios over last keeps rate.get() and delayRatio.get() valid for the whole loop.
    // Once moved, the layout owns them at the same addresses.
    layout.add (std::move (rate), std::move (delayRatio));
    return layout;
}

// Built once at static initialisation by a lambda called on the spot. makeParameters,
// makeProcessor and makeEditor are stored here, not called.
const ModuleDescription description = [] {
    ModuleDescription d;
    d.id = "TEPPitch";
    d.name = "TEP Pitch";
    d.description = "Bank of granular pitch shifting delays with waveform similarity detection and buffer freezing feature";
    d.icon = Resources::pitchIcon;
    d.makeParameters = makeParameters;
    // Bus layouts are judged by hasMatchingMainChannels. The editor has an aspect ratio of 0.9 and
    // stays between 150 × 150 and 4000 × 3000.
    d.isBusesLayoutSupported = hasMatchingMainChannels;
    d.createProcessor = makeProcessor;
    d.editorAspectRatio = 0.9f;
    d.editorMinimumBounds = { 0, 0, 150, 150 };
    d.editorMaximumBounds = { 0, 0, 4000, 3000 };
    d.createEditor = makeEditor;
    return d;
}();

} // namespace tep::pitch
