#include <gtest/gtest.h>

#include "modulations/SourceEditorHost.h"
#include "modulations/SourceEditorKit.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/agitation/AgitationEditor.h"
#include "modulations/agitation/AgitationProcessor.h"
#include "modulations/control/ControlDescription.h"
#include "support/DesktopMouse.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tep::agitation
{
namespace
{

using Host = test::SourceEditorHost<Editor>;

// The curves after every pending parameter change reached the editor.
void deliver (Editor& editor)
{
    editor.area.listener.flush();
    editor.area.waveform.listener.flush();
}

TEST (AgitationEditor, FactoryBuildsTheEditorOnAnAgitationProcessorOnly)
{
    Host host (description, 150, 150);
    ASSERT_NE (host.editor, nullptr);
    EXPECT_EQ (&host.editor->processor, &host.fixture.processor<Processor>());
    test::expectChildren (*host.editor, { &host.editor->area, &host.editor->frequency, &host.editor->amplitude,
                                          &host.editor->ease, &host.editor->cyclicity, &host.editor->slant,
                                          &host.editor->jitter, &host.editor->running, &host.editor->polyadic });

    // Labels and names.
    EXPECT_EQ (host.editor->frequency.getLabel().getText(), "Freq");
    EXPECT_EQ (host.editor->cyclicity.getLabel().getText(), "Cyclic");
    EXPECT_EQ (host.editor->ease.getLabel().getText(), "Ease");
    EXPECT_EQ (host.editor->slant.getLabel().getText(), "Slant");
    EXPECT_EQ (host.editor->jitter.getLabel().getText(), "Jitter");
    EXPECT_EQ (host.editor->amplitude.getName(), "Amplitude");
    EXPECT_EQ (host.editor->amplitude.getSettings().vertical, 1);
    EXPECT_NEAR (host.editor->amplitude.getAlpha(), 0.7f, 0.01f);
    EXPECT_EQ (host.editor->running.getFloatParameter(), &host.fixture.parameter (ids::run));
    EXPECT_EQ (host.editor->polyadic.getFloatParameter(), &host.fixture.parameter (ids::multiplicity));

    test::expectBadCast (description, control::description);
}

TEST (AgitationEditor, TimeSpanFollowsTheFrequency)
{
    struct Case
    {
        float freq;
        float timeSpan;
    };
    // About two rise-and-fall cycles at any speed; a standing generator shows 1000 s.
    for (const auto& c : { Case { 0.25f, 8.944272f }, Case { 200.0f, 0.3162278f }, Case { 0.0f, 1000.0f },
                           Case { 20.0f, 1.0f } })
    {
        SCOPED_TRACE (c.freq);
        Host host (description, 150, 150);
        host.set (ids::freq, c.freq);
        deliver (*host.editor);

        EXPECT_NEAR (host.editor->area.waveform.timeSpan, c.timeSpan, c.timeSpan * 1.0e-5f);
        const auto& range = host.editor->area.graduations.timeAxis.getSettings().range;
        EXPECT_NEAR (range.start, c.timeSpan * 0.001f, c.timeSpan * 1.0e-8f);
        EXPECT_NEAR (range.end, c.timeSpan, c.timeSpan * 1.0e-5f);
        EXPECT_FLOAT_EQ (previewTimeSpan (c.freq), host.editor->area.waveform.timeSpan);
    }
}

TEST (AgitationEditor, PreviewCurveFillsTheMiddleTwoThirdsAndRepeatsForTheSameSeed)
{
    constexpr float height = 100.0f;
    // The output range -0.5..0.5 maps to H/2 -+ (2H - 8) / 6.
    const auto top = height / 2.0f - (2.0f * height - 8.0f) / 6.0f;
    const auto bottom = height / 2.0f + (2.0f * height - 8.0f) / 6.0f;

    struct Case
    {
        const char* name;
        float amp;
        float periodicity;
        float expectedTop, expectedBottom;
    };
    // Cyclicity 100 % draws only the extremes, so the curves reach them.
    const std::vector<Case> cases {
        { "full amplitude, cyclic", 1.0f, 1.0f, top, bottom },
        { "half amplitude, cyclic", 0.5f, 1.0f, (top + height / 2.0f) / 2.0f, (bottom + height / 2.0f) / 2.0f },
        { "no amplitude", 0.0f, 0.0f, height / 2.0f, height / 2.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ParameterValues values;
        values.amp = c.amp;
        values.periodicity = c.periodicity;
        values.run = false; // the preview always runs

        std::vector<float> y (600, -1.0f);
        computePreviewCurve (values, previewTimeSpan (values.freq), 12345u, height, y);
        const auto [lowest, highest] = std::minmax_element (y.begin(), y.end());
        EXPECT_NEAR (*lowest, c.expectedTop, 0.5f);
        EXPECT_NEAR (*highest, c.expectedBottom, 0.5f);
        EXPECT_GE (*lowest, c.expectedTop - 1.0e-3f);
        EXPECT_LE (*highest, c.expectedBottom + 1.0e-3f);

        std::vector<float> again (600, 0.0f);
        computePreviewCurve (values, previewTimeSpan (values.freq), 12345u, height, again);
        EXPECT_EQ (again, y);
    }

    // Another seed, another curve; no time span, nothing computed.
    ParameterValues values;
    std::vector<float> a (300, 0.0f), b (300, 0.0f), untouched (300, 7.0f);
    computePreviewCurve (values, 8.0f, 1u, height, a);
    computePreviewCurve (values, 8.0f, 2u, height, b);
    EXPECT_NE (a, b);
    computePreviewCurve (values, 0.0f, 1u, height, untouched);
    EXPECT_EQ (untouched, std::vector<float> (300, 7.0f));
}

TEST (AgitationEditor, WaveformComputesFiveSeededCurvesAtTwiceTheResolution)
{
    Host host (description, 150, 150);
    auto& waveform = host.editor->area.waveform;
    auto& processor = host.fixture.processor<Processor>();

    EXPECT_EQ (waveform.seed, previewSeed (&processor));
    EXPECT_EQ (waveform.getWidth(), 300);
    EXPECT_EQ (waveform.getHeight(), 2 * host.editor->area.getHeight());
    EXPECT_TRUE (waveform.getTransform() == juce::AffineTransform::scale (0.5f));
    bool clicks = true, childClicks = true;
    waveform.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    for (size_t k = 0; k < Waveform::numCurves; ++k)
    {
        SCOPED_TRACE (k);
        std::vector<float> expected (300, 0.0f);
        computePreviewCurve (currentValues (processor.document), waveform.timeSpan,
                             waveform.seed + (uint32_t) k * Waveform::curveSeedStep, (float) waveform.getHeight(), expected);
        EXPECT_EQ (waveform.curves[k], expected);
        if (k > 0)
        {
            EXPECT_NE (waveform.curves[k], waveform.curves[0]);
        }
    }

    // A second editor of the same processor shows the same draws.
    const auto first = waveform.curves;
    Editor second (processor);
    second.setBounds (0, 0, 150, 150);
    EXPECT_EQ (second.area.waveform.curves, first);

    // A change of a shaping parameter recomputes; "run" does not alter the preview.
    host.set (ids::run, 0.0f);
    deliver (*host.editor);
    EXPECT_EQ (waveform.curves, first);
    host.set (ids::amp, 0.0f);
    deliver (*host.editor);
    for (const auto& curve : waveform.curves)
        EXPECT_EQ (curve, std::vector<float> (300, (float) waveform.getHeight() / 2.0f));
}

TEST (AgitationEditor, UnisonDrawsOneFadingTrailAndPolyadicFiveCurvesFadingByHalves)
{
    struct Case
    {
        const char* name;
        bool polyadic;
        // Rows of the waveform's own (doubled) image and the alpha expected in each.
        std::vector<std::pair<int, int>> rows;
    };
    // Curve k lies flat at y = 21 + 20 k: its 2-unit stroke fills rows 20 + 20 k and 21 + 20 k.
    const std::vector<Case> cases {
        { "unison", false, { { 20, 255 }, { 30, 77 }, { 40, 23 }, { 50, 7 }, { 60, 2 }, { 25, 0 }, { 45, 0 }, { 80, 0 } } },
        { "polyadic", true, { { 20, 255 }, { 40, 128 }, { 60, 64 }, { 80, 32 }, { 100, 16 }, { 30, 0 }, { 90, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Host host (description, 150, 101);
        host.set (ids::multiplicity, c.polyadic ? 1.0f : 0.0f);
        deliver (*host.editor);
        auto& waveform = host.editor->area.waveform;
        for (size_t k = 0; k < Waveform::numCurves; ++k)
            std::fill (waveform.curves[k].begin(), waveform.curves[k].end(), 21.0f + 20.0f * (float) k);

        const auto image = waveform.createComponentSnapshot (waveform.getLocalBounds(), false, 1.0f);
        for (const auto& [row, alpha] : c.rows)
        {
            SCOPED_TRACE (row);
            EXPECT_NEAR (test::rowAlpha (image, row, 10, 290), alpha, 2);
            if (alpha > 0)
            {
                EXPECT_NEAR (test::rowAlpha (image, row + 1, 10, 290), alpha, 2);
            }
        }
    }
}

TEST (AgitationEditor, LayoutFollowsTheSize)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int w, h;
        R ease, cyclicity, slant, jitter;
        bool easeLabel, slantLabel;
        R frequency;
        bool frequencyLabel;
        R amplitude, running, polyadic;
    };
    const std::vector<Case> cases {
        // The gallery's size: every slider leaves its label a track of 24 px or more.
        { 150, 150, R (7, 114, 70, 18), R (7, 132, 70, 18), R (77, 114, 71, 18), R (77, 132, 71, 18), true, true,
          R (7, 96, 141, 18), true, R (124, 0, 26, 96), R (7, 71, 20, 20), R (7, 46, 20, 20) },
        { 151, 150, R (7, 114, 71, 18), R (7, 132, 71, 18), R (78, 114, 71, 18), R (78, 132, 71, 18), true, true,
          R (7, 96, 142, 18), true, R (125, 0, 26, 96), R (7, 71, 20, 20), R (7, 46, 20, 20) },
        // 100 px high: no strip, the four small sliders are empty.
        { 150, 100, R(), R(), R(), R(), false, false, R (7, 82, 141, 18), true, R (124, 0, 26, 82), R (7, 57, 20, 20),
          R (7, 32, 20, 20) },
        // 101 px: the strip shows; the rest is too low for the buttons.
        { 150, 101, R (7, 65, 70, 18), R (7, 83, 70, 18), R (77, 65, 71, 18), R (77, 83, 71, 18), true, true,
          R (7, 47, 141, 18), true, R (124, 0, 26, 47), R (7, 22, 0, 0), R (7, -3, 0, 0) },
        // 80 px wide: no frequency slider, the amplitude slider takes the full height.
        { 80, 150, R (7, 114, 35, 18), R (7, 132, 35, 18), R (42, 114, 36, 18), R (42, 132, 36, 18), false, false, R(),
          false, R (54, 0, 26, 114), R (7, 89, 20, 20), R (7, 64, 20, 20) },
        // 99 px wide: small sliders of 45 px are too narrow beside their labels and go; the
        // frequency slider of 90 px keeps its label.
        { 99, 150, R (7, 114, 45, 18), R (7, 132, 45, 18), R (52, 114, 45, 18), R (52, 132, 45, 18), false, false,
          R (7, 96, 90, 18), true, R (73, 0, 26, 96), R (7, 71, 20, 20), R (7, 46, 20, 20) },
        // Narrower than the slider: it shrinks in proportion, centred.
        { 20, 50, R(), R(), R(), R(), false, false, R(), false, R (0, 5, 20, 38), R (7, 25, 0, 0), R (7, 0, 0, 0) },
        // No room at all: nothing shows, the amplitude slider included.
        { 0, 0, R(), R(), R(), R(), false, false, R(), false, R(), R (7, -25, 0, 0), R (7, -50, 0, 0) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        // Laid out at the gallery's size first: nothing of that layout may stay behind.
        Host host (description, 150, 150);
        host.resize (c.w, c.h);
        auto& e = *host.editor;
        test::expectBounds (e.ease, c.ease);
        test::expectBounds (e.cyclicity, c.cyclicity);
        test::expectBounds (e.slant, c.slant);
        test::expectBounds (e.jitter, c.jitter);
        EXPECT_EQ (e.ease.getLabel().isVisible(), c.easeLabel);
        EXPECT_EQ (e.cyclicity.getLabel().isVisible(), c.easeLabel);
        EXPECT_EQ (e.slant.getLabel().isVisible(), c.slantLabel);
        EXPECT_EQ (e.jitter.getLabel().isVisible(), c.slantLabel);
        test::expectBounds (e.frequency, c.frequency);
        EXPECT_EQ (e.frequency.getLabel().isVisible(), c.frequencyLabel);
        // A slider shows with its label or not at all.
        for (auto* slider : { &e.ease, &e.cyclicity, &e.slant, &e.jitter, &e.frequency })
            EXPECT_EQ (slider->isVisible(), slider->getLabel().isVisible());
        EXPECT_EQ (e.amplitude.getBounds(), c.amplitude);
        EXPECT_EQ (e.running.getBounds(), c.running);
        EXPECT_EQ (e.polyadic.getBounds(), c.polyadic);
        EXPECT_EQ (e.area.getBounds(), R (0, 0, c.w, c.h >= 101 ? c.h - 36 : c.h));
        // A shown label takes its strip; a hidden one leaves the slider the whole row.
        EXPECT_EQ (e.slant.getContent().getX(), c.slantLabel ? 29 : 0);
    }
}

TEST (AgitationEditorWithPointer, DraggingTheAmplitudeIsOneUndoStepAndTheButtonsToggle)
{
    Host host (description, 150, 150);
    host.undo().clearUndoHistory();
    test::DesktopMouse mouse (host.panel);
    auto& amplitude = host.editor->amplitude;

    const auto from = amplitude.getAnchorPoint() + amplitude.getPosition();
    mouse.press (from);
    mouse.dragTo (from + juce::Point<int> (0, 20));
    mouse.dragTo (from + juce::Point<int> (0, 40));
    mouse.release();

    EXPECT_EQ (host.steps(), juce::StringArray ("move Amplitude slider"));
    EXPECT_LT (host.plain (ids::amp), 0.8f);
    host.undo().undo();
    EXPECT_FLOAT_EQ (host.plain (ids::amp), 1.0f);

    // The polyadic button switches its parameter with a click, and the preview follows.
    mouse.click (host.editor->polyadic.getBounds().getCentre());
    EXPECT_FLOAT_EQ (host.plain (ids::multiplicity), 0.0f);
}

} // namespace
} // namespace tep::agitation
