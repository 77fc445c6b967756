/*
 * Tests for the comb unit's editor. They check how the layout depends on the container height,
 * that the editor factory refuses another unit's processor, and that a drag or a quantize click
 * makes one undo step. They also check that decay scale and transposition move the axes while the
 * cursors stay put, how `forEachPartial` turns a filter's values into bars, and how colours and
 * drawn partials follow the active voices. `CombEditorHost` builds the unit with filter 0 on and
 * shows its editor. `publish` runs audio so the processor's reported values reach the cursor area.
 * Tests that read parameters after a gesture first flush the document's parameter values.
 */
#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"
#include "support/DesktopMouse.h"
#include "support/UnitEditorHost.h"
#include "units/band/BandDescription.h"
#include "units/band/BandProcessor.h"
#include "units/comb/CombDescription.h"
#include "units/comb/CombEditor.h"
#include "units/comb/CombProcessor.h"

#include <cmath>
#include <typeinfo>
#include <vector>

namespace tep::comb
{
namespace
{

// A comb unit at 48 kHz with filter 0 on and its editor shown in a container of the given size.
struct CombEditorHost : test::UnitEditorHost
{
    // Filter 0 is switched on before the editor is shown, so the first layout already has a
    // sounding filter. `settle` then lets pending updates land before any test reads the editor.
    explicit CombEditorHost (int width = 400, int height = 400, int numChannels = 2)
        : UnitEditorHost (description, numChannels)
    {
        set ("active_0", 1.0f);
        show (width, height);
        settle();
    }

    Editor& ed() { return editor<Editor>(); }
    CursorArea& area() { return ed().getCursorArea(); }

    // Sets `globals.morphTime` to 0, runs 20 blocks of noise, then flushes the cursor area's
    // parameter listener directly. This way the editor reflects the processor's latest values
    // without waiting.
    void publish()
    {
        globals.morphTime = 0.0f;
        run (20, noise);
        area().getParameterListener().flush();
        settle();
    }
};

TEST (CombEditor, LayoutFollowsTheContainerHeight)
{
    // `strip` says whether the slider row below the cursor area gets space. `overlay` says whether
    // the quantize button and decay-scale slider get space inside it.
    struct Case
    {
        int height;
        bool strip, overlay;
    };
    // These heights sit on both sides of each threshold. The strip appears only above 300 (300 has
    // none, 301 has it). The overlay disappears at 225 and returns at 226.
    for (const auto& c : { Case { 300, false, true }, Case { 301, true, true }, Case { 225, false, false }, Case { 226, false, true } })
    {
        SCOPED_TRACE (c.height);
        CombEditorHost h (400, c.height);
        auto& e = h.ed();
        // With the strip, the cursor area loses the bottom 65 pixels. For example, height 301
        // gives a 400 × 236 area.
        EXPECT_EQ (e.cursorArea.getBounds(),
                   c.strip ? juce::Rectangle<int> (0, 0, 400, c.height - 65) : juce::Rectangle<int> (0, 0, 400, c.height));
        for (auto* slider : { &e.drywet, &e.globalGain, &e.spread, &e.damping, &e.inharmonicity, &e.position, &e.predelay })
            EXPECT_EQ (slider->getBounds().isEmpty(), ! c.strip);
        auto& area = h.area();
        EXPECT_EQ (area.getQuantizeButton().getBounds().isEmpty(), ! c.overlay);
        EXPECT_EQ (area.getDecayScaleSlider().getBounds().isEmpty(), ! c.overlay);
        // A hidden overlay collapses the transpose slider to an empty rectangle at the area's
        // centre. At height 225 that is (200, 112).
        if (! c.overlay)
            EXPECT_EQ (area.getTransposeSlider().getBounds(), juce::Rectangle<int> (200, c.height / 2, 0, 0));
    }

    CombEditorHost h (400, 400);
    auto& e = h.ed();
    // At height 400 the strip's first row starts at y 340, five pixels below the 335-pixel cursor
    // area. The second row starts 40 pixels further down, at 380.
    EXPECT_EQ (e.cursorArea.getBounds(), juce::Rectangle<int> (0, 0, 400, 335));
    EXPECT_EQ (e.drywet.getBounds(), juce::Rectangle<int> (10, 340, 188, 20));
    EXPECT_EQ (e.damping.getBounds(), juce::Rectangle<int> (208, 340, 189, 20));
    EXPECT_EQ (e.position.getBounds(), juce::Rectangle<int> (208, 380, 85, 20));
    EXPECT_EQ (e.predelay.getBounds(), juce::Rectangle<int> (298, 380, 99, 20));
    // `inEditor` gives the overlay controls' bounds in editor coordinates, since they live inside
    // the cursor area.
    EXPECT_EQ (h.inEditor (h.area().getDecayScaleSlider()), juce::Rectangle<int> (10, 73, 25, 189));
    EXPECT_EQ (h.inEditor (h.area().getTransposeSlider()), juce::Rectangle<int> (105, 10, 190, 25));
    EXPECT_EQ (h.inEditor (h.area().getQuantizeButton()), juce::Rectangle<int> (10, 10, 25, 25));
    EXPECT_EQ (h.area().getQuantizeButton().getTooltip(), "Quantize all pitches to closest semitone");
}

TEST (CombEditor, TheFactoryRefusesAnotherUnitsProcessor)
{
    test::UnitEditorHost band (band::description);
    // The comb factory must reject a band processor. The expected exception shows it casts the
    // processor reference with `dynamic_cast`, which throws `std::bad_cast` on a mismatch.
    EXPECT_THROW (description.createEditor (band.processor<band::Processor>(), ChannelInfos (2)), std::bad_cast);
}

TEST (CombEditorWithPointer, ADragOfCombOneIsOneUndoStep)
{
    CombEditorHost h;
    h.publish();
    test::DesktopMouse mouse (*h.frame);
    // Cursor names count from one, so filter 0's cursor is "Comb 1".
    auto& cursor = *h.area().getCursors()[0];
    ASSERT_TRUE (cursor.isVisible());
    EXPECT_EQ (cursor.getName(), "Comb 1");
    // Values set before reach the tree on a timer: they go first, into a history of their own.
    h.document().flushParameterValues();
    h.globals.undoManager.clearUndoHistory();
    const auto before = h.undoNames().size();
    const auto start = cursor.getThumb().getCentre().roundToInt();
    const auto decay = h.plain ("decay_0");

    mouse.press (start);
    // Five moves of 8 pixels upward, 40 in all. Moving up must raise `decay_0`, and the whole drag
    // must make a single history entry.
    for (int step = 1; step <= 5; ++step)
        mouse.dragTo (start + juce::Point<int> (0, -8 * step));
    mouse.release();
    h.document().flushParameterValues();

    EXPECT_GT (h.plain ("decay_0"), decay);
    ASSERT_EQ (h.undoNames().size(), before + 1);
    // The newest entry sits at index 0, so this checks the drag's own name.
    EXPECT_TRUE (h.undoNames()[0].startsWith ("drag ")) << h.undoNames()[0];
}

TEST (CombEditorWithPointer, QuantizeIsOneStepOverEveryPitch)
{
    CombEditorHost h;
    // Counts gesture begins and ends on every pitch parameter. This shows whether quantize wraps
    // each pitch in its own gesture.
    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
        int begins = 0, ends = 0;
    } gestures;
    for (const auto& id : ids::pitch)
        h.param (id.toString()).addListener (&gestures);

    // Half-semitone pitches: 69.5 must become 70 and 68.5 must become 69, so halves round up.
    // Transposition stays out of the rounding.
    h.set ("pitch_0", 69.5f);
    h.set ("pitch_5", 68.5f);
    h.set ("transpose", 0.25f);
    h.document().flushParameterValues();
    // A fresh transaction keeps the click's changes apart from the settings above, so the newest
    // entry belongs to quantize alone.
    h.globals.undoManager.beginNewTransaction();
    test::DesktopMouse mouse (*h.frame);
    mouse.click (h.inEditor (h.area().getQuantizeButton()).getCentre());
    h.document().flushParameterValues();

    EXPECT_FLOAT_EQ (h.plain ("pitch_0"), 70.0f);
    EXPECT_FLOAT_EQ (h.plain ("pitch_5"), 69.0f);
    EXPECT_FLOAT_EQ (h.plain ("transpose"), 0.25f) << "the transposition is not taken into account";
    EXPECT_EQ (h.undoNames()[0], "quantize all pitches");
    // Sixteen pairs although only two pitches change: every pitch parameter gets a gesture.
    EXPECT_EQ (gestures.begins, 16);
    EXPECT_EQ (gestures.ends, 16);

    h.globals.undoManager.undo();
    EXPECT_FLOAT_EQ (h.plain ("pitch_0"), 69.5f);
    EXPECT_FLOAT_EQ (h.plain ("pitch_5"), 68.5f);

    // Whole pitches: still sixteen gesture pairs.
    h.globals.undoManager.redo();
    // After redo every pitch is whole, yet calling `quantize` directly still opens and closes
    // sixteen more gestures.
    h.area().quantize();
    EXPECT_EQ (gestures.begins, 32);
    EXPECT_EQ (gestures.ends, 32);
    for (const auto& id : ids::pitch)
        h.param (id.toString()).removeListener (&gestures);
}

TEST (CombEditor, DecayScaleAndTranspositionShiftTheAxesNotTheCursors)
{
    CombEditorHost h;
    auto& area = h.area();
    auto& cursor = *area.getCursors()[0];
    const auto centre = cursor.getThumb().getCentre();

    struct Case
    {
        float scale, transpose;
        float decayEnd, pitchStart, pitchEnd;
    };
    // The decay axis ends at 20 s times the scale: scale 2 gives 40. Scale 0 gives 2e-6 rather
    // than 0, so the axis never collapses. The pitch axis is 0 to 120 moved by the transposition:
    // +12 gives 12 to 132.
    for (const auto& c : { Case { 1.0f, 0.0f, 20.0f, 0.0f, 120.0f }, Case { 0.0f, 12.0f, 20.0e-7f, 12.0f, 132.0f },
                           Case { 2.0f, -7.5f, 40.0f, -7.5f, 112.5f } })
    {
        SCOPED_TRACE (c.scale);
        h.set ("decay_scale", c.scale);
        h.set ("transpose", c.transpose);
        area.getParameterListener().flush();
        h.settle();
        const auto& decay = area.getGraduations().decayAxis.getSettings().range;
        EXPECT_FLOAT_EQ (decay.end, c.decayEnd);
        EXPECT_EQ (decay.start, 0.0f);
        // The skew of 0.25 holds whatever the scale, so only the end of the decay axis moves.
        EXPECT_FLOAT_EQ (decay.skew, 0.25f);
        EXPECT_FLOAT_EQ (area.getVisualization().decayRange.end, c.decayEnd);
        const auto& pitch = area.getGraduations().pitchAxis.getSettings().range;
        EXPECT_FLOAT_EQ (pitch.start, c.pitchStart);
        EXPECT_FLOAT_EQ (pitch.end, c.pitchEnd);
        EXPECT_FLOAT_EQ (area.getVisualization().pitchRange.start, c.pitchStart);
        // The thumb must keep its place for every case, since only the axes move.
        EXPECT_EQ (cursor.getThumb().getCentre(), centre);
    }
    // +12: the place of pitch 69 reads 880 Hz.
    EXPECT_TRUE (area.getGraduations().pitchAxis.getSettings().toText (81.0f).contains ("880"));
}

// The defaults match the unscaled axes: pitch 0 to 120, and decay 0 to 20 with skew 0.25.
std::vector<PartialBar> barsOf (const PartialInputs& inputs, juce::NormalisableRange<float> pitchRange = { 0.0f, 120.0f },
                                juce::NormalisableRange<float> decayRange = { 0.0f, 20.0f, 0.0f, 0.25f })
{
    std::vector<PartialBar> bars;
    forEachPartial (inputs, pitchRange, decayRange, [&] (const PartialBar& bar) { bars.push_back (bar); });
    return bars;
}

TEST (CombEditor, PartialsFollowTheFiltersValues)
{
    // Pitch 36 (65.4 Hz), decay 1 s, 0 dB.
    const PartialInputs plain { 36.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    {
        SCOPED_TRACE ("damping 0: partials up to the end of the pitch axis, n times the frequency");
        const auto bars = barsOf (plain);
        // Height of a 1 s decay on that skewed axis: (1/20)^0.25 ≈ 0.473.
        const auto y = std::pow (1.0f / 20.0f, 0.25f);
        // 12 log2 n <= 84: n up to 128.
        ASSERT_EQ (bars.size(), 128u);
        for (const auto n : { 1, 2, 3, 100 })
        {
            const auto& bar = bars[(size_t) n - 1];
            EXPECT_EQ (bar.n, n);
            // Partial n sits 12·log2 n semitones above the fundamental. For n = 2 that is (36 +
            // 12) / 120 = 0.4 of the width.
            EXPECT_NEAR (bar.x, (36.0f + 12.0f * std::log2 ((float) n)) / 120.0f, 1.0e-4f);
            // 7.5 dB less per partial.
            EXPECT_NEAR (bar.height, y * std::max (1.0f - 7.4998f * (float) (n - 1) / 120.0f, 0.0f), 1.0e-3f);
            EXPECT_EQ (bar.opacity, 1.0f);
        }
    }
    {
        SCOPED_TRACE ("damping 1: only the fundamental");
        auto damped = plain;
        damped.damping = 1.0f;
        const auto bars = barsOf (damped);
        ASSERT_EQ (bars.size(), 1u);
        EXPECT_EQ (bars[0].n, 1);
    }
    {
        SCOPED_TRACE ("damping 0.5: the opacity falls by 7/8 per partial");
        auto damped = plain;
        damped.damping = 0.5f;
        const auto bars = barsOf (damped);
        // `bars[2]` is partial 3, two steps above the fundamental, so its opacity is 0.875².
        EXPECT_FLOAT_EQ (bars[2].opacity, 0.875f * 0.875f);
    }
    {
        SCOPED_TRACE ("phase 1: the even partials vanish");
        auto phased = plain;
        phased.position = 1.0f;
        const auto bars = barsOf (phased);
        ASSERT_EQ (bars.size(), 128u);
        // Until the level runs out at -120 dB (n = 17), the odd partials stand as without phase.
        const auto unphased = barsOf (plain);
        for (const auto& bar : bars)
            if (bar.n % 2 == 0)
                ASSERT_NEAR (bar.height, 0.0f, 1.0e-3f) << bar.n;
            else
                ASSERT_NEAR (bar.height, unphased[(size_t) bar.n - 1].height, 1.0e-5f) << bar.n;
        // `bars[14]` is partial 15, which is odd and still above -120 dB, so it must stand.
        EXPECT_GT (bars[14].height, 0.0f);
    }
    {
        SCOPED_TRACE ("partials below the axis use up neither level nor opacity");
        auto damped = plain;
        damped.damping = 0.5f;
        const auto bars = barsOf (damped, { 50.0f, 120.0f });
        ASSERT_FALSE (bars.empty());
        // 36 + 12 log2 n >= 50 from n = 3.
        EXPECT_EQ (bars[0].n, 3);
        // Partials 1 and 2 fall below the axis start of 50. Partial 3, the first bar, still has
        // full opacity and the full fundamental height.
        EXPECT_EQ (bars[0].opacity, 1.0f);
        EXPECT_NEAR (bars[0].height, std::pow (1.0f / 20.0f, 0.25f), 1.0e-5f);
    }

    struct Silent
    {
        const char* name;
        PartialInputs inputs;
        bool drawn;
    };
    const auto inf = std::numeric_limits<float>::infinity();
    // `forEachPartial` returns whether the filter is drawn at all. A decay at the bottom of its
    // range counts as drawn yet yields no bars, while the other three cases yield nothing and
    // return false.
    for (const auto& c : { Silent { "switched off", { 36, 1, -inf, 0, 0, 0 }, false }, Silent { "at -120 dB", { 36, 1, -120, 0, 0, 0 }, false },
                           Silent { "not finite", { 36, 1, 0, 0, std::nanf (""), 0 }, false },
                           Silent { "decay at the bottom", { 36, 0, 0, 0, 0, 0 }, true } })
    {
        int bars = 0;
        EXPECT_EQ (forEachPartial (c.inputs, { 0.0f, 120.0f }, { 0.0f, 20.0f, 0.0f, 0.25f }, [&] (const PartialBar&) { ++bars; }),
                   c.drawn)
            << c.name;
        EXPECT_EQ (bars, 0) << c.name;
    }
}

TEST (CombEditor, SwitchingAVoiceOnRecoloursCursorsAndPartials)
{
    CombEditorHost h;
    const ChannelInfos infos (2);
    h.set ("spread", 0.4f);
    h.publish();
    auto& cursors = h.area().getCursors();
    // With one voice sounding, filter 0's colour is blend 0 of 1 at spread 0.4.
    EXPECT_EQ (cursors[0]->getSettings().colour, infos.blendedColour (0, 1, 0.4f));
    EXPECT_EQ (h.area().getVisualization().getFilter (0).colour, infos.blendedColour (0, 1, 0.4f));

    // Switching filter 3 on makes two voices. Filter 0 becomes blend 0 of 2 and filter 3 blend 1
    // of 2, in both the cursors and the visualization.
    h.set ("active_3", 1.0f);
    h.settle (100);
    EXPECT_EQ (cursors[0]->getSettings().colour, infos.blendedColour (0, 2, 0.4f));
    EXPECT_EQ (cursors[3]->getSettings().colour, infos.blendedColour (1, 2, 0.4f));
    EXPECT_EQ (h.area().getVisualization().getFilter (3).colour, infos.blendedColour (1, 2, 0.4f));
}

TEST (CombEditor, PartialsAreDrawnUnderTheCursors)
{
    CombEditorHost h (400, 400);
    // Damping 1 leaves only the fundamental, and pitch 60 puts it at the middle of the 0–120 axis.
    h.set ("damping", 1.0f);
    h.set ("pitch_0", 60.0f);
    h.set ("decay_0", 5.0f);
    h.publish();
    auto& v = h.area().getVisualization();
    const auto image = v.createComponentSnapshot (v.getLocalBounds(), true, 1.0f);
    // For a 400-pixel width this is x = 200.
    const auto x = juce::roundToInt (60.0f / 120.0f * (float) v.getWidth());
    // Only the fundamental: a bar under the cursor, nothing an octave up.
    EXPECT_GT (image.getPixelAt (x, v.getHeight() / 2).getAlpha(), 40);
    // A tenth of the width is 12 semitones on the 120-semitone axis, so this pixel is an octave
    // above the fundamental.
    EXPECT_EQ (image.getPixelAt (x + v.getWidth() / 10, v.getHeight() / 2).getAlpha(), 0);
    // The decay of 5 s reaches (5 / 20)^0.25 of the height; above it nothing.
    EXPECT_EQ (image.getPixelAt (x, v.getHeight() / 5).getAlpha(), 0);
}

} // namespace
} // namespace tep::comb
