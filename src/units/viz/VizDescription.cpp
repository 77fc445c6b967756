/*
 * Declares the viz unit's identifiers, its fifteen parameters with their ranges and defaults, its
 * seven data values, and the module record that joins these to the processor and editor factories.
 * The record is built once during static initialisation. The host side calls makeParameters and
 * makeData for each new unit. createProcessor and createEditor then build the engine and the panel
 * that read these same identifiers.
 */
#include "units/viz/VizDescription.h"

#include "engine/ModuleProcessor.h"
#include "model/BoolParameter.h"
#include "model/ChoiceParameter.h"
#include "model/ValueTraits.h"
#include "resources/Resources.h"
#include "units/ChannelLayoutRule.h"

#include <optional>

namespace tep::viz
{

namespace ids
{
// These strings are the keys stored in patches; renaming one leaves saved values behind.
const juce::Identifier scopeVerticalRange ("scope_vrange");
const juce::Identifier scopeHorizontalRange ("scope_hrange");
const juce::Identifier scopeHorizontalOffset ("scope_hoffset");
const juce::Identifier triggerSource ("trigger_source");
const juce::Identifier triggerFrequency ("trigger_freq");
const juce::Identifier triggerThreshold ("trigger_threshold");
const juce::Identifier fftSize ("fft_size");
const juce::Identifier spectrogramToggle ("spectrogram_toggle");
const juce::Identifier spectrumMinimum ("spectrum_min");
const juce::Identifier spectrumMaximum ("spectrum_max");
const juce::Identifier spectrumFrequencyRange ("spectrum_frange");
const juce::Identifier spectrumFrequencyOffset ("spectrum_foffset");
const juce::Identifier spectrumSmoothness ("spectrum_smoothness");
const juce::Identifier spectrumRelease ("spectrum_release");
const juce::Identifier channelEnabled ("channel_enabled_id");
const juce::Identifier fftEnabled ("fft_enabled_id");
const juce::Identifier scopeEnabled ("scope_enabled_id");
const juce::Identifier scopeTriggerChannel ("scope_trigger_channel_id");
const juce::Identifier vectorScopeZoom ("vector_scope_zoom_id");
const juce::Identifier mainSeparatorPosition ("main_separator_position");
const juce::Identifier spectrumSeparatorPosition ("spectrum_separator_position");
const juce::Identifier scopeSeparatorPosition ("scope_separator_position");
} // namespace ids

namespace
{
using Range = juce::NormalisableRange<float>;

// Display settings take effect at once.
constexpr float noSmoothing = 0.0f;
} // namespace

// Ranges take start, end, interval and skew; with JUCE's skew a proportion p maps to start + (end
// − start) · p^(1/skew). A skew of 0.25 puts most of the travel near the bottom.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Worked through the skew: halfway along this range gives 0.01 + 99.99 × 0.5⁴ ≈ 6.26.
    layout.add (std::make_unique<RatioTrait<FloatParameter>> (
        ids::scopeVerticalRange, "Scope Vertical Range", "Range of sample values displayed vertically",
        Range (0.01f, 100.0f, 0.0f, 0.25f), 0.75f, noSmoothing, std::nullopt, std::initializer_list<float> {}));
    layout.add (std::make_unique<TimeTrait<FloatParameter>> (ids::scopeHorizontalRange, "Scope Horizontal Range",
                                                             "Time range displayed horizontally",
                                                             Range (0.0001f, 10.0f, 0.0f, 0.25f), 0.025f, noSmoothing));
    layout.add (std::make_unique<TimeTrait<FloatParameter>> (ids::scopeHorizontalOffset, "Scope Horizontal Offset",
                                                             "Start time displayed at the far right of the window",
                                                             Range (0.0f, 10.0f, 0.0f, 1.0f), 0.0f, noSmoothing));
    // The choice order must match TriggerMode, since the index is the mode; frequencyTrigger (1)
    // makes "Frequency" the default.
    layout.add (std::make_unique<ChoiceParameter> (ids::triggerSource, "Trigger Source",
                                                   "Select source of oscilloscope trigger",
                                                   juce::StringArray { "Autocorrelation", "Frequency", "Rising Edge" },
                                                   (int) frequencyTrigger));
    layout.add (std::make_unique<FrequencyTrait<FloatParameter>> (ids::triggerFrequency, "Trigger Frequency",
                                                                  "Frequency of display updates",
                                                                  Range (0.0f, 10000.0f, 0.0f, 0.25f), 440.0f, noSmoothing));
    layout.add (std::make_unique<FloatParameter> (
        ids::triggerThreshold, "Trigger Threshold",
        "When the signal goes above this threshold value, the display is updated", Range (-100.0f, 100.0f, 0.0f, 1.0f),
        0.0f, noSmoothing));
    // The processor reads this index and clamps it; the default index 4 is the "4096" entry.
    layout.add (std::make_unique<ChoiceParameter> (
        ids::fftSize, "FFT Size", "Select FFT size (tradeoff between time and frequency precision)",
        juce::StringArray { "256", "512", "1024", "2048", "4096", "8192", "16384", "32768" }, 4));
    // Both level bounds share one decibel range, so the minimum and maximum can be dragged
    // anywhere in it. Their defaults of −96 and 0 leave a 96 dB window.
    layout.add (std::make_unique<GainTrait<FloatParameter>> (ids::spectrumMinimum, "Spectrum Minimum Amplitude",
                                                             "Minimum displayed amplitude", Range (-120.0f, 24.0f, 0.0f, 1.0f),
                                                             -96.0f, noSmoothing, std::nullopt));
    layout.add (std::make_unique<GainTrait<FloatParameter>> (ids::spectrumMaximum, "Spectrum Maximum Amplitude",
                                                             "Maximum displayed amplitude", Range (-120.0f, 24.0f, 0.0f, 1.0f),
                                                             0.0f, noSmoothing, std::nullopt));
    // The processor cubes this value and scales it by its smoothing scale before storing it per
    // channel.
    layout.add (std::make_unique<PercentTrait<FloatParameter>> (ids::spectrumSmoothness, "Smooth",
                                                                "Spectrum frequency smoothing amount", 0.3f, noSmoothing,
                                                                1.0f, juce::Range<float> (0.0f, 1.0f), std::nullopt,
                                                                std::initializer_list<float> {}));
    // Seconds, with the same 0.25 skew as the scope times, so short releases get most of the
    // travel.
    layout.add (std::make_unique<TimeTrait<FloatParameter>> (ids::spectrumRelease, "Release", "Spectrum display release time",
                                                             Range (0.0f, 20.0f, 0.0f, 0.25f), 0.167f, noSmoothing));
    layout.add (std::make_unique<BoolParameter> (ids::spectrogramToggle, "Display Spectrogram",
                                                 "Toggle between spectrum and spectrogram display", false, 1.0f));
    // The offset sets the window's left edge and the range its width, so the defaults show pitches
    // 16 to 136.
    layout.add (std::make_unique<PitchTrait<FloatParameter>> (ids::spectrumFrequencyRange, "Spectrum Frequency Range",
                                                              "Range of frequencies displayed", Range (1.0f, 156.0f, 0.0f, 1.0f),
                                                              120.0f, noSmoothing));
    layout.add (std::make_unique<PitchTrait<FloatParameter>> (
        ids::spectrumFrequencyOffset, "Spectrum Frequency Offset", "Lowest frequency at the far left of the spectrum display",
        Range (-12.0f, 144.0f, 0.0f, 1.0f), 16.0f, noSmoothing));
    layout.add (std::make_unique<RatioTrait<FloatParameter>> (ids::vectorScopeZoom, "Correlation meter zoom", "Display zoom",
                                                              Range (0.1f, 1.0f, 0.0f, 1.0f), 0.5f, noSmoothing, std::nullopt,
                                                              std::initializer_list<float> {}));
    return layout;
}

// Stored as 64-bit integers, −1 has every bit set and −2 every bit but bit 0, the sum's place in
// the display masks.
std::map<juce::Identifier, juce::var> createDefaultData()
{
    return {
        { ids::channelEnabled, juce::var ((juce::int64) -1) }, // every unit channel
        { ids::fftEnabled, juce::var ((juce::int64) -2) },     // every channel but the sum
        { ids::scopeEnabled, juce::var ((juce::int64) -2) },
        { ids::scopeTriggerChannel, juce::var (0) },           // the sum
        { ids::mainSeparatorPosition, juce::var (juce::String()) },
        { ids::spectrumSeparatorPosition, juce::var (juce::String()) },
        { ids::scopeSeparatorPosition, juce::var (juce::String()) },
    };
}

// The lambda runs once when the record is initialised, so every field is set before any unit is
// made from it.
const ModuleDescription description = [] {
    ModuleDescription d;
    d.id = "TEPViz";
    d.name = "TEP Viz";
    d.description = "Multichannel audio visualization tool with real-time VU-meters, spectrum, spectrogram, oscilloscope "
                    "and correlation meter";
    d.icon = Resources::vizIcon;
    d.makeParameters = createParameterLayout;
    d.makeData = createDefaultData;
    d.isBusesLayoutSupported = hasMatchingMainChannels;
    d.createProcessor = makeProcessor;
    // A square aspect ratio, kept within the minimum and maximum bounds.
    d.editorAspectRatio = 1.0f;
    d.editorMinimumBounds = { 0, 0, 150, 150 };
    d.editorMaximumBounds = { 0, 0, 4000, 3000 };
    d.createEditor = makeEditor;
    return d;
}();

} // namespace tep::viz
