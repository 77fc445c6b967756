/*
 * Builds the comb unit's parameter layout and its description record. makeParameters adds seven
 * global controls, then each of the sixteen filters' switch, pitch, decay and gain, and finally
 * transposition and decay scale. Pitch and decay are built holding pointers to the transposition
 * and decay-scale parameters, so those two are created first but moved into the layout only after
 * the loop. The description record gathers the unit's names, icon, editor bounds and factories,
 * and is built once during static initialisation by an immediately invoked lambda.
 */
#include "units/comb/CombDescription.h"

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

namespace tep::comb
{
namespace ids
{
// One identifier per filter, made from the prefix; the position in each array is the filter index
// used by the processor, the editor and the cursors.
const std::array<juce::Identifier, numFilters> pitch = indexedIdentifiers<numFilters> ("pitch_");
const std::array<juce::Identifier, numFilters> decay = indexedIdentifiers<numFilters> ("decay_");
const std::array<juce::Identifier, numFilters> gain = indexedIdentifiers<numFilters> ("gain_");
const std::array<juce::Identifier, numFilters> active = indexedIdentifiers<numFilters> ("active_");
const juce::Identifier damping { "damping" };
const juce::Identifier inharmonicity { "inharmonicity" };
const juce::Identifier decayScale { "decay_scale" };
const juce::Identifier transpose { "transpose" };
const juce::Identifier position { "position" };
const juce::Identifier predelay { "predelay" };
const juce::Identifier spread { "spread" };
const juce::Identifier drywet { "drywet" };
const juce::Identifier globalGain { "global_gain" };
} // namespace ids

namespace
{

using Range = juce::NormalisableRange<float>;
using Percent = PercentTrait<ModulatedFloatParameter>;
using Gain = GainTrait<ModulatedFloatParameter>;
using Time = TimeTrait<ModulatedFloatParameter>;

// Passed to every modulated parameter made here.
constexpr float smoothing = 0.01f;

// Every percentage control goes through makeMixParameter with the shared smoothing.
std::unique_ptr<Percent> makePercent (const juce::Identifier& id, const juce::String& name,
                                      const juce::String& text, float defaultValue)
{
    return makeMixParameter (id, name, text, defaultValue, smoothing);
}

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout makeParameters()
{
    // First, since every filter's pitch and decay show their values through them.
    auto decayScale = std::make_unique<RatioTrait<ModulatedFloatParameter>> (
        ids::decayScale, "Decay Scale", "Global scaling of the decay parameters for all comb filters",
        Range (0.0f, 4.0f, 0.0f, 0.5f), 1.0f, smoothing, std::optional<float> (1.0f), std::initializer_list<float> {});
    // Its range start counts towards line sizing: CombFilter takes pitch start plus transposition
    // start, 0 + (-36), as the lowest pitch its delay lines must hold.
    auto transpose = std::make_unique<SemitonesTrait<ModulatedFloatParameter>> (
        ids::transpose, "Transposition", "Global transposition of all filters", Range (-36.0f, 36.0f, 0.01f, 1.0f),
        0.0f, smoothing, true);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Parameters enter the layout in the order they are added, so these globals come before the
    // filters.
    layout.add (makePercent (ids::drywet, "Mix", "Crossfade between the dry and wet signal", 0.5f));
    layout.add (makePercent (ids::spread, "Spread",
                             "Channel-locality of each comb filter's processes. At 0%, each comb filter processes only "
                             "the channels it is assigned to; at 100%, each comb filter processes all channels in "
                             "parallel (multi-mono).",
                             0.5f));
    layout.add (makePercent (ids::damping, "Damp", "Amount of high frequencies attenuation as signal decays", 0.0f));
    layout.add (makePercent (ids::inharmonicity, "Warp", "Warps the partials frequencies produced by comb filtering", 0.0f));
    layout.add (makePercent (ids::position, "Phase",
                             "Position of the output taps: at 0% it is a regular comb filter; at 100%, only the odd "
                             "harmonics resonate",
                             0.0f));
    // The -120 dB floor matters: readFilterParameters adds this to the filter's own gain and
    // treats a sum at or below -120 dB as silence.
    layout.add (std::make_unique<Gain> (ids::globalGain, "Gain", "Gain of each comb filter", Range (-120.0f, 12.0f, 0.0f, 4.0f),
                                        0.0f, smoothing, std::optional<float> (0.0f)));
    // CombFilter sizes its pre-delay line from this range's end, 0.4 s, at the running sample
    // rate.
    layout.add (std::make_unique<Time> (ids::predelay, "Predelay", "Pre-delay of each comb filter",
                                        Range (0.0f, 0.4f, 0.0f, 0.5f), 0.0f, smoothing));

    for (size_t i = 0; i < (size_t) numFilters; ++i)
    {
        auto active = std::make_unique<ActiveParameter> (ids::active[i], "Active",
                                                         "Filter " + juce::String (i + 1) + " Active", false, 100000.0f);
        // Pitch is in semitones, with 0 at about 8.18 Hz: the default of 69 gives 8.175799 ×
        // 2^(69/12), about 440 Hz. The transposition pointer stays valid because the layout takes
        // ownership of that object rather than destroying it.
        auto pitch = std::make_unique<WithParameterAdded<PitchTrait<ModulatedFloatParameter>>> (
            transpose.get(), ids::pitch[i], "Pitch", "Pitch of the filter", Range (0.0f, 120.0f, 0.0f, 1.0f), 69.0f,
            smoothing);
        // The decay is multiplied by the decay scale before use; a product of 20 s or more never
        // fades, so 10 s at a scale of 2 already rings on.
        auto decay = std::make_unique<WithParameterMultiplied<TimeTrait<ModulatedFloatParameter>>> (
            decayScale.get(), ids::decay[i], "Decay", "Decay time of the filter", Range (0.0f, 20.0f, 0.0f, 0.25f),
            1.0f, smoothing);
        auto gain = std::make_unique<Gain> (ids::gain[i], "Gain", "Gain of the filter", Range (-120.0f, 12.0f, 0.0f, 4.0f),
                                            0.0f, smoothing, std::optional<float> (0.0f));

        // A recall that switches the filter fades its gain; pitch and decay jump or stay.
        active->setLinkedParameters (gain.get(), pitch.get(), decay.get());

        // The filter's four parameters go in together, keeping each filter's group adjacent in the
        // layout.
        layout.add (std::move (active), std::move (pitch), std::move (decay), std::move (gain));
    }

    // Added last, after the filters that point at them.
    layout.add (std::move (transpose), std::move (decayScale));
    return layout;
}

// Built once when the program starts, before the record can be read.
const ModuleDescription description = [] {
    ModuleDescription d;
    d.id = "TEPComb";
    d.name = "TEP Comb";
    d.description = "Advanced comb filter bank with digital waveguides features";
    d.icon = Resources::combIcon;
    d.makeParameters = makeParameters;
    d.isBusesLayoutSupported = hasMatchingMainChannels;
    d.createProcessor = makeProcessor;
    d.editorAspectRatio = 0.9f;
    // The editor may be sized between 150 and 6000 pixels on each side.
    d.editorMinimumBounds = { 0, 0, 150, 150 };
    d.editorMaximumBounds = { 0, 0, 6000, 6000 };
    d.createEditor = makeEditor;
    return d;
}();

} // namespace tep::comb
