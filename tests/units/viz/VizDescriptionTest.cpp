/*
 * Checks the viz unit's description and what its factories build: identity texts, editor size
 * limits, which bus layouts pass, the editor factory's need for a viz processor, the fifteen
 * display parameters with their classes, ranges, defaults and texts, the default data entries and
 * how they land in a document, and the channel list that puts a sum first. Tests that need a live
 * unit use VizHost, whose document is built from the description's parameter layout and default
 * data. Parameter rows are matched to parameters by index, so the table must follow the layout's
 * order.
 */
#include <gtest/gtest.h>

#include "engine/Globals.h"
#include "engine/ModulatedParameter.h"
#include "engine/ModuleProcessorWrapper.h"
#include "model/BoolParameter.h"
#include "model/ChoiceParameter.h"
#include "model/ValueTraits.h"
#include "units/viz/ChannelInfosWithSum.h"
#include "units/viz/VizEditor.h"
#include "units/viz/VizHost.h"

#include <functional>
#include <typeinfo>

namespace tep
{
namespace
{

using test::VizHost;

using Kind = std::function<bool (const juce::AudioProcessorParameter*)>;

// Builds a Kind that accepts a parameter when it casts to T; a cast to a base also succeeds, so
// this means "a T or derived from it", unlike the exact typeid test used for plain below.
template <typename T>
Kind is()
{
    return [] (const juce::AudioProcessorParameter* p) { return dynamic_cast<const T*> (p) != nullptr; };
}

TEST (VizDescription, Record)
{
    const auto& d = viz::description;
    EXPECT_EQ (d.id.toString(), "TEPViz");
    EXPECT_EQ (d.name, "TEP Viz");
    EXPECT_EQ (d.description, "Multichannel audio visualization tool with real-time VU-meters, spectrum, spectrogram, "
                              "oscilloscope and correlation meter");
    EXPECT_TRUE (d.nonPresetIds.empty());
    EXPECT_FLOAT_EQ (d.editorAspectRatio, 1.0f);
    EXPECT_EQ (d.editorMinimumBounds, juce::Rectangle<int> (0, 0, 150, 150));
    EXPECT_EQ (d.editorMaximumBounds, juce::Rectangle<int> (0, 0, 4000, 3000));
    EXPECT_EQ (d.outputRange.minimum, 0.0f);
    EXPECT_EQ (d.outputRange.maximum, 0.0f);

    struct Layout
    {
        int inputs, outputs;
        bool supported;
    };

    // Only equal, non-zero counts are expected to pass: 2/2, 1/1 and 16/16 succeed, while 2/1 and
    // 1/2 fail for differing and 0/0 fails though equal.
    const Layout layouts[] = { { 2, 2, true }, { 1, 1, true }, { 16, 16, true }, { 2, 1, false },
                               { 1, 2, false }, { 0, 0, false } };
    // The streamed counts name the failing layout in the gtest message.
    for (const auto& l : layouts)
        EXPECT_EQ (d.isBusesLayoutSupported (ModuleProcessorWrapper::makeBusesLayout (l.inputs, l.outputs)), l.supported)
            << l.inputs << " in, " << l.outputs << " out";
}

TEST (VizDescription, EditorFactoryTakesOnlyAVizProcessor)
{
    VizHost host;
    Globals globals;
    // The document gets its globals before the processor and editor are made, in the same order
    // the editor test's Panel uses.
    host.document.setGlobals (globals);
    auto& processor = host.make (44100.0f, 3);
    // Three unit channels match the processor's three; the editor adds a sum meter in front, hence
    // four meters but a three-channel selector.
    const ChannelInfos channels (3);
    const auto editor = viz::description.createEditor (processor, channels);
    const auto* panel = dynamic_cast<viz::Editor*> (editor.get());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->controlsAndMeters.meters.getNumMeters(), 4) << "the sum and three channels";
    EXPECT_EQ (panel->controlsAndMeters.globalControls.channelSelector.getNumChannels(), 3);

    ModuleProcessor other;
    // A plain ModuleProcessor is not a viz processor; the test expects std::bad_cast, the
    // exception a failing dynamic_cast to a reference throws, rather than a null editor.
    EXPECT_THROW (viz::description.createEditor (other, channels), std::bad_cast);
}

TEST (VizDescription, FifteenDisplaySettingsInOrder)
{
    VizHost host;
    const auto& parameters = host.getParameters();

    // A float parameter with none of the value kinds: its own number texts.
    const Kind plain = [] (const juce::AudioProcessorParameter* p) { return typeid (*p) == typeid (FloatParameter); };

    // start, end, interval and skew describe the normalisable range in plain units, defaultValue
    // is plain too, and text maps the plain default to the display text expected for it.
    struct Row
    {
        juce::String id;
        Kind kind;
        juce::String name, description;
        float start, end, interval, skew, defaultValue;
        std::function<juce::String (float)> text; // of a plain value
    };

    // Wraps a constant in a text function that ignores the value, for the choices, the toggle and
    // the plain threshold whose default texts are fixed.
    const auto fixed = [] (const char* text) { return [text] (float) { return juce::String (text); }; };

    const Row rows[] = {
        { "scope_vrange", is<RatioTrait<FloatParameter>>(), "Scope Vertical Range",
          "Range of sample values displayed vertically", 0.01f, 100, 0, 0.25f, 0.75f, valueTexts::ratioText },
        { "scope_hrange", is<TimeTrait<FloatParameter>>(), "Scope Horizontal Range",
          "Time range displayed horizontally", 0.0001f, 10, 0, 0.25f, 0.025f, valueTexts::timeText },
        { "scope_hoffset", is<TimeTrait<FloatParameter>>(), "Scope Horizontal Offset",
          "Start time displayed at the far right of the window", 0, 10, 0, 1, 0, valueTexts::timeText },
        { "trigger_source", is<ChoiceParameter>(), "Trigger Source", "Select source of oscilloscope trigger",
          0, 2, 1, 1, 1, fixed ("Frequency") },
        { "trigger_freq", is<FrequencyTrait<FloatParameter>>(), "Trigger Frequency",
          "Frequency of display updates", 0, 10000, 0, 0.25f, 440, valueTexts::frequencyText },
        { "trigger_threshold", plain, "Trigger Threshold",
          "When the signal goes above this threshold value, the display is updated", -100, 100, 0, 1, 0, fixed ("0") },
        { "fft_size", is<ChoiceParameter>(), "FFT Size",
          "Select FFT size (tradeoff between time and frequency precision)", 0, 7, 1, 1, 4, fixed ("4096") },
        { "spectrum_min", is<GainTrait<FloatParameter>>(), "Spectrum Minimum Amplitude",
          "Minimum displayed amplitude", -120, 24, 0, 1, -96, valueTexts::gainText },
        { "spectrum_max", is<GainTrait<FloatParameter>>(), "Spectrum Maximum Amplitude",
          "Maximum displayed amplitude", -120, 24, 0, 1, 0, valueTexts::gainText },
        { "spectrum_smoothness", is<PercentTrait<FloatParameter>>(), "Smooth",
          "Spectrum frequency smoothing amount", 0, 1, 0, 1, 0.3f, valueTexts::percentText },
        { "spectrum_release", is<TimeTrait<FloatParameter>>(), "Release", "Spectrum display release time", 0,
          20, 0, 0.25f, 0.167f, valueTexts::timeText },
        { "spectrogram_toggle", is<BoolParameter>(), "Display Spectrogram",
          "Toggle between spectrum and spectrogram display", 0, 1, 1, 1, 0, fixed ("Off") },
        { "spectrum_frange", is<PitchTrait<FloatParameter>>(), "Spectrum Frequency Range",
          "Range of frequencies displayed", 1, 156, 0, 1, 120, valueTexts::pitchText },
        { "spectrum_foffset", is<PitchTrait<FloatParameter>>(), "Spectrum Frequency Offset",
          "Lowest frequency at the far left of the spectrum display", -12, 144, 0, 1, 16, valueTexts::pitchText },
        { "vector_scope_zoom_id", is<RatioTrait<FloatParameter>>(), "Correlation meter zoom", "Display zoom",
          0.1f, 1, 0, 1, 0.5f, valueTexts::ratioText },
    };

    // Stopping here keeps the loop from indexing rows past their end if the layout gains or loses
    // parameters.
    ASSERT_EQ (parameters.size(), (int) std::size (rows));

    for (int k = 0; k < parameters.size(); ++k)
    {
        const auto& row = rows[k];
        // Choices and the toggle are expected to derive from FloatParameter too; a null aborts the
        // test because every later check dereferences p.
        auto* p = dynamic_cast<FloatParameter*> (parameters[k]);
        ASSERT_NE (p, nullptr) << row.id;
        EXPECT_EQ (p->getParameterID(), row.id) << k;
        EXPECT_TRUE (row.kind (p)) << row.id << " is of the wrong class";
        EXPECT_EQ (dynamic_cast<ModulatedParameter*> (p), nullptr) << row.id << " must not be modulatable";
        EXPECT_EQ (p->getName (100), row.name) << row.id;
        EXPECT_EQ (p->getDescription(), row.description) << row.id;

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start) << row.id;
        EXPECT_FLOAT_EQ (range.end, row.end) << row.id;
        // Compared exactly: 0 marks a continuous range, 1 the whole steps of the choices and the
        // toggle.
        EXPECT_EQ (range.interval, row.interval) << row.id;
        EXPECT_FLOAT_EQ (range.skew, row.skew) << row.id;
        // getDefaultValue is normalised, so it is mapped back to plain units first; trigger_freq,
        // for one, must give 440 out of its skewed 0 to 10000 range.
        const auto plainDefault = p->convertFrom0to1 (p->getDefaultValue());
        // The tolerance scales with the value: 1e-6 times the larger of 1 and its size, so 4.4e-4
        // for 440 but 1e-6 for 0.025.
        EXPECT_NEAR (plainDefault, row.defaultValue, 1e-6f * std::max (1.0f, std::abs (row.defaultValue))) << row.id;
        EXPECT_EQ (p->getSmoothingSeconds(), 0.0f) << row.id;
        // Trait parameters are checked against the shared valueTexts formatters applied to the
        // plain default, not against literal strings.
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), row.text (plainDefault)) << row.id;
    }

    // The choices read back from their texts; the threshold shows two decimals at most.
    auto& trigger = host.param ("trigger_source");
    // The source choice runs 0 to 2 in steps of 1; index 1, the default, reads "Frequency", index
    // 2 "Rising Edge", and "Autocorrelation" parses back to index 0.
    EXPECT_EQ (trigger.getText (trigger.convertTo0to1 (2.0f), 100), "Rising Edge");
    EXPECT_FLOAT_EQ (trigger.getValueForText ("Autocorrelation"), trigger.convertTo0to1 (0.0f));
    auto& fftSize = host.param ("fft_size");
    // The size texts fit 256 doubled per step: 256 at index 0, 256 × 2^4 = 4096 at the default
    // index 4, and 256 × 2^7 = 32768 at index 7.
    EXPECT_EQ (fftSize.getText (fftSize.convertTo0to1 (7.0f), 100), "32768");
    EXPECT_EQ (fftSize.getText (fftSize.convertTo0to1 (0.0f), 100), "256");
    auto& threshold = host.param ("trigger_threshold");
    // 0.256 shows as "0.26", rounded to two decimals, and "-1.5" must parse back within 1e-4.
    EXPECT_EQ (threshold.getText (threshold.convertTo0to1 (0.256f), 100), "0.26");
    EXPECT_NEAR (threshold.convertFrom0to1 (threshold.getValueForText ("-1.5")), -1.5f, 1e-4f);
}

TEST (VizDescription, DefaultData)
{
    const auto data = viz::createDefaultData();

    struct Row
    {
        const char* id;
        juce::var value;
        // A pointer to one of var's type tests, so each row names the exact stored kind;
        // equalsWithSameType then also tells an int 0 from an int64 0.
        bool (juce::var::*type)() const noexcept;
    };

    // The enabled ids hold negative int64 values, the trigger channel an int 0 and the three
    // separator positions empty strings, which the editor fills in when it first opens.
    const Row rows[] = {
        { "channel_enabled_id", juce::var ((juce::int64) -1), &juce::var::isInt64 },
        { "fft_enabled_id", juce::var ((juce::int64) -2), &juce::var::isInt64 },
        { "scope_enabled_id", juce::var ((juce::int64) -2), &juce::var::isInt64 },
        { "scope_trigger_channel_id", juce::var (0), &juce::var::isInt },
        { "main_separator_position", juce::var (juce::String()), &juce::var::isString },
        { "spectrum_separator_position", juce::var (juce::String()), &juce::var::isString },
        { "scope_separator_position", juce::var (juce::String()), &juce::var::isString },
    };

    // Equal sizes plus a successful find for each row mean the data holds no entries beyond these
    // seven.
    ASSERT_EQ (data.size(), std::size (rows));
    // The host's document is built from the same default data, so each entry is expected as a
    // child of its state tree.
    VizHost host;
    for (const auto& row : rows)
    {
        const auto found = data.find (row.id);
        ASSERT_NE (found, data.end()) << row.id;
        EXPECT_TRUE ((found->second.*row.type)()) << row.id;
        EXPECT_TRUE (found->second.equalsWithSameType (row.value)) << row.id;

        // They become the unit's "DATA" entries.
        const auto child = Document::findChildWithId (host.document.state, row.id);
        ASSERT_TRUE (child.isValid()) << row.id;
        EXPECT_TRUE (child.hasType ("DATA")) << row.id;
        // Compared with ==, looser than the type-exact check above; the kind was already checked
        // on the data itself.
        EXPECT_EQ (child.getProperty ("value"), row.value) << row.id;
    }
}

TEST (VizChannelInfosWithSum, PutsAWhiteSumBeforeTheUnitChannels)
{
    const ChannelInfos unitChannels (2);
    const viz::ChannelInfosWithSum channels (unitChannels);
    ASSERT_EQ (channels.getNumChannels(), 3);

    struct Row
    {
        int channel;
        juce::String name;
        juce::Colour colour;
    };

    // Channel 0 is the sum in opaque white; unit channel k follows at k + 1, keeping its own name
    // and colour.
    for (const auto& row : { Row { 0, "Sum", juce::Colour (0xffffffff) },
                             Row { 1, unitChannels.getName (0), unitChannels.getColour (0) },
                             Row { 2, unitChannels.getName (1), unitChannels.getColour (1) } })
    {
        EXPECT_EQ (channels.getName (row.channel), row.name) << row.channel;
        EXPECT_EQ (channels.getColour (row.channel), row.colour) << row.channel;
    }
    // The two unit colours must differ, or a swapped mapping in the rows above would go unnoticed.
    EXPECT_NE (unitChannels.getColour (0), unitChannels.getColour (1));
}

} // namespace
} // namespace tep
