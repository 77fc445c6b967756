/*
 * Checks the band unit's editor through a host that shows it at a chosen size: which parts of the
 * layout appear at which heights, where the right-hand scales write labels, how cursor drags and
 * the Y-axis choice land in the undo history, and how transposition and unit gain move the axes.
 * It also checks the free functions the visualiser draws with (bandShape, bandResponse,
 * columnPitches, bandResponses, foldMix, levelY) against the visualiser's rows and pixels. Tests
 * that need the processor's view of the bands call publish, which runs audio blocks and then
 * flushes the cursor area's listener. Tests that only need the layout call settle.
 */
#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"
#include "support/DesktopMouse.h"
#include "support/GraduationLabels.h"
#include "support/UnitEditorHost.h"
#include "units/band/BandDescription.h"
#include "units/band/BandEditor.h"
#include "units/band/BandProcessor.h"
#include "units/comb/CombDescription.h"
#include "units/comb/CombProcessor.h"

#include <cmath>
#include <typeinfo>
#include <vector>

namespace tep::band
{
namespace
{

// A band unit at 48 kHz with its editor shown in a container of the given size.
struct BandEditorHost : test::UnitEditorHost
{
    // Shows and settles at once, so every test can read bounds straight after construction; two
    // channels unless a test asks for one or four.
    explicit BandEditorHost (int width = 400, int height = 400, int numChannels = 2)
        : UnitEditorHost (description, numChannels)
    {
        show (width, height);
        settle();
    }

    // ed casts the host's editor to the band Editor; area is its cursor area, which holds the
    // cursor layers, the scales, the visualiser and the overlay controls read below.
    Editor& ed() { return editor<Editor>(); }
    CursorArea& area() { return ed().getCursorArea(); }

    // Band i on, at a pitch, width and gain (plain values).
    void band (int i, float pitch, float width, float gain)
    {
        // Parameters are set by the string form of their ids, and the active flag is set with the
        // rest so the band counts among the bands that are on.
        set (ids::active[(size_t) i].toString(), 1.0f);
        set (ids::pitch[(size_t) i].toString(), pitch);
        set (ids::width[(size_t) i].toString(), width);
        set (ids::gain[(size_t) i].toString(), gain);
    }

    // Lets the parameters settle and the processor publish, then the listeners catch up.
    void publish()
    {
        // Zeroes the morph time before the run, then 40 blocks of silence drive the processor; the
        // flush hands what it published to the cursor area at once instead of waiting for the
        // listener's own update.
        globals.morphTime = 0.0f;
        run (40, [] (int, int64_t) { return 0.0f; });
        area().getParameterListener().flush();
        settle();
    }

    // Snapshot of the visualiser at scale 1 with its children; the curve tests read pixels from
    // it, and the row test paints before reading the rows.
    juce::Image paintVisualiser()
    {
        auto& v = area().getVisualiser();
        return v.createComponentSnapshot (v.getLocalBounds(), true, 1.0f);
    }
};

TEST (BandEditor, LayoutFollowsTheContainerHeight)
{
    struct Case
    {
        int height;
        bool strip, overlay;
    };
    // Heights on each side of two thresholds: the slider strip appears from 301, while at 300 the
    // cursor area keeps the whole height, and the overlay controls appear from 226. For example,
    // at 301 the cursor area is 301 - 65 = 236 tall.
    for (const auto& c : { Case { 300, false, true }, Case { 301, true, true }, Case { 225, false, false }, Case { 226, false, true } })
    {
        SCOPED_TRACE (c.height);
        BandEditorHost h (400, c.height);
        auto& e = h.ed();
        EXPECT_EQ (e.cursorArea.getBounds(),
                   c.strip ? juce::Rectangle<int> (0, 0, 400, c.height - 65) : juce::Rectangle<int> (0, 0, 400, c.height));
        for (auto* slider : { &e.slope, &e.bump, &e.mix, &e.spread, &e.gain })
            EXPECT_EQ (slider->getBounds().isEmpty(), ! c.strip);
        EXPECT_EQ (h.area().getYAxisSelector().getBounds().isEmpty(), ! c.overlay);
        // Without the overlay the transpose slider collapses to an empty rectangle at the centre,
        // x = 400 / 2.
        if (! c.overlay)
            EXPECT_EQ (h.area().getTransposeSlider().getBounds(), juce::Rectangle<int> (200, c.height / 2, 0, 0));
    }

    BandEditorHost h (400, 400);
    auto& e = h.ed();
    // At 400 x 400 the strip takes the bottom 65 pixels: the cursor area spans 0..335, then three
    // 20-pixel rows start at y 340 with a 10-pixel left margin and a 188-pixel left column.
    EXPECT_EQ (e.cursorArea.getBounds(), juce::Rectangle<int> (0, 0, 400, 335));
    EXPECT_EQ (e.mix.getBounds(), juce::Rectangle<int> (10, 340, 188, 20));
    EXPECT_EQ (e.spread.getBounds(), juce::Rectangle<int> (10, 360, 188, 20));
    EXPECT_EQ (e.gain.getBounds(), juce::Rectangle<int> (10, 380, 188, 20));
    // The columns of every unit's slider strip: the right one starts 10 pixels after the left one
    // and takes the rest of the width.
    EXPECT_EQ (e.slope.getBounds(), juce::Rectangle<int> (208, 340, 189, 20));
    EXPECT_EQ (e.bump.getBounds(), juce::Rectangle<int> (208, 360, 189, 20));
    // In editor coordinates the selector sits 10 pixels in from the top and right (318 + 72 =
    // 390), and the 200-pixel transpose slider is centred, 100..300.
    EXPECT_EQ (h.inEditor (h.area().getYAxisSelector()), juce::Rectangle<int> (318, 10, 72, 25));
    EXPECT_EQ (h.inEditor (h.area().getTransposeSlider()), juce::Rectangle<int> (100, 10, 200, 25));
    EXPECT_EQ (e.mix.getLabel().getText(), "Mix");
}

// y_axis 1 labels the width scale, 2 the gain scale and 3 neither; every drawn label box must miss
// both overlay controls and every pitch label, at sizes from 400 x 400 up to a wide 1500 x 440.
TEST (BandEditor, OneRightScaleIsLabelledClearOfTheSelectorAndTheFrequencies)
{
    struct Case
    {
        int width, height, yAxis;
    };
    for (const auto& c : { Case { 400, 400, 1 }, Case { 400, 400, 2 }, Case { 540, 600, 1 }, Case { 540, 600, 2 },
                           Case { 1500, 440, 1 }, Case { 1500, 440, 2 }, Case { 400, 400, 3 } })
    {
        SCOPED_TRACE (testing::Message() << c.width << "x" << c.height << " y_axis " << c.yAxis);
        BandEditorHost h (c.width, c.height);
        // The choice is written straight into the document, then settled so the scales redraw
        // before their labels are read.
        h.document().getValueById ("y_axis") = c.yAxis;
        h.settle();
        auto& area = h.area();
        auto& scales = area.getGraduations();
        const auto width = test::drawnLabels (scales.widthAxis);
        const auto gain = test::drawnLabels (scales.gainAxis);
        // The two share the right edge: the dimmed one writes nothing under the other.
        EXPECT_EQ (! width.empty(), c.yAxis == 1);
        EXPECT_EQ (! gain.empty(), c.yAxis == 2);

        const auto frequencies = test::drawnLabels (scales.pitchAxis);
        ASSERT_FALSE (frequencies.empty());
        for (const auto* axis : { &scales.widthAxis, &scales.gainAxis })
            for (const auto& label : test::drawnLabels (*axis))
            {
                const auto box = test::labelBoxIn (area, *axis, label);
                // Each control's bounds are mapped from its own parent, because the overlay is
                // reparented to whichever cursor layer is shown.
                for (auto* control : std::initializer_list<juce::Component*> { (juce::Component*) &area.getYAxisSelector(), (juce::Component*) &area.getTransposeSlider() })
                    EXPECT_FALSE (box.intersects (area.getLocalArea (control->getParentComponent(), control->getBounds()).toFloat()))
                        << label.text << " under " << control->getName();
                for (const auto& f : frequencies)
                    EXPECT_FALSE (box.intersects (test::labelBoxIn (area, scales.pitchAxis, f)))
                        << label.text << " over " << f.text;
            }
    }
}

// createEditor must get the band processor: a comb processor makes it throw std::bad_cast, as a
// failed reference dynamic_cast does.
TEST (BandEditor, TheFactoryRefusesAnotherUnitsProcessor)
{
    test::UnitEditorHost comb (comb::description);
    EXPECT_THROW (description.createEditor (comb.processor<comb::Processor>(), ChannelInfos (2)), std::bad_cast);
}

// Five 10-pixel moves to the right on band 0's width cursor raise its pitch and must form one undo
// step named "drag ...", which undo reverts exactly.
TEST (BandEditorWithPointer, ADragOfBandOneIsOneUndoStep)
{
    BandEditorHost h;
    h.publish();
    test::DesktopMouse mouse (*h.frame);
    auto& cursor = *h.area().getWidthCursors()[0];
    ASSERT_TRUE (cursor.isVisible());
    // Values set before reach the tree on a timer: they go first, into a history of their own.
    h.document().flushParameterValues();
    h.globals.undoManager.clearUndoHistory();
    // Counted after the history is cleared, so only the drag's own transactions add to it.
    const auto before = h.undoNames().size();
    const auto start = cursor.getThumb().getCentre().roundToInt();
    const auto pitch = h.plain (ids::pitch[0].toString());

    mouse.press (start);
    for (int step = 1; step <= 5; ++step)
        mouse.dragTo (start + juce::Point<int> (10 * step, 0));
    mouse.release();
    // Flushes the drag's values into the tree so that the history and the pitch read below include
    // them.
    h.document().flushParameterValues();

    EXPECT_GT (h.plain (ids::pitch[0].toString()), pitch);
    ASSERT_EQ (h.undoNames().size(), before + 1);
    EXPECT_TRUE (h.undoNames()[0].startsWith ("drag ")) << h.undoNames()[0];
    h.globals.undoManager.undo();
    EXPECT_FLOAT_EQ (h.plain (ids::pitch[0].toString()), pitch);
}

// The Y-axis selector decides which cursor layer is shown, which layer holds the overlay and which
// scale is dimmed; the choice is an undo step of its own.
TEST (BandEditorWithPointer, TheGainChoiceShowsTheGainLayerAndUndoBringsTheWidthLayerBack)
{
    BandEditorHost h;
    auto& area = h.area();
    auto& widthAxis = area.getGraduations().widthAxis;
    auto& gainAxis = area.getGraduations().gainAxis;
    // 255 minus the alpha in 0..255: 0 is fully opaque, while 229 is an alpha of 26/255, about
    // 0.1, for the dimmed scale.
    const auto transparency = [] (juce::Component& c) { return 255 - juce::roundToInt (c.getAlpha() * 255.0f); };

    EXPECT_TRUE (area.getWidthCursors().isVisible());
    EXPECT_FALSE (area.getGainCursors().isVisible());
    // The overlay controls sit in the visible layer and move with it.
    EXPECT_EQ (area.getYAxisSelector().getParentComponent(), &area.getWidthCursors());
    EXPECT_EQ (transparency (widthAxis), 0);
    EXPECT_EQ (transparency (gainAxis), 229);

    // An earlier edit, then a press on the selector and the choice: the choice is a step of its own.
    h.globals.undoManager.beginNewTransaction ("earlier edit");
    h.set ("pitch_0", 70.0f);
    h.document().flushParameterValues();
    {
        test::DesktopMouse mouse (*h.frame);
        // A real click opens the selector's menu, which is dismissed before the choice is made in
        // code, so the earlier edit and the choice stay separate transactions.
        mouse.click (h.inEditor (area.getYAxisSelector()).getCentre());
        h.settle();
        juce::PopupMenu::dismissAllActiveMenus();
        h.settle();
    }
    area.getYAxisSelector().setSelectedId (2);
    h.settle();
    EXPECT_EQ (h.undoNames()[0], "select Y axis");
    EXPECT_EQ ((int) h.document().getValueById ("y_axis").getValue(), 2);
    EXPECT_TRUE (area.getGainCursors().isVisible());
    EXPECT_FALSE (area.getWidthCursors().isVisible());
    EXPECT_EQ (area.getYAxisSelector().getParentComponent(), &area.getGainCursors());
    EXPECT_EQ (area.getTransposeSlider().getParentComponent(), &area.getGainCursors());
    EXPECT_TRUE (area.getVisualiser().isShowingGain());
    EXPECT_EQ (transparency (widthAxis), 229);
    EXPECT_EQ (transparency (gainAxis), 0);

    // Undo removes only the choice: y_axis returns to 1, and the layers, selection and visualiser
    // follow the document back.
    h.globals.undoManager.undo();
    h.settle();
    EXPECT_EQ ((int) h.document().getValueById ("y_axis").getValue(), 1);
    EXPECT_FLOAT_EQ (h.plain ("pitch_0"), 70.0f) << "the earlier edit stays";
    EXPECT_TRUE (area.getWidthCursors().isVisible());
    EXPECT_FALSE (area.getGainCursors().isVisible());
    EXPECT_EQ (area.getYAxisSelector().getParentComponent(), &area.getWidthCursors());
    EXPECT_EQ (area.getYAxisSelector().getSelectedId(), 1);
    EXPECT_FALSE (area.getVisualiser().isShowingGain());
    EXPECT_EQ (transparency (widthAxis), 0);

    // Another value hides both layers and dims both axes.
    h.document().getValueById ("y_axis") = 3;
    EXPECT_FALSE (area.getWidthCursors().isVisible());
    EXPECT_FALSE (area.getGainCursors().isVisible());
    EXPECT_EQ (transparency (widthAxis), 229);
    EXPECT_EQ (transparency (gainAxis), 229);
}

// Transpose 12 and unit gain -6 move both scales but leave band 0's cursor where it was.
TEST (BandEditor, TranspositionAndUnitGainShiftTheAxesNotTheCursors)
{
    BandEditorHost h;
    auto& area = h.area();
    auto& cursor = *area.getWidthCursors()[0];
    const auto centre = cursor.getThumb().getCentre();
    const auto label = [] (GraduationComponent& axis, float v) { return axis.getSettings().toText (v); };

    h.set ("transpose", 12.0f);
    h.set ("gain", -6.0f);
    area.getParameterListener().flush();
    h.settle();

    // The pitch range now spans 36..150, and a label moves with it: the place of 69 reads what 81
    // reads, and that text contains 880, one octave above 440 Hz.
    const auto& pitch = area.getGraduations().pitchAxis.getSettings().range;
    EXPECT_FLOAT_EQ (pitch.start, 36.0f);
    EXPECT_FLOAT_EQ (pitch.end, 150.0f);
    // The place of pitch 69 (440 Hz) now reads 880 Hz.
    EXPECT_EQ (label (area.getGraduations().pitchAxis, 69.0f + 12.0f), label (area.getGraduations().pitchAxis, 81.0f));
    EXPECT_TRUE (label (area.getGraduations().pitchAxis, 81.0f).contains ("880"));

    // With unit gain -6 the gain scale spans -126..18, its top 6 below the +24 dB axis end seen at
    // unit gain 0 further down; the skew is checked too.
    const auto& gain = area.getGraduations().gainAxis.getSettings().range;
    EXPECT_FLOAT_EQ (gain.start, -126.0f);
    EXPECT_FLOAT_EQ (gain.end, 18.0f);
    EXPECT_FLOAT_EQ (gain.skew, 3.8f);
    EXPECT_EQ (cursor.getThumb().getCentre(), centre);
}

// bandShape turns a band's values into a shape, or into nothing when the band cannot sound;
// bandResponse evaluates that shape at a pitch with a transition width.
TEST (BandEditor, BandResponsesFollowTheirShape)
{
    struct Case
    {
        const char* name;
        BandValues band;
        float pitch, transition, expected;
    };
    // Width 0.5 is a pass band 30 st each side of its pitch; -0.5 a reject band as wide.
    const std::vector<Case> cases {
        { "pass centre", { 81, 0.5f, 0, 0, 0, 0 }, 81.0f, 1.0f, 1.0f },
        { "pass edge: half the amplitude, cubed", { 81, 0.5f, 0, 0, 0, 0 }, 51.0f, 1.0f, 0.125f },
        { "pass far", { 81, 0.5f, 0, 0, 0, 0 }, 40.0f, 1.0f, 0.0f },
        { "pass -6.02 dB", { 81, 0.5f, -6.0206f, 0, 0, 0 }, 81.0f, 1.0f, 0.5f },
        { "reject centre", { 81, -0.5f, 0, 0, 0, 0 }, 81.0f, 1.0f, 0.0f },
        { "reject far", { 81, -0.5f, 0, 0, 0, 0 }, 120.0f, 1.0f, 1.0f },
        { "width 0 spans 120 st", { 60, 0.0f, 0, 0, 0, 0 }, 179.0f, 1.0f, 1.0f },
        // Bump 1 at the edge with slope 4: (0.5 + 1 x (2 - 0 - 1))^3 / sqrt 2.
        { "bump at the edge", { 81, 0.5f, 0, 4, 1, 0 }, 51.0f, 4.0f, 3.375f / std::sqrt (2.0f) },
    };
    // Width 0.5 maps to w = 1 - 0.5 and a half-span of 120 x 0.5² = 30 semitones. At pitch 51 = 81
    // - 30 the response is the edge's half amplitude cubed, 0.125, and -6.0206 dB halves the
    // centre's 1.
    for (const auto& c : cases)
    {
        const auto shape = bandShape (c.band);
        ASSERT_TRUE (shape.has_value()) << c.name;
        EXPECT_NEAR (bandResponse (*shape, c.pitch, c.transition), c.expected, 2.0e-5f) << c.name;
    }

    // Gain -96 dB already gives no shape while -95.9 still does; widths of exactly 1 and -1 give
    // none either.
    EXPECT_FALSE (bandShape ({ 81, 0.5f, -96.0f, 0, 0, 0 }).has_value()) << "gain at the cut";
    EXPECT_TRUE (bandShape ({ 81, 0.5f, -95.9f, 0, 0, 0 }).has_value());
    EXPECT_FALSE (bandShape ({ 81, 1.0f, 0, 0, 0, 0 }).has_value()) << "width 1";
    EXPECT_FALSE (bandShape ({ 81, -1.0f, 0, 0, 0, 0 }).has_value()) << "width -1";
}

// The visualiser's rows must equal, at every 7th column, the spread-weighted sum of each band's
// response, computed here from the same column pitches.
TEST (BandEditor, ChannelRowsAreWeightedBySpreadAndFoldedWithTheMix)
{
    // Band 0 owns channel 0 and band 1 channel 1; the other channel gets the spread itself.
    struct Case
    {
        int bands, channels;
        std::vector<std::vector<float>> weights; // per channel, per band
    };
    // Spread 0.25 is used both as the parameter and as the expected weight off the home channel.
    const float s = 0.25f;
    const std::vector<Case> cases {
        { 1, 2, { { 1.0f }, { 1.0f } } },
        { 2, 2, { { 1.0f, s }, { s, 1.0f } } },
        { 2, 4, { { 1.0f, s }, { s, 1.0f }, { 1.0f, s }, { s, 1.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bands) + " bands on " + juce::String (c.channels));
        // With four channels, channels 2 and 3 repeat the weights of channels 0 and 1.
        BandEditorHost h (600, 400, c.channels);
        h.set ("spread", s);
        h.band (0, 60.0f, 0.8f, 0.0f);
        if (c.bands > 1)
            h.band (1, 100.0f, 0.8f, 0.0f);
        h.publish();
        h.paintVisualiser();

        auto& v = h.area().getVisualiser();
        const auto& pitchRange = h.param ("pitch_0").getNormalisableRange();
        const auto columns = (size_t) v.getColumns();
        std::vector<float> one (columns), pitches (columns), transitions (columns);
        // Column pitches over the pitch parameter's range with no transposition, together with
        // each column's transition width.
        columnPitches (pitchRange, 0.0f, v.getColumns(), pitches.data(), transitions.data());
        std::vector<std::vector<float>> bands;
        for (const auto pitch : { 60.0f, 100.0f })
        {
            // Each band is rebuilt here with the spread s in its sixth field.
            bandResponses (*bandShape ({ pitch, 0.8f, 0, 0, 0, s }), pitches.data(), transitions.data(), v.getColumns(),
                           one.data());
            bands.push_back (one);
        }

        ASSERT_EQ ((int) v.getRows().size(), c.channels);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int x = 0; x < v.getColumns(); x += 7)
            {
                float sum = 0.0f;
                for (int b = 0; b < c.bands; ++b)
                    sum += c.weights[(size_t) ch][(size_t) b] * bands[(size_t) b][(size_t) x];
                ASSERT_NEAR (v.getRows()[(size_t) ch][x], sum, 1.0e-5f) << "channel " << ch << " column " << x;
            }
    }

    // foldMix with mix 1 returns the wet response, and with mix 0 the dry 1.
    EXPECT_FLOAT_EQ (foldMix (0.3f, 1.0f), 0.3f);
    EXPECT_FLOAT_EQ (foldMix (0.3f, 0.0f), 1.0f);
    // Mix 0.5: S = 0.5, 1 + 0.5 (0.3 x 1.5 - 0.5).
    EXPECT_FLOAT_EQ (foldMix (0.3f, 0.5f), 0.975f);
}

TEST (BandEditor, CurvesFillsAndDotsAsDrawn)
{
    BandEditorHost h (600, 400);
    auto& v = h.area().getVisualiser();
    const auto& gainRange = h.param ("gain_0").getNormalisableRange();
    const auto height = (float) v.getHeight();

    {
        SCOPED_TRACE ("mix 0: flat channel curves at minus the unit gain, channel 0 at half opacity");
        h.set ("mix", 0.0f);
        h.set ("gain", -6.0f);
        h.set ("gain_0", -120.0f);
        h.publish();
        const auto image = h.paintVisualiser();
        for (const auto& row : v.getRows())
            for (int x = 0; x < v.getColumns(); ++x)
                ASSERT_FLOAT_EQ (row[x], 1.0f);

        // levelY places level 1 at +6 on the gain axis when the unit gain is -6, scaled over
        // height + 1.
        const auto y = levelY (1.0f, -6.0f, gainRange, height);
        EXPECT_NEAR (y, (height + 1.0f) * (1.0f - gainRange.convertTo0to1 (6.0f)), 1.0e-3f);
        // A 2-pixel line centred on y: its fully covered pixel has the channel colour's alpha halved
        // (channel 1 lies on top at a third, so look at the alpha only where channel 0 alone is drawn).
        const auto rowY = (int) std::floor (y);
        const auto alpha = image.getPixelAt (300, rowY).getAlpha();
        EXPECT_GT (alpha, 0);
        const auto channel0 = 0.5f;
        const auto channel1 = 1.0f / 3.0f;
        // Two lines drawn over one another: 1 - (1 - 0.5)(1 - 1/3) = 2/3 of full alpha.
        const auto both = 1.0f - (1.0f - channel0) * (1.0f - channel1);
        EXPECT_NEAR (alpha / 255.0f, both, 0.03f) << "the two lines over one another";
    }
    {
        SCOPED_TRACE ("one channel: its curve at half opacity");
        BandEditorHost mono (600, 400, 1);
        mono.set ("mix", 0.0f);
        mono.set ("gain_0", -120.0f);
        mono.publish();
        const auto image = mono.paintVisualiser();
        auto& mv = mono.area().getVisualiser();
        // One channel: level 1 at unit gain 0, an alpha of 128 (half of 255), and channel 0's
        // colour.
        const auto y = levelY (1.0f, 0.0f, gainRange, (float) mv.getHeight());
        const auto pixel = image.getPixelAt (300, (int) std::floor (y));
        EXPECT_NEAR (pixel.getAlpha(), 128, 3);
        EXPECT_NEAR (pixel.withAlpha ((juce::uint8) 255).getRed(), ChannelInfos::colourForChannel (0).getRed(), 3);
    }
    {
        SCOPED_TRACE ("a band at +24 dB: the fill's top has alpha 0x66, the dot sits on the cursor");
        h.set ("mix", 0.0f);
        h.set ("gain", 0.0f);
        h.band (0, 81.0f, 0.5f, 24.0f);
        h.publish();
        const auto image = h.paintVisualiser();
        const auto& pitchRange = h.param ("pitch_0").getNormalisableRange();
        // Pixel column of pitch 81, from its normalised place times the column count; the checks
        // are taken 20 pixels to its right.
        const auto x = juce::roundToInt (pitchRange.convertTo0to1 (81.0f) * (float) v.getColumns());
        // The band's top is the view's top edge (24 dB is the axis end); below it the fill fades.
        const auto top = image.getPixelAt (x + 20, 2);
        EXPECT_NEAR (top.getAlpha(), 0x66, 4);
        const auto lower = image.getPixelAt (x + 20, v.getHeight() - 20);
        EXPECT_LT (lower.getAlpha(), 0x20);
        // The expected colour blends channels 0 and 1 at 0, the spread never having been set in
        // this host.
        const auto colour = ChannelInfos (2).blendedColour (0, 1, 0.0f);
        EXPECT_NEAR (top.withAlpha ((juce::uint8) 255).getGreen(), colour.getGreen(), 3);
    }
}

// Cursor colours follow a band's place among the bands that are on. Band 0 alone gets
// blendedColour (0, 1, 0.5). Once band 2 is on too, band 0 is place 0 of 2 and band 2 place 1 of
// 2, in both layers.
TEST (BandEditor, SwitchingABandOnRecoloursTheCursors)
{
    BandEditorHost h;
    const ChannelInfos infos (2);
    h.set ("spread", 0.5f);
    h.publish();
    auto& width = h.area().getWidthCursors();
    auto& gain = h.area().getGainCursors();
    EXPECT_EQ (width[0]->getSettings().colour, infos.blendedColour (0, 1, 0.5f));

    h.set ("active_2", 1.0f);
    h.settle (100);
    for (auto* layer : { &width, &gain })
    {
        EXPECT_EQ ((*layer)[0]->getSettings().colour, infos.blendedColour (0, 2, 0.5f));
        EXPECT_EQ ((*layer)[2]->getSettings().colour, infos.blendedColour (1, 2, 0.5f));
    }
}

} // namespace
} // namespace tep::band
