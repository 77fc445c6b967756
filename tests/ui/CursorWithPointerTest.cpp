/*
 * Drives a cursor with a desktop mouse and key presses in the comb harness's editor: where a press
 * grabs, how drags become one named undo transaction, how Shift, Alt and Ctrl change a drag, and
 * how the double click, the wheel and keys act. PointerFixture puts voice 0's thumb at (200, 150)
 * and clears the undo history and the log, so each test sees only its own edits and calls. dragTo
 * settles after each move, since the thumb follows the parameters only once their messages arrive.
 * Offsets convert to values at 400 pixels per x range and 300 per y range, with y inverted.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "support/GestureClock.h"
#include "support/Pixels.h"
#include "ui/CursorTestSupport.h"
#include "ui/Elastic.h"

namespace tep
{
namespace
{

using test::CombCursors;
using test::DesktopMouse;

// Raw modifier flags, so cases can combine them with | before wrapping them in ModifierKeys.
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

// The cursor of voice 0 in the editor's window with its thumb at the middle (200, 150): pitch and
// decay at 0.5; the third (gain) at 0, so the halo is the disc of radius 6.
struct PointerFixture
{
    // The values are set before the cursor is added, then settled and flushed, and the undo
    // history is cleared so the setup leaves no undo entry. withThird false builds the cursor
    // without gain.
    explicit PointerFixture (bool withThird = true)
    {
        h.set ("pitch_0", 0.5f);
        h.set ("decay_0", 0.5f);
        h.set ("gain_0", 0.0f);
        h.add (0, withThird);
        h.settle();
        h.document.flushParameterValues();
        h.globals.undoManager.clearUndoHistory();
        h.log.calls.clear();
    }

    Cursor& cursor() { return *h.cursors.front(); }
    FloatParameter& x() { return h.param ("pitch_0"); }
    FloatParameter& y() { return h.param ("decay_0"); }
    FloatParameter& third() { return h.param ("gain_0"); }

    // The thumb centre follows the parameters once their change messages arrived.
    void dragTo (juce::Point<int> p)
    {
        mouse.dragTo (p);
        CombCursors::settle();
    }

    juce::StringArray undoNames() { return h.globals.undoManager.getUndoDescriptions(); }

    // h is declared before mouse, which is built on h's editor, so the editor exists when the
    // mouse is made.
    CombCursors h;
    DesktopMouse mouse { *h.editor };
};

TEST (CursorPressWithPointer, InsideTheHaloGrabsOutsideReachesWhatLiesBelow)
{
    // Fills the editor below the cursor and counts the presses that fall through the thumb. It
    // accepts keyboard focus, so the focus check tells whether the press went to the cursor.
    struct Below : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    };

    struct Case
    {
        const char* name;
        float third;
        juce::Point<int> press;
        bool grabs;
    };
    // Halo radius 6 x (1 + 4 x third): 18 at 0.5.
    const std::vector<Case> cases {
        { "on the disc", 0.5f, { 204, 150 }, true },
        { "in the halo outside the disc", 0.5f, { 214, 150 }, true },
        { "outside the halo", 0.5f, { 200, 170 }, false },
        { "no halo beyond the disc at 0", 0.0f, { 210, 150 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CombCursors h;
        Below below;
        below.setWantsKeyboardFocus (true);
        h.editor->addAndMakeVisible (below);
        below.setBounds (h.editor->getLocalBounds());
        h.set ("pitch_0", 0.5f);
        h.set ("decay_0", 0.5f);
        h.set ("gain_0", c.third);
        auto& cursor = h.add (0);
        // The cursor is brought in front of Below so its hit test decides first.
        cursor.toFront (false);
        h.settle();

        DesktopMouse mouse (*h.editor);
        mouse.click (c.press);
        EXPECT_EQ (below.presses, c.grabs ? 0 : 1);
        EXPECT_EQ (h.log.last ("pressed") == "pressed", c.grabs);
        EXPECT_EQ (h.log.last ("released") == "released", c.grabs);
        // A click on the thumb gives the keyboard focus to the cursor.
        EXPECT_EQ (cursor.hasKeyboardFocus (false), c.grabs);
        // The thumb shows the pointing hand wherever the press landed.
        EXPECT_EQ (cursor.getThumb().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
}

TEST (CursorDragWithPointer, OneNamedTransactionWithTheGesturesOfBothParameters)
{
    PointerFixture f;
    test::GestureLog xGestures (f.x()), yGestures (f.y());

    // The press itself opens a gesture on both x and y.
    f.mouse.press ({ 200, 150 });
    EXPECT_EQ (xGestures.calls, std::vector<juce::String> ({ "begin" }));
    EXPECT_EQ (yGestures.calls, std::vector<juce::String> ({ "begin" }));
    for (int step = 1; step <= 4; ++step)
        f.dragTo ({ 200 + 10 * step, 150 - 6 * step });
    f.mouse.release();
    // Values are flushed so the transaction is complete before its name is read.
    f.h.document.flushParameterValues();

    EXPECT_NEAR (f.x().getValue(), 0.6f, 1e-5f);
    EXPECT_NEAR (f.y().getValue(), 0.58f, 1e-5f);
    EXPECT_EQ (xGestures.calls, std::vector<juce::String> ({ "begin", "end" }));
    EXPECT_EQ (yGestures.calls, std::vector<juce::String> ({ "begin", "end" }));
    // One transaction named after both parameters' long names.
    EXPECT_EQ (f.undoNames(), juce::StringArray ("drag " + f.x().getLongName() + "/" + f.y().getLongName() + " cursor"));
    EXPECT_EQ (f.h.log.calls.front(), "pressed");
    EXPECT_EQ (f.h.log.last ("dragged"), "dragged 40.00 -24.00");
    EXPECT_EQ (f.h.log.calls.back(), "released");

    // The drag is undone as one step.
    f.h.globals.undoManager.undo();
    EXPECT_NEAR (f.x().getValue(), 0.5f, 1e-5f);
    EXPECT_NEAR (f.y().getValue(), 0.5f, 1e-5f);
}

// Shift scales movement to 0.05 and each change of Shift re-anchors, so the value goes on from
// where it was.
TEST (CursorDragWithPointer, ShiftMidDragGoesOnWithoutAJumpTwentyTimesFiner)
{
    PointerFixture f;
    f.mouse.press ({ 200, 150 });
    f.dragTo ({ 220, 150 });
    EXPECT_NEAR (f.x().getValue(), 0.55f, 1e-5f);

    struct Step
    {
        int modifiers;
        juce::Point<int> to;
        float x, y;
    };
    // x: 400 pixels for the range; y: 300 pixels, inverted.
    const std::vector<Step> steps {
        { shift, { 240, 150 }, 0.55f, 0.5f },          // the change anchors: no jump
        { shift, { 280, 130 }, 0.555f, 0.5f + 1.0f / 300.0f }, // 40 and -20 pixels at 0.05
        { 0, { 290, 130 }, 0.555f, 0.5f + 1.0f / 300.0f },     // released: anchors again
        { 0, { 300, 100 }, 0.58f, 0.6f + 1.0f / 300.0f },
    };
    for (const auto& s : steps)
    {
        f.mouse.setModifiers (juce::ModifierKeys (s.modifiers));
        f.dragTo (s.to);
        EXPECT_NEAR (f.x().getValue(), s.x, 1e-5f) << s.to.toString();
        EXPECT_NEAR (f.y().getValue(), s.y, 1e-5f) << s.to.toString();
    }
    f.mouse.release();
}

// Each Alt step votes horizontal (+1) or vertical (-1) by its larger offset from the press; at 21
// votes the axis locks. Below that both guides show and each step keeps only its larger axis, as
// the cases' applied offsets show.
TEST (CursorDragWithPointer, AltLocksTheAxisAfterTwentyOneStepsAndShowsGuides)
{
    // Steps are offsets from the press at (200, 150): first, first + increment, ... (the window
    // reports no step that stays where the last one was).
    struct Run
    {
        juce::Point<int> first, increment;
        int count;
    };
    struct Case
    {
        const char* name;
        std::vector<Run> runs;
        int votes;
        uint8_t guides;
        // A last step and the offset it is allowed to apply.
        juce::Point<int> last;
        juce::Point<float> applied;
    };
    const Run horizontal20 { { 12, 5 }, { 1, 0 }, 20 };
    // The "votes cancel" case counts 15 - 10 + 15 = 20. Diagonal steps, with equal offsets, leave
    // the count at 0 and move freely.
    const std::vector<Case> cases {
        { "21 mostly horizontal steps lock horizontally", { { { 12, 5 }, { 1, 0 }, 21 } }, 21, Cursor::horizontalGuide,
          { 20, 40 }, { 20.0f, 0.0f } },
        { "21 mostly vertical steps lock vertically", { { { 5, -12 }, { 0, -1 }, 21 } }, -21, Cursor::verticalGuide,
          { 20, 40 }, { 0.0f, 40.0f } },
        { "a step back to the press counts as horizontal", { horizontal20, { { 0, 0 }, { 0, 0 }, 1 } }, 21,
          Cursor::horizontalGuide, { 0, 30 }, { 0.0f, 0.0f } },
        { "20 horizontal steps are not enough: both guides, the step's dy is dropped", { horizontal20 }, 20,
          Cursor::horizontalGuide | Cursor::verticalGuide, { 30, 10 }, { 30.0f, 0.0f } },
        { "vertical votes cancel horizontal ones",
          { { { 12, 5 }, { 1, 0 }, 15 }, { { 5, -12 }, { 0, -1 }, 10 }, { { 12, 5 }, { 1, 0 }, 15 } }, 20,
          Cursor::horizontalGuide | Cursor::verticalGuide, { 10, -30 }, { 0.0f, -30.0f } },
        { "diagonal steps move freely and leave the votes", { { { 10, 10 }, { 1, 1 }, 30 } }, 0,
          Cursor::horizontalGuide | Cursor::verticalGuide, { 20, -15 }, { 20.0f, -15.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PointerFixture f;
        f.mouse.setModifiers (juce::ModifierKeys (alt));
        f.mouse.press ({ 200, 150 });
        for (const auto& run : c.runs)
            for (int i = 0; i < run.count; ++i)
                f.dragTo (juce::Point<int> (200, 150) + run.first + run.increment * i);

        EXPECT_EQ (f.cursor().getThumb().getAxisVotes(), c.votes);

        // The last step is checked through what it applied: x 0.5 + ax / 400 and y 0.5 - ay / 300.
        f.dragTo (juce::Point<int> (200, 150) + c.last);
        // The last step's own vote may have moved the count on: the guides tell what was applied.
        EXPECT_EQ (f.cursor().getGuides(), c.guides);
        EXPECT_EQ (f.h.log.last ("dragged"),
                   "dragged " + juce::String (c.applied.x, 2) + " " + juce::String (c.applied.y, 2));
        EXPECT_NEAR (f.x().getValue(), 0.5f + c.applied.x / 400.0f, 1e-5f);
        EXPECT_NEAR (f.y().getValue(), 0.5f - c.applied.y / 300.0f, 1e-5f);

        // Releasing Alt clears the votes and the guides, and the drag moves freely again.
        f.mouse.setModifiers ({});
        f.dragTo ({ 230, 170 });
        EXPECT_EQ (f.cursor().getThumb().getAxisVotes(), 0);
        EXPECT_EQ (f.cursor().getGuides(), 0);
        // After Alt is released the offset (30, 20) from the press is applied whole.
        EXPECT_EQ (f.h.log.last ("dragged"), "dragged 30.00 20.00");
        f.mouse.release();
    }
}

TEST (CursorDragWithPointer, GuidesAreDashedLinesThroughTheDragOriginUntilTheRelease)
{
    PointerFixture f;
    f.mouse.setModifiers (juce::ModifierKeys (alt));
    f.mouse.press ({ 200, 150 });
    // The step (30, -10) is mostly horizontal, so the thumb moved to (230, 150) while the votes
    // stay below the lock and both guides show.
    f.dragTo ({ 230, 140 });
    ASSERT_EQ (f.cursor().getGuides(), Cursor::horizontalGuide | Cursor::verticalGuide);
    EXPECT_EQ (f.cursor().getDragOrigin(), juce::Point<float> (200.0f, 150.0f));

    // The thumb moved to (230, 150); the guides cross at the origin, away from the thumb.
    auto image = test::paintComponent (f.cursor());
    const auto painted = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 100; };
    const auto track = f.cursor().findColour (juce::Slider::trackColourId);
    int horizontal = 0, vertical = 0;
    // The scans stop at x 180 and y 130, short of the thumb and its disc, so only guide pixels are
    // counted.
    for (int x = 0; x < 180; ++x)
        horizontal += painted (x, 150) ? 1 : 0;
    for (int y = 0; y < 130; ++y)
        vertical += painted (200, y) ? 1 : 0;
    // Dashes of one pixel on, one off give half of the 180 and 130 pixels scanned.
    EXPECT_NEAR (horizontal, 90, 3); // one pixel on, one off
    EXPECT_NEAR (vertical, 65, 3);
    EXPECT_FALSE (painted (100, 100));
    // The guides take the slider track colour from the cursor's look.
    const auto guide = image.getPixelAt (0, 150);
    EXPECT_NEAR (guide.getRed(), track.getRed(), 2);
    EXPECT_NEAR (guide.getGreen(), track.getGreen(), 2);
    EXPECT_NEAR (guide.getBlue(), track.getBlue(), 2);

    f.mouse.release();
    EXPECT_EQ (f.cursor().getGuides(), 0);
    // After the release the guides are cleared, so a fresh paint shows no dashes on the row.
    image = test::paintComponent (f.cursor());
    for (int x = 0; x < 180; ++x)
        EXPECT_FALSE (painted (x, 150)) << x;
}

TEST (CursorDragWithPointer, CtrlDragGlidesAndTheReleaseFreezesIt)
{
    struct Case
    {
        const char* name;
        float morphTime;
        float xAfterOneBlock;
    };
    // Target x 0.6 from 0.5; a rate of 1 / (750 x morph time + 1) per block.
    const std::vector<Case> cases {
        { "morph time 0: one block", 0.0f, 0.6f },
        { "morph time 1 s", 1.0f, 0.5f + 0.1f / 751.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PointerFixture f;
        f.h.globals.morphTime = c.morphTime;
        f.mouse.setModifiers (juce::ModifierKeys (ctrl));
        f.mouse.press ({ 200, 150 });
        // The offset (40, 300) aims y at 0.5 - 300 / 300 = -0.5, which is not clamped for the
        // glide.
        f.dragTo ({ 240, 450 });

        // Nothing is set: the audio side glides towards the unclamped target.
        EXPECT_EQ (f.x().getValue(), 0.5f);
        EXPECT_NEAR (f.x().getApproachTarget(), 0.6f, 1e-5f);
        EXPECT_NEAR (f.y().getApproachTarget(), -0.5f, 1e-5f);
        EXPECT_EQ (f.h.log.last ("dragged"), "dragged elastic 40.00 300.00");
        auto* band = f.cursor().getThumb().getElastic();
        ASSERT_NE (band, nullptr);
        // The elastic band is a child of the outermost editor, grabbed where the pointer is.
        EXPECT_EQ (band->getParentComponent(), f.h.editor.get());
        EXPECT_EQ (band->getGrabPoint(), juce::Point<float> (240.0f, 450.0f));

        f.x().advanceBlock();
        f.y().advanceBlock();
        EXPECT_NEAR (f.x().getValue(), c.xAfterOneBlock, 1e-5f);

        f.mouse.release();
        EXPECT_EQ (f.cursor().getThumb().getElastic(), nullptr);
        // The release removes the band, leaving the cursor as the editor's only child.
        EXPECT_EQ (f.h.editor->getNumChildComponents(), 1);
        const auto frozen = f.x().getValue();
        // With the rate set to 0 on release, further blocks leave the value where the glide
        // stopped.
        for (int b = 0; b < 10; ++b)
            f.x().advanceBlock();
        EXPECT_EQ (f.x().getValue(), frozen);
        EXPECT_EQ (f.x().getApproachRate(), 0.0f);
    }
}

TEST (CursorDragWithPointer, ReleasingCtrlMidDragSetsTheValueAndDropsTheBand)
{
    PointerFixture f;
    f.mouse.setModifiers (juce::ModifierKeys (ctrl));
    f.mouse.press ({ 200, 150 });
    f.dragTo ({ 240, 150 });
    EXPECT_NE (f.cursor().getThumb().getElastic(), nullptr);
    f.mouse.setModifiers ({});
    f.dragTo ({ 260, 150 });
    EXPECT_EQ (f.cursor().getThumb().getElastic(), nullptr);
    // Once Ctrl is up the whole offset of 60 pixels from the press is set: 0.5 + 60 / 400 = 0.65.
    EXPECT_NEAR (f.x().getValue(), 0.65f, 1e-5f);
    f.mouse.release();
}

TEST (CursorDoubleClickWithPointer, AsksForDeletion)
{
    PointerFixture f;
    f.mouse.doubleClick ({ 200, 150 });
    EXPECT_EQ (f.h.log.last ("delete"), "delete");
}

TEST (CursorWheelWithPointer, AltOrTheLeftButtonStepsTheThirdParameter)
{
    struct Case
    {
        const char* name;
        int modifiers;
        bool pressed;
        float delta;
        float third;         // after the step, from 0.5
        int reachesEditor;   // wheel events passed on
    };
    // Alt scales the wheel delta by 0.5, Alt and Shift by 0.025, and a held left button steps the
    // same as Alt. 0.5 + 2 x 0.5 clamps at 1. A plain wheel is passed on to the editor.
    const std::vector<Case> cases {
        { "plain wheel: left to the surroundings", 0, false, 0.1f, 0.5f, 1 },
        { "Alt: 0.5 x delta", alt, false, 0.1f, 0.55f, 0 },
        { "Alt and Shift: 0.025 x delta", alt | shift, false, 0.1f, 0.5025f, 0 },
        { "Alt down", alt, false, -0.2f, 0.4f, 0 },
        { "with the left button held", 0, true, 0.1f, 0.55f, 0 },
        { "clamped at 1", alt, false, 2.0f, 1.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PointerFixture f;
        f.third().setValueNotifyingHost (0.5f);
        f.h.settle();
        if (c.pressed)
            f.mouse.press ({ 200, 150 });
        f.mouse.setModifiers (juce::ModifierKeys (c.modifiers));
        f.mouse.turnWheel ({ 200, 150 }, c.delta);

        EXPECT_NEAR (f.third().getValue(), c.third, 1e-5f);
        EXPECT_EQ (f.h.editor->wheelEvents, c.reachesEditor);
        // Each handled step leaves a gesture on the third parameter open.
        EXPECT_EQ (f.cursor().isThirdGestureOpen(), c.reachesEditor == 0);
        if (c.reachesEditor == 0)
        {
            EXPECT_EQ (f.h.log.last ("wheel"), "wheel " + juce::String (c.delta * (c.modifiers & shift ? 0.025f : 0.5f), 4));
        }
        if (c.pressed)
            f.mouse.release();
    }

    SCOPED_TRACE ("no third parameter: nothing, and nothing passed on");
    // Without a third parameter an Alt wheel step neither changes gain nor reaches the editor, and
    // the listener hears nothing.
    PointerFixture f (false);
    f.mouse.setModifiers (juce::ModifierKeys (alt));
    f.mouse.turnWheel ({ 200, 150 }, 0.1f);
    EXPECT_EQ (f.third().getValue(), 0.0f);
    EXPECT_EQ (f.h.editor->wheelEvents, 0);
    EXPECT_EQ (f.h.log.last ("wheel"), "");
}

TEST (CursorWheelWithPointer, StepsUnder500MsApartAreOneNamedGesture)
{
    // The pause between steps runs on a clock the test moves.
    test::GestureClock clock;
    PointerFixture f;
    test::GestureLog gestures (f.third());
    f.mouse.setModifiers (juce::ModifierKeys (alt));
    // Three steps of 0.1 x 0.5 from 0 reach 0.15, each 100 ms apart, less than the pause, so they
    // share one gesture.
    for (int i = 0; i < 3; ++i)
    {
        f.mouse.turnWheel ({ 200, 150 }, 0.1f);
        clock.now += 100;
    }
    ASSERT_TRUE (clock.waitForTimer());
    EXPECT_NEAR (f.third().getValue(), 0.15f, 1e-5f);
    EXPECT_EQ (gestures.calls, std::vector<juce::String> ({ "begin" }));

    // Moving the clock past the pause lets the gesture close on the next timer callback.
    clock.now += AutoGesture::pauseMilliseconds;
    ASSERT_TRUE (test::runMessageLoopUntil ([&f] { return ! f.cursor().isThirdGestureOpen(); }));
    EXPECT_EQ (gestures.calls, std::vector<juce::String> ({ "begin", "end" }));

    f.mouse.turnWheel ({ 200, 150 }, 0.1f);
    // A step made with Alt still closes through the pause after Alt is released.
    f.mouse.setModifiers ({});
    clock.now += AutoGesture::pauseMilliseconds;
    ASSERT_TRUE (test::runMessageLoopUntil ([&f] { return ! f.cursor().isThirdGestureOpen(); }));
    f.h.document.flushParameterValues();

    const juce::String name ("change Gain parameter from mouse wheel");
    // Each gesture makes one transaction with the wheel's name, so undo takes back only the fourth
    // step.
    EXPECT_EQ (f.undoNames(), juce::StringArray (name, name));
    EXPECT_EQ (gestures.calls.size(), 4u);
    f.h.globals.undoManager.undo();
    EXPECT_NEAR (f.third().getValue(), 0.15f, 1e-5f);
}

TEST (CursorKeysWithPointer, ArrowsAndThirdKeysStepClampedAndOtherKeysGoOn)
{
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        const char* id;
        float start, expected;
    };
    // Arrows step by 0.05, and Shift makes that 20 times finer (0.0025); Ctrl changes nothing. =
    // and - step the third; + and _ arrive with Shift and so step finely. Every step clamps to 0
    // to 1.
    const auto key = [] (int code, int modifiers = 0) { return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0); };
    // y is inverted: up raises it.
    const std::vector<Case> cases {
        { "up", key (juce::KeyPress::upKey), "decay_0", 0.5f, 0.55f },
        { "down", key (juce::KeyPress::downKey), "decay_0", 0.5f, 0.45f },
        { "left", key (juce::KeyPress::leftKey), "pitch_0", 0.5f, 0.45f },
        { "right", key (juce::KeyPress::rightKey), "pitch_0", 0.5f, 0.55f },
        { "Shift up", key (juce::KeyPress::upKey, shift), "decay_0", 0.5f, 0.5025f },
        { "Shift left", key (juce::KeyPress::leftKey, shift), "pitch_0", 0.5f, 0.4975f },
        { "Ctrl right: other modifiers ignored", key (juce::KeyPress::rightKey, ctrl), "pitch_0", 0.5f, 0.55f },
        { "up at the top", key (juce::KeyPress::upKey), "decay_0", 0.98f, 1.0f },
        { "left at the start", key (juce::KeyPress::leftKey), "pitch_0", 0.0f, 0.0f },
        { "=", key ('='), "gain_0", 0.5f, 0.55f },
        { "-", key ('-'), "gain_0", 0.5f, 0.45f },
        { "+", juce::KeyPress ('+', juce::ModifierKeys (shift), '+'), "gain_0", 0.5f, 0.5025f },
        { "_", juce::KeyPress ('_', juce::ModifierKeys (shift), '_'), "gain_0", 0.5f, 0.4975f },
        { "= at the top", key ('='), "gain_0", 0.97f, 1.0f },
        { "- at the bottom", key ('-'), "gain_0", 0.02f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PointerFixture f;
        f.h.set (c.id, c.start);
        f.h.settle();
        // The click gives the cursor the keyboard focus; the history is cleared afterwards so only
        // the key's edit remains.
        f.mouse.click ({ 200, 150 });
        ASSERT_TRUE (f.cursor().hasKeyboardFocus (false));
        f.h.globals.undoManager.clearUndoHistory();

        f.mouse.pressKey (c.key);
        EXPECT_NEAR (f.h.param (c.id).getValue(), c.expected, 1e-5f);
        // Handled keys are consumed, so the editor records none.
        EXPECT_TRUE (f.h.editor->keys.empty());
        // No transaction name of their own.
        f.h.document.flushParameterValues();
        EXPECT_FALSE (f.undoNames().contains ("change Gain parameter from mouse wheel"));
    }

    // Keys the cursor does not handle reach the editor, which records each one once.
    for (const auto& other : { juce::KeyPress (juce::KeyPress::backspaceKey), juce::KeyPress (juce::KeyPress::deleteKey),
                               juce::KeyPress ('a') })
    {
        SCOPED_TRACE ("left to the surface: " + other.getTextDescription());
        PointerFixture f;
        f.mouse.click ({ 200, 150 });
        f.mouse.pressKey (other);
        ASSERT_EQ (f.h.editor->keys.size(), 1u);
        EXPECT_EQ (f.h.editor->keys.front(), other);
    }

    SCOPED_TRACE ("without a third parameter its keys go on");
    PointerFixture f (false);
    f.mouse.click ({ 200, 150 });
    // Without a third parameter = is not consumed and gain stays 0.
    f.mouse.pressKey (key ('='));
    EXPECT_EQ (f.h.editor->keys.size(), 1u);
    EXPECT_EQ (f.third().getValue(), 0.0f);
}

} // namespace
} // namespace tep
