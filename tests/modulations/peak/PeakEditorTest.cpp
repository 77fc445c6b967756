/*
 * Tests the Peak source's editor: building it on a peak processor, the preview's time frame, and
 * the curve, ghost and marks that computePreview returns and their drawing. It also covers the
 * layout across sizes, the space bar as a momentary trigger and a drag's undo step. Editor tests
 * set parameters through the host and call deliver so the area's listener applies them. Preview
 * calls computePreviewFrame and computePreview directly with a seed, so a chance draw can be
 * reproduced. The ghost curve carries the contour even where a failed draw leaves the main curve
 * flat.
 */
#include <gtest/gtest.h>

#include "engine/AppKeyListener.h"
#include "modulations/SourceEditorHost.h"
#include "modulations/SourceEditorKit.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/peak/PeakDescription.h"
#include "modulations/peak/PeakEditor.h"
#include "modulations/peak/PeakProcessor.h"
#include "resources/Resources.h"
#include "support/DesktopMouse.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tep::peak
{
namespace
{

using Host = test::SourceEditorHost<Editor>;

void deliver (Editor& editor)
{
    // Applies queued parameter changes before the waveform is read; the Peak area has a single
    // listener to flush.
    editor.area.listener.flush();
}

// The output a preview's y position stands for: y = 4 + (H - 8) x (0.75 - 0.5 o).
float outputAt (float y, float height)
{
    // Inverse of the mapping above. For H = 400, output 0 sits at y = 4 + 392 x 0.75 = 298 and
    // output 1 at 102.
    return (0.75f - (y - 4.0f) / (height - 8.0f)) * 2.0f;
}

// A preview of 800 columns, 400 high, with its outputs.
struct Preview
{
    // computePreview needs the frame, which works because frame is declared, and so initialized,
    // before curve and ghost. The marks are filled in afterwards.
    Preview (const ParameterValues& values, uint32_t seed)
        : frame (computePreviewFrame (values)), curve (800), ghost (800)
    {
        marks = computePreview (values, frame, seed, height, curve, ghost);
    }

    float output (size_t column) const { return outputAt (curve[column], height); }
    float ghostOutput (size_t column) const { return outputAt (ghost[column], height); }
    // True when every column equals the first, as after a failed chance draw.
    bool flat() const { return std::all_of (curve.begin(), curve.end(), [this] (float y) { return y == curve[0]; }); }

    static constexpr float height = 400.0f;
    PreviewFrame frame;
    std::vector<float> curve, ghost;
    PreviewMarks marks;
};

TEST (PeakEditor, FactoryBuildsTheEditorOnAPeakProcessorOnly)
{
    Host host (description, 180, 150);
    ASSERT_NE (host.editor, nullptr);
    auto& e = *host.editor;
    EXPECT_EQ (&e.processor, &host.fixture.processor<Processor>());
    test::expectChildren (e, { &e.area, &e.slant, &e.time, &e.trigger, &e.amplitude, &e.delay, &e.repeats, &e.ease,
                               &e.hold, &e.chance, &e.infiniteRepeat });
    // The waveform in front of its scales.
    EXPECT_EQ (e.area.getIndexOfChildComponent (&e.area.waveform), 1);

    EXPECT_EQ (e.slant.getLabel().getText(), "Slant");
    EXPECT_EQ (e.time.getLabel().getText(), "Time");
    EXPECT_EQ (e.ease.getLabel().getText(), "Ease");
    EXPECT_EQ (e.amplitude.getSettings().vertical, 1);
    EXPECT_NE (e.trigger.getSettings().momentary, 0);
    for (auto* button : { &e.trigger, &e.hold, &e.infiniteRepeat })
        EXPECT_NEAR (button->getAlpha(), 0.7f, 0.01f);
    // Each switch and the Chance slider are bound to the matching fixture parameter, compared by
    // address.
    EXPECT_EQ (e.trigger.getFloatParameter(), &host.fixture.parameter (ids::trigger));
    EXPECT_EQ (e.hold.getFloatParameter(), &host.fixture.parameter (ids::hold));
    EXPECT_EQ (e.infiniteRepeat.getFloatParameter(), &host.fixture.parameter (ids::infRepeat));
    EXPECT_EQ (e.chance.getContent().getFloatParameter(), &host.fixture.parameter (ids::chance));

    // Building the peak editor on another source's processor must fail the cast to the peak
    // processor.
    test::expectBadCast (description, agitation::description);
}

TEST (PeakEditor, TimeFrameFollowsTimeDelayAmplitudeAndHold)
{
    struct Case
    {
        float time, delay, amplitude;
        bool hold;
        float leadTime, timeSpan, holdTime;
    };
    // The lead time is sqrt(v) + 0.75 and the span is v + 2 x lead. Hold adds 1.1 s of hold time
    // without changing either, and v = 0 leaves a lead of 0.75 and a span of 1.5.
    const std::vector<Case> cases {
        // v = 1: lead sqrt(1) + 0.75, span v + 2 x lead.
        { 1.0f, 0.0f, 1.0f, false, 1.75f, 4.5f, 0.0f },
        { 1.0f, 0.0f, 1.0f, true, 1.75f, 4.5f, 1.1f },
        // v = 2 x 1.1 + 0.5 x 2 = 3.2.
        { 2.0f, 2.0f, 0.5f, true, std::sqrt (3.2f) + 0.75f, 3.2f + 2.0f * (std::sqrt (3.2f) + 0.75f), 1.1f },
        { 0.0f, 0.0f, 1.0f, false, 0.75f, 1.5f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.time) + " " + juce::String (c.delay) + " " + juce::String (c.amplitude));
        Host host (description, 180, 150);
        host.set (ids::amplitude, c.amplitude);
        host.set (ids::time, c.time);
        host.set (ids::delay, c.delay);
        host.set (ids::hold, c.hold ? 1.0f : 0.0f);
        // Without this flush the waveform would keep the frame from construction.
        deliver (*host.editor);

        const auto& waveform = host.editor->area.waveform;
        EXPECT_NEAR (waveform.leadTime, c.leadTime, 1.0e-4f);
        EXPECT_NEAR (waveform.timeSpan, c.timeSpan, 1.0e-4f);
        EXPECT_NEAR (waveform.holdTime, c.holdTime, 1.0e-4f);
        const auto& range = host.editor->area.graduations.timeAxis.getSettings().range;
        // The time axis runs from -lead to span - lead, so time 0 sits one lead time into the
        // view: -1.75 to 2.75 in the first case.
        EXPECT_NEAR (range.start, -c.leadTime, 1.0e-4f);
        EXPECT_NEAR (range.end, c.timeSpan - c.leadTime, 1.0e-4f);
    }
}

TEST (PeakEditor, PreviewMarksThePressAndHoldsAtTheAmplitudeUntilTheRelease)
{
    ParameterValues values;
    values.amplitude = 0.8f;
    values.hold = true;
    const Preview p (values, 1u);
    // Columns per second of preview time.
    const auto rate = 800.0f / p.frame.timeSpan;

    EXPECT_TRUE (p.marks.showPress);
    EXPECT_TRUE (p.marks.showRelease);
    // The press mark stands one lead time in, converted to columns.
    EXPECT_NEAR (p.marks.pressPosition, p.frame.leadTime * rate, 1.0e-3f);
    EXPECT_GT (p.marks.releasePosition, p.marks.pressPosition + p.frame.holdTime * rate);

    const auto press = (size_t) std::ceil (p.marks.pressPosition);
    const auto release = (size_t) std::ceil (p.marks.releasePosition);
    // Resting before the press; at the amplitude for the hold time before the release; falling
    // after it.
    for (size_t i = 0; i < press; ++i)
        ASSERT_NEAR (p.output (i), 0.0f, 1.0e-4f) << i;
    // The last hold-time's worth of columns before the release stays at 0.8; two columns at its
    // start are left out.
    for (auto i = release - (size_t) (p.frame.holdTime * rate) + 2; i < release; ++i)
        ASSERT_NEAR (p.output (i), 0.8f, 1.0e-3f) << i;
    // Five columns after the release, the output has started to fall.
    EXPECT_LT (p.output (release + 5), 0.79f);
    // Every draw passes at the default chance: the ghost is the curve.
    EXPECT_EQ (p.curve, p.ghost);

    // Without hold, only the press is marked.
    values.hold = false;
    const Preview withoutHold (values, 1u);
    EXPECT_TRUE (withoutHold.marks.showPress);
    EXPECT_FALSE (withoutHold.marks.showRelease);
}

TEST (PeakEditor, InfiniteRepeatWithoutHoldLoopsFromTheLeftEdge)
{
    ParameterValues values;
    values.infiniteRepeat = true;
    const Preview p (values, 1u);
    // With infinite repeat and no hold, neither press nor release is marked.
    EXPECT_FALSE (p.marks.showPress);
    EXPECT_FALSE (p.marks.showRelease);

    // Rising from the first columns, and reaching the top more than once.
    EXPECT_GT (p.output (20), p.output (0));
    int peaks = 0;
    // A peak is counted where the output crosses above 0.99 from below.
    for (size_t i = 1; i + 1 < p.curve.size(); ++i)
        if (p.output (i) > 0.99f && p.output (i - 1) <= 0.99f)
            ++peaks;
    EXPECT_GE (peaks, 2);

    // With hold on the press is marked again.
    values.hold = true;
    EXPECT_TRUE (Preview (values, 1u).marks.showPress);
}

TEST (PeakEditor, GhostShowsTheContourWhereAFailedDrawLeavesTheCurveFlat)
{
    ParameterValues values;
    values.chance = 0.5f;
    int failed = 0, passed = 0;
    // At chance 0.5, the 24 seeds must produce at least one failed draw and one passed draw.
    for (uint32_t k = 1; k <= 24; ++k)
    {
        // Spread over the whole range, as processors' addresses make them.
        const auto seed = k * 2654435761u;
        SCOPED_TRACE (seed);
        const Preview p (values, seed);
        // The same seed gives the same picture.
        const Preview again (values, seed);
        // The seed alone fixes the draw, so a second preview with it gives identical vectors.
        EXPECT_EQ (again.curve, p.curve);
        EXPECT_EQ (again.ghost, p.ghost);

        // The smallest y is the highest point; the ghost reaches output 1 whether or not the draw
        // passed.
        const auto ghostTop = *std::min_element (p.ghost.begin(), p.ghost.end());
        EXPECT_NEAR (outputAt (ghostTop, Preview::height), 1.0f, 0.01f);
        if (p.flat())
            ++failed;
        else
        {
            // A passed draw shows the contour itself, so the curve and the ghost match.
            EXPECT_EQ (p.curve, p.ghost);
            ++passed;
        }
    }
    EXPECT_GT (failed, 0);
    EXPECT_GT (passed, 0);

    // Two editors of one processor draw the same.
    Host host (description, 180, 150);
    host.set (ids::chance, 0.5f);
    deliver (*host.editor);
    // A second editor on the same processor takes its seed from the processor's address, so both
    // draw identical curves.
    Editor second (host.fixture.processor<Processor>());
    // Same bounds as the host's editor, so both waveforms have the same number of columns.
    second.setBounds (0, 0, 180, 150);
    EXPECT_EQ (second.area.waveform.previewSeed, previewSeed (&host.fixture.processor<Processor>()));
    EXPECT_EQ (second.area.waveform.curve, host.editor->area.waveform.curve);
    EXPECT_EQ (second.area.waveform.ghostCurve, host.editor->area.waveform.ghostCurve);
}

TEST (PeakEditor, MarksAreDashedInTheTrackColourAndCurvesWhite)
{
    struct Case
    {
        const char* name;
        bool hold, infiniteRepeat;
        bool pressMark, releaseMark;
    };
    for (const auto& c : { Case { "hold", true, false, true, true }, Case { "plain", false, false, true, false },
                           Case { "loop", false, true, false, false } })
    {
        SCOPED_TRACE (c.name);
        Host host (description, 180, 150);
        host.set (ids::hold, c.hold ? 1.0f : 0.0f);
        host.set (ids::infRepeat, c.infiniteRepeat ? 1.0f : 0.0f);
        deliver (*host.editor);
        auto& waveform = host.editor->area.waveform;
        // 720 wide scaled by 0.25 gives the 180-px editor: four times its resolution.
        EXPECT_EQ (waveform.getWidth(), 720);
        EXPECT_TRUE (waveform.getTransform() == juce::AffineTransform::scale (0.25f));
        const auto image = waveform.createComponentSnapshot (waveform.getLocalBounds(), false, 1.0f);
        const auto track = waveform.findColour (juce::Slider::trackColourId);

        // A mark: track-coloured dashes along its column between 60 units from the top and the bottom.
        const auto markAt = [&] (float position) {
            int on = 0, off = 0;
            const auto x = (int) std::lround (position);
            // 64 rows are skipped at each end of the column.
            for (int y = 64; y < waveform.getHeight() - 64; ++y)
            {
                const auto pixel = image.getPixelAt (x, y);
                if (pixel.getAlpha() == 0)
                    ++off;
                else if (std::abs (pixel.getRed() - track.getRed()) < 8 && std::abs (pixel.getBlue() - track.getBlue()) < 8)
                    ++on;
            }
            // More than 40 dash pixels and more than 20 empty ones mean a dashed line, not a solid
            // or missing one.
            return on > 40 && off > 20;
        };
        EXPECT_EQ (markAt (waveform.pressPosition), c.pressMark);
        EXPECT_EQ (markAt (waveform.releasePosition), c.releaseMark);

        // The contour's resting level on the left is a white line.
        const auto restY = (int) std::lround (waveform.curve[2]);
        EXPECT_EQ (image.getPixelAt (2, restY), juce::Colours::white);
    }
}

TEST (PeakEditor, LayoutFollowsTheSize)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int w, h;
        R trigger, time, slant, ease, delay, repeats, chance, amplitude, hold, infiniteRepeat, area;
        bool labels, icons;
    };
    // Time takes w - 52 px from x 50, and Slant and Ease share that width below it (141 splits
    // into 70 and 71). Amplitude is a 26-px column at the right edge, from x = w - 26.
    const std::vector<Case> cases {
        // The gallery's size.
        { 180, 150, R (7, 117, 36, 29), R (50, 114, 128, 18), R (50, 132, 64, 18), R (114, 132, 64, 18),
          R (8, 96, 56, 16), R (64, 96, 56, 16), R (120, 96, 56, 16), R (154, 0, 26, 96), R (7, 46, 20, 20),
          R (7, 71, 20, 20), R (0, 0, 180, 112), true, true },
        // 193 wide: rows of 71 px.
        { 193, 150, R (7, 117, 36, 29), R (50, 114, 141, 18), R (50, 132, 70, 18), R (120, 132, 71, 18),
          R (8, 96, 61, 16), R (69, 96, 61, 16), R (130, 96, 61, 16), R (167, 0, 26, 96), R (7, 46, 20, 20),
          R (7, 71, 20, 20), R (0, 0, 193, 112), true, true },
        // 162 wide: a row of 152 px hides the icons; sliders of 55 px still leave their labels a
        // track of 24 px or more.
        { 162, 150, R (7, 117, 36, 29), R (50, 114, 110, 18), R (50, 132, 55, 18), R (105, 132, 55, 18),
          R (8, 96, 50, 16), R (58, 96, 50, 16), R (108, 96, 50, 16), R (136, 0, 26, 96), R (7, 46, 20, 20),
          R (7, 71, 20, 20), R (0, 0, 162, 112), true, false },
        // 100 high: no trigger, slant, ease or icon row; the time slider across the bottom.
        { 180, 100, R(), R (0, 82, 180, 18), R(), R(), R(), R(), R(), R (154, 0, 26, 82), R (7, 32, 20, 20),
          R (7, 57, 20, 20), R (0, 0, 180, 80), false, true },
        // 101 high: the band is back; the zone of the switches is too low for them.
        { 180, 101, R (7, 68, 36, 29), R (50, 65, 128, 18), R (50, 83, 64, 18), R (114, 83, 64, 18), R (8, 47, 56, 16),
          R (64, 47, 56, 16), R (120, 47, 56, 16), R (154, 0, 26, 47), R(), R(), R (0, 0, 180, 63), true, true },
        // The switches need a zone higher than 45 px: 109 gives 45, 110 gives 46.
        { 180, 109, R (7, 76, 36, 29), R (50, 73, 128, 18), R (50, 91, 64, 18), R (114, 91, 64, 18), R (8, 55, 56, 16),
          R (64, 55, 56, 16), R (120, 55, 56, 16), R (154, 0, 26, 55), R(), R(), R (0, 0, 180, 71), true, true },
        { 180, 110, R (7, 77, 36, 29), R (50, 74, 128, 18), R (50, 92, 64, 18), R (114, 92, 64, 18), R (8, 56, 56, 16),
          R (64, 56, 56, 16), R (120, 56, 56, 16), R (154, 0, 26, 56), R (7, 6, 20, 20), R (7, 31, 20, 20),
          R (0, 0, 180, 72), true, true },
        // No room at all: nothing shows, the amplitude slider included.
        { 0, 0, R(), R(), R(), R(), R(), R(), R(), R(), R(), R(), R(), false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        // Laid out at the gallery's size first: nothing of that layout may stay behind.
        Host host (description, 180, 150);
        host.resize (c.w, c.h);
        auto& e = *host.editor;
        // Names each component in the failure output.
        const auto expectBounds = [] (const juce::Component& component, R expected, const char* name) {
            SCOPED_TRACE (name);
            test::expectBounds (component, expected);
        };
        expectBounds (e.trigger, c.trigger, "trigger");
        expectBounds (e.time, c.time, "time");
        expectBounds (e.slant, c.slant, "slant");
        expectBounds (e.ease, c.ease, "ease");
        expectBounds (e.delay, c.delay, "delay");
        expectBounds (e.repeats, c.repeats, "repeats");
        expectBounds (e.chance, c.chance, "chance");
        expectBounds (e.amplitude, c.amplitude, "amplitude");
        expectBounds (e.hold, c.hold, "hold");
        expectBounds (e.infiniteRepeat, c.infiniteRepeat, "inf_repeat");
        expectBounds (e.area, c.area, "area");
        // A slider shows with its label or not at all.
        EXPECT_EQ (e.slant.getLabel().isVisible(), c.labels);
        EXPECT_EQ (e.ease.getLabel().isVisible(), c.labels);
        EXPECT_EQ (e.slant.isVisible(), c.labels);
        EXPECT_EQ (e.ease.isVisible(), c.labels);
        // Delay, Repeats and Chance show or hide their icon buttons together.
        for (auto* iconSlider : { &e.delay, &e.repeats, &e.chance })
            EXPECT_EQ (iconSlider->getIconButton().isVisible(), c.icons);
    }
}

TEST (PeakEditor, SpaceBarIsAMomentaryTrigger)
{
    Host host (description, 180, 150);
    auto& e = *host.editor;
    bool spaceDown = false;
    // Key state is read through this injected function, so the test can hold the space bar without
    // a keyboard.
    e.isSpaceDown = [&spaceDown] { return spaceDown; };

    struct KeyCase
    {
        const char* name;
        juce::KeyPress key;
        bool claimed;
    };
    // Only a bare space is claimed; a modifier or any other key passes through.
    const std::vector<KeyCase> keys {
        { "space", juce::KeyPress (juce::KeyPress::spaceKey), true },
        { "shift space", juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' '), false },
        { "ctrl space", juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { "alt space", juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::altModifier, 0), false },
        { "a", juce::KeyPress ('a'), false },
        { "return", juce::KeyPress (juce::KeyPress::returnKey), false },
    };
    for (const auto& k : keys)
    {
        SCOPED_TRACE (k.name);
        EXPECT_EQ (e.keyPressed (k.key), k.claimed);
        // Claiming does nothing else.
        EXPECT_FLOAT_EQ (host.plain (ids::trigger), 0.0f);
    }

    // Held: on, and the state change is claimed; released: off, and not claimed.
    spaceDown = true;
    EXPECT_TRUE (e.keyStateChanged (true));
    EXPECT_TRUE (e.trigger.getToggleState());
    EXPECT_FLOAT_EQ (host.plain (ids::trigger), 1.0f);
    spaceDown = false;
    EXPECT_FALSE (e.keyStateChanged (false));
    EXPECT_FALSE (e.trigger.getToggleState());
    EXPECT_FLOAT_EQ (host.plain (ids::trigger), 0.0f);

    // A key change while the space bar is up also releases a trigger switched on otherwise.
    e.trigger.setToggleState (true, juce::sendNotificationSync);
    ASSERT_FLOAT_EQ (host.plain (ids::trigger), 1.0f);
    // Space is up, so this change turns the trigger off and is not claimed.
    EXPECT_FALSE (e.keyStateChanged (true));
    EXPECT_FLOAT_EQ (host.plain (ids::trigger), 0.0f);

    // Through the application's key listener, only while the program runs.
    EXPECT_FALSE (static_cast<juce::KeyListener&> (e).keyPressed (juce::KeyPress (juce::KeyPress::spaceKey), &e));
    // The running flag is set through a static call, so it is switched back off below to keep it
    // out of other tests.
    AppKeyListener::setApplicationRunning (true);
    EXPECT_TRUE (static_cast<juce::KeyListener&> (e).keyPressed (juce::KeyPress (juce::KeyPress::spaceKey), &e));
    spaceDown = true;
    EXPECT_TRUE (static_cast<juce::KeyListener&> (e).keyStateChanged (true, &e));
    AppKeyListener::setApplicationRunning (false);
    // Switching the flag off leaves the trigger on, as the held space set it.
    EXPECT_FLOAT_EQ (host.plain (ids::trigger), 1.0f);
}

TEST (PeakEditorWithPointer, DraggingTheTimeIsOneUndoStep)
{
    Host host (description, 180, 150);
    host.undo().clearUndoHistory();
    test::DesktopMouse mouse (host.panel);
    // time is a labelled wrapper; its content is the slider itself.
    auto& slider = host.editor->time.getContent();
    const auto before = host.plain (ids::time);

    // The anchor within the slider, plus the slider's offset in the wrapper, plus the wrapper's
    // offset in the editor.
    const auto from = slider.getAnchorPoint() + slider.getPosition() + host.editor->time.getPosition();
    mouse.press (from);
    // Two rightward moves of 20 px each between a single press and release.
    mouse.dragTo (from + juce::Point<int> (20, 0));
    mouse.dragTo (from + juce::Point<int> (40, 0));
    mouse.release();

    // Both moves merge into one step named after the slider.
    EXPECT_EQ (host.steps(), juce::StringArray ("move Time slider"));
    EXPECT_GT (host.plain (ids::time), before);
    // One undo restores the time that was set before the drag.
    host.undo().undo();
    EXPECT_FLOAT_EQ (host.plain (ids::time), before);
}

} // namespace
} // namespace tep::peak
