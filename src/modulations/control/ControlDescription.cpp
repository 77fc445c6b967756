/*
 * Declares the control source's five modulatable parameters and its module description record,
 * which ties together the identifiers, the icon, and the processor and editor factories. Each
 * parameter is added to the layout in turn, with its own range and default.
 */
#include "modulations/control/ControlDescription.h"

#include "model/ModulatedParameter.h"
#include "model/ValueTraits.h"
#include "modulations/SourceDescription.h"
#include "resources/Resources.h"

#include <optional>

namespace tep::control
{
namespace ids
{
// These objects are the keys that the editor, the processor and the readers use to find each
// parameter in the document.
const juce::Identifier amp { "amp" };
const juce::Identifier smooth { "smooth" };
const juce::Identifier delay { "delay" };
const juce::Identifier skew { "skew" };
const juce::Identifier loop { "loop" };
} // namespace ids

namespace
{
using Bipolar = BipolarPercentTrait<ModulatedFloatParameter>;
using Time = TimeTrait<ModulatedFloatParameter>;
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout makeParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<Bipolar> (
        ids::amp, "Value", "Main value of the Control; modulated destinations are displaced by this amount.", 0.0f,
        0.01f, std::initializer_list<float> {}));
    // 0..60 s, continuous because the interval is 0. A skew of 0.25 gives short times most of the
    // travel: the normalised midpoint is 60 × 0.5^(1/0.25) = 3.75 s.
    layout.add (std::make_unique<Time> (
        ids::smooth, "Smoothing time",
        "Amount of smoothing applied to the *Value* parameter, or time it takes for it to reach its set value.",
        juce::NormalisableRange<float> (0.0f, 60.0f, 0.0f, 0.25f), 0.0f, 0.01f));
    // 0..20 s, continuous. With a skew of 0.3 the normalised midpoint is 20 × 0.5^(1/0.3), about
    // 1.98 s.
    layout.add (std::make_unique<Time> (
        ids::delay, "Delay",
        "Lag between a movement of the input (the **Value** parameter) and the corresponding movement of its output "
        "(what it is connected to).",
        juce::NormalisableRange<float> (0.0f, 20.0f, 0.0f, 0.3f), 0.0f, 0.0f));
    // Stored under the identifier skew but named "Slant"; the editor's slant slider and the
    // preview's slant value both read this identifier.
    layout.add (std::make_unique<Bipolar> (
        ids::skew, "Slant",
        "Difference of slew times between rises and falls. At 0%, the rise and fall times are identical; at -100%, rises "
        "are immediate, at +100%, falls are immediate.",
        0.0f, 0.01f, std::initializer_list<float> {}));
    // A plain fraction 0..1 with a default of 0, so no loop unless it is raised.
    layout.add (std::make_unique<PercentTrait<ModulatedFloatParameter>> (
        ids::loop, "Loop",
        "How much of past movements of *Value* is layered on top of the current movement. The delay parameter sets the "
        "time of the loop. At 100%, it creates an infinite loop of length *Delay* containing the last movements of the "
        "*Value* parameter.",
        0.0f, 0.0f, 1.0f, juce::Range<float> (0.0f, 1.0f), std::nullopt, std::initializer_list<float> {}));
    return layout;
}

// The last pair is the output range -0.5..0.5 that the header gives for this source.
const ModuleDescription description = makeSourceDescription (
    "TEPControl", "Control",
    "Macro-control with smoothing and looping options. Assign to several destinations to affect several parameters "
    "with a single control.",
    Resources::controlIcon, makeParameters, makeProcessor, makeEditor, 0.8f, { -0.5f, 0.5f });

} // namespace tep::control
