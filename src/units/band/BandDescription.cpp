/*
 * Defines the band unit: the identifiers of its sixteen bands' parameters and of its global ones,
 * the text conversions of band width, the parameter layout, and the module record that ties the
 * layout, the data defaults and the processor and editor factories together. The identifier arrays
 * are built during static initialisation. The record is filled once by an immediately run lambda.
 * The layout creates the transposition before the bands because every band pitch is built with a
 * pointer to it, and adds it to the layout last.
 */
#include "units/band/BandDescription.h"

#include "model/BoolParameter.h"
#include "model/CompositeParameters.h"
#include "model/Formatters.h"
#include "model/ModulatedParameter.h"
#include "model/ValueTraits.h"
#include "resources/Resources.h"
#include "units/ChannelLayoutRule.h"
#include "units/IndexedIdentifiers.h"
#include "units/MixParameter.h"

#include <cmath>

namespace tep::band
{

namespace ids
{
const std::array<juce::Identifier, numBands> active = indexedIdentifiers<numBands> ("active_");
const std::array<juce::Identifier, numBands> pitch = indexedIdentifiers<numBands> ("pitch_");
const std::array<juce::Identifier, numBands> width = indexedIdentifiers<numBands> ("width_");
const std::array<juce::Identifier, numBands> gain = indexedIdentifiers<numBands> ("gain_");
const juce::Identifier slope ("slope");
const juce::Identifier bump ("bump");
const juce::Identifier mix ("mix");
const juce::Identifier spread ("spread");
const juce::Identifier globalGain ("gain");
const juce::Identifier transpose ("transpose");
const juce::Identifier yAxis ("y_axis");
} // namespace ids

namespace
{
// The widest half-width in semitones: the shown value is ±maxHalfWidth × w², so widths 0 and -1
// reach ±120 st.
constexpr float maxHalfWidth = 120.0f;

using Range = juce::NormalisableRange<float>;
using Modulated = ModulatedFloatParameter;
using BandPitch = WithParameterAdded<PitchTrait<Modulated>>;
} // namespace

juce::String widthText (float width)
{
    const auto w = width >= 0.0f ? 1.0f - width : width;
    return formatNumber (2, maxHalfWidth * w * std::abs (w), 0.0f) + " st";
}

float widthValue (const juce::String& text)
{
    const auto v = FloatParameter::leadingNumber (text);
    // The inverse of the square law: 30 st gives 1 - √(30 / 120) = 0.5, and -30 st gives -0.5. The
    // magnitude is limited to 120 first, so the root stays within 0..1. A typed 0 gives 1, the
    // narrowest pass band.
    const auto w = v >= 0.0f ? 1.0f - std::sqrt (std::min (v, maxHalfWidth) / maxHalfWidth)
                             : -std::sqrt (std::min (-v, maxHalfWidth) / maxHalfWidth);
    return juce::jlimit (-1.0f, 1.0f, w);
}

juce::AudioProcessorValueTreeState::ParameterLayout makeParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Skew below 1 gives more slider travel to small slopes.
    layout.add (std::make_unique<SemitonesTrait<Modulated>> (
        ids::slope, "Slope", "Number of semitones to transition from cutting to passing, and conversely.",
        Range (0.0f, 36.0f, 0.0f, 0.7071f), 0.0f, 0.0f, false));
    layout.add (std::make_unique<RatioTrait<Modulated>> (
        ids::bump, "Bump",
        "Adds a bell-shaped boost at the transition frequencies. The bump's width is determined by **Slope**, "
        "and its height is in ratio of the gain.",
        Range (0.0f, 2.0f, 0.0f, 1.0f), 0.0f, 0.0f, std::nullopt, std::initializer_list<float> {}));
    layout.add (makeMixParameter (
        ids::spread, "Spread",
        "Channel-locality of each band. At 0%, each band processes only the channels it is assigned to; at "
        "100 %, all bands process all channels in parallel (multi-mono).",
        0.0f, 0.0f));
    layout.add (makeMixParameter (ids::mix, "Mix", "Crossfade between the dry and wet signal", 1.0f, 0.0f));
    // Global gain runs from -120 to +12 dB, and skew 4 gives more travel near the top.
    layout.add (std::make_unique<GainTrait<Modulated>> (ids::globalGain, "Gain", "Global gain of all bands",
                                                        Range (-120.0f, 12.0f, 0.0f, 4.0f), 0.0f, 0.01f, 0.0f));

    // Every pitch shows itself plus the transposition, so the transposition exists first.
    auto transpose = std::make_unique<SemitonesTrait<Modulated>> (
        ids::transpose, "Transposition", "Transposes all bands center frequencies", Range (-48.0f, 48.0f, 0.0f, 1.0f),
        0.0f, 0.0f, true);

    for (int i = 0; i < numBands; ++i)
    {
        const auto index = (size_t) i;

        // Each band pitch holds the transposition it shows itself with. All bands share the range
        // 24..138, with a default of 81.
        auto pitch = std::make_unique<BandPitch> (transpose.get(), ids::pitch[index], juce::String ("Pitch"),
                                                  juce::String ("Center frequency of the band"),
                                                  Range (24.0f, 138.0f, 0.0f, 1.0f), 81.0f, 0.0f);
        // Width uses widthText and widthValue as its own text conversions. Its default of 0 is the
        // widest pass band.
        auto width = std::make_unique<Modulated> (
            ids::width[index], "Width",
            "Width of the band, in semitones. Positive width means band-pass, negative width means band-reject.",
            Range (-1.0f, 1.0f, 0.0f, 1.0f), 0.0f, 0.0f, widthText, widthValue, 0.0f);
        auto gain = std::make_unique<GainTrait<Modulated>> (ids::gain[index], "Gain", "Gain of the band",
                                                            Range (-120.0f, 24.0f, 0.0f, 3.8f), 0.0f, 0.0f, 0.0f);
        // Only band 1 starts active. The label counts from 1 while the identifiers count from 0.
        auto active = std::make_unique<ActiveParameter> (ids::active[index], "Active",
                                                         "Band " + juce::String (i + 1) + " Active", i == 0, 100000.0f);
        active->setLinkedParameters (gain.get(), pitch.get(), width.get());

        layout.add (std::move (active), std::move (pitch), std::move (width), std::move (gain));
    }

    // Added only after every band pitch holds its pointer. Moving the unique_ptr into the layout
    // keeps the same object, so those pointers stay valid.
    layout.add (std::move (transpose));
    return layout;
}

std::map<juce::Identifier, juce::var> makeData()
{
    // y_axis starts at 1, the width view; the editor reads 2 as gain.
    return { { ids::yAxis, 1 } };
}

const ModuleDescription description = [] {
    ModuleDescription d;
    d.id = "TEPBand";
    d.name = "TEP Band";
    d.description = "Bandpass filter bank with variable center, bandwidth and steepness";
    d.icon = Resources::bandIcon;
    d.makeParameters = makeParameters;
    d.makeData = makeData;
    d.isBusesLayoutSupported = hasMatchingMainChannels;
    d.createProcessor = makeProcessor;
    d.editorAspectRatio = 0.9f;
    d.editorMinimumBounds = { 0, 0, 150, 150 };
    d.editorMaximumBounds = { 0, 0, 6000, 6000 };
    d.createEditor = makeEditor;
    return d;
}();

} // namespace tep::band
