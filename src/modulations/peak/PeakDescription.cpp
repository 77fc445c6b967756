/*
 * Defines the peak's parameter identifiers and builds its parameter layout. It then binds both,
 * with its icon and its factories, into the source type's record.
 */
#include "modulations/peak/PeakDescription.h"

#include "model/CompositeParameters.h"
#include "model/ModulatedParameter.h"
#include "model/ValueTraits.h"
#include "modulations/SourceDescription.h"
#include "resources/Resources.h"

#include <optional>

namespace tep::peak
{
namespace ids
{
const juce::Identifier trigger { "trigger" };
const juce::Identifier time { "time" };
const juce::Identifier slant { "slant" };
const juce::Identifier amplitude { "amplitude" };
const juce::Identifier delay { "delay" };
const juce::Identifier repeats { "repeats" };
const juce::Identifier ease { "ease" };
const juce::Identifier hold { "hold" };
const juce::Identifier chance { "chance" };
const juce::Identifier infRepeat { "inf_repeat" };
} // namespace ids

namespace
{
using Percent = PercentTrait<ModulatedFloatParameter>;
using Bipolar = BipolarPercentTrait<ModulatedFloatParameter>;
using Time = TimeTrait<ModulatedFloatParameter>;

// A 0..1 percentage. Amplitude and chance are both made from it with the same 0.02 smoothing, so
// they differ only in their ids and texts.
std::unique_ptr<Percent> makePercent (const juce::Identifier& id, const juce::String& name, const juce::String& text,
                                      float smoothing)
{
    return std::make_unique<Percent> (id, name, text, 1.0f, smoothing, 1.0f, juce::Range<float> (0.0f, 1.0f),
                                      std::nullopt, std::initializer_list<float> {});
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout makeParameters()
{
    // First, since the time shows the duration it really takes at this amplitude; added last.
    auto amplitude = makePercent (ids::amplitude, "Amplitude",
                                  "Envelope starts falling or holding when this value is reached.", 0.02f);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<ModulatedBoolParameter> (
        ids::trigger, "Trigger",
        "Triggers the envelope, i.e. begins the _rise_ stage. If held and *Hold* on, holds at maximum value once reached.",
        false, 1.0f));
    // A skew of 0.25 crowds the slider toward short times: its middle position gives 60 x 0.5^4 =
    // 3.75 s.
    layout.add (std::make_unique<WithParameterMultiplied<Time>> (
        amplitude.get(), ids::time, "Time", "Total time of the envelope, including repeats, at full amplitude.",
        juce::NormalisableRange<float> (0.0f, 60.0f, 0.0f, 0.25f), 1.0f, 0.01f));
    layout.add (std::make_unique<Bipolar> (ids::slant, "Slant", "Ratio of the time spent going up vs. down", 0.0f, 0.01f,
                                           std::initializer_list<float> {}));
    // The same skew over 0..30 s, so the slider's middle gives 1.875 s.
    layout.add (std::make_unique<Time> (ids::delay, "Delay", "Delay before starting to rise, after being (re-)triggered.",
                                        juce::NormalisableRange<float> (0.0f, 30.0f, 0.0f, 0.25f), 0.0f, 0.01f));
    // Whole steps from 1 to 16. A skew of 0.5 puts the slider's middle at 1 + 15 x 0.25 = 4.75,
    // which snaps to 5.
    layout.add (std::make_unique<ModulatedFloatParameter> (
        ids::repeats, "Repeat",
        "Number of retriggers after a *Trigger* or a repetition. Keeps the total *Time* constant.",
        juce::NormalisableRange<float> (1.0f, 16.0f, 1.0f, 0.5f), 1.0f, 0.0f));
    // Of the two bipolar settings, only ease passes values in its list: -0.5 and 0.5.
    layout.add (std::make_unique<Bipolar> (
        ids::ease, "Ease",
        "Shape of the rise and fall curves (logarithmic, sine, linear, s-shaped, exponential).", 0.0f, 0.01f,
        std::initializer_list<float> { -0.5f, 0.5f }));
    layout.add (std::make_unique<ModulatedBoolParameter> (
        ids::hold, "Hold",
        "When off, envelope falls right after reaching *Amplitude* . When on, holds at maximum value until *Trigger* is "
        "released.",
        false, 1.0f));
    // The one setting the editor's ghost curve overrides, forcing it to 1.
    layout.add (makePercent (ids::chance, "Chance", "Probability that *Trigger* actually triggers.", 0.02f));
    layout.add (std::make_unique<ModulatedBoolParameter> (
        ids::infRepeat, "Infinite repeat",
        "Loop the envelope indefinitely. When enabled, *Trigger* re-triggers or holds the envelope.", false, 1.0f));
    // Only ownership of amplitude moves into the layout here. The object stays where it is, so the
    // pointer handed to time still names it.
    layout.add (std::move (amplitude));
    return layout;
}

const ModuleDescription description = makeSourceDescription (
    "TEPPeak", "Peak", "Advanced contour generator with adjustable shape, looping and probability features",
    Resources::peakIcon, makeParameters, makeProcessor, makeEditor, 1.2f, { 0.0f, 1.0f });

} // namespace tep::peak
