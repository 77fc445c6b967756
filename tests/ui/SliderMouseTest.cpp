/*
 * Drives a horizontal or vertical value slider with a desktop mouse and the keyboard. It checks
 * snapping to marks, haptic feedback, Shift precision, clamping at the ends, undo steps and
 * listener calls. Each test builds a fresh host and presses, drags, clicks, turns the wheel or
 * types keys at pixel positions on the travel line. It then settles the host before reading the
 * value, the listener log and the undo manager's descriptions.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "ui/Elastic.h"
#include "ui/HapticFeedback.h"
#include "ui/SliderTestSupport.h"

#include <cmath>
#include <vector>

namespace tep
{
namespace
{

using test::DesktopMouse;
using test::ValueSliderHost;

constexpr int left = juce::ModifierKeys::leftButtonModifier;

// A 200 x 20 horizontal slider at (20, 20) of its host: the travel runs from x 32 to 208 at y 30,
// one unit of the value's range 0 to 176 per pixel. The value starts at 35.2 (0.2), the thumb at x 67.
TEST (SliderDragWithPointer, SnapsLandOnTheLastOfCloseMarksAndGiveFeedbackOnce)
{
    {
        SCOPED_TRACE ("two marks 1.76 pixels apart: 2.2 pixels before the first lands on the second");
        ValueSliderHost h (Slider::horizontalSettings, { 88.0f, 89.76f });
        DesktopMouse mouse (h.host);
        mouse.press ({ 67, 30 });
        mouse.dragTo ({ 67 + 51, 30 }); // 35.2 + 51 = 86.2
        // 86.2 is nearer the mark at 88, but the later of two close marks wins.
        EXPECT_NEAR (h.value(), 89.76f, 1e-3f);
        mouse.release();
    }
    {
        SCOPED_TRACE ("a step over a mark gives feedback; steps that stay clear give none");
        ValueSliderHost h (Slider::horizontalSettings, { 88.0f });
        DesktopMouse mouse (h.host);
        mouse.press ({ 67, 30 });
        const auto before = getHapticFeedbackCount();
        // One drag step that goes from 35.2 to 135.2 crosses the mark at 88 without landing on it,
        // and that still counts as one feedback.
        mouse.dragTo ({ 67 + 100, 30 }); // 135.2: over the mark at 88 in one step
        h.settle();
        EXPECT_EQ (getHapticFeedbackCount(), before + 1);
        EXPECT_NEAR (h.value(), 135.2f, 1e-3f);
        mouse.dragTo ({ 67 + 110, 30 });
        h.settle();
        // Moving from 135.2 to 145.2 stays clear of the mark, so the count doesn't change.
        EXPECT_EQ (getHapticFeedbackCount(), before + 1);
        mouse.release();
    }
    {
        SCOPED_TRACE ("resting on a mark over several steps gives feedback once");
        ValueSliderHost h (Slider::horizontalSettings, { 88.0f });
        DesktopMouse mouse (h.host);
        mouse.press ({ 67, 30 });
        // The first step to 45.2 is far from the mark, so the count is read only after it.
        mouse.dragTo ({ 77, 30 });
        const auto before = getHapticFeedbackCount();
        for (const int dx : { 51, 52, 53, 54, 52 }) // 86.2 to 89.2: within 3 of the mark
        {
            mouse.dragTo ({ 67 + dx, 30 });
            h.settle();
            // Each position from 86.2 to 89.2 snaps to 88, but only the arrival gives feedback.
            EXPECT_FLOAT_EQ (h.value(), 88.0f) << dx;
        }
        EXPECT_EQ (getHapticFeedbackCount(), before + 1);
        mouse.release();
    }
    {
        SCOPED_TRACE ("with Shift there is no snapping");
        ValueSliderHost h (Slider::horizontalSettings, { 88.0f });
        DesktopMouse mouse (h.host);
        mouse.setModifiers (juce::ModifierKeys::shiftModifier);
        mouse.press ({ 67, 30 });
        const auto before = getHapticFeedbackCount();
        // With Shift, 1060 pixels give 53 units, one twentieth per pixel. That lands at 88.2, near
        // the mark, yet nothing snaps and no feedback is given.
        mouse.dragTo ({ 67 + 1060, 30 }); // 53 pixels of precision drag
        EXPECT_NEAR (h.value(), 35.2f + 53.0f, 1e-3f);
        EXPECT_EQ (getHapticFeedbackCount(), before);
        mouse.release();
    }
}

TEST (SliderDragWithPointer, ShiftMidDragGoesOnWithoutAJumpAtOneTwentieth)
{
    ValueSliderHost h (Slider::horizontalSettings);
    DesktopMouse mouse (h.host);
    mouse.press ({ 67, 30 });
    mouse.dragTo ({ 87, 30 });
    h.settle();
    // 20 pixels of plain drag add 20 units.
    EXPECT_NEAR (h.value(), 55.2f, 1e-3f);

    // The first step with Shift anchors the drag where it is: no jump.
    mouse.setModifiers (juce::ModifierKeys::shiftModifier);
    mouse.dragTo ({ 107, 30 });
    h.settle();
    // The drag is anchored at the switch to Shift, so the 20 pixels of that step add nothing.
    EXPECT_NEAR (h.value(), 55.2f, 1e-3f);
    mouse.dragTo ({ 147, 30 });
    h.settle();
    // After the anchor, 40 pixels at one twentieth add 2.
    EXPECT_NEAR (h.value(), 57.2f, 1e-3f); // 40 pixels x 0.05

    mouse.setModifiers ({});
    mouse.dragTo ({ 157, 30 });
    h.settle();
    // Releasing Shift anchors again: the step to 157 adds nothing, and the next 10 pixels add 10.
    EXPECT_NEAR (h.value(), 57.2f, 1e-3f);
    mouse.dragTo ({ 167, 30 });
    h.settle();
    EXPECT_NEAR (h.value(), 67.2f, 1e-3f);
    mouse.release();
}

// The thumb starts at 0.2 of the travel. A drag 176 pixels past it reports 1.2, 88 pixels back
// reports −0.3, and 52 pixels down a vertical slider reports 0.2 − 52/176. The value itself stays
// clamped to 0 or 176.
TEST (SliderDragWithPointer, BeyondTheEndsTheValueStaysWhileListenersSeeThePosition)
{
    struct Case
    {
        const char* name;
        Slider::Settings settings;
        juce::Point<int> press, to;
        float value;
        float position;
    };
    // Vertical: travel from y 208 (minimum) up to 32 at x 30; the thumb starts at y 173.
    const std::vector<Case> cases {
        { "right", Slider::horizontalSettings, { 67, 30 }, { 67 + 176, 30 }, 176.0f, 1.2f },
        { "left", Slider::horizontalSettings, { 67, 30 }, { 67 - 88, 30 }, 0.0f, -0.3f },
        { "up", Slider::verticalSettings, { 30, 173 }, { 30, 173 - 176 }, 176.0f, 1.2f },
        { "down", Slider::verticalSettings, { 30, 173 }, { 30, 173 + 52 }, 0.0f, 0.2f - 52.0f / 176.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ValueSliderHost h (c.settings);
        DesktopMouse mouse (h.host);
        mouse.press (c.press);
        mouse.dragTo (c.to);
        h.settle();
        EXPECT_FLOAT_EQ (h.value(), c.value);
        // Listeners get the position before clamping, written with four decimals.
        EXPECT_EQ (h.log.last ("dragged"), "dragged " + juce::String (c.position, 4));
        mouse.release();
    }
}

TEST (SliderDragWithPointer, ADragIsOneMoveSliderStep)
{
    ValueSliderHost h (Slider::horizontalSettings);
    DesktopMouse mouse (h.host);
    mouse.press ({ 67, 30 });
    // The five drag steps reach x 110, which is 43 pixels from the press.
    for (int x = 70; x <= 110; x += 10)
        mouse.dragTo ({ x, 30 });
    mouse.release();
    h.settle();

    EXPECT_NEAR (h.value(), 35.2f + 43.0f, 1e-3f);
    // However many drag steps there are, the whole drag forms one undo step, and one undo restores
    // 35.2.
    EXPECT_EQ (h.undoManager.getUndoDescriptions(), juce::StringArray ("move slider"));
    EXPECT_EQ (h.log.calls.front(), "started");
    EXPECT_EQ (h.log.calls.back(), "ended");
    // The log starts with "started" and ends with "ended", with one "dragged" for each of the five
    // steps.
    EXPECT_EQ (h.log.count ("dragged"), 5);

    h.undoManager.undo();
    EXPECT_FLOAT_EQ (h.value(), 35.2f);
}

TEST (SliderDragWithPointer, RightClickStartsAndEndsNoGesture)
{
    ValueSliderHost h (Slider::horizontalSettings);
    DesktopMouse mouse (h.host);

    mouse.rightClick ({ 150, 30 });
    // Neither the right click nor a right-button drag may move the value, log a call or open an
    // undo step.
    mouse.press ({ 67, 30 }, juce::ModifierKeys::rightButtonModifier);
    mouse.dragTo ({ 150, 30 });
    mouse.release();
    h.settle();

    EXPECT_TRUE (h.log.calls.empty());
    EXPECT_FLOAT_EQ (h.value(), 35.2f);
    EXPECT_FALSE (h.undoManager.canUndo());
}

TEST (SliderDragWithPointer, AClickOnTheTrackIsItsOwnStepAndTheDragGoesOnFromThere)
{
    ValueSliderHost h (Slider::horizontalSettings);
    DesktopMouse mouse (h.host);
    // x 150 is 118 pixels along a travel that starts at 32, so the value is 118 and the position
    // is 118/176 = 0.6705.
    mouse.press ({ 150, 30 }); // 118
    h.settle();
    EXPECT_FLOAT_EQ (h.value(), 118.0f);
    // The click is logged before the drag gesture starts.
    EXPECT_EQ (h.log.calls, (test::Calls { "clicked 0.6705", "started" }));

    mouse.dragTo ({ 160, 30 });
    mouse.release();
    h.settle();
    EXPECT_FLOAT_EQ (h.value(), 128.0f);

    // The click and the drag that follows are separate steps, so undo comes back through 118 to
    // 35.2.
    EXPECT_EQ (h.undoManager.getUndoDescriptions(), juce::StringArray ({ "move slider", "move slider" }));
    h.undoManager.undo();
    EXPECT_FLOAT_EQ (h.value(), 118.0f);
    h.undoManager.undo();
    EXPECT_FLOAT_EQ (h.value(), 35.2f);
}

TEST (SliderDragWithPointer, AClickOnTheThumbOpensTheEditorAndADoubleClickResets)
{
    ValueSliderHost h (Slider::horizontalSettings);
    DesktopMouse mouse (h.host);
    auto& label = h.slider->getValueDisplay()->getLabel();

    // A single click on the thumb opens the text editor without changing anything.
    mouse.click ({ 67, 30 });
    EXPECT_TRUE (label.isBeingEdited());
    EXPECT_FALSE (h.undoManager.canUndo());

    // Leaving the text as it was shown changes nothing (it would round the value to "35.20").
    mouse.click ({ 150, 50 });
    // The click at y 50 falls outside the slider, which spans y 20 to 40, so editing ends.
    h.settle();
    EXPECT_FALSE (label.isBeingEdited());
    EXPECT_FLOAT_EQ (h.value(), 35.2f);

    mouse.click ({ 67, 30 });
    ASSERT_TRUE (label.isBeingEdited());
    label.getCurrentTextEditor()->setText ("150", false);
    // The double-click throws away the typed "150" and resets to 88, and the label shows the value
    // with two decimals.
    mouse.doubleClick ({ 67, 30 });
    h.settle();

    EXPECT_FALSE (label.isBeingEdited());
    EXPECT_FLOAT_EQ (h.value(), 88.0f);
    EXPECT_EQ (label.getText(), "88.00");
    EXPECT_EQ (h.log.last ("reset"), "reset");
}

TEST (SliderDragWithPointer, ASliderWithoutTravelKeepsAFiniteValue)
{
    // 18 pixels wide: both ends of the track come in by 9, and the travel has no length.
    ValueSliderHost h (Slider::horizontalSettings);
    // An 18-pixel width brings each end of the track in by 9, so the travel has zero length.
    h.slider->setBounds (20, 20, 18, 20);
    ASSERT_EQ (h.slider->getTravelLength(), 0.0f);
    DesktopMouse mouse (h.host);
    mouse.press ({ 25, 30 });
    mouse.dragTo ({ 35, 30 });
    mouse.release();
    h.settle();
    EXPECT_TRUE (std::isfinite (h.value()));
    // A drag on a zero-length travel leaves the value at 35.2 instead of making it infinite or
    // NaN.
    EXPECT_FLOAT_EQ (h.value(), 35.2f);
}

TEST (SliderDragWithPointer, DoubleClickAtTheDefaultOpensNoTransaction)
{
    // The value starts at 88, which the double-click leaves unchanged, so no undo step opens.
    ValueSliderHost h (Slider::horizontalSettings, {}, 0.0f, { 0.0f, 176.0f }, 88.0f);
    DesktopMouse mouse (h.host);
    mouse.doubleClick ({ 120, 30 });
    h.settle();
    EXPECT_FLOAT_EQ (h.value(), 88.0f);
    EXPECT_FALSE (h.undoManager.canUndo());
}

TEST (SliderKeysWithPointer, ArrowsStepATenthOrWithShiftAFiveHundredthEachItsOwnStep)
{
    struct Case
    {
        int key;
        int modifiers;
        float value; // after the key
        int steps;   // undo steps so far
    };
    // In a range of 0 to 1, a plain arrow key steps 0.1 and Shift steps 0.005. Right and up
    // increase the value, left and down decrease it, and each key press adds one undo step.
    const std::vector<Case> cases {
        { juce::KeyPress::rightKey, 0, 0.3f, 1 },
        { juce::KeyPress::upKey, 0, 0.4f, 2 },
        { juce::KeyPress::leftKey, 0, 0.3f, 3 },
        { juce::KeyPress::downKey, 0, 0.2f, 4 },
        { juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0.205f, 5 },
        { juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0.2f, 6 },
        { juce::KeyPress::downKey, 0, 0.1f, 7 },
        { juce::KeyPress::upKey, 0, 0.2f, 8 },
    };

    ValueSliderHost h (Slider::horizontalSettings, {}, 0.0f, { 0.0f, 1.0f }, 0.2f);
    DesktopMouse mouse (h.host);
    h.slider->grabKeyboardFocus();
    // Key presses only reach the slider once it has keyboard focus, so the test waits for it.
    ASSERT_TRUE (test::runMessageLoopUntil ([&h] { return h.slider->hasKeyboardFocus (false); }));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " " + juce::String (c.modifiers));
        mouse.pressKey (juce::KeyPress (c.key, c.modifiers, 0));
        h.settle();
        EXPECT_NEAR (h.value(), c.value, 1e-5f);
        EXPECT_EQ (h.undoManager.getUndoDescriptions().size(), c.steps);
    }
    // Each arrow key is also logged as a click.
    EXPECT_EQ (h.log.count ("clicked"), (int) cases.size());

    // At the ends the value stays within the range; a step that changes nothing adds no step.
    h.tree.setProperty ("v", 0.96f, nullptr);
    // The value is set through the tree with no undo manager, so the count of 8 steps is
    // unchanged.
    h.settle();
    for (int i = 0; i < 2; ++i)
    {
        mouse.pressKey (juce::KeyPress (juce::KeyPress::rightKey));
        h.settle();
        EXPECT_FLOAT_EQ (h.value(), 1.0f);
        // From 0.96 the first press clamps at 1.0 and adds the ninth step; the second changes
        // nothing and adds none.
        EXPECT_EQ (h.undoManager.getUndoDescriptions().size(), 9);
    }

    // Other keys are passed on.
    EXPECT_FALSE (h.slider->keyPressed (juce::KeyPress ('a')));
}

TEST (SliderKeysWithPointer, WheelStepsOnlyWithAltOtherwiseTheParentGetsIt)
{
    ValueSliderHost h (Slider::horizontalSettings, {}, 0.0f, { 0.0f, 1.0f }, 0.2f);
    DesktopMouse mouse (h.host);

    mouse.turnWheel ({ 120, 30 }, 0.1f);
    h.settle();
    EXPECT_FLOAT_EQ (h.value(), 0.2f);
    // Without Alt the value stays and the host's wheel count goes up by one.
    EXPECT_EQ (h.host.wheelEvents, 1);

    // Over the thumb, too: the event reaches the parent once.
    mouse.turnWheel ({ 67, 30 }, 0.1f);
    // Turning the wheel over the thumb also reaches the parent once.
    EXPECT_EQ (h.host.wheelEvents, 2);

    mouse.setModifiers (juce::ModifierKeys::altModifier);
    mouse.turnWheel ({ 120, 30 }, 0.1f);
    h.settle();
    // With Alt, a wheel delta of 0.1 steps 0.1, and the log shows the old and new values.
    EXPECT_NEAR (h.value(), 0.3f, 1e-5f);
    EXPECT_EQ (h.log.last ("wheel"), "wheel 0.2000 0.3000");

    mouse.setModifiers (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier);
    mouse.turnWheel ({ 120, 30 }, -0.1f);
    h.settle();
    // Alt with Shift scales −0.1 down to −0.005, and the parent gets no event.
    EXPECT_NEAR (h.value(), 0.295f, 1e-5f);
    EXPECT_EQ (h.host.wheelEvents, 2);

    // A wheel step far beyond the end asks for more, gets the end.
    mouse.setModifiers (juce::ModifierKeys::altModifier);
    mouse.turnWheel ({ 120, 30 }, 1.0f);
    h.settle();
    EXPECT_FLOAT_EQ (h.value(), 1.0f);
    // The log keeps the asked-for 1.295 while the value is clamped to 1.0.
    EXPECT_EQ (h.log.last ("wheel"), "wheel 0.2950 1.2950");
}

} // namespace
} // namespace tep
