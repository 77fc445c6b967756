/*
 * Drives a parameter slider with simulated mouse input on a bench editor and checks the parameter
 * value and the undo history that result. The cases cover Alt-wheel runs that merge into one step
 * until a pause, a double-click reset, a Ctrl elastic drag that glides at a rate set by the global
 * morph time, and the padlock that appears when locked. They also cover the origin, name, texts
 * and tooltips the slider takes from its parameter. SliderBench places one slider and gives each
 * test its thumb, its centre, its attachment and the expected undo description, while steps()
 * exposes the undo history.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "support/GestureClock.h"
#include "ui/Button.h"
#include "ui/CombBench.h"
#include "ui/Slider.h"
#include "ui/SliderParameterAttachment.h"

#include <cmath>
#include <vector>

namespace tep
{
namespace
{

using test::CombBench;
using test::DesktopMouse;
using test::runMessageLoop;
using test::runMessageLoopUntil;

// A 200 x 20 horizontal (or 20 x 200 vertical) parameter slider at (20, 20) of the bench's editor.
struct SliderBench : CombBench
{
    // The parameter member is declared first, so it is bound before the slider is built. The
    // slider's box is 20 wide and 200 tall when the settings are vertical, and 200 wide and 20
    // tall otherwise.
    explicit SliderBench (const char* id, Slider::Settings settings = Slider::horizontalSettings, const juce::String& name = {})
        : parameter (param (id)),
          slider (editor.place (new Slider (settings, document(), id, name),
                                settings.vertical != 0 ? juce::Rectangle<int> (20, 20, 20, 200)
                                                       : juce::Rectangle<int> (20, 20, 200, 20)))
    {
    }

    // The anchor point is in the slider's own coordinates; adding the slider's position moves it
    // into the editor's coordinates, which is where DesktopMouse sends its events.
    juce::Point<int> thumb() const { return slider.getAnchorPoint() + slider.getPosition(); }
    // getBounds is already in the editor's coordinates, so its centre needs no offset; the wheel
    // tests aim here.
    juce::Point<int> centre() const { return slider.getBounds().getCentre(); }
    Slider::FloatParameterAttachment& attachment()
    {
        // A reference dynamic_cast throws std::bad_cast when the attachment is of another type, so
        // a wrong type fails the test instead of reading unrelated state.
        return dynamic_cast<Slider::FloatParameterAttachment&> (slider.getAttachment());
    }
    // Wheel runs and drags both record their undo step under this description.
    juce::String moveStep() const { return "move " + parameter.getLongName() + " slider"; }

    FloatParameter& parameter;
    Slider& slider;
};

// Each Alt-wheel turn of 0.02 adds 0.02 to the normalised value, so ten turns reach 0.2.
TEST (ParameterSliderWithPointer, WheelStepsMakeOneStepUntilAPauseAndAPressEndsTheRunFirst)
{
    {
        SCOPED_TRACE ("ten steps 100 ms apart, then one 600 ms later");
        // The pause between steps runs on a clock the test moves.
        test::GestureClock clock;
        SliderBench b ("damping");
        DesktopMouse mouse (b.editor);
        mouse.setModifiers (juce::ModifierKeys::altModifier);
        for (int i = 0; i < 10; ++i)
        {
            mouse.turnWheel (b.centre(), 0.02f);
            clock.now += 100;
        }
        // Ten turns 100 ms apart never leave a pause long enough to close the run, so firing the
        // gesture clock's timer still leaves one step.
        ASSERT_TRUE (clock.waitForTimer());
        EXPECT_NEAR (b.parameter.getValue(), 0.2f, 1e-4f);
        EXPECT_EQ (b.steps(), juce::StringArray (b.moveStep()));

        // The last turn was followed by 100 ms, so adding 500 gives a 600 ms pause, which is long
        // enough for the attachment's timer to end the automatic gesture.
        clock.now += 500;
        ASSERT_TRUE (runMessageLoopUntil ([&b] { return ! b.attachment().isAutoGestureRunning(); }));
        EXPECT_FALSE (b.attachment().isAutoGestureRunning());
        // A turn after the pause opens a second step and moves the value to 0.22.
        mouse.turnWheel (b.centre(), 0.02f);
        EXPECT_EQ (b.steps(), juce::StringArray (b.moveStep(), b.moveStep()));

        // Each run undoes on its own.
        b.undo().undo();
        // Undo removes only the second run's 0.02, and the next undo takes the first run's 0.2
        // back to 0.
        EXPECT_NEAR (b.parameter.getValue(), 0.2f, 1e-4f);
        b.undo().undo();
        EXPECT_NEAR (b.parameter.getValue(), 0.0f, 1e-4f);
    }
    {
        SCOPED_TRACE ("a press during a run");
        SliderBench b ("damping");
        DesktopMouse mouse (b.editor);
        mouse.setModifiers (juce::ModifierKeys::altModifier);
        // Two turns of 0.1 bring the value to 0.2 and leave the run open.
        mouse.turnWheel (b.centre(), 0.1f);
        mouse.turnWheel (b.centre(), 0.1f);
        ASSERT_TRUE (b.attachment().isAutoGestureRunning());
        mouse.setModifiers ({});
        const auto from = b.thumb();
        // The press ends the open run at once, so the drag that follows records its own step.
        mouse.press (from);
        EXPECT_FALSE (b.attachment().isAutoGestureRunning());
        mouse.dragTo (from + juce::Point<int> (40, 0));
        mouse.release();
        EXPECT_EQ (b.steps(), juce::StringArray (b.moveStep(), b.moveStep()));
        const auto dragged = b.parameter.getValue();
        // Dragging 40 px along a track of at most 200 px moves the value well past 0.2; the check
        // only asks for more than 0.1 above it.
        EXPECT_GT (dragged, 0.3f);

        // Undoing the drag lands on the wheel run's 0.2. This shows the press committed the run
        // before the drag began, and redo restores the exact dragged value.
        b.undo().undo();
        EXPECT_NEAR (b.parameter.getValue(), 0.2f, 1e-4f);
        b.undo().redo();
        EXPECT_FLOAT_EQ (b.parameter.getValue(), dragged);
    }
}

TEST (ParameterSliderWithPointer, DoubleClickResetsInOneStepOnlyWhenTheValueDiffers)
{
    struct Case
    {
        const char* name;
        float start; // normalised
        int steps;
    };
    // At the default the reset changes nothing and records no step; from 0.6 it records exactly
    // one.
    for (const auto& c : std::vector<Case> { { "at the default", 0.0f, 0 }, { "away from it", 0.6f, 1 } })
    {
        SCOPED_TRACE (c.name);
        SliderBench b ("damping");
        b.parameter.setValueNotifyingHost (c.start);
        // Flushing puts the start value into the tree and clearing the history drops that edit, so
        // only the double click can add a step.
        b.document().flushParameterValues();
        b.undo().clearUndoHistory();

        DesktopMouse mouse (b.editor);
        mouse.doubleClick (b.thumb());
        EXPECT_EQ (b.steps().size(), c.steps);
        EXPECT_FLOAT_EQ (b.parameter.getValue(), 0.0f);
        // The audio thread takes the default at once, without smoothing.
        ASSERT_TRUE (b.parameter.getPendingJump().has_value());
        EXPECT_FLOAT_EQ (*b.parameter.getPendingJump(), 0.0f);
    }
}

TEST (ParameterSliderWithPointer, ElasticDragGlidesAtTheMorphTimeAndStopsWhereItIsOnRelease)
{
    struct Case
    {
        float morphSeconds;
        float rate;
    };
    // A morph time of zero gives rate 1, so the value reaches the target within the first run; one
    // second gives a small rate and a slow glide.
    for (const auto& c : std::vector<Case> { { 1.0f, 1.0f / 751.0f }, { 0.0f, 1.0f } })
    {
        SCOPED_TRACE (c.morphSeconds);
        SliderBench b ("damping");
        b.globals().morphTime = c.morphSeconds;
        DesktopMouse mouse (b.editor);
        // Ctrl makes the drag elastic: the drag sets a target and a rate rather than the value.
        mouse.setModifiers (juce::ModifierKeys::ctrlModifier);
        const auto from = b.thumb();
        mouse.press (from);
        mouse.dragTo (from + juce::Point<int> (100, 0));
        EXPECT_FLOAT_EQ (b.parameter.getApproachRate(), c.rate);
        const auto target = b.parameter.getApproachTarget();
        EXPECT_GT (target, 0.4f);

        // With the one-second morph, the value has covered less than a tenth of the way to the
        // target after this run.
        b.chain.run (40);
        const auto reached = b.parameter.getValue();
        if (c.morphSeconds > 0.0f)
        {
            EXPECT_GT (reached, 0.0f);
            EXPECT_LT (reached, 0.1f * target);
        }
        else
        {
            EXPECT_FLOAT_EQ (reached, target);
        }

        // Release zeroes the rate, so a further run leaves the value where the glide had reached.
        mouse.release();
        EXPECT_EQ (b.parameter.getApproachRate(), 0.0f);
        b.chain.run (40);
        EXPECT_FLOAT_EQ (b.parameter.getValue(), reached);
        // The glide's values reach the tree at the next poll, in the drag's step.
        runMessageLoopUntil ([&] { return ! b.steps().isEmpty(); });
        EXPECT_EQ (b.steps(), juce::StringArray (b.moveStep()));
    }
}

TEST (ParameterSliderWithPointer, LockShowsThePadlockAtTheEndOfTheTrackWhoseClickUnlocksInOneStep)
{
    for (const auto vertical : { false, true })
    {
        SCOPED_TRACE (vertical ? "vertical" : "horizontal");
        SliderBench b ("damping", vertical ? Slider::verticalSettings : Slider::horizontalSettings);
        auto* padlock = dynamic_cast<Button*> (b.slider.getLockButton());
        ASSERT_NE (padlock, nullptr);
        // While the parameter is unlocked, the padlock's bounds are empty.
        EXPECT_TRUE (padlock->getBounds().isEmpty());
        const auto track = b.slider.getTrackLine();

        // Locking directly rather than through the menu still records an undoable "locking" step,
        // as the history check below shows.
        b.parameter.setLocked (true);
        const auto shown = padlock->getBounds();
        ASSERT_FALSE (shown.isEmpty());
        EXPECT_TRUE (padlock->isVisible());
        const auto shortened = b.slider.getTrackLine();
        if (vertical)
        {
            // The track grows upwards: its top end moves down, below the padlock.
            EXPECT_LT (shown.getY(), 5);
            EXPECT_GT (std::min (shortened.getStartY(), shortened.getEndY()), std::min (track.getStartY(), track.getEndY()));
            EXPECT_GE (std::min (shortened.getStartY(), shortened.getEndY()), (float) shown.getBottom() - 1.0f);
        }
        else
        {
            // When horizontal, the padlock sits in the right half and the track's right end is
            // pulled in to the padlock's left edge, with 1 px of tolerance.
            EXPECT_GT (shown.getX(), b.slider.getWidth() / 2);
            EXPECT_LT (std::max (shortened.getStartX(), shortened.getEndX()), std::max (track.getStartX(), track.getEndX()));
            EXPECT_LE (std::max (shortened.getStartX(), shortened.getEndX()), (float) shown.getX() + 1.0f);
        }

        DesktopMouse mouse (b.editor);
        // Padlock bounds are relative to the slider, so adding the slider's position gives the
        // editor point to click.
        mouse.click (padlock->getBounds().getCentre() + b.slider.getPosition());
        EXPECT_FALSE (b.parameter.isLocked());
        EXPECT_EQ (b.steps(), juce::StringArray ("locking " + b.parameter.getLongName(), "unlocking " + b.parameter.getLongName()));
        EXPECT_TRUE (padlock->getBounds().isEmpty());
        // Unlocking restores the original track exactly, and undo brings back the padlock at the
        // same bounds.
        EXPECT_EQ (b.slider.getTrackLine(), track);

        b.undo().undo();
        EXPECT_TRUE (b.parameter.isLocked());
        EXPECT_EQ (padlock->getBounds(), shown);
    }
}

TEST (ParameterSlider, TakesOriginNameAndTextsFromItsParameter)
{
    struct Case
    {
        const char* id;
        const char* name;
        float origin;
        const char* shownName;
    };
    const std::vector<Case> cases {
        { "damping", "", 0.0f, "Damp" },               // no reference value
        { "transpose", "Shift", 0.5f, "Shift" },       // reference in the middle of a linear range
        { "global_gain", "", -1.0f, "Gain" },          // a reference at a skewed place
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        SliderBench b (c.id, Slider::horizontalSettings, c.name);
        auto& p = b.parameter;
        // A negative origin in a case means the slider should show the parameter's own origin,
        // mapped through its skewed range, rather than a fixed normalised value.
        const auto expectedOrigin = c.origin >= 0.0f ? c.origin : p.convertTo0to1 (*p.getOrigin());
        EXPECT_FLOAT_EQ (b.slider.getOrigin(), expectedOrigin);
        // An empty given name falls back to the parameter's short name ("Damp", "Gain"); a given
        // name ("Shift") wins.
        EXPECT_EQ (b.slider.getName(), c.shownName);
        // The tooltip is the name (up to 100 characters) between asterisks, four spaces, the
        // description, and then the key hints between "|[" and "]|".
        EXPECT_EQ (b.slider.getTooltip(), "*" + p.getName (100) + "*    " + p.getDescription()
                                              + "    |[Ctrl elastic, Shift precision, Alt-wheel step, R randomize, right-click menu]|");
        EXPECT_FLOAT_EQ (b.slider.getDefaultValue(), p.convertFrom0to1 (p.getDefaultValue()));
        EXPECT_EQ (b.slider.normalisedToText (0.75f), p.valueToText (p.convertFrom0to1 (0.75f)) + p.getLabel());
        // Text is rounded, so converting 0.25 to text and back only lands within 0.01.
        EXPECT_NEAR (b.slider.textToNormalised (p.valueToText (p.convertFrom0to1 (0.25f))), 0.25f, 0.01f);
        EXPECT_EQ (b.slider.getLockButton()->getTooltip(),
                   "Locked parameter. Will not be recalled when loading a preset (won't move on load); will not be saved "
                   "in a preset (so recalling it later won't make it move).    |[click to unlock]|");
    }

    CombBench b;
    // This constructor takes no settings; an unknown parameter id makes it throw
    // std::invalid_argument.
    EXPECT_THROW (Slider (b.document(), "no_such_parameter"), std::invalid_argument);
}

} // namespace
} // namespace tep
