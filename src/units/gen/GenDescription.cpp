/*
 * Defines the Gen unit's static description: the table of its waveforms, the identifiers of its
 * parameters, the function that builds their layout and the ModuleDescription that ties the layout
 * to the processor and editor factories. makeParameters creates the ratio and global spread first,
 * because every generator's pitch and spread parameters hold raw pointers to them. Those two are
 * added to the layout only after the generator loop. The identifier arrays are indexed by
 * generator or waveform, in the same order as waveforms and numGenerators.
 */
#include "units/gen/GenDescription.h"

#include "model/BoolParameter.h"
#include "model/CompositeParameters.h"
#include "model/ModulatedParameter.h"
#include "model/ValueTraits.h"
#include "resources/Resources.h"
#include "units/ChannelLayoutRule.h"
#include "units/IndexedIdentifiers.h"
#include "units/MixParameter.h"

#include <optional>

namespace tep::gen
{

// The order of this table sets each waveform's index in ids::waveformGain, ids::waveformMorph and
// the layout loop; index 0 (sine) is the one whose gain starts at 0 dB.
const std::array<Waveform, numWaveforms> waveforms { {
    { "sine", "Sine", "Amount of sine phase modulation." },
    { "triangle", "Triangle", "Morphs from saw to triangle wave." },
    { "rectangle", "Rectangle", "Rectangle pulse width. Morphs from square wave to single-sample impulse." },
    { "noise", "Noise", "Morphs from low-pass-filtered to resonant band-pass-filtered white noise." },
} };

namespace ids
{
namespace
{
// Builds one identifier per waveform by appending its id to prefix: "gain_" with "sine" gives
// "gain_sine".
std::array<juce::Identifier, numWaveforms> perWaveform (const char* prefix)
{
    std::array<juce::Identifier, numWaveforms> result;
    for (size_t w = 0; w < result.size(); ++w)
        result[w] = juce::Identifier (juce::String (prefix) + waveforms[w].id);
    return result;
}
} // namespace

// One identifier per generator, each built from its prefix by indexedIdentifiers; waveformGain
// below shares the "gain_" prefix but appends the waveform ids instead.
const std::array<juce::Identifier, numGenerators> freq = indexedIdentifiers<numGenerators> ("freq_");
const std::array<juce::Identifier, numGenerators> gain = indexedIdentifiers<numGenerators> ("gain_");
const std::array<juce::Identifier, numGenerators> spread = indexedIdentifiers<numGenerators> ("spread_");
const std::array<juce::Identifier, numGenerators> active = indexedIdentifiers<numGenerators> ("active_");
const std::array<juce::Identifier, numWaveforms> waveformGain = perWaveform ("gain_");
const std::array<juce::Identifier, numWaveforms> waveformMorph = perWaveform ("morph_");
const juce::Identifier ratio { "ratio" };
const juce::Identifier drywet { "drywet" };
const juce::Identifier globalGain { "global_gain" };
const juce::Identifier globalSpread { "global_spread" };
const juce::Identifier envelopeFollow { "envelope_follow" };
const juce::Identifier bandwidth { "bandwidth" };
const juce::Identifier reactivity { "reactivity" };
} // namespace ids

namespace
{

using Range = juce::NormalisableRange<float>;
using Gain = GainTrait<ModulatedFloatParameter>;
using Bipolar = BipolarPercentTrait<ModulatedFloatParameter>;

// The smoothing passed to most parameters made here; React is made with 0 instead.
constexpr float smoothing = 0.01f;

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout makeParameters()
{
    // Made first, since every generator's pitch and spread texts include them; added last.
    auto ratio = std::make_unique<RatioTrait<ModulatedFloatParameter>> (
        ids::ratio, "Ratio", "Ratio by which all generator's frequencies are multiplied.", Range (0.0f, 16.0f, 0.0f, 0.25f),
        1.0f, smoothing, std::optional<float> (1.0f), std::initializer_list<float> {});
    // Default 0.5; each generator's spread has this value added to its own.
    auto globalSpread = makeMixParameter (
        ids::globalSpread, "Spread",
        "Global channel-locality of all generators. This value is added to the local **Spread** of each generator.", 0.5f,
        smoothing);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeMixParameter (ids::drywet, "Mix",
                                  "Crossfades between the input signal (0%) and the oscillators signal (100%)", 0.5f, smoothing));
    layout.add (std::make_unique<Bipolar> (
        ids::envelopeFollow, "Follow",
        "At 0%, all generators are constantly on. At positive values (Follow), each generator gain follows more-and-more "
        "the amplitude envelope of the input signal. At negative values (Duck), each generator gain is reduced "
        "more-and-more when the envelope of the input signal increases.",
        0.0f, smoothing, std::initializer_list<float> {}));
    // Q of the follower's band-pass, from 0.005 to 32; its default is the lowest, least selective
    // value.
    layout.add (std::make_unique<ModulatedFloatParameter> (
        ids::bandwidth, "Select",
        "Frequency selectivity of the input envelope follower. How much each generator envelope follower listens only "
        "to frequencies close to that of this generator. This value is the Q factor of a band-pass filter applied to "
        "the input before envelope-following.",
        Range (0.005f, 32.0f, 0.0f, 0.25f), 0.005f, smoothing));
    layout.add (std::make_unique<TimeTrait<ModulatedFloatParameter>> (
        ids::reactivity, "React",
        "Envelope follower reactivity, or time it takes for the envelope follower to rise or fall when the input's gain "
        "envelope rises or fall. At 0s, it reacts instantly, resulting in ring modulation-type effects.",
        Range (0.0f, 3.0f, 0.0f, 0.25f), 0.1f, 0.0f));
    // The only gain here that reaches above 0 dB, up to +12 dB; it defaults to unity (0 dB).
    layout.add (std::make_unique<Gain> (ids::globalGain, "Gain", "Output gain of each generator",
                                        Range (-120.0f, 12.0f, 0.0f, 4.0f), 0.0f, smoothing, std::optional<float> (0.0f)));

    for (size_t w = 0; w < waveforms.size(); ++w)
    {
        const auto& waveform = waveforms[w];
        // Each waveform gets a timbre and a gain, e.g. "Sine timbre" and "Sine gain"; every timbre
        // starts at 0.
        layout.add (makeMixParameter (ids::waveformMorph[w], waveform.name + " timbre", waveform.description, 0.0f, smoothing));
        // A new unit sounds the sine alone.
        layout.add (std::make_unique<Gain> (ids::waveformGain[w], waveform.name + " gain",
                                            "Gain of the " + waveform.name + " oscillator", Range (-120.0f, 0.0f, 0.0f, 7.0f),
                                            w == 0 ? 0.0f : -120.0f, smoothing, std::nullopt));
    }

    // Each generator adds four parameters in this order: active, pitch, spread, gain.
    for (size_t i = 0; i < (size_t) numGenerators; ++i)
    {
        auto active = std::make_unique<ActiveParameter> (ids::active[i], "Active",
                                                         "Generator " + juce::String (i + 1) + " Active", false, 100000.0f);
        // Keeps ratio.get() as a raw pointer; it stays non-null here because ratio is moved into
        // the layout only after this loop, and moving the unique_ptr does not move the parameter
        // it owns.
        auto freq = std::make_unique<WithAbsolutePitchParameterMultipliedByRate<PitchTrait<ModulatedFloatParameter>>> (
            ratio.get(), ids::freq[i], "Pitch", "Pitch of the generator", Range (24.0f, 132.0f, 0.0f, 1.0f), 69.0f,
            smoothing);
        // Same pattern with globalSpread: the pointer is taken while globalSpread still owns the
        // parameter.
        auto spread = std::make_unique<WithParameterAdded<Bipolar>> (
            globalSpread.get(), ids::spread[i], "Spread",
            "Channel-locality of the generator. At 0%, the generator outputs only to the channels it is assigned to; at "
            "100%, the generator outputs on all channels.",
            0.0f, smoothing, std::initializer_list<float> {});
        // Range -120 to 0 dB, default -12 dB.
        auto gain = std::make_unique<Gain> (ids::gain[i], "Gain", "Individual gain of the generator",
                                            Range (-120.0f, 0.0f, 0.0f, 6.0f), -12.0f, smoothing, std::nullopt);

        // A recall that switches the generator fades its gain; pitch and spread jump or stay.
        active->setLinkedParameters (gain.get(), freq.get(), spread.get());

        // The unique_ptrs are moved only after setLinkedParameters has taken their raw pointers.
        layout.add (std::move (active), std::move (freq), std::move (spread), std::move (gain));
    }

    // Moved here, last, so the generators' pointers were taken from non-null unique_ptrs; the
    // layout now owns both.
    layout.add (std::move (ratio), std::move (globalSpread));
    return layout;
}

// Built once, during static initialisation, by an immediately invoked lambda.
const ModuleDescription description = [] {
    ModuleDescription d;
    d.id = "TEPGen";
    d.name = "TEP Gen";
    d.description = "Oscillator bank with mixable classic waveforms and input envelope following/ducking";
    d.icon = Resources::genIcon;
    d.makeParameters = makeParameters;
    // The unit makes its own sound: its inputs may be anything, even absent.
    d.isBusesLayoutSupported = hasMainOutputChannels;
    d.createProcessor = makeProcessor;
    d.editorAspectRatio = 0.6f;
    // The editor is kept at least 150 by 150 and at most 4000 by 3000, with aspect ratio 0.6.
    d.editorMinimumBounds = { 0, 0, 150, 150 };
    d.editorMaximumBounds = { 0, 0, 4000, 3000 };
    d.createEditor = makeEditor;
    return d;
}();

} // namespace tep::gen
