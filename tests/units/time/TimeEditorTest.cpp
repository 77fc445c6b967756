/*
 * Drives the time unit's editor in a shown host. The tests check the Y-axis chooser's layers and
 * their undo, the tap colours, scales that follow gain, transposition and transport speed, where
 * labels are drawn, and the layout at several sizes. They also check the free drawing helpers
 * echoTrainDots, impulseBar, bandPassLobe and shownTimeSpan with worked numbers. TimeEditorHost
 * builds a stereo unit and shows its editor. A test sets parameters, calls publish to run audio
 * blocks and flush the listeners, then reads the editor's components. The TimeEditorWithPointer
 * tests click real components with DesktopMouse, and the last test hands the factory another
 * unit's processor.
 */
#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"
#include "support/DesktopMouse.h"
#include "support/GraduationLabels.h"
#include "support/UnitEditorHost.h"
#include "units/comb/CombDescription.h"
#include "units/comb/CombProcessor.h"
#include "units/time/TimeDescription.h"
#include "units/time/TimeEditor.h"
#include "units/time/TimeProcessor.h"

#include <cmath>
#include <typeinfo>
#include <vector>

namespace tep::time
{
namespace
{

// A stereo time unit at 48 kHz with its editor shown in a container of the given size.
struct TimeEditorHost : test::UnitEditorHost
{
    // The constructor shows and settles before returning, so every test starts with components
    // already laid out.
    explicit TimeEditorHost (int width = 400, int height = 500) : UnitEditorHost (description, 2)
    {
        show (width, height);
        settle();
    }

    Editor& ed() { return editor<Editor>(); }
    CursorArea& area() { return ed().cursorArea; }
    Processor& proc() { return processor<Processor>(); }

    // This turns tap i on and sets its delay and gain; all other taps stay as they were.
    void tap (int i, float delay, float gain)
    {
        const auto n = juce::String (i);
        set ("active_" + n, 1.0f);
        set ("delay_" + n, delay);
        set ("gain_" + n, gain);
    }

    // Lets the parameters settle and the taps publish, then the listeners catch up.
    void publish (const Signal& signal = [] (int, int64_t) { return 0.0f; })
    {
        // morphTime is zeroed before the forty blocks run. The two listeners are flushed
        // afterwards, so they see the final values before the editor settles.
        globals.morphTime = 0.0f;
        run (40, signal);
        area().getParameterListener().flush();
        ed().waveformArea.getParameterListener().flush();
        settle();
    }
};

// The result is 0 for a fully opaque component, and 229 for an alpha near 0.1, since 255 −
// round(0.1 × 255) = 229.
int transparency (const juce::Component& c) { return 255 - juce::roundToInt (c.getAlpha() * 255.0f); }

bool isFinite (const juce::NormalisableRange<float>& r) { return std::isfinite (r.start) && std::isfinite (r.end); }

// A new unit starts on the gain axis: the gain cursors are shown, the level scale is bright, the
// cutoff scale is dimmed, and no tap cursor is visible.
TEST (TimeEditorWithPointer, TheCutoffChoiceMovesTheControlsAndUndoBringsTheGainLayerBack)
{
    TimeEditorHost h;
    auto& area = h.area();
    auto& scales = area.graduations;

    EXPECT_EQ (area.yAxisChooser.getText(), "Gain");
    EXPECT_TRUE (area.gainCursors.isVisible());
    EXPECT_FALSE (area.cutoffCursors.isVisible());
    EXPECT_EQ (transparency (scales.levelScale), 0);
    EXPECT_EQ (transparency (scales.cutoffScale), 229);
    for (int i = 0; i < numTaps; ++i)
        ASSERT_FALSE (area.gainCursors[i]->isVisible()) << "a new unit has no tap on";

    // The delay edit sits in its own transaction, so the later undo takes back only the Y-axis
    // choice.
    h.globals.undoManager.beginNewTransaction ("earlier edit");
    h.set ("delay_0", 0.7f);
    h.document().flushParameterValues();
    {
        // A real click opens the chooser's menu, which is then dismissed; the selection itself is
        // made in code afterwards.
        test::DesktopMouse mouse (*h.frame);
        mouse.click (h.inEditor (area.yAxisChooser).getCentre());
        h.settle();
        juce::PopupMenu::dismissAllActiveMenus();
        h.settle();
    }
    area.yAxisChooser.setSelectedId (2);
    h.settle();

    EXPECT_EQ (h.undoNames()[0], "select Y axis");
    EXPECT_EQ ((int) h.document().getValueById ("y_axis").getValue(), 2);
    EXPECT_TRUE (area.cutoffCursors.isVisible());
    EXPECT_FALSE (area.gainCursors.isVisible());
    // Choosing the cutoff axis moves the overlay controls into the cutoff layer; after the undo
    // the clear button is back in the gain layer.
    for (auto* control : std::initializer_list<juce::Component*> { &area.yAxisChooser, &area.delayScaleSlider,
                                                                   &area.transpositionSlider, &area.clearButton })
        EXPECT_EQ (control->getParentComponent(), &area.cutoffCursors);
    for (auto& v : area.feedbackVisualizers)
        ASSERT_EQ (v->getCutoffMode(), 1);
    EXPECT_EQ (transparency (scales.levelScale), 229);
    EXPECT_EQ (transparency (scales.cutoffScale), 0);

    // Undo restores y_axis to 1 and the gain layer, and leaves delay_0 at 0.7.
    h.globals.undoManager.undo();
    h.settle();
    EXPECT_EQ ((int) h.document().getValueById ("y_axis").getValue(), 1);
    EXPECT_FLOAT_EQ (h.plain ("delay_0"), 0.7f) << "the earlier edit stays";
    EXPECT_TRUE (area.gainCursors.isVisible());
    EXPECT_FALSE (area.cutoffCursors.isVisible());
    EXPECT_EQ (area.clearButton.getParentComponent(), &area.gainCursors);
    EXPECT_EQ (area.feedbackVisualizers[0]->getCutoffMode(), 0);

    // Another value hides both layers and dims both scales.
    h.document().getValueById ("y_axis") = 3;
    EXPECT_FALSE (area.gainCursors.isVisible());
    EXPECT_FALSE (area.cutoffCursors.isVisible());
    EXPECT_EQ (transparency (scales.levelScale), 229);
    EXPECT_EQ (transparency (scales.cutoffScale), 229);
}

TEST (TimeEditor, ActiveTapsTakeTheBlendColoursOfTheirOrder)
{
    TimeEditorHost h;
    h.set ("spread", 0.3f);
    h.tap (2, 0.3f, -6.0f);
    h.tap (6, 0.6f, -12.0f);
    h.publish();
    auto& area = h.area();
    const auto s = h.plain ("spread");
    const ChannelInfos infos (2);

    for (int i = 0; i < numTaps; ++i)
    {
        SCOPED_TRACE (i);
        // Active taps take blended colours by their order among the active taps, so tap 2 gets
        // index 0 and tap 6 gets index 1 of two; inactive taps stay white.
        const auto expected = i == 2 ? infos.blendedColour (0, 2, s)
                            : i == 6 ? infos.blendedColour (1, 2, s)
                                     : juce::Colours::white;
        EXPECT_EQ (area.gainCursors[i]->getSettings().colour, expected);
        EXPECT_EQ (area.cutoffCursors[i]->getSettings().colour, expected);
        if (i == 2 || i == 6)
        {
            EXPECT_EQ (area.gainCursors[i]->getName(), "Tap " + juce::String (i + 1));
            // The filter picture uses the same colour with alpha 0x66.
            EXPECT_EQ (area.filterVisualizer.colours[(size_t) i], expected.withAlpha ((juce::uint8) 0x66));
            EXPECT_EQ (area.feedbackVisualizers[(size_t) i]->getColour(), expected);
            EXPECT_TRUE (area.feedbackVisualizers[(size_t) i]->isVisible());
        }
    }
}

TEST (TimeEditor, ScalesFollowGainTranspositionAndTransportSpeed)
{
    TimeEditorHost h;
    auto& area = h.area();
    auto& scales = area.graduations;
    auto& strip = h.ed().waveformArea;

    struct GainCase
    {
        float gain;
        bool shown;
    };
    // The level scale shows from −91 dB of global gain but not at −92 dB, and the visualizer's
    // gain range ends at 12 dB plus the global gain; for example, −91 gives −79.
    for (const auto& c : { GainCase { -92.0f, false }, GainCase { -91.0f, true }, GainCase { 0.0f, true } })
    {
        h.set ("global_gain", c.gain);
        h.publish();
        EXPECT_EQ (scales.levelScale.isVisible(), c.shown) << c.gain;
        EXPECT_FLOAT_EQ (area.feedbackVisualizers[0]->gainRange.end, 12.0f + c.gain);
    }

    h.set ("transposition", 12.0f);
    h.publish();
    const auto& cutoff = scales.cutoffScale.getSettings();
    // The cutoff range 24 to 138 shifts by the transposition: 36 to 150.
    EXPECT_FLOAT_EQ (cutoff.range.start, 36.0f);
    EXPECT_FLOAT_EQ (cutoff.range.end, 150.0f);
    // The height of pitch 69 now stands for pitch 81: 880 Hz (labelled while the cutoff is shown).
    h.document().getValueById ("y_axis") = 2;
    EXPECT_TRUE (cutoff.toText (81.0f).contains ("880")) << cutoff.toText (81.0f);
    h.document().getValueById ("y_axis") = 1;

    // A tap running with feedback: its echoes and bar must stay put when the transport slows.
    h.set ("feedback", 0.5f);
    h.tap (0, 0.4f, 0.0f);
    h.publish();
    auto& thumb = area.gainCursors[0]->getThumb();
    const auto centre = thumb.getBounds().getCentre();
    const auto dots = area.feedbackVisualizers[0]->currentDots();
    const auto span = strip.impulseResponse.getSpan();
    const auto scopeSpan = strip.scope.timeRange;
    ASSERT_FALSE (dots.empty());
    // At speed 1 the time scale ends at the delay range's 1.5 s; at half speed it ends at 3 s.
    EXPECT_FLOAT_EQ (strip.timeScale.getSettings().range.end, 1.5f);

    h.set ("transport_speed", 0.5f);
    h.publish();
    EXPECT_FLOAT_EQ (strip.timeScale.getSettings().range.end, 3.0f);
    EXPECT_FLOAT_EQ (scales.timeScale.getSettings().range.end, 3.0f);
    // The thumb, the echo dots, the impulse span and the scope span must not move when only the
    // transport speed changes.
    EXPECT_EQ (thumb.getBounds().getCentre(), centre);
    EXPECT_FLOAT_EQ (strip.impulseResponse.getSpan(), span);
    EXPECT_FLOAT_EQ (strip.scope.timeRange, scopeSpan);
    const auto slowDots = area.feedbackVisualizers[0]->currentDots();
    ASSERT_EQ (slowDots.size(), dots.size());
    for (size_t k = 0; k < dots.size(); ++k)
    {
        EXPECT_NEAR (slowDots[k].x, dots[k].x, 0.01f);
        EXPECT_NEAR (slowDots[k].y, dots[k].y, 0.01f);
    }

    // At a standstill nothing is labelled in time and no echo is drawn; no range goes infinite.
    h.set ("transport_speed", 0.0f);
    h.publish();
    EXPECT_FALSE (scales.timeScale.isVisible());
    EXPECT_FALSE (strip.timeScale.isVisible());
    for (auto& v : area.feedbackVisualizers)
    {
        ASSERT_FALSE (v->isVisible());
        ASSERT_TRUE (isFinite (v->delayRange));
    }
    for (auto* scale : { &scales.timeScale, &scales.cutoffScale, &scales.levelScale, &strip.timeScale })
        EXPECT_TRUE (isFinite (scale->getSettings().range));
    EXPECT_TRUE (std::isfinite (strip.impulseResponse.getSpan()));
    h.snapshot(); // paints with the speed at 0

    // Going back to speed 1 shows the scales again and the picture of active tap 0, but not those
    // of inactive taps.
    h.set ("transport_speed", 1.0f);
    h.publish();
    EXPECT_TRUE (scales.timeScale.isVisible());
    EXPECT_TRUE (strip.timeScale.isVisible());
    EXPECT_TRUE (area.feedbackVisualizers[0]->isVisible());
    EXPECT_FALSE (area.feedbackVisualizers[1]->isVisible()) << "an inactive tap stays hidden";
}

// The cases use three sizes, each with y_axis 1 and 2, and one case with y_axis 3, where neither
// scale may draw labels.
TEST (TimeEditor, OnlyTheBrightScaleOfTheLeftEdgeIsLabelledClearOfTheChooser)
{
    struct Case
    {
        int width, height, yAxis;
    };
    // The cutoff and level scales share the left edge; the dimmed one must not write under the other.
    for (const auto& c : { Case { 400, 500, 1 }, Case { 400, 500, 2 }, Case { 1500, 440, 1 }, Case { 1500, 440, 2 },
                           Case { 540, 600, 1 }, Case { 540, 600, 2 }, Case { 400, 500, 3 } })
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + " y_axis " + juce::String (c.yAxis));
        TimeEditorHost h (c.width, c.height);
        h.document().getValueById ("y_axis") = c.yAxis;
        h.settle();
        auto& scales = h.area().graduations;
        const auto level = test::drawnLabels (scales.levelScale);
        const auto cutoff = test::drawnLabels (scales.cutoffScale);
        EXPECT_EQ (! level.empty(), c.yAxis == 1);
        EXPECT_EQ (! cutoff.empty(), c.yAxis == 2);
        // Nor does a label lie under the chooser at the top left.
        auto& area = h.area();
        // Every drawn label of either scale is checked, in the area's coordinates, against the
        // chooser's bounds.
        for (const auto* scale : { &scales.levelScale, &scales.cutoffScale })
            for (const auto& label : test::drawnLabels (*scale))
                EXPECT_FALSE (test::labelBoxIn (area, *scale, label)
                                  .intersects (area.getLocalArea (area.yAxisChooser.getParentComponent(),
                                                                  area.yAxisChooser.getBounds().toFloat())))
                    << label.text;
    }
}

TEST (TimeEditor, LayoutFollowsTheContainerHeight)
{
    struct Case
    {
        int height;
        bool block, overlay;
    };
    // The sliders appear only above a height of 300, and the overlay controls only above 225.
    for (const auto& c : { Case { 225, false, false }, Case { 226, false, true }, Case { 300, false, true },
                           Case { 301, true, true } })
    {
        SCOPED_TRACE (c.height);
        TimeEditorHost h (400, c.height);
        auto& e = h.ed();
        auto& area = h.area();
        const auto eh = e.getHeight();
        for (auto* slider : std::initializer_list<juce::Component*> { &e.mixSlider, &e.spreadSlider, &e.globalGainSlider,
                                                                      &e.feedbackSlider, &e.rotateSlider, &e.resonanceSlider,
                                                                      &e.crossfadeSlider, &e.transportSlider })
            EXPECT_EQ (slider->getBounds().isEmpty(), ! c.block);
        // For a height of 301, which is the editor's height, top = 211 and u = 201. The waveform
        // strip is then 201 / 6 = 33 pixels high, and the cursor area is 168 pixels high below it.
        const auto top = c.block ? eh - std::min (eh, 90) : eh;
        const auto u = top - std::min (top, 10);
        EXPECT_EQ (e.waveformArea.getBounds(), juce::Rectangle<int> (0, 0, e.getWidth(), u / 6));
        EXPECT_EQ (e.cursorArea.getBounds(), juce::Rectangle<int> (0, u / 6, e.getWidth(), u - u / 6));
        for (auto* control : std::initializer_list<juce::Component*> { &area.yAxisChooser, &area.delayScaleSlider,
                                                                       &area.transpositionSlider, &area.clearButton })
            EXPECT_EQ (control->getBounds().isEmpty(), ! c.overlay);
    }

    TimeEditorHost h (400, 500);
    auto& e = h.ed();
    // At a width of 100, the feedback slider sits at x 10 with width 61, rotate follows at 76 with
    // width 21, mix is 87 / 2 − 10 = 33 wide, and resonance starts at 53.
    e.setBounds (0, 0, 100, e.getHeight());
    EXPECT_EQ (e.feedbackSlider.getBounds().getX(), 10);
    EXPECT_EQ (e.feedbackSlider.getWidth(), 61);
    EXPECT_EQ (e.rotateSlider.getX(), 10 + 61 + 5);
    EXPECT_EQ (e.rotateSlider.getWidth(), 21);
    EXPECT_EQ (e.mixSlider.getWidth(), 87 / 2 - 10);
    EXPECT_EQ (e.resonanceSlider.getX(), 10 + 87 / 2);
    EXPECT_EQ (e.crossfadeSlider.getLabel().getText(), "Repitch");
    EXPECT_EQ (e.crossfadeSlider.getContent().getLabel().getText(), "Fade");
    EXPECT_EQ (h.area().clearButton.getName(), "Clear audio buffer");
}

TEST (TimeEditor, EchoTrainsFallByTheFeedbackAndStopAtTheirLimits)
{
    const juce::NormalisableRange<float> delay (0.0f, 1.5f);
    const juce::NormalisableRange<float> gain (-120.0f, 12.0f, 0.0f, 4.0f);
    const juce::NormalisableRange<float> cutoff (24.0f, 138.0f);
    const float w = 400.0f, h = 300.0f;
    // This maps a dot's y back through the gain range, so the top edge is 12 dB and the bottom
    // edge is −120 dB.
    const auto levelOf = [&] (const EchoDot& d) { return gain.convertFrom0to1 (1.0f - d.y / h); };

    // Half the level per pass: -6.02 dB a dot, the last one above -110 dB.
    const auto halves = echoTrainDots ({ 0.01f, 0.0f, 0.5f, 60.0f, 0 }, delay, gain, cutoff, w, h);
    // The train here has a delay of 0.01 s, a level of 0 dB, feedback of 0.5, a cutoff of 60 and
    // mode 0. Dot n sits at −6.02 × n dB, so n = 18 gives −108.4 dB; −114.4 dB at n = 19 is not
    // drawn, which leaves 19 dots.
    ASSERT_EQ (halves.size(), 19u);
    for (size_t n = 0; n < halves.size(); ++n)
    {
        EXPECT_NEAR (levelOf (halves[n]), -6.0206f * (float) n, 0.05f) << n;
        // Dot n sits at a delay of (n + 1) × 0.01 s across the width.
        EXPECT_NEAR (halves[n].x, delay.convertTo0to1 (0.01f * (float) (n + 1)) * w, 0.01f);
    }
    // Shorter than a twentieth of the delay range: faded by P / p5.
    EXPECT_EQ (halves[0].alpha, juce::roundToInt (0.01f / 0.075f * 255.0f));
    EXPECT_LT (halves.back().alpha, halves[5].alpha);

    struct Case
    {
        const char* name;
        EchoTrain train;
        size_t dots;
    };
    // With feedback 1, a 0.1 s train gives 14 dots (0.1 s to 1.4 s in the 1.5 s range). A 0.001 s
    // train would fit far more, so the cap of 511 ends it first.
    const std::vector<Case> cases {
        { "feedback 1 runs to the delay range's end", { 0.1f, 0.0f, 1.0f, 60.0f, 0 }, 14 },
        { "feedback 1 stops at 511 dots", { 0.001f, 0.0f, 1.0f, 60.0f, 0 }, 511 },
        { "a level at the top draws nothing in gain mode", { 0.1f, 12.0f, 0.5f, 60.0f, 0 }, 0 },
        { "but a full train in cutoff mode", { 0.1f, 12.0f, 1.0f, 60.0f, 1 }, 14 },
        { "another mode draws nothing", { 0.1f, 0.0f, 0.5f, 60.0f, 2 }, 0 },
        { "a tap that never ran", { -INFINITY, -INFINITY, -INFINITY, -INFINITY, 0 }, 0 },
        { "a level 10 dB above the range's start", { 0.1f, -110.0f, 0.5f, 60.0f, 0 }, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (echoTrainDots (c.train, delay, gain, cutoff, w, h).size(), c.dots) << c.name;

    for (const auto& dot : echoTrainDots ({ 0.1f, 12.0f, 1.0f, 81.0f, 1 }, delay, gain, cutoff, w, h))
        ASSERT_FLOAT_EQ (dot.y, (1.0f - (81.0f - 24.0f) / 114.0f) * h) << "cutoff mode: the cutoff's height";

    // A zero delay still yields dots, but every one of them has zero alpha.
    const auto still = echoTrainDots ({ 0.0f, 0.0f, 0.5f, 60.0f, 0 }, delay, gain, cutoff, w, h);
    ASSERT_FALSE (still.empty());
    for (const auto& dot : still)
        EXPECT_EQ (dot.alpha, 0) << "delay 0 fades every dot out";
}

TEST (TimeEditor, BarsAndLobesHaveTheirShapes)
{
    // Crossfade 0 still gives a 2 px bar; a wide one ends at the delay and clips at the left.
    EXPECT_EQ (impulseBar (0.75f, 0.5f, 0.0f, 1.5f, 300.0f, 100.0f), juce::Rectangle<float> (148.0f, 25.0f, 2.0f, 50.0f));
    // A crossfade of 0.15 s spans 0.15 ÷ 1.5 × 300 = 30 pixels, so the bar runs from 120 to 150.
    EXPECT_EQ (impulseBar (0.75f, 1.0f, 0.15f, 1.5f, 300.0f, 100.0f), juce::Rectangle<float> (120.0f, 0.0f, 30.0f, 100.0f));
    EXPECT_EQ (impulseBar (0.0f, 1.0f, 0.15f, 1.5f, 300.0f, 100.0f).getX(), 0.0f);

    struct Case
    {
        float position, resonance, centre, halfHeight, reach;
    };
    const float w = 400.0f, h = 200.0f;
    // The centre is (1 − position) × h: 0.5 gives 100 and 0.25 gives 150. Resonance 0 gives a
    // half-height of 0.275 h and no reach; resonance 1 gives 0.025 h and a reach of w / 4.
    for (const auto& c : { Case { 0.5f, 0.0f, 100.0f, 0.275f * h, 0.0f }, Case { 0.25f, 1.0f, 150.0f, 0.025f * h, w / 4.0f } })
    {
        const auto lobe = bandPassLobe (c.position, c.resonance, w, h);
        EXPECT_FLOAT_EQ (lobe.centre, c.centre);
        EXPECT_NEAR (lobe.halfHeight, c.halfHeight, 1.0e-4f);
        EXPECT_FLOAT_EQ (lobe.reach, c.reach);
        const auto bounds = lobe.path.getBounds();
        EXPECT_NEAR (bounds.getRight(), c.reach, 0.01f);
        EXPECT_NEAR (bounds.getY(), c.centre - c.halfHeight, 0.01f);
        EXPECT_NEAR (bounds.getBottom(), c.centre + c.halfHeight, 0.01f);
    }

    // A zero speed, a near-zero speed or a NaN scale gives no span. When a value is given, 1.5 × 2
    // ÷ 0.5 = 6, as the last check expects.
    EXPECT_FALSE (shownTimeSpan (1.0f, 0.0f).has_value());
    EXPECT_FALSE (shownTimeSpan (1.0f, 1.0e-12f).has_value());
    EXPECT_FALSE (shownTimeSpan (NAN, 1.0f).has_value());
    // For a speed just above that threshold, the result may be absent, but it is never infinite.
    EXPECT_FALSE (shownTimeSpan (8.0f, 1.1e-12f).has_value() && ! std::isfinite (*shownTimeSpan (8.0f, 1.1e-12f)));
    EXPECT_FLOAT_EQ (*shownTimeSpan (2.0f, 0.5f), 6.0f);
}

TEST (TimeEditor, ThePicturesDrawTheRunningTaps)
{
    TimeEditorHost h (540, 600);
    h.set ("feedback", 0.5f);
    h.set ("filter_resonance", 0.0f);
    h.tap (0, 0.6f, 0.0f);
    h.publish (test::UnitEditorHost::noise);
    auto& area = h.area();

    // Only active tap 0 has a lobe; tap 1 is off.
    const auto lobe = area.filterVisualizer.currentLobe (0);
    ASSERT_TRUE (lobe.has_value());
    EXPECT_FALSE (area.filterVisualizer.currentLobe (1).has_value());

    // The first echo sits on the tap's cursor; the snapshot shows it in the tap's colour.
    const auto dots = area.feedbackVisualizers[0]->currentDots();
    ASSERT_FALSE (dots.empty());
    auto& v = *area.feedbackVisualizers[0];
    auto& cursor = *area.gainCursors[0];
    // The cursor's pixel is taken from its parameters' values and then mapped into the
    // visualizer's coordinates.
    const auto pixel0 = cursor.toPixel ({ cursor.getXParameter().getValue(), cursor.getYParameter().getValue() });
    const auto onCursor = v.getLocalPoint (&cursor, pixel0);
    EXPECT_NEAR (dots[0].x, onCursor.x, 1.0f);
    EXPECT_NEAR (dots[0].y, onCursor.y, 1.0f);

    const auto image = h.snapshot();
    // The second dot is sampled from the snapshot; its RGB distance from the tap's colour must
    // stay under 60.
    const auto at = h.ed().getLocalPoint (&v, juce::Point<int> ((int) dots[1].x, (int) dots[1].y));
    const auto pixel = image.getPixelAt (at.x, at.y);
    const auto colour = v.getColour();
    EXPECT_LT (std::abs (pixel.getRed() - colour.getRed()) + std::abs (pixel.getGreen() - colour.getGreen())
                   + std::abs (pixel.getBlue() - colour.getBlue()),
               60)
        << pixel.toDisplayString (true) << " vs " << colour.toDisplayString (true);
}

TEST (TimeEditorWithPointer, OneClickOnClearLeavesASilentTape)
{
    TimeEditorHost h (540, 600);
    h.tap (0, 0.3f, 0.0f);
    h.publish (test::UnitEditorHost::noise);
    auto& p = h.proc();
    bool heard = false;
    // Channel 0 must hold some non-zero sample after the noise runs, or the clear would prove
    // nothing.
    for (const auto x : p.tape[0].data)
        heard = heard || x != 0.0f;
    ASSERT_TRUE (heard);

    {
        test::DesktopMouse mouse (*h.frame);
        mouse.click (h.inEditor (h.area().clearButton).getCentre());
        h.settle();
    }
    // After one click, both channels of the tape are all zeros.
    for (int c = 0; c < 2; ++c)
        for (const auto x : p.tape[c].data)
            ASSERT_EQ (x, 0.0f);
}

TEST (TimeEditor, TheFactoryRefusesAnotherUnitsProcessor)
{
    test::UnitEditorHost comb (comb::description);
    // Building a time editor for a comb processor throws std::bad_cast.
    EXPECT_THROW (description.createEditor (comb.processor<comb::Processor>(), ChannelInfos (2)), std::bad_cast);
}

} // namespace
} // namespace tep::time
