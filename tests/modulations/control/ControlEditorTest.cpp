/*
 * Tests the Control source's editor. It covers building the editor on a control processor, the
 * preview span and test pulse that follow Smoothing, Delay and Loop, and the waveform drawn at
 * eight times the editor's size with its own simulation. It also covers the dashed input and solid
 * output strokes, the layout at several sizes and a drag's undo step. Parameter changes reach the
 * editor through listeners that deliver flushes, so each test sets values and calls deliver before
 * reading the waveform. Preview calls computePreview directly, outside any editor, and turns the y
 * positions back into values so the pulse can be checked in value units.
 */
#include <gtest/gtest.h>

#include "modulations/SourceEditorHost.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/control/ControlDescription.h"
#include "modulations/control/ControlEditor.h"
#include "modulations/control/ControlProcessor.h"
#include "support/DesktopMouse.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tep::control
{
namespace
{

using Host = test::SourceEditorHost<Editor>;

void deliver (Editor& editor)
{
    // The area and its waveform each queue parameter changes in their own listener; both are
    // flushed so the time span, pulse and curves are current when read.
    editor.area.listener.flush();
    editor.area.waveform.listener.flush();
}

// The value a curve's y position stands for: y = H x (2.9 - v) / 5.8.
float valueAt (float y, float height)
{
    // Inverse of the mapping above. With H = 580, y = 290 gives 0, y = 190 gives 1 and y = 390
    // gives -1.
    return 2.9f - 5.8f * y / height;
}

// A preview of one point per millisecond, its input and output as values.
struct Preview
{
    // The initializers read earlier members, which works because values, timeSpan, pulseLength,
    // points and simulation are declared in that order. With all parameters at 0 the span is 0.19
    // s, giving 190 points and a simulation of ceil(20 x 190) = 3800, the same 20-per-column ratio
    // the editor uses.
    explicit Preview (const PreviewValues& valuesToUse)
        : values (valuesToUse),
          timeSpan (previewTimeSpan (values)),
          pulseLength (previewPulseLength (values)),
          points ((size_t) std::lround (timeSpan * 1000.0f)),
          simulation ((int) std::ceil (20.0f * (float) points))
    {
        std::vector<float> inputY (points), outputY (points);
        // The vectors are sized to the point count before the call, as the editor sizes its curves
        // to its width.
        computePreview (simulation, values, timeSpan, pulseLength, height, inputY, outputY);
        for (size_t i = 0; i < points; ++i)
        {
            input.push_back (valueAt (inputY[i], height));
            output.push_back (valueAt (outputY[i], height));
        }
    }

    // The output at a time, seconds.
    float at (float seconds) const { return output[(size_t) std::lround (seconds * (float) points / timeSpan)]; }

    // valueAt divides the height out, so any height works; 580 makes the y values of 0, 1 and -1
    // whole numbers.
    static constexpr float height = 580.0f;
    PreviewValues values;
    float timeSpan, pulseLength;
    size_t points;
    ControlState simulation;
    std::vector<float> input, output;
};

TEST (ControlEditor, FactoryBuildsTheEditorOnAControlProcessorOnly)
{
    Host host (description, 120, 150);
    ASSERT_NE (host.editor, nullptr);
    EXPECT_EQ (&host.editor->processor, &host.fixture.processor<Processor>());
    // The editor's direct children are the area and the five sliders.
    test::expectChildren (*host.editor, { &host.editor->area, &host.editor->value, &host.editor->delay,
                                          &host.editor->smoothing, &host.editor->slant, &host.editor->loop });

    EXPECT_EQ (host.editor->value.getName(), "Value");
    EXPECT_EQ (host.editor->value.getSettings().vertical, 1);
    // Value is the one slider at full opacity; the four smaller ones below sit at about 0.7.
    EXPECT_FLOAT_EQ (host.editor->value.getAlpha(), 1.0f);
    for (const auto& [slider, label] : { std::pair { &host.editor->delay, "Delay" }, std::pair { &host.editor->smoothing, "Smooth" },
                                         std::pair { &host.editor->slant, "Slant" }, std::pair { &host.editor->loop, "Loop" } })
    {
        EXPECT_EQ (slider->getLabel().getText(), label);
        EXPECT_NEAR (slider->getAlpha(), 0.7f, 0.01f);
    }
    // The graduations lie over the waveform.
    EXPECT_EQ (host.editor->area.getIndexOfChildComponent (&host.editor->area.graduations), 1);

    // Building the control editor on another source's processor must fail the cast to the control
    // processor.
    test::expectBadCast (description, agitation::description);
}

TEST (ControlEditor, TimeSpanAndPulseFollowSmoothingDelayAndLoop)
{
    struct Case
    {
        float smooth, delay, loop;
        float timeSpan, pulseLength;
    };
    // In the expected values, each second of smoothing adds 0.15 s to the pulse and each second of
    // delay adds 0.1 s. For example, smoothing 2 and delay 3 give 0.05 + 0.3 + 0.3 = 0.65 s. The
    // bare span of 0.19 s is three 0.05-s pulse parts plus 0.04 s of rest.
    const std::vector<Case> cases {
        { 0.0f, 0.0f, 0.0f, 0.19f, 0.05f },
        { 1.0f, 0.0f, 0.0f, 1.1885f, 0.2f },
        { 0.0f, 1.0f, 1.0f, 5.185f, 0.15f },
        { 2.0f, 3.0f, 0.5f, 0.19f + 5.985f + 1.997f + 1.5f, 0.05f + 0.3f + 0.3f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.smooth) + " " + juce::String (c.delay) + " " + juce::String (c.loop));
        Host host (description, 120, 150);
        host.set (ids::smooth, c.smooth);
        host.set (ids::delay, c.delay);
        host.set (ids::loop, c.loop);
        // Without this flush the waveform would still hold the values from construction.
        deliver (*host.editor);

        const auto& waveform = host.editor->area.waveform;
        EXPECT_NEAR (waveform.timeSpan, c.timeSpan, 1.0e-4f);
        EXPECT_NEAR (waveform.pulseLength, c.pulseLength, 1.0e-5f);
        const auto& range = host.editor->area.graduations.timeAxis.getSettings().range;
        // The time axis starts just past zero, at 0.08 % of the span: 0.000152 s for a 0.19 s
        // span.
        EXPECT_NEAR (range.start, c.timeSpan * 0.0008f, 1.0e-6f);
        EXPECT_NEAR (range.end, c.timeSpan, 1.0e-4f);
    }
}

TEST (ControlEditor, PreviewRunsTheTestPulseThroughTheControlChain)
{
    {
        SCOPED_TRACE ("all 0: the output is the input");
        const Preview p ({});
        // 0.19 s at one point per millisecond.
        ASSERT_EQ (p.points, 190u);
        for (size_t i = 0; i < p.points; ++i)
        {
            // The test pulse in 50-ms parts: rest, +1, -1, then rest until 190 ms. With nothing
            // set, the output matches it point for point.
            const auto expected = i < 50 ? 0.0f : (i < 100 ? 1.0f : (i < 150 ? -1.0f : 0.0f));
            EXPECT_NEAR (p.input[i], expected, 1.0e-4f) << i;
            EXPECT_NEAR (p.output[i], expected, 1.0e-4f) << i;
        }
    }
    {
        SCOPED_TRACE ("smoothing 1 s: two stages follow slowly and stay inside the pulse's range");
        const Preview p ({ 1.0f, 0.0f, 0.0f, 0.0f });
        EXPECT_NEAR (p.pulseLength, 0.2f, 1.0e-6f);
        // 0.399 s is just before the -1 part starts at 2 x 0.2 = 0.4 s, so this reads how far the
        // rise got within one pulse length.
        const auto endOfRise = p.at (0.399f);
        EXPECT_GT (endOfRise, 0.3f);
        EXPECT_LT (endOfRise, 0.9f);
        for (size_t i = 1; i < p.points; ++i)
        {
            EXPECT_LE (std::abs (p.output[i]), 1.0f);
            // Every step staying under 0.02 shows there is no jump anywhere, the fall from +1 to
            // -1 included.
            EXPECT_LT (std::abs (p.output[i] - p.output[i - 1]), 0.02f) << i;
        }
    }
    {
        SCOPED_TRACE ("delay 1 s with loop 100 %: the pulse returns every second, unattenuated");
        const Preview p ({ 0.0f, 1.0f, 1.0f, 0.0f });
        // 0.05 s plus 0.1 s for one second of delay.
        ASSERT_NEAR (p.pulseLength, 0.15f, 1.0e-6f);
        // Before the first delay has passed, nothing.
        EXPECT_NEAR (p.at (0.2f), 0.0f, 1.0e-4f);
        EXPECT_NEAR (p.at (0.5f), 0.0f, 1.0e-4f);
        for (int repeat = 1; repeat <= 4; ++repeat)
        {
            SCOPED_TRACE (repeat);
            const auto start = (float) repeat;
            // With a 0.15 s pulse, +1 spans 0.15 to 0.3 s and -1 spans 0.3 to 0.45 s. Each whole
            // second of delay moves their middles to repeat + 0.225 and repeat + 0.375, at full
            // height because the loop is 100 %.
            EXPECT_NEAR (p.at (start + 0.225f), 1.0f, 1.0e-3f);
            EXPECT_NEAR (p.at (start + 0.375f), -1.0f, 1.0e-3f);
            EXPECT_NEAR (p.at (start + 0.7f), 0.0f, 1.0e-3f);
        }
    }
    {
        SCOPED_TRACE ("slant -100 %: rises at once, falls with twice the smoothing time");
        const Preview p ({ 0.5f, 0.0f, 0.0f, -1.0f });
        // The +1 part begins one pulse length in. Here that is index 125, for a 0.125 s pulse
        // (0.05 + 0.15 x 0.5), and slant -100 % reaches 1 there at once.
        const auto rise = (size_t) std::lround (p.pulseLength * 1000.0f);
        EXPECT_NEAR (p.output[rise], 1.0f, 1.0e-4f);
        // Index 251 is one point into the -1 part, which begins at 250; the slow fall keeps the
        // output above -0.5 there.
        EXPECT_GT (p.output[2 * rise + 1], -0.5f);
    }
    {
        SCOPED_TRACE ("slant +100 %: rises slowly, falls at once");
        const Preview p ({ 0.5f, 0.0f, 0.0f, 1.0f });
        const auto rise = (size_t) std::lround (p.pulseLength * 1000.0f);
        // One point after the rise starts, the output is still under 0.5. At index 250, the start
        // of the -1 part, the fall is already complete.
        EXPECT_LT (p.output[rise + 1], 0.5f);
        EXPECT_NEAR (p.output[2 * rise], -1.0f, 1.0e-4f);
    }
}

TEST (ControlEditor, WaveformComputesAtEightTimesTheResolutionWithItsOwnSimulation)
{
    Host host (description, 120, 150);
    auto& waveform = host.editor->area.waveform;
    // 960 x 1200 scaled by 0.125 gives the 120 x 150 editor: eight times its resolution on each
    // axis.
    EXPECT_EQ (waveform.getWidth(), 960);
    EXPECT_EQ (waveform.getHeight(), 1200);
    EXPECT_TRUE (waveform.getTransform() == juce::AffineTransform::scale (0.125f));
    ASSERT_NE (waveform.simulation, nullptr);
    // 20 slots per column plus 2, the same layout as the processor's ring: 19202.
    EXPECT_EQ (waveform.simulation->ring.size(), 20 * 960 + 2);
    ASSERT_EQ (waveform.inputCurve.size(), 960u);

    // The editor's curves are the preview of its settings.
    host.set (ids::smooth, 0.3f);
    host.set (ids::skew, 0.5f);
    deliver (*host.editor);
    const PreviewValues values { 0.3f, 0.0f, 0.0f, 0.5f };
    ControlState simulation (20 * 960);
    std::vector<float> input (960), output (960);
    // Same call, height and width as the editor's, so the input curve must match exactly; the
    // output is compared within 0.001.
    computePreview (simulation, values, previewTimeSpan (values), previewPulseLength (values), 1200.0f, input, output);
    EXPECT_EQ (waveform.inputCurve, input);
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR (waveform.outputCurve[i], output[i], 1.0e-3f) << i;

    // "Value" does not alter the preview: the test movement replaces it.
    const auto before = waveform.outputCurve;
    host.set (ids::amp, 0.8f);
    deliver (*host.editor);
    EXPECT_EQ (waveform.outputCurve, before);
}

TEST (ControlEditor, InputIsDashedAndFaintOutputSolid)
{
    Host host (description, 120, 150);
    // A one-second delay keeps the output at rest through the first pulse, so the input and output
    // strokes lie apart.
    host.set (ids::delay, 1.0f);
    deliver (*host.editor);
    auto& waveform = host.editor->area.waveform;
    const auto image = waveform.createComponentSnapshot (waveform.getLocalBounds(), false, 1.0f);

    // The input's +1 part, early in the preview: a dashed line at a quarter opacity.
    const auto pulseStart = (int) std::ceil (waveform.pulseLength / waveform.timeSpan * 960.0f);
    // The +1 part lies between one and two pulse lengths into the span, converted to columns of
    // the 960-wide image. The loop skips 8 columns at each end to stay off the part's edges.
    const auto pulseEnd = (int) (2.0f * waveform.pulseLength / waveform.timeSpan * 960.0f);
    // The row of value 1 at height 1200: 1200 x 1.9 / 5.8 is about 393.1, rounded to 393.
    const auto inputRow = (int) std::lround (1200.0f * 1.9f / 5.8f);
    int dashed = 0, gaps = 0;
    for (int x = pulseStart + 8; x < pulseEnd - 8; ++x)
    {
        const auto alpha = image.getPixelAt (x, inputRow).getAlpha();
        // A quarter of 255 is about 64; the bound of 66 leaves a little room above it.
        EXPECT_LE (alpha, 66);
        if (alpha > 60)
            ++dashed;
        else if (alpha == 0)
            ++gaps;
    }
    // More than 8 columns on each side shows the line alternates between dashes and gaps, rather
    // than being faint-solid or absent.
    EXPECT_GT (dashed, 8);
    EXPECT_GT (gaps, 8);

    // The output stays at 0 meanwhile: a solid line across the middle.
    EXPECT_EQ (test::rowAlpha (image, 600, pulseStart + 8, pulseEnd - 8), 255);
    for (int x = pulseStart + 8; x < pulseEnd - 8; ++x)
        ASSERT_EQ (image.getPixelAt (x, 600).getAlpha(), 255) << x;
}

TEST (ControlEditor, LayoutFollowsTheSize)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int w, h;
        R value, smoothing, slant, delay, loop;
        bool labels;
    };
    // The small sliders take the width to the right of the value slider (120 - 36 = 84 px). Two
    // sit at the top, at y 0 and 18, and two sit 50 and 32 px above the bottom.
    const std::vector<Case> cases {
        // The gallery's size: 84 px sliders leave their 41-px labels a track of 24 px or more.
        { 120, 150, R (0, 0, 36, 150), R (36, 0, 84, 18), R (36, 18, 84, 18), R (36, 100, 84, 18), R (36, 118, 84, 18), true },
        { 122, 150, R (0, 0, 36, 150), R (36, 0, 86, 18), R (36, 18, 86, 18), R (36, 100, 86, 18), R (36, 118, 86, 18), true },
        { 81, 200, R (0, 0, 36, 200), R (36, 0, 45, 18), R (36, 18, 45, 18), R (36, 150, 45, 18), R (36, 168, 45, 18), false },
        // Narrower than 81: a value slider of at most 25 px.
        { 80, 150, R (0, 0, 25, 150), R (25, 0, 55, 18), R (25, 18, 55, 18), R (25, 100, 55, 18), R (25, 118, 55, 18), false },
        { 20, 150, R (0, 0, 20, 150), R(), R(), R(), R(), false },
        // Lower than 101: the small sliders are empty.
        { 120, 100, R (0, 0, 36, 100), R(), R(), R(), R(), false },
        { 120, 101, R (0, 0, 36, 101), R (36, 0, 84, 18), R (36, 18, 84, 18), R (36, 51, 84, 18), R (36, 69, 84, 18), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        Host host (description, c.w, c.h);
        auto& e = *host.editor;
        EXPECT_EQ (e.area.getBounds(), R (0, 0, c.w, c.h));
        EXPECT_EQ (e.value.getBounds(), c.value);
        for (const auto& [slider, expected] : { std::pair { &e.smoothing, c.smoothing }, std::pair { &e.slant, c.slant },
                                                std::pair { &e.delay, c.delay }, std::pair { &e.loop, c.loop } })
        {
            test::expectBounds (*slider, expected);
            // A slider shows with its label or not at all.
            EXPECT_EQ (slider->getLabel().isVisible(), c.labels);
            EXPECT_EQ (slider->isVisible(), c.labels);
            // With a label, the slider's content starts after the 41-px label; without one, it
            // starts at 0.
            EXPECT_EQ (slider->getContent().getX(), c.labels ? 41 : 0);
        }
    }
}

TEST (ControlEditorWithPointer, DraggingTheValueIsOneUndoStep)
{
    Host host (description, 120, 150);
    // Cleared so that the only recorded step is the drag's.
    host.undo().clearUndoHistory();
    test::DesktopMouse mouse (host.panel);
    auto& value = host.editor->value;

    // The anchor is in the slider's own coordinates; adding the slider's position gives the press
    // point in the editor.
    const auto from = value.getAnchorPoint() + value.getPosition();
    mouse.press (from);
    // Two upward moves of 20 px each between a single press and release.
    mouse.dragTo (from + juce::Point<int> (0, -20));
    mouse.dragTo (from + juce::Point<int> (0, -40));
    mouse.release();

    // Both moves merge into one step named after the slider.
    EXPECT_EQ (host.steps(), juce::StringArray ("move Value slider"));
    EXPECT_GT (host.plain (ids::amp), 0.2f);
    // One undo brings Value back to its default of 0.
    host.undo().undo();
    EXPECT_FLOAT_EQ (host.plain (ids::amp), 0.0f);
}

} // namespace
} // namespace tep::control
