/*
 * Defines the gain unit's parameter identifiers, its four-parameter layout and the static
 * description record. The record ties together the layout, the bus rule, the processor and editor
 * factories and the editor bounds. An immediately invoked lambda builds it once, at static
 * initialisation.
 */
#include "units/gain/GainDescription.h"

#include "model/ModulatedParameter.h"
#include "model/ValueTraits.h"
#include "resources/Resources.h"
#include "units/ChannelLayoutRule.h"
#include "units/MixParameter.h"

#include <optional>

namespace tep::gain
{
namespace ids
{
const juce::Identifier gain { "gain" };
const juce::Identifier trim { "trim" };
const juce::Identifier muffle { "muffle" };
const juce::Identifier echo { "echo" };
} // namespace ids

namespace
{
using Range = juce::NormalisableRange<float>;
using Gain = GainTrait<ModulatedFloatParameter>;
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout makeParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // With a skew of 3.6, the slider's midpoint lands near -21 dB, so half the travel covers the
    // last 21 dB. Unlike Trim, Gain passes no optional value.
    layout.add (std::make_unique<Gain> (
        ids::gain, "Gain", "Global loudness. Controls the volume, and the amount of muffling, delay and/or reverberation",
        Range (-120.0f, 0.0f, 0.0f, 3.6f), 0.0f, 0.01f, std::nullopt));
    layout.add (std::make_unique<Gain> (ids::trim, "Trim", "Amplify or attenuate the signal before the effect of Gain is applied",
                                        Range (-48.0f, 24.0f, 0.0f, 1.71f), 0.0f, 0.01f, std::optional<float> (0.0f)));
    layout.add (makeMixParameter (ids::muffle, "Muffle", "Applies a mild low-pass filter as Gain is reduced", 0.0f, 0.01f));
    // Shown as Distance but stored under ids::echo, which is the id the editor reads it by.
    layout.add (makeMixParameter (ids::echo, "Distance",
                                  "Applies a delay and a subtle reverberation as Gain is reduced. When modulated, Gain "
                                  "will produce a Doppler effect",
                                  0.0f, 0.05f));
    return layout;
}

const ModuleDescription description = [] {
    ModuleDescription d;
    d.id = "TEPGain";
    d.name = "TEP Gain";
    d.description = "Loudness control with basic simulation of physical distance (muffling, delay, reverberation)";
    d.icon = Resources::gainIcon;
    d.makeParameters = makeParameters;
    d.isBusesLayoutSupported = hasMatchingMainChannels;
    d.createProcessor = makeProcessor;
    d.editorAspectRatio = 0.3f;
    d.editorMinimumBounds = { 0, 0, 80, 150 };
    d.editorMaximumBounds = { 0, 0, 250, 3000 };
    d.createEditor = makeEditor;
    return d;
}();

} // namespace tep::gain
