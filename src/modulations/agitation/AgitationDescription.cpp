/*
 * Defines the agitation source's parameter identifiers, builds its eight-parameter layout, and
 * registers the source type through makeSourceDescription. The registration supplies the icon, the
 * factories, an editor aspect ratio of 1 and an output range of -0.5 to 0.5. The processor and
 * editor find these parameters by the identifiers below, so each name must match what they look
 * up.
 */
#include "modulations/agitation/AgitationDescription.h"

#include "model/ModulatedParameter.h"
#include "model/ValueTraits.h"
#include "modulations/SourceDescription.h"
#include "resources/Resources.h"

#include <optional>

namespace tep::agitation
{
namespace ids
{
const juce::Identifier amp { "amp" };
const juce::Identifier ease { "ease" };
const juce::Identifier periodicity { "periodicity" };
const juce::Identifier slant { "slant" };
const juce::Identifier jitter { "jitter" };
const juce::Identifier freq { "freq" };
const juce::Identifier run { "run" };
const juce::Identifier multiplicity { "multiplicity" };
} // namespace ids

namespace
{
using Percent = PercentTrait<ModulatedFloatParameter>;
using Bipolar = BipolarPercentTrait<ModulatedFloatParameter>;

// A linear percent over 0 to 1 (skew 1), with no origin and no snap values; only the texts, the
// default and the smoothing time vary.
std::unique_ptr<Percent> makePercent (const juce::Identifier& id, const juce::String& name, const juce::String& text,
                                      float defaultValue, float smoothing)
{
    return std::make_unique<Percent> (id, name, text, defaultValue, smoothing, 1.0f, juce::Range<float> (0.0f, 1.0f),
                                      std::nullopt, std::initializer_list<float> {});
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout makeParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Amplitude defaults to full scale and is smoothed over 0.02 s; the cyclicity and jitter
    // percents below get no smoothing time.
    layout.add (makePercent (ids::amp, "Amplitude", "Amplitude of the agitation signals", 1.0f, 0.02f));
    layout.add (std::make_unique<Bipolar> (ids::ease, "Ease", "Shape of the transition between two successive steps",
                                           0.0f, 0.01f, std::initializer_list<float> {}));
    layout.add (makePercent (ids::periodicity, "Cyclicity",
                             "Periodicity of the successive value, from completely random to fully cyclic", 0.0f, 0.0f));
    layout.add (std::make_unique<Bipolar> (ids::slant, "Slant",
                                           "Ratio of the time spent going up vs. going down. At 0%, agitation will "
                                           "spend the same time raising than falling.",
                                           0.0f, 0.01f, std::initializer_list<float> {}));
    layout.add (makePercent (ids::jitter, "Jitter", "Amount of randomization of the time between two successive steps",
                             0.0f, 0.0f));
    // Frequency spans 0 to 200 Hz with skew 0.15, which gives low frequencies most of the
    // normalised travel; it defaults to 0.25 Hz.
    layout.add (std::make_unique<FrequencyTrait<ModulatedFloatParameter>> (
        ids::freq, "Frequency", "Determines the time between two successive steps",
        juce::NormalisableRange<float> (0.0f, 200.0f, 0.0f, 0.15f), 0.25f, 0.01f));
    // Both switches default to on.
    layout.add (std::make_unique<ModulatedBoolParameter> (
        ids::run, "Running", "Enable to run; when disabled, will finish its current transition and then stale", true, 1.0f));
    layout.add (std::make_unique<ModulatedBoolParameter> (
        ids::multiplicity, "Polyadic",
        "When enabled, each destination has its own independent agitation engine; when disabled, they all move in unison",
        true, 1.0f));
    return layout;
}

// An editor aspect ratio of 1 and an output span of one, centred on zero.
const ModuleDescription description = makeSourceDescription (
    "TEPAgitation", "Agitation", "Versatile source of random modulations with various shaping options",
    Resources::agitationIcon, makeParameters, makeProcessor, makeEditor, 1.0f, { -0.5f, 0.5f });

} // namespace tep::agitation
