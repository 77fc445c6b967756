/*
 * Drives the gen unit's editor inside a UnitEditorHost. It checks that the description builds the
 * editor only for a gen processor and how the layout splits between top panel, cursor area and
 * slider strip as size changes. It also checks that controls are bound to their parameters, that
 * drags and quantize each make one undo step, and how axes, level glows, colours and the waveshape
 * picture follow the parameters. GenEditorHost switches generator 0 on and shows the editor; tests
 * that change parameters call publish so the processor runs and the listeners flush before
 * anything is read. Free functions such as soundingPitchRange, levelGlow and renderWaveshapePass
 * are also checked directly with worked numbers.
 */
#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"
#include "model/FloatParameter.h"
#include "support/DesktopMouse.h"
#include "support/UnitEditorHost.h"
#include "units/gain/GainDescription.h"
#include "units/gain/GainProcessor.h"
#include "units/gen/GenDescription.h"
#include "units/gen/GenEditor.h"
#include "units/gen/GenProcessor.h"
#include "units/gen/Oscillator.h"

#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

namespace tep::gen
{
namespace
{

// Used by the switched-off glow case, where every value but the level reads minus infinity.
constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

// A gen unit at 48 kHz with generator 0 on and its editor shown in a container of the given size.
struct GenEditorHost : test::UnitEditorHost
{
    // Generator 0 is switched on before the editor is shown, so its cursor and level visualizer
    // are the only ones visible at first.
    explicit GenEditorHost (int width = 360, int height = 600, int numChannels = 2)
        : UnitEditorHost (description, numChannels)
    {
        set ("active_0", 1.0f);
        show (width, height);
        settle();
    }

    Editor& ed() { return editor<Editor>(); }
    CursorArea& area() { return ed().getCursorArea(); }
    Processor& proc() { return processor<Processor>(); }

    // The parameters settle, the generators publish what they read and the listeners catch up.
    void publish()
    {
        globals.morphTime = 0.0f;
        // Order matters: values are flushed into the parameters before the processor runs, and the
        // cursor area's listener is flushed only after the run, so it sees what the run published.
        document().flushParameterValues();
        run (40, noise);
        area().getParameterListener().flush();
        settle();
    }
};

// Compares field by field within 1e-3, since glow geometry is computed in floats.
void expectNear (const juce::Rectangle<float>& actual, const juce::Rectangle<float>& expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1e-3f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1e-3f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1e-3f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1e-3f);
}

TEST (GenEditor, TheDescriptionMakesItForAGenProcessorOnly)
{
    GenEditorHost h;
    const auto made = description.createEditor (h.proc(), ChannelInfos (2));
    EXPECT_NE (dynamic_cast<Editor*> (made.get()), nullptr);
    test::UnitEditorHost gain (gain::description);
    // The same call on a gain processor must throw std::bad_cast, so createEditor rejects any
    // processor that is not a gen::Processor.
    EXPECT_THROW (description.createEditor (gain.processor<gain::Processor>(), ChannelInfos (2)), std::bad_cast);
}

TEST (GenEditor, TopPanelHeight)
{
    // The rows fit 0.3 × height with a floor of 140 above 350: 470 × 0.3 = 141, 1000 × 0.3 = 300,
    // and 466 × 0.3 = 139.8 is lifted to 140.
    for (const auto& [h, expected] : std::vector<std::pair<int, int>> {
             { 150, 0 }, { 350, 0 }, { 351, 140 }, { 466, 140 }, { 467, 140 }, { 470, 141 }, { 1000, 300 } })
        EXPECT_EQ (Editor::topPanelHeight (h), expected) << h;
}

TEST (GenEditor, LayoutFollowsTheEditorAndContainerHeight)
{
    struct Case
    {
        int width, height;
        int panel;
        bool strip, controls, envelope;
    };
    // Traced by the rows: the slider strip appears above 300 pixels, the quantize and ratio
    // controls above 250 and the top panel above 350; the envelope sliders also need the panel,
    // which 360 × 350 lacks.
    for (const auto& c : {
             Case { 360, 1000, 300, true, true, true },
             Case { 360, 351, 140, true, true, true },
             Case { 360, 350, 0, true, true, false },
             Case { 360, 300, 0, false, true, false },
             Case { 360, 251, 0, false, true, false },
             Case { 360, 250, 0, false, false, false },
             // The envelope block (7/15 of the picture's width, rounded up) must be 120 pixels wide.
             Case { 340, 600, 180, true, true, true },
             Case { 339, 600, 180, true, true, false },
         })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        GenEditorHost h (c.width, c.height);
        auto& e = h.ed();
        ASSERT_EQ (e.getWidth(), c.width);
        ASSERT_EQ (e.getHeight(), c.height);
        const auto w = c.width;

        // The cursor area starts below the panel and leaves 65 pixels for the strip, e.g. 360 ×
        // 1000 gives (0, 300, 360, 635).
        EXPECT_EQ (e.cursorArea.getBounds(),
                   juce::Rectangle<int> (0, c.panel, w, c.height - c.panel - (c.strip ? 65 : 0)));
        for (juce::Component* slider : { (juce::Component*) &e.mix, (juce::Component*) &e.spread, (juce::Component*) &e.gain })
            EXPECT_EQ (slider->getBounds().isEmpty(), ! c.strip);
        if (c.strip)
        {
            // Three 20-pixel rows from 60 above the bottom, inset 10 on the left and 4 on the
            // right (x 10, width w − 14).
            for (const auto& [slider, row] : std::vector<std::pair<juce::Component*, int>> { { &e.mix, 0 }, { &e.spread, 1 }, { &e.gain, 2 } })
                EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (10, c.height - 60 + 20 * row, w - 14, 20));
        }

        auto& a = h.area();
        EXPECT_EQ (a.getQuantizeButton().getBounds().isEmpty(), ! c.controls);
        EXPECT_EQ (a.getRatioSlider().getBounds().isEmpty(), ! c.controls);
        if (c.controls)
        {
            // The ratio slider sits between quarter margins of the inner width: at 360, iw = 340
            // and iw / 4 = 85, so x = 95 and width = 170.
            const auto iw = w - 20;
            EXPECT_EQ (a.getQuantizeButton().getBounds(), juce::Rectangle<int> (10, 10, 25, 25));
            EXPECT_EQ (a.getRatioSlider().getBounds(), juce::Rectangle<int> (10 + iw / 4, 10, iw - 2 * (iw / 4), 25));
        }
        // Axes and glows lie exactly over the cursors' values.
        EXPECT_EQ (a.getGraduations().getBounds(), a.getLocalBounds());
        // Generator 15 is not switched on, yet its visualizer still spans the whole area: bounds
        // do not depend on visibility.
        EXPECT_EQ (a.getLevelVisualizer (15).getBounds(), a.getLocalBounds());

        // With no top panel every part in it gets empty bounds.
        EXPECT_EQ (e.waveshape.getBounds().isEmpty(), c.panel == 0);
        for (auto& section : e.sections)
            for (juce::Component* part : { (juce::Component*) &section->gain, (juce::Component*) &section->timbre,
                                           (juce::Component*) &section->icon })
                EXPECT_EQ (part->getBounds().isEmpty(), c.panel == 0);
        for (juce::Component* slider : { (juce::Component*) &e.follow, (juce::Component*) &e.select, (juce::Component*) &e.react })
            EXPECT_EQ (slider->getBounds().isEmpty(), ! c.envelope);

        if (c.panel == 0)
            continue;
        // Four 20-pixel columns at the right, sine to noise; timbre over gain over icon.
        const auto ph = c.panel - 10;
        // Timbre takes 40% of the panel minus 10: at panel 300, ph = 290, t = 116, gain height 290
        // − 116 − 20 = 154 and the icon at y 272.
        const auto t = 4 * ph / 10;
        for (size_t s = 0; s < e.sections.size(); ++s)
        {
            // The columns start 84 from the right edge: at width 360 sine is at 276 and noise at
            // 336, ending 4 pixels short of the edge.
            const auto x = w - 84 + 20 * (int) s;
            EXPECT_EQ (e.sections[s]->timbre.getBounds(), juce::Rectangle<int> (x, 0, 20, t)) << s;
            EXPECT_EQ (e.sections[s]->gain.getBounds(), juce::Rectangle<int> (x, t, 20, ph - t - 20)) << s;
            EXPECT_EQ (e.sections[s]->icon.getBounds(), juce::Rectangle<int> (x + 2, ph - 18, 16, 16)) << s;
        }
        EXPECT_EQ (e.waveshape.getBounds(), juce::Rectangle<int> (0, 0, w - 84, ph));
        // One sample per pixel column of the picture: at width 360 that is 276 samples.
        EXPECT_EQ ((int) e.waveshape.getSamples().size(), w - 84);
        if (c.envelope)
        {
            // At width 340 the picture is 256 wide; 8 × 256 / 15 = 136 in integer division, so b =
            // 256 − 136 − 10 = 110, giving follow 110 and react and select 55 each.
            const auto b = (w - 84) - 8 * (w - 84) / 15 - 10;
            EXPECT_EQ (e.follow.getBounds(), juce::Rectangle<int> (10, ph - 40, b, 20));
            EXPECT_EQ (e.react.getBounds(), juce::Rectangle<int> (10, ph - 20, b / 2, 20));
            EXPECT_EQ (e.select.getBounds(), juce::Rectangle<int> (10 + b / 2, ph - 20, b - b / 2, 20));
        }
    }
}

TEST (GenEditor, ControlsAreBoundToTheirParameters)
{
    GenEditorHost h;
    auto& e = h.ed();
    auto& a = h.area();
    // Compares the parameter pointer a slider holds with the host's parameter object of that id.
    const auto boundTo = [&h] (const Slider& slider, const juce::String& id) {
        EXPECT_EQ (dynamic_cast<FloatParameter*> (slider.getParameter()), &h.param (id)) << id;
    };
    for (size_t w = 0; w < waveforms.size(); ++w)
    {
        boundTo (e.sections[w]->gain, "gain_" + waveforms[w].id);
        boundTo (e.sections[w]->timbre, "morph_" + waveforms[w].id);
        EXPECT_EQ (e.sections[w]->gain.getName(), waveforms[w].name + " gain");
        EXPECT_EQ (e.sections[w]->timbre.getName(), waveforms[w].name + " timbre");
    }
    boundTo (e.mix.getContent(), "drywet");
    boundTo (e.gain.getContent(), "global_gain");
    boundTo (e.spread.getContent(), "global_spread");
    // Follow is nested twice: the outer control carries the Duck label, and its content carries
    // the Follow label around the slider itself.
    boundTo (e.follow.getContent().getContent(), "envelope_follow");
    boundTo (e.select.getContent(), "bandwidth");
    boundTo (e.react.getContent(), "reactivity");
    boundTo (a.getRatioSlider(), "ratio");

    struct LabelCase
    {
        juce::Label& label;
        const char* text;
    };
    for (const auto& c : { LabelCase { e.mix.getLabel(), "Mix" }, LabelCase { e.gain.getLabel(), "Gain" },
                           LabelCase { e.spread.getLabel(), "Spread" }, LabelCase { e.follow.getLabel(), "Duck" },
                           LabelCase { e.follow.getContent().getLabel(), "Follow" },
                           LabelCase { e.select.getLabel(), "Select" }, LabelCase { e.react.getLabel(), "React" } })
        EXPECT_EQ (c.label.getText(), c.text);

    EXPECT_EQ (a.getQuantizeButton().getName(), "Quantize all pitches to closest semitone");
    for (int i = 0; i < numGenerators; ++i)
    {
        auto& cursor = *a.getCursors()[i];
        EXPECT_EQ (cursor.getName(), "Generator " + juce::String (i + 1));
        // Each cursor moves pitch on X and spread on Y for its own generator.
        EXPECT_EQ (&cursor.getXParameter(), &h.param ("freq_" + juce::String (i)));
        EXPECT_EQ (&cursor.getYParameter(), &h.param ("spread_" + juce::String (i)));
        EXPECT_EQ (cursor.isVisible(), i == 0);
        EXPECT_EQ (a.getLevelVisualizer (i).isVisible(), i == 0);
    }
    // Publishing is needed before the check: visibility follows only after the processor runs and
    // the listeners flush.
    h.set ("active_3", 1.0f);
    h.publish();
    EXPECT_TRUE (a.getCursors()[3]->isVisible());
    EXPECT_TRUE (a.getLevelVisualizer (3).isVisible());
}

TEST (GenEditorWithPointer, EachDragIsOneUndoStep)
{
    GenEditorHost h (360, 1000);
    // Every slider's thumb at its middle, where the drags start (a press beside the thumb would
    // first jump the value, a step of its own).
    for (const auto* id : { "gain_sine", "morph_sine" })
        h.param (id).setValueNotifyingHost (0.5f);
    h.publish();
    auto& e = h.ed();
    auto& cursor = *h.area().getCursors()[0];
    ASSERT_TRUE (cursor.isVisible());

    struct Case
    {
        const char* id;
        juce::Component& target;
        juce::Point<int> step;
        float direction; // of the value's change
        const char* undoName;
    };
    for (const auto& c : {
             // A positive x step raises pitch, ratio and follow; a downward step lowers spread and
             // gain, and an upward step raises timbre.
             Case { "freq_0", cursor.getThumb(), { 8, 0 }, 1.0f, "drag Pitch/Spread cursor" },
             Case { "spread_0", cursor.getThumb(), { 0, 8 }, -1.0f, "drag Pitch/Spread cursor" },
             Case { "gain_sine", e.sections[0]->gain, { 0, 6 }, -1.0f, "move Sine gain slider" },
             Case { "morph_sine", e.sections[0]->timbre, { 0, -6 }, 1.0f, "move Sine timbre slider" },
             Case { "ratio", h.area().getRatioSlider(), { 6, 0 }, 1.0f, "move Ratio slider" },
             Case { "envelope_follow", e.follow.getContent().getContent(), { 6, 0 }, 1.0f, "move Follow slider" },
         })
    {
        SCOPED_TRACE (c.id);
        h.document().flushParameterValues();
        // Values are flushed and the history cleared first, so the only undo entry left afterwards
        // is the one this drag made.
        h.globals.undoManager.clearUndoHistory();
        const auto before = h.plain (c.id);
        {
            test::DesktopMouse mouse (*h.frame);
            // The thumb spans the surface; its dot is where the values put it.
            const auto at = &c.target == &cursor.getThumb() ? cursor.getThumb().getCentre().roundToInt()
                                                            : c.target.getLocalBounds().getCentre();
            // DesktopMouse is built on the frame, so the press point is converted from the
            // target's coordinates into the frame's.
            const auto start = h.frame->getLocalPoint (&c.target, at);
            mouse.press (start);
            // Five equal steps within one press, e.g. 8 pixels each for 40 in all, which must
            // still count as a single undo step.
            for (int i = 1; i <= 5; ++i)
                mouse.dragTo (start + c.step * i);
            mouse.release();
        }
        h.document().flushParameterValues();
        EXPECT_GT ((h.plain (c.id) - before) * c.direction, 0.0f) << before << " -> " << h.plain (c.id);
        EXPECT_EQ (h.undoNames(), juce::StringArray (c.undoName));
        h.globals.undoManager.undo();
        // Undoing that one step must bring the value back to where the drag began.
        EXPECT_NEAR (h.plain (c.id), before, 1e-4f);
    }
}

TEST (GenEditor, AxesFollowRatioAndGlobalSpread)
{
    const juce::NormalisableRange<float> pitch (24.0f, 132.0f);
    struct Case
    {
        float ratio, start, end;
    };
    // Both ends of the sounding pitch range collapse to this finite value at ratio 0.
    const auto floorPitch = 12.0f * std::log2 (1.2231219e-6f);
    EXPECT_NEAR (floorPitch, -235.7f, 0.05f);
    // A ratio shifts both ends by 12 × log2 (ratio): 2 adds 12, 0.5 subtracts 12.
    for (const auto& c : { Case { 1.0f, 24.0f, 132.0f }, Case { 2.0f, 36.0f, 144.0f }, Case { 0.5f, 12.0f, 120.0f },
                           Case { 0.0f, floorPitch, floorPitch } })
    {
        const auto r = soundingPitchRange (pitch, c.ratio);
        EXPECT_NEAR (r.start, c.start, 2e-3f) << c.ratio;
        EXPECT_NEAR (r.end, c.end, 2e-3f) << c.ratio;
        EXPECT_TRUE (std::isfinite (r.start) && std::isfinite (r.end));
    }

    GenEditorHost h;
    auto& a = h.area();
    h.set ("ratio", 0.0f);
    h.set ("global_spread", 0.3f);
    h.publish();
    for (const auto* range : std::initializer_list<const juce::NormalisableRange<float>*> {
             &a.getGraduations().pitchAxis.getSettings().range, &a.getLevelVisualizer (0).pitchAxis })
    {
        // The graduations and the level visualizer must share the same pitch axis.
        EXPECT_NEAR (range->start, floorPitch, 2e-3f);
        EXPECT_NEAR (range->end, floorPitch, 2e-3f);
    }
    for (const auto* range : std::initializer_list<const juce::NormalisableRange<float>*> {
             &a.getGraduations().spreadAxis.getSettings().range, &a.getLevelVisualizer (0).spreadAxis })
    {
        // Own spread spans -1..1, so adding a global spread of 0.3 gives -0.7..1.3 on both axes.
        EXPECT_NEAR (range->start, -0.7f, 1e-6f);
        EXPECT_NEAR (range->end, 1.3f, 1e-6f);
    }
    // The generator sounds at minus infinity: off the axis, so no glow.
    EXPECT_FALSE (a.getLevelVisualizer (0).currentGlow().has_value());

    h.set ("ratio", 1.0f);
    h.publish();
    // Back at ratio 1 the generator sounds on the axis again and glows.
    EXPECT_TRUE (a.getLevelVisualizer (0).currentGlow().has_value());
}

TEST (GenEditorWithPointer, QuantizeRoundsEveryPitchInOneStep)
{
    // A listener of one pitch: its gestures and its writes.
    struct Watch : juce::AudioProcessorParameter::Listener
    {
        // Each write and each gesture start or end is counted per pitch parameter.
        void parameterValueChanged (int, float) override { ++writes; }
        void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends) += 1; }
        int writes = 0, begins = 0, ends = 0;
    };

    struct Case
    {
        float pitch, expected;
    };
    // 60.5 rounds up to 61 and 24.4 down to 24; whole pitches stay as they are.
    const std::vector<Case> cases { { 60.5f, 61.0f }, { 24.4f, 24.0f }, { 61.0f, 61.0f }, { 60.0f, 60.0f } };

    GenEditorHost h;
    // The ratio plays no part: a generator at 60 stays there although it sounds 7.02 semitones up.
    h.set ("ratio", 1.5f);
    for (size_t i = 0; i < cases.size(); ++i)
        h.set ("freq_" + juce::String (i), cases[i].pitch);
    h.document().flushParameterValues();
    // A fresh transaction makes the quantize click land in its own undo step.
    h.globals.undoManager.beginNewTransaction();

    std::vector<Watch> watches (cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        h.param ("freq_" + juce::String (i)).addListener (&watches[i]);

    h.click (h.area().getQuantizeButton());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (cases[i].pitch);
        h.param ("freq_" + juce::String (i)).removeListener (&watches[i]);
        EXPECT_NEAR (h.plain ("freq_" + juce::String (i)), cases[i].expected, 1e-3f);
        EXPECT_EQ (watches[i].begins, 1);
        EXPECT_EQ (watches[i].ends, 1);
        // Every pitch gets one gesture start and end, moved or not, but a write only when its
        // value changes.
        EXPECT_EQ (watches[i].writes, cases[i].pitch == cases[i].expected ? 0 : 1);
    }
    EXPECT_FLOAT_EQ (h.plain ("ratio"), 1.5f);
    EXPECT_EQ (h.undoNames()[0], "quantize all pitches");

    // One undo restores every rounded pitch at once.
    h.globals.undoManager.undo();
    EXPECT_NEAR (h.plain ("freq_0"), 60.5f, 1e-3f);
    EXPECT_NEAR (h.plain ("freq_1"), 24.4f, 1e-3f);
}

TEST (GenEditor, LevelGlowByValue)
{
    const juce::NormalisableRange<float> pitchAxis (24.0f, 132.0f);
    const auto spreadAxis = effectiveSpreadRange (0.0f);
    constexpr float width = 300.0f, height = 200.0f;

    struct Case
    {
        const char* name;
        GlowValues values;
        float length; // negative: no glow
    };
    // Pitch 78 at ratio 1, spread 0.5: the centre is at (0.5 W, 0.25 H).
    const auto at = [] (float gain, float globalGain, float level) {
        // Fields in the order the cases fill them: ratio, pitch, gain, own spread, global gain,
        // global spread, follower level.
        return GlowValues { 1.0f, 78.0f, gain, 0.5f, globalGain, 0.0f, level };
    };
    for (const auto& c : {
             // Bar length is half the height scaled by 1 + dB / 60 over the summed gain, global
             // gain and follower level, held within 0..1.4: -12 dB gives 0.8, -30 dB 0.5, +24 dB
             // 1.4, +40 dB stays at 1.4, and -60 dB or lower gives 0.
             Case { "0 dB", at (0.0f, 0.0f, 1.0f), 0.5f * height },
             Case { "-12 dB", at (-12.0f, 0.0f, 1.0f), 0.5f * height * (1.0f - 12.0f / 60.0f) },
             Case { "-30 dB by the follower", at (0.0f, 0.0f, std::pow (10.0f, -1.5f)), 0.5f * height * 0.5f },
             Case { "+12 dB", at (0.0f, 12.0f, 1.0f), 0.5f * height * 1.2f },
             Case { "+24 dB", at (0.0f, 12.0f, std::pow (10.0f, 0.6f)), 0.5f * height * 1.4f },
             Case { "+40 dB", at (0.0f, 12.0f, 25.0f), 0.5f * height * 1.4f },
             Case { "-60 dB", at (-60.0f, 0.0f, 1.0f), 0.0f },
             Case { "-120 dB", at (-120.0f, 0.0f, 1.0f), 0.0f },
             Case { "silent follower", at (0.0f, 0.0f, 1.9e-6f), 0.0f },
             Case { "switched off", { minusInfinity, minusInfinity, minusInfinity, minusInfinity, minusInfinity,
                                      minusInfinity, 0.0f },
                    -1.0f },
             Case { "above the axis", { 2.0f, 125.0f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f }, -1.0f },
             Case { "below the axis", { 0.5f, 30.0f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f }, -1.0f },
             Case { "ratio 0", { 0.0f, 78.0f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f }, -1.0f },
         })
    {
        SCOPED_TRACE (c.name);
        const auto glow = levelGlow (c.values, pitchAxis, spreadAxis, width, height);
        ASSERT_EQ (glow.has_value(), c.length >= 0.0f);
        if (! glow.has_value())
            continue;
        EXPECT_NEAR (glow->centre.x, 150.0f, 1e-3f);
        EXPECT_NEAR (glow->centre.y, 50.0f, 1e-3f);
        // The bar is 4 pixels wide around the centre's x (148..152) and centred vertically on the
        // centre's y.
        expectNear (glow->bar, { 148.0f, 50.0f - 0.5f * c.length, 4.0f, c.length });
    }

    // Effective spread and sounding pitch: spread 0.4 + global 0.8 clamps to 1 (the top), ratio 2
    // puts pitch 66 at 78; the axes clamp a position past their ends.
    const auto glow = levelGlow ({ 2.0f, 66.0f, 0.0f, 0.4f, 0.0f, 0.8f, 1.0f }, pitchAxis, effectiveSpreadRange (0.8f),
                                 width, height);
    ASSERT_TRUE (glow.has_value());
    EXPECT_NEAR (glow->centre.x, 150.0f, 1e-2f);
    // The effective spread clamps to 1; on the axis -0.2..1.8 that is (1 + 0.2) / 2 = 0.6 of the
    // way up, so y = 200 × 0.4 = 80.
    EXPECT_NEAR (glow->centre.y, height * (1.0f - (1.0f - (-0.2f)) / 2.0f), 1e-3f);
}

TEST (GenEditor, LevelGlowPixels)
{
    // A 4-channel unit; generator 0 at 78 (the middle of the axis), spread 0.5, its gain as given.
    struct Case
    {
        float gain;
        bool bar;
    };
    for (const auto& c : { Case { -12.0f, true }, Case { -120.0f, false } })
    {
        SCOPED_TRACE (c.gain);
        GenEditorHost h (360, 600, 4);
        h.set ("freq_0", 78.0f);
        h.set ("spread_0", 0.5f);
        h.set ("global_spread", 0.0f);
        h.set ("gain_0", c.gain);
        h.publish();

        auto& level = h.area().getLevelVisualizer (0);
        // Reads what generator 0 published during the run, not the parameters directly.
        const auto glowValuesRead = glowValues (h.proc().getGenerator (0));
        EXPECT_FLOAT_EQ (glowValuesRead.pitch, 78.0f);
        EXPECT_FLOAT_EQ (glowValuesRead.gain, c.gain);
        EXPECT_FLOAT_EQ (glowValuesRead.level, 1.0f); // not following: the follower's gain is 1

        const auto glow = level.currentGlow();
        ASSERT_TRUE (glow.has_value());
        const auto height = (float) level.getHeight();
        // At -12 dB the bar is 0.8 of half the height; at -120 dB the glow still exists, with a
        // bar of zero length.
        EXPECT_NEAR (glow->bar.getHeight(), c.bar ? 0.5f * height * 0.8f : 0.0f, 1e-3f);

        const auto image = level.createComponentSnapshot (level.getLocalBounds(), false, 1.0f);
        const auto centre = glow->centre.toInt();
        // The dot in the generator's colour, in every case.
        const auto dot = image.getPixelAt (centre.x, centre.y);
        EXPECT_GT (dot.getAlpha(), 200);
        EXPECT_NEAR (dot.getHue(), level.colour.getHue(), 0.02f);
        // The bar: glowing a quarter of its length away from the centre, nothing past its end.
        const auto quarter = (int) (0.25f * 0.5f * height * 0.8f);
        const auto inBar = image.getPixelAt (centre.x, centre.y - quarter);
        EXPECT_EQ (inBar.getAlpha() > 0, c.bar);
        // Half the bar is 0.2 of the height at -12 dB, so 0.25 of the height plus 4 lies past its
        // end.
        EXPECT_EQ (image.getPixelAt (centre.x, centre.y - (int) (0.25f * height) - 4).getAlpha(), 0);
        // Four pixels right of the centre lies outside the 4-pixel-wide bar, and the dot does not
        // reach it.
        EXPECT_EQ (image.getPixelAt (centre.x + 4, centre.y).getAlpha(), 0);
    }
}

TEST (GenEditor, EachGeneratorIsColouredByItsOwnEffectiveSpread)
{
    GenEditorHost h (360, 600, 4);
    h.set ("active_1", 1.0f);
    h.set ("active_2", 1.0f);
    h.set ("global_spread", 0.5f);
    // Effective spread is own plus global, clamped to 1: -0.3 + 0.5 = 0.2, 0.2 + 0.5 = 0.7, and
    // 0.9 + 0.5 = 1.4 becomes 1.
    const std::vector<std::pair<float, float>> spreads { { -0.3f, 0.2f }, { 0.2f, 0.7f }, { 0.9f, 1.0f } }; // own, effective
    for (size_t i = 0; i < spreads.size(); ++i)
        h.set ("spread_" + juce::String (i), spreads[i].first);
    h.publish();

    auto& a = h.area();
    const ChannelInfos infos (4);
    for (int i = 0; i < 3; ++i)
    {
        // blendedColour takes the generator's rank among the active ones, the number active and
        // its effective spread.
        const auto expected = infos.blendedColour (i, 3, spreads[(size_t) i].second);
        EXPECT_EQ (a.getCursors()[i]->getSettings().colour, expected) << i;
        EXPECT_EQ (a.getLevelVisualizer (i).colour, expected) << i;
    }

    // One generator off: the others close up; a new own spread re-colours at once.
    h.set ("active_1", 0.0f);
    h.set ("spread_2", -0.4f);
    h.publish();
    EXPECT_EQ (a.getCursors()[0]->getSettings().colour, infos.blendedColour (0, 2, 0.2f));
    // With generator 1 off, generator 2 becomes rank 1 of 2, and its new spread gives -0.4 + 0.5 =
    // 0.1.
    EXPECT_EQ (a.getCursors()[2]->getSettings().colour, infos.blendedColour (1, 2, 0.1f));
    EXPECT_EQ (a.getLevelVisualizer (2).colour, infos.blendedColour (1, 2, 0.1f));
}

TEST (GenEditor, WaveshapeRendersTheMixWithTheEnginesKernels)
{
    SharedParameters values;
    values.reactivity = 0.5f;
    const auto p = waveshapeParameters (values);
    // The low fixed pitch at a rate of 80.
    EXPECT_NEAR (p.frequency, 0.009033067f, 1e-8f);
    // The reactivity is divided into 0.0125, so 0.5 gives 0.025.
    EXPECT_FLOAT_EQ (p.reactivity, 0.0125f / 0.5f);
    // Generator and global gains and the ratio take no part.
    auto loud = values;
    loud.gain = -60.0f;
    loud.globalGain = 12.0f;
    loud.ratio = 4.0f;
    loud.pitch = 100.0f;
    // Only the waveform gains and timbres shape the picture, so these four changes must leave both
    // lists equal.
    EXPECT_EQ (waveshapeParameters (loud).gains, p.gains);
    EXPECT_EQ (waveshapeParameters (loud).timbres, p.timbres);

    // The sine alone at 0 dB: one period every 80 samples on the first pass, each pass starting a
    // twenty-fifth of a turn further on and a little faster.
    values.waveformGains = { 0.0f, -120.0f, -120.0f, -120.0f };
    const auto sine = waveshapeParameters (values);
    std::vector<float> buffer (300);
    for (int pass = 0; pass < numWaveshapePasses; ++pass)
    {
        SCOPED_TRACE (pass);
        renderWaveshapePass (sine, pass, 1234u, buffer.data(), (int) buffer.size());
        const auto f = 0.0125f + 0.0005f * (float) pass;
        for (const int i : { 0, 17, 63, 64, 150, 299 })
        {
            // E.g. pass 0, sample 0: 1 / 25 + 0.0125 × 1 = 0.0525 turns; on pass 2 the step is
            // 0.0135 turns per sample.
            const auto turns = (float) (pass + 1) / 25.0f + f * (float) (i + 1);
            EXPECT_NEAR (buffer[(size_t) i], std::sin (juce::MathConstants<float>::twoPi * turns), 2e-3f) << i;
        }
    }
    // Pass 0 is drawn opaque and later passes fainter: 64 on pass 1, 10 on pass 4.
    EXPECT_EQ (waveshapePassAlpha (0), 255);
    EXPECT_EQ (waveshapePassAlpha (1), 64);
    EXPECT_EQ (waveshapePassAlpha (4), 10);

    // Every waveform at -120 dB: nothing sounds, on any pass.
    values.waveformGains = { -120.0f, -120.0f, -120.0f, -120.0f };
    values.morphs = { 1.0f, 1.0f, 1.0f, 1.0f };
    const auto silent = waveshapeParameters (values);
    for (int pass = 0; pass < numWaveshapePasses; ++pass)
    {
        // The buffer is filled with 1 first, so any unwritten sample would still read 1
        // afterwards.
        buffer.assign (buffer.size(), 1.0f);
        renderWaveshapePass (silent, pass, 99u, buffer.data(), 200);
        for (size_t i = 0; i < 200; ++i)
            ASSERT_EQ (buffer[i], 0.0f) << pass << " " << i;
        EXPECT_EQ (buffer[200], 1.0f); // no sample written past the count
    }

    // The noise at full timbre renders through the kernel's own resonance and stays finite.
    values.waveformGains = { -120.0f, -120.0f, -120.0f, 0.0f };
    const auto noise = waveshapeParameters (values);
    renderWaveshapePass (noise, 0, 7u, buffer.data(), (int) buffer.size());
    float peak = 0.0f;
    for (const auto s : buffer)
    {
        ASSERT_TRUE (std::isfinite (s));
        peak = std::max (peak, std::abs (s));
    }
    EXPECT_GT (peak, 0.01f);
}

TEST (GenEditor, WaveshapePicture)
{
    struct Case
    {
        const char* name;
        float sineGain;
        bool flat;
    };
    for (const auto& c : { Case { "all waveforms at -120 dB", -120.0f, true }, Case { "the sine", 0.0f, false } })
    {
        SCOPED_TRACE (c.name);
        // A tall editor, so the picture is over 200 pixels high.
        GenEditorHost h (600, 1000);
        h.set ("gain_sine", c.sineGain);
        h.publish();
        auto& view = h.ed().waveshape;
        const auto image = view.createComponentSnapshot (view.getLocalBounds(), false, 1.0f);
        const auto w = image.getWidth(), hh = image.getHeight();
        ASSERT_GT (hh, 200);

        // Lines at mid-height, faded out at both ends; nothing else when all is silent.
        const auto alphaAt = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha(); };
        int midRow = 0, elsewhere = 0;
        // Only the middle 80% of the columns is checked, skipping the faded ends.
        for (int x = w / 10; x < w * 9 / 10; ++x)
        {
            // A line may fall on either row around the middle, so either row counts for that
            // column.
            midRow += alphaAt (x, hh / 2) > 100 || alphaAt (x, hh / 2 - 1) > 100 ? 1 : 0;
            for (int y = 0; y < hh; ++y)
                elsewhere += std::abs (y - hh / 2) > 2 && alphaAt (x, y) > 0 ? 1 : 0;
        }
        if (c.flat)
        {
            // When all is silent, every checked column has the mid line and nothing else lies away
            // from it.
            EXPECT_EQ (midRow, w * 9 / 10 - w / 10);
            EXPECT_EQ (elsewhere, 0);
        }
        else
        {
            // The sine reaches 0.15 of the height above and below the middle within a period.
            EXPECT_GT (elsewhere, w);
            const auto swing = (int) std::lround (0.15f * (float) hh);
            for (const auto peakY : { hh / 2 - swing, hh / 2 + swing })
            {
                int near = 0;
                // With one sample per column and 80 samples per period on the first pass, 80
                // columns from the middle hold a full period and so reach both peaks.
                for (int x = w / 2; x < w / 2 + 80; ++x)
                    for (int y = peakY - 1; y <= peakY + 1; ++y)
                        near += alphaAt (x, y) > 0 ? 1 : 0;
                EXPECT_GT (near, 0) << peakY;
            }
        }
        // The end columns stay transparent even at mid-height, where the faded line would
        // otherwise be.
        EXPECT_EQ (alphaAt (0, hh / 2), 0);
        EXPECT_EQ (alphaAt (w - 1, hh / 2), 0);
    }
}

} // namespace
} // namespace tep::gen
