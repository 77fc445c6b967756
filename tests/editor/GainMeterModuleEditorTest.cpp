/*
 * Checks a gain stage's editor panel: how many meter columns and rows it uses and how wide it gets
 * for a given input count, where the meter strip sits against the gain slider's track, how the
 * slider is set up, and that processed peaks reach the meters while a slider drag changes the gain
 * as one undoable step. PanelHost configures and prepares a stage, then wraps its editor in a
 * frame. Tests reach the panel, processor and gain parameter through reference dynamic casts, and
 * push blocks of constant samples through the stage with run.
 */
#include <gtest/gtest.h>

#include "editor/GainMeterModuleEditor.h"
#include "editor/ModuleEditorWrapper.h"
#include "engine/ModulationTestSupport.h"
#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <memory>
#include <vector>

namespace tep::common
{
namespace
{

// Every run processes exactly this many samples per channel, and IOBuffers takes it as a template
// argument, so it has to be a compile-time constant.
constexpr int blockSize = 64;
constexpr float sampleRate = 48000.0f;

// An input stage with the given channels, shown in its module editor frame of the given height.
struct PanelHost
{
    // Channels are set and the stage prepared before the frame exists, so the editor is built for
    // that layout. Only the height passed here survives: the tests expect the frame to take the
    // panel's own width instead of 100.
    PanelHost (int numInputs, int numOutputs, int height = 200)
    {
        stage.setPlayConfigDetails (numInputs, numOutputs, sampleRate, blockSize);
        stage.prepare (sampleRate);
        frame = std::make_unique<ModuleEditorWrapper> (stage, GainMeterModuleEditor::create);
        frame->setSize (100, height);
    }

    // Reference dynamic_casts throw std::bad_cast rather than return null if the editor, processor
    // or parameter has another type.
    GainMeterModuleEditor& panel() { return dynamic_cast<GainMeterModuleEditor&> (*frame->getEditor()); }
    GainMeterModuleProcessor& module() { return dynamic_cast<GainMeterModuleProcessor&> (*stage.getProcessor()); }
    FloatParameter& gain() { return dynamic_cast<FloatParameter&> (*stage.getDocument().getParameter ("gain")); }

    // One block with every sample of channel c set to values[c].
    void run (const std::vector<float>& values)
    {
        // The same sample block serves as input and output, so it needs room for the larger
        // channel count, and values needs at least that many entries.
        const auto numChannels = std::max (stage.getTotalNumInputChannels(), stage.getTotalNumOutputChannels());
        // Channels are laid out one after another. For run ({ 0.5f, 0.25f }) on two channels the
        // buffer holds 128 samples: indices 0 to 63 are 0.5, and 64 to 127 are 0.25.
        std::vector<Float> samples ((size_t) (numChannels * blockSize));
        for (int c = 0; c < numChannels; ++c)
            std::fill_n (samples.begin() + c * blockSize, blockSize, values[(size_t) c]);

        // process takes a MIDI buffer; an empty one is passed.
        juce::MidiBuffer midi;
        stage.process (IOBuffers<Float, blockSize>::view (samples.data(), stage.getTotalNumInputChannels(),
                                                          stage.getTotalNumOutputChannels()),
                       midi);
    }

    // Members are built in declaration order, so globals, probe and sources exist before the stage
    // that takes them. frame is destroyed first, before the stage it wraps.
    Globals globals;
    test::SourceProbe probe;
    test::TestSources sources { globals, probe };
    GainMeterAudioProcessor stage { "input", globals, sources };
    std::unique_ptr<ModuleEditorWrapper> frame;
};

TEST (GainStagePanel, ColumnsAndWidthFollowTheInputChannels)
{
    struct Case
    {
        int inputs;
        int columns;
        int columnWidth;
        int panelWidth;
        int meterWidth; // of the first meter
        int rows;
    };
    // Panel width is the 10-pixel slider plus columns times column width: 10 columns of 4 give 10
    // + 40 = 50. In these cases the first meter is two pixels narrower than its column, except in
    // the 64-channel case, where it stays 2.
    const std::vector<Case> cases {
        { 1, 1, 15, 25, 13, 1 },
        // floor(min(15 x 1.414, 200) / 2) = 10.
        { 2, 2, 10, 30, 8, 1 },
        { 4, 4, 7, 38, 5, 1 },
        // 15 x 2.236 / 10 = 3.35 is too narrow: 5 columns of floor(15 x 2.236 / 5) = 6.
        { 10, 5, 6, 40, 4, 2 },
        { 20, 10, 4, 50, 2, 2 },
        // Many channels: narrow columns, two rows.
        { 64, 32, 2, 74, 2, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.inputs);
        EXPECT_EQ (GainMeterModuleEditor::columnsFor (c.inputs).count, c.columns);
        EXPECT_EQ (GainMeterModuleEditor::columnsFor (c.inputs).width, c.columnWidth);

        PanelHost h (c.inputs, 2);
        auto& panel = h.panel();
        EXPECT_EQ (panel.getWidth(), c.panelWidth);
        EXPECT_EQ (h.frame->getWidth(), c.panelWidth);
        EXPECT_EQ (panel.getHeight(), 200);

        auto& meters = panel.getMeters();
        ASSERT_EQ (meters.getNumMeters(), c.inputs);
        EXPECT_TRUE (meters.isVisible());
        EXPECT_EQ (meters.getX(), 10);
        EXPECT_EQ (meters.getWidth(), c.columns * c.columnWidth);
        EXPECT_EQ (meters.getMeter (0)->getWidth(), c.meterWidth);
        const auto last = meters.getMeter (c.inputs - 1)->getBounds();
        // With two rows the last meter starts in the lower half of the strip; with one row it does
        // not.
        EXPECT_EQ (last.getY() > meters.getHeight() / 2, c.rows == 2);

        // The slider: 10 wide, starting a peak box and its gap below the top.
        const auto top = std::min (c.meterWidth, 50) + 2;
        // The peak box is as tall as a meter is wide, capped at 50. With two inputs the meters are
        // 8 wide, so top = 10 and the slider is (0, 10, 10, 190).
        EXPECT_EQ (panel.getSlider().getBounds(), (juce::Rectangle<int> (0, top, 10, 200 - top)));
    }
}

TEST (GainStagePanel, WithoutInputChannelsThePanelIsEmpty)
{
    // With no inputs neither the meters nor the slider are added to the panel.
    PanelHost h (0, 2);
    auto& panel = h.panel();
    EXPECT_EQ (panel.getNumChildComponents(), 0);
    EXPECT_EQ (panel.getMeters().getNumMeters(), 0);
    EXPECT_EQ (panel.getMeters().getParentComponent(), nullptr);
    EXPECT_EQ (panel.getSlider().getParentComponent(), nullptr);
}

TEST (GainStagePanel, MetersStartWhereTheSlidersTrackStarts)
{
    for (const int inputs : { 1, 2, 10 })
        for (const int height : { 120, 200, 400 })
        {
            SCOPED_TRACE (juce::String (inputs) + " " + juce::String (height));
            PanelHost h (inputs, inputs, height);
            auto& panel = h.panel();
            auto& slider = panel.getSlider();
            auto& meters = panel.getMeters();

            // The strip's top: the track's upper end in the slider less half a thumb, rounded up.
            const auto track = slider.getTrackLine();
            const auto trackTop = std::min (track.getStartY(), track.getEndY());
            // The strip gets equal margins above and below. For two inputs at height 200 this
            // gives m = 4, so the strip is 192 tall.
            const auto m = (int) std::ceil (trackTop - slider.getThumbSize() / 2.0f);
            EXPECT_EQ (meters.getY(), m);
            EXPECT_EQ (meters.getHeight(), height - 2 * m);

            // So the first bar starts within two pixels of the slider's bar.
            auto& meter = dynamic_cast<VUMeterComponent&> (*meters.getMeter (0));
            // The bar's top, in panel coordinates. The two-pixel tolerance covers the ceil above
            // and any inset of the level display inside its meter.
            const auto barTop = panel.getLocalPoint (&meter.getLevelDisplay(), juce::Point<int>()).y;
            const auto sliderBarTop = (float) slider.getY() + trackTop - slider.getThumbSize() / 2.0f;
            EXPECT_NEAR ((float) barTop, sliderBarTop, 2.0f);
        }

    // Two channels at 200 pixels: the slider from y 10, the strip from y 4.
    PanelHost h (2, 2);
    EXPECT_EQ (h.panel().getSlider().getY(), 10);
    // The width of 20 is two columns of 10, starting just right of the 10-pixel slider.
    EXPECT_EQ (h.panel().getMeters().getBounds(), (juce::Rectangle<int> (10, 4, 20, 192)));
}

TEST (GainStagePanel, SliderIsTheVerticalBarStyleGainSliderWithoutTooltip)
{
    PanelHost h (2, 2);
    auto& slider = h.panel().getSlider();
    EXPECT_EQ (slider.getFloatParameter(), &h.gain());
    EXPECT_NE (slider.getSettings().vertical, 0);
    EXPECT_EQ (slider.getSettings().thumbStyle, 1);
    EXPECT_EQ (slider.getSettings().valueLabel, 0);
    EXPECT_TRUE (slider.getSettings().drawTrack);
    EXPECT_FLOAT_EQ (slider.getSettings().thumbRatio, 0.5f);
    EXPECT_FLOAT_EQ (slider.getSettings().hoverOpacity, 0.25f);
    EXPECT_TRUE (slider.getTooltip().isEmpty());
    // Alpha 0 means the slider paints no background behind its track.
    EXPECT_EQ (slider.findColour (juce::Slider::backgroundColourId).getAlpha(), 0);

    // The meters show the gain's range.
    auto& meter = dynamic_cast<VUMeterComponent&> (*h.panel().getMeters().getMeter (0));
    // The meters must use exactly the gain's start, end and skew, not near values.
    EXPECT_EQ (meter.getLevelDisplay().getRange().start, h.gain().getNormalisableRange().start);
    EXPECT_EQ (meter.getLevelDisplay().getRange().end, h.gain().getNormalisableRange().end);
    EXPECT_EQ (meter.getLevelDisplay().getRange().skew, h.gain().getNormalisableRange().skew);
}

TEST (GainStagePanelWithPointer, ShowsProcessedPeaksAndMovesTheGain)
{
    PanelHost h (2, 2);
    test::DesktopMouse mouse (*h.frame);
    auto& meters = h.panel().getMeters();
    auto& first = dynamic_cast<VUMeterComponent&> (*meters.getMeter (0));
    auto& second = dynamic_cast<VUMeterComponent&> (*meters.getMeter (1));

    // At 0 dB the stage passes the blocks unchanged once its first block has faded in.
    h.run ({ 0.5f, 0.25f });
    h.run ({ 0.5f, 0.25f });
    ASSERT_FLOAT_EQ (h.module().getLevels()[0].peak.load(), 0.5f);

    // Both the moving level and the held maximum must show the level in decibels, to within 1e-4
    // dB.
    const auto shows = [] (VUMeterComponent& meter, float level) {
        const auto dB = levelToDecibels (level);
        return std::abs (meter.getLevelDisplay().getPeakDb() - dB) < 1.0e-4f
            && std::abs (meter.getPeakDisplay().getMaxPeakDb() - dB) < 1.0e-4f;
    };
    // The meters update on the message loop, so the test polls it until both show their channel's
    // peak.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return shows (first, 0.5f) && shows (second, 0.25f); }));

    // A drag of the thumb down the slider lowers the gain in one named step.
    auto& slider = h.panel().getSlider();
    const auto before = h.gain().convertFrom0to1 (h.gain().getValue());
    // The mouse works in frame coordinates, so the thumb's position is converted from the slider
    // into the frame.
    const auto at = h.frame->getLocalPoint (&slider, slider.getThumb().getThumbPosition().roundToInt());
    mouse.press (at);
    // The drag moves 40 pixels down in two moves; moving down a vertical slider lowers the gain.
    mouse.dragTo (at + juce::Point<int> (0, 10));
    mouse.dragTo (at + juce::Point<int> (0, 40));
    mouse.release();
    EXPECT_LT (h.gain().convertFrom0to1 (h.gain().getValue()), before);

    // Pending parameter values are flushed into the document before the undo history is read, and
    // again after the undo, before the value is compared.
    h.stage.getDocument().flushParameterValues();
    EXPECT_EQ (h.globals.undoManager.getUndoDescription(), "move " + h.gain().getLongName() + " slider");
    EXPECT_TRUE (h.globals.undoManager.undo());
    h.stage.getDocument().flushParameterValues();
    EXPECT_FLOAT_EQ (h.gain().convertFrom0to1 (h.gain().getValue()), before);
}

} // namespace
} // namespace tep::common
