#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"
#include "support/DesktopMouse.h"
#include "support/GraduationLabels.h"
#include "support/UnitEditorHost.h"
#include "ui/ResponsiveDesign.h"
#include "units/pitch/PitchDescription.h"
#include "units/pitch/PitchEditor.h"
#include "units/pitch/PitchProcessor.h"

#include <cmath>
#include <limits>
#include <vector>

namespace tep::pitch
{
namespace
{

// A pitch unit at 48 kHz with shifter 0 on and its editor shown in a container of the given size.
struct PitchEditorHost : test::UnitEditorHost
{
    explicit PitchEditorHost (int width = 540, int height = 400, int numChannels = 2)
        : UnitEditorHost (description, numChannels)
    {
        set ("active_0", 1.0f);
        show (width, height);
        settle();
    }

    Editor& ed() { return editor<Editor>(); }
    CursorArea& area() { return ed().getCursorArea(); }
    Processor& proc() { return processor<Processor>(); }

    void publish()
    {
        globals.morphTime = 0.0f;
        run (20, noise);
        area().getParameterListener().flush();
        settle();
    }
};

const juce::NormalisableRange<float> pitchRange (-24.0f, 24.0f, 0.0f, 0.6f, true);
const juce::NormalisableRange<float> delayRange (0.0f, 5.0f, 0.0f, 0.5f);

TEST (PitchEditor, LayoutFollowsTheContainerHeight)
{
    struct Case
    {
        int height;
        bool strip, overlay;
    };
    for (const auto& c : { Case { 300, false, true }, Case { 301, true, true }, Case { 225, false, false },
                           Case { 226, false, true } })
    {
        SCOPED_TRACE (c.height);
        PitchEditorHost h (540, c.height);
        auto& e = h.ed();
        const auto w = e.getWidth();
        EXPECT_EQ (e.cursorArea.getBounds(), c.strip ? juce::Rectangle<int> (0, 0, w, e.getHeight() - 65)
                                                     : juce::Rectangle<int> (0, 0, w, e.getHeight()));
        for (auto* slider : { &e.mix, &e.spread, &e.gain, &e.feedback, &e.window, &e.detection, &e.rotate })
            EXPECT_EQ (slider->getBounds().isEmpty(), ! c.strip);
        auto& a = h.area();
        for (juce::Component* control : { (juce::Component*) &a.getQuantizeButton(), (juce::Component*) &a.getFreezeButton(),
                                          (juce::Component*) &a.getClearButton(), (juce::Component*) &a.getRateSlider(),
                                          (juce::Component*) &a.getDelayRatioSlider() })
            EXPECT_EQ (control->getBounds().isEmpty(), ! c.overlay) << control->getName();

        if (c.strip)
        {
            // Two columns of 20-pixel rows; detection takes 54 % of the right column, rotate the rest.
            const auto columns = w - 13;
            const auto right = columns - (columns / 2 - 10) - 10;
            const auto top = e.getHeight() - 60;
            EXPECT_EQ (e.mix.getBounds(), juce::Rectangle<int> (10, top, columns / 2 - 10, 20));
            EXPECT_EQ (e.gain.getY(), top + 40);
            EXPECT_EQ (e.detection.getBounds(), juce::Rectangle<int> (columns / 2 + 10, top + 40, right * 54 / 100, 20));
            EXPECT_EQ (e.rotate.getX(), e.detection.getRight() + 5);
            EXPECT_EQ (e.rotate.getRight(), columns / 2 + 10 + right);
        }
        if (c.overlay)
        {
            const auto iw = a.getWidth() - 20;
            EXPECT_EQ (a.getQuantizeButton().getBounds(), juce::Rectangle<int> (10, 10, 25, 25));
            EXPECT_EQ (a.getFreezeButton().getBounds(), juce::Rectangle<int> (iw - 15, 10, 25, 25));
            EXPECT_EQ (a.getClearButton().getBounds(), juce::Rectangle<int> (iw - 45, 10, 25, 25));
        }
    }
}

TEST (PitchEditor, SliderRowsStayInsideAShortStrip)
{
    // An editor shorter than the strip in a container tall enough for one: the rows are cut to it.
    PitchEditorHost h;
    const auto owned = description.createEditor (h.proc(), ChannelInfos (2));
    auto& e = dynamic_cast<Editor&> (*owned);
    ResponsiveDesign::ContainerComponent container;
    container.setSize (540, 400);
    container.addAndMakeVisible (e);
    for (const auto height : { 50, 30, 10 })
    {
        SCOPED_TRACE (height);
        e.setBounds (0, 0, 540, height);
        EXPECT_EQ (e.mix.getBounds(), juce::Rectangle<int> (10, 0, 253, std::min (height, 20)));
        for (auto* slider : { &e.mix, &e.spread, &e.gain, &e.feedback, &e.window, &e.detection, &e.rotate })
            EXPECT_LE (slider->getBottom(), height);
        EXPECT_EQ (e.gain.getHeight(), std::max (height - 40, 0));
        EXPECT_EQ (e.rotate.getHeight(), e.detection.getHeight());
    }
}

TEST (PitchEditor, PitchLabelsStandInTheLeftMarginClearOfTheOverlayControls)
{
    struct Case
    {
        int width, height;
    };
    for (const auto& c : { Case { 540, 400 }, Case { 540, 600 }, Case { 410, 330 }, Case { 1500, 440 } })
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        PitchEditorHost h (c.width, c.height);
        auto& a = h.area();
        const auto& axis = a.getGraduations().pitchAxis;
        const auto labels = test::drawnLabels (axis);
        ASSERT_FALSE (labels.empty());
        auto previousTop = std::numeric_limits<float>::infinity();
        for (const auto& label : labels)
        {
            const auto box = test::labelBoxIn (a, axis, label);
            SCOPED_TRACE (label.text);
            // The 70-pixel margin is where no cursor, scope or trail goes.
            EXPECT_LE (box.getRight(), 70.0f);
            EXPECT_LE (box.getBottom(), previousTop) << "labels rise with the pitch, one clear of the next";
            previousTop = box.getY();
            for (juce::Component* control : { (juce::Component*) &a.getQuantizeButton(), (juce::Component*) &a.getFreezeButton(),
                                              (juce::Component*) &a.getClearButton(), (juce::Component*) &a.getRateSlider(),
                                              (juce::Component*) &a.getDelayRatioSlider() })
                EXPECT_FALSE (box.intersects (a.getLocalArea (control->getParentComponent(), control->getBounds()).toFloat()))
                    << control->getName();
        }
    }
}

TEST (PitchEditor, DrawingMathsByValue)
{
    // Scope amplitude: 4 / gain, capped for silence.
    struct AmplitudeCase
    {
        float gain, expected;
    };
    for (const auto& c : { AmplitudeCase { 1.0f, 4.0f }, AmplitudeCase { 0.5f, 8.0f }, AmplitudeCase { 1.0e-5f, 400000.0f },
                           AmplitudeCase { 0.9e-5f, 400000.0f }, AmplitudeCase { 0.0f, 400000.0f } })
        EXPECT_FLOAT_EQ (scopeAmplitude (c.gain), c.expected) << c.gain;

    // The pitch axis in sounding semitones; rate 0 stays finite.
    struct RateCase
    {
        float rate, shift;
    };
    for (const auto& c : { RateCase { 1.0f, 0.0f }, RateCase { 2.0f, 12.0f }, RateCase { -0.5f, -12.0f },
                           RateCase { 0.0f, 12.0f * std::log2 (1.0e-6f) } })
    {
        const auto r = soundingPitchRange (pitchRange, c.rate);
        EXPECT_NEAR (r.start, -24.0f + c.shift, 1.0e-4f) << c.rate;
        EXPECT_NEAR (r.end, 24.0f + c.shift, 1.0e-4f) << c.rate;
        EXPECT_FLOAT_EQ (r.skew, 0.6f);
        EXPECT_TRUE (r.symmetricSkew);
    }

    for (const auto& [value, text] : std::vector<std::pair<float, juce::String>> {
             { 12.0f, "+12 st" }, { 0.0f, "0 st" }, { -6.0f, "-6 st" }, { 0.5f, "+0.5 st" } })
        EXPECT_EQ (pitchAxisText (value), text);
}

TEST (PitchEditor, FeedbackTrailPassesAndStops)
{
    const auto trail = [] (TrailValues v) { return feedbackTrail (v, pitchRange, delayRange, 470.0f, 300.0f, 70); };

    // Pass 1 sits on the cursor: its delay and its pitch, through the ranges the cursor uses.
    TrailValues v { 0.5f, 5.0f, 1.0f, 0.5f, 1.0f, 0.1f, 1.0f };
    auto dots = trail (v);
    ASSERT_GE (dots.size(), 2u);
    EXPECT_NEAR (dots[0].x, 70.0f + delayRange.convertTo0to1 (0.5f) * 400.0f, 1.0e-3f);
    EXPECT_NEAR (dots[0].y, 300.0f - pitchRange.convertTo0to1 (5.0f) * 300.0f, 1.0e-3f);
    // Pass 2: one delay on and one transposition (5 st) up; fading by feedback (0.9 + 0.1 a1), a1 = 1.
    EXPECT_NEAR (dots[1].x, 70.0f + delayRange.convertTo0to1 (1.0f) * 400.0f, 1.0e-3f);
    EXPECT_NEAR (dots[1].y, 300.0f - pitchRange.convertTo0to1 (10.0f) * 300.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (dots[0].alpha, 1.0f);
    EXPECT_NEAR (dots[1].alpha, 1.0f - std::pow (0.5f, 9.0f), 1.0e-6f);
    // Passes 3 (15 st) and 4 (20 st) are still on the axis; pass 5 (25 st) leaves it.
    EXPECT_EQ (dots.size(), 4u);

    struct Case
    {
        const char* name;
        TrailValues values;
        size_t expected;
    };
    for (const auto& c : {
             Case { "no smoothed delay ratio", { 0.5f, 0.0f, 1.0f, 0.5f, 1.0f, 0.1f, 0.0f }, 0 },
             Case { "readers not run", { 0.5f, -INFINITY, 1.0f, 0.5f, 1.0f, 0.1f, 1.0f }, 0 },
             Case { "too short a delay to show", { 0.5f, 0.0f, 1.0f, 0.00002f, 1.0f, 0.1f, 1.0f }, 0 },
             // Delay 1 s, window 0.2 s: passes at 1 .. 5 s (the window's start, 4.9 s, is still on the
             // axis); 6 s is off it.
             Case { "off the delay axis", { 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.2f, 1.0f }, 5 },
             Case { "faded at once", { 0.0f, 0.0f, 1.0f, 0.5f, 1.0f, 0.1f, 1.0f }, 1 },
             // Rate 0: no transposition step; the trail ends after the cursor's own pass.
             Case { "rate 0", { 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.1f, 1.0f }, 1 },
         })
        EXPECT_EQ (trail (c.values).size(), c.expected) << c.name;

    // A stationary echo that never fades stops at 511 passes.
    TrailValues still { 1.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.1f, 1.0f };
    EXPECT_EQ (trail (still).size(), 511u);
}

TEST (PitchEditorWithPointer, QuantizeRoundsTheSoundingPitch)
{
    struct Case
    {
        float rate, pitch, expected;
    };
    for (const auto& c : { Case { 1.0f, 2.5f, 3.0f }, Case { 1.0f, -2.5f, -3.0f }, Case { 2.0f, 0.4f, 0.0f },
                           Case { 0.0f, 0.4f, 0.4f } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " " + juce::String (c.pitch));
        PitchEditorHost h;
        h.set ("rate", c.rate);
        h.set ("pitch_0", c.pitch);
        h.set ("pitch_7", c.pitch);
        h.document().flushParameterValues();
        h.globals.undoManager.beginNewTransaction();
        h.click (h.area().getQuantizeButton());
        EXPECT_NEAR (h.plain ("pitch_0"), c.expected, 1.0e-3f);
        EXPECT_NEAR (h.plain ("pitch_7"), c.expected, 1.0e-3f); // switched off, quantized all the same
        EXPECT_FLOAT_EQ (h.plain ("rate"), c.rate);
        // At rate 0 nothing moves, so there is no step to undo.
        if (c.expected != c.pitch)
            EXPECT_EQ (h.undoNames()[0], "quantize all pitches");
    }
}

TEST (PitchEditorWithPointer, SpaceFlipsGlobalFreezeAndClearAsksEveryShifter)
{
    PitchEditorHost h;
    auto& a = h.area();
    for (const auto modifiers : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                                  juce::ModifierKeys::altModifier })
        EXPECT_FALSE (a.appKeyPressed (juce::KeyPress (juce::KeyPress::spaceKey, modifiers, ' '), nullptr));
    EXPECT_FALSE (a.appKeyPressed (juce::KeyPress ('a'), nullptr));
    EXPECT_EQ (h.plain ("global_freeze"), 0.0f);

    h.document().flushParameterValues();
    h.globals.undoManager.beginNewTransaction();
    const auto before = h.undoNames().size();
    EXPECT_TRUE (a.appKeyPressed (juce::KeyPress (juce::KeyPress::spaceKey), nullptr));
    h.settle();
    h.document().flushParameterValues();
    EXPECT_EQ (h.plain ("global_freeze"), 1.0f);
    EXPECT_EQ (h.undoNames().size(), before + 1);
    h.globals.undoManager.undo();
    EXPECT_EQ (h.plain ("global_freeze"), 0.0f);

    h.click (a.getClearButton());
    for (int i = 0; i < numShifters; ++i)
        EXPECT_TRUE (h.proc().getShifter (i).clearRequested.load()) << i;
}

TEST (PitchEditor, HidingAShifterClosesUpTheColoursAndDelayRatioZeroHidesTrails)
{
    PitchEditorHost h (540, 400, 4);
    h.set ("active_1", 1.0f);
    h.set ("active_2", 1.0f);
    h.set ("spread", 1.0f);
    h.publish();
    auto& a = h.area();
    const ChannelInfos infos (4);
    EXPECT_EQ (a.getCursors()[2]->getSettings().colour, infos.blendedColour (2, 3, 1.0f));
    EXPECT_EQ (a.getTrail (2).colour, infos.blendedColour (2, 3, 1.0f));

    h.set ("active_1", 0.0f);
    h.publish();
    EXPECT_FALSE (a.getCursors()[1]->isVisible());
    EXPECT_EQ (a.getCursors()[2]->getSettings().colour, infos.blendedColour (1, 2, 1.0f));
    EXPECT_EQ (a.getTrail (2).colour, infos.blendedColour (1, 2, 1.0f));

    // Each shown shifter's strip is a band 70 % of the usable height centred on its cursor's row,
    // in the cursor's colour; a hidden shifter's strip goes with it.
    const auto usable = a.getLocalArea (&a.getCursors(), a.getCursors()[0]->getValueArea().toNearestInt()
                                                             + a.getCursors()[0]->getPosition());
    for (int i = 0; i < numShifters; ++i)
    {
        SCOPED_TRACE (i);
        auto& cursor = *a.getCursors()[i];
        auto& scope = a.getScope (i);
        const auto shown = i == 0 || i == 2;
        EXPECT_EQ (scope.isVisible(), shown);
        EXPECT_EQ (scope.channelSettings.front().shown, shown);
        if (! shown)
            continue;
        EXPECT_EQ (scope.channelSettings.front().colour, cursor.getSettings().colour);
        const auto bounds = a.getLocalArea (scope.getParentComponent(), scope.getBounds());
        const auto centre = a.getLocalPoint (&cursor, cursor.getThumb().getCentre());
        EXPECT_EQ (bounds.getX(), usable.getX());
        EXPECT_EQ (bounds.getWidth(), usable.getWidth());
        EXPECT_EQ (bounds.getHeight(), (int) std::nearbyint (0.7f * (float) usable.getHeight()));
        EXPECT_NEAR ((float) bounds.getCentreY(), centre.y, 1.0f);
    }
    // A moved cursor takes its strip along.
    h.set ("pitch_2", 12.0f);
    h.publish();
    {
        auto& cursor = *a.getCursors()[2];
        const auto bounds = a.getLocalArea (a.getScope (2).getParentComponent(), a.getScope (2).getBounds());
        EXPECT_NEAR ((float) bounds.getCentreY(), a.getLocalPoint (&cursor, cursor.getThumb().getCentre()).y, 1.0f);
    }

    // The strip draws the shifter's input history, newest at the start of the delay axis: the
    // few blocks of noise run so far cover its left end, the older part is still empty.
    {
        auto& scope = a.getScope (0);
        scope.rebuild();
        const auto image = scope.createComponentSnapshot (scope.getLocalBounds(), false, 1.0f);
        const auto colouredColumns = [&image] (int from, int to) {
            int n = 0;
            for (int x = from; x < to; ++x)
                n += image.getPixelAt (x, image.getHeight() / 2 + 2).getAlpha() > 0 ? 1 : 0;
            return n;
        };
        const auto w = image.getWidth();
        EXPECT_GT (colouredColumns (0, w / 20), w / 40);
        EXPECT_EQ (colouredColumns (w / 2, w), 0);
    }

    // Scope amplitudes follow the shifters' output gains; a strip's half height is their inverse.
    a.updateScopeAmplitudes();
    for (int i = 0; i < numShifters; ++i)
    {
        EXPECT_FLOAT_EQ (a.scopeAmplitudes[(size_t) i], scopeAmplitude (h.proc().getShifter (i).outputGain.load())) << i;
        EXPECT_FLOAT_EQ (a.getScope (i).amplitudeRange, 1.0f / a.scopeAmplitudes[(size_t) i]) << i;
    }
    EXPECT_FLOAT_EQ (a.scopeAmplitudes[7], 400000.0f);
    // The strips span the delay axis.
    EXPECT_FLOAT_EQ (a.getScope (3).timeRange, a.getGraduations().delayAxis.getSettings().range.end);

    h.set ("feedback", 0.8f);
    h.set ("delay_0", 0.3f);
    h.publish();
    auto& trail = a.getTrail (0);
    const auto dots = trail.currentTrail();
    ASSERT_GE (dots.size(), 2u);
    // The echo past the cursor is painted in the trail's colour; far from it the trail is clear.
    const auto image = trail.createComponentSnapshot (trail.getLocalBounds(), false, 1.0f);
    const auto onDot = image.getPixelAt ((int) dots[1].x, (int) dots[1].y);
    EXPECT_GT (onDot.getAlpha(), 100) << dots[1].x << " " << dots[1].y;
    EXPECT_NEAR (onDot.getHue(), trail.colour.getHue(), 0.05f);
    EXPECT_EQ (image.getPixelAt (trail.getWidth() - 2, 2).getAlpha(), 0);
    h.set ("delay_ratio", 0.0f);
    h.publish();
    EXPECT_TRUE (a.getTrail (0).currentTrail().empty());
    EXPECT_EQ (a.getGraduations().delayAxis.getSettings().range.end, 0.0f);
    for (int i = 0; i < numShifters; ++i)
        EXPECT_EQ (a.getScope (i).timeRange, 0.0f) << i;
    // A strip with no span draws no waveform and does not fail.
    a.getScope (0).rebuild();
    EXPECT_TRUE (a.getScope (0).points.empty());
}

} // namespace
} // namespace tep::pitch
