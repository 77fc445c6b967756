/*
 * Tests how a group of parameter sliders and a multi-slider make several pitch parameters follow
 * one leading control. GroupBench stacks sliders in the comb document's editor and links them with
 * a SliderGroup. The tests then drag, wheel, double-click, lock and connect modulation on the
 * first slider. They check each member's value, the undo history and gesture calls. MultiBench
 * puts a labelled MultiSlider over the first pitches, and the last tests check its layering, its
 * drag following and its combined modulation indicator cells.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "support/GestureClock.h"
#include "ui/CursorTestSupport.h"
#include "ui/ModulationsIndicator.h"
#include "ui/MultiSlider.h"
#include "ui/SliderGroup.h"
#include "ui/WithLabel.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tep
{
namespace
{

using test::CombCursors;
using test::DesktopMouse;
using test::GestureLog;
using test::runMessageLoop;

// Two (or more) 200 x 20 parameter sliders on the comb's pitches, one above the other, linked by
// a group, in the comb document's editor.
struct GroupBench : CombCursors
{
    // Each start value goes to the pitch at the same index, so the vector's length sets how many
    // sliders the group gets.
    explicit GroupBench (std::vector<float> starts)
    {
        for (size_t i = 0; i < starts.size(); ++i)
        {
            set (id (i), starts[i]);
            sliders.push_back (std::make_unique<Slider> (document, id (i)));
            editor->addAndMakeVisible (*sliders.back());
            // The sliders are stacked 40 pixels apart, so slider i spans y 20 + 40 i to 40 + 40 i
            // and sliders never overlap.
            sliders.back()->setBounds (20, 20 + 40 * (int) i, 200, 20);
        }
        // The group is built only after every slider exists and is registered with it in order, so
        // slider 0 is the first one added.
        group = std::make_unique<SliderGroup> (document);
        for (auto& s : sliders)
            group->addSlider (*s);
        // Flushing and then clearing the undo history keeps the starting values out of the undo
        // steps that the tests count.
        document.flushParameterValues();
        globals.undoManager.clearUndoHistory();
        settle();
    }

    ~GroupBench() override
    {
        // The group goes first because it was handed references to the sliders. Both go before the
        // base's editor, which still holds them as children.
        group.reset();
        sliders.clear();
    }

    static juce::String id (size_t i) { return comb::ids::pitch[i].toString(); }
    // Reads the current value of pitch i through the base's parameter lookup.
    float value (size_t i) { return param (id (i)).getValue(); }

    // A point of a slider's travel line, in the editor's coordinates.
    juce::Point<int> at (size_t i, float normalised) const
    {
        const auto& s = *sliders[i];
        // The travel line is in the slider's own coordinates, so adding the slider's position
        // moves it into the editor's. For example, at (1, 0.5) lands on the second slider's row,
        // whose top is y 60.
        const auto p = s.getTravelLine().getPointAlongLineProportionally (normalised) + s.getPosition().toFloat();
        return { juce::roundToInt (p.x), juce::roundToInt (p.y) };
    }

    std::vector<std::unique_ptr<Slider>> sliders;
    std::unique_ptr<SliderGroup> group;
};

// The leader starts at 0.2 and the second slider at 0.5, an offset of 0.3. Dragging to 0.4 gives
// 0.7, and dragging to 0.9 clamps the second at 1.0. Going back to 0.4 restores 0.7, so the offset
// from the press is kept, not the clamped one. With Alt at the press, the second stays at 0.5.
TEST (SliderGroupWithPointer, DragsKeepTheOffsetCapturedAtThePressClampedAtTheEndsUnlessAltWasHeld)
{
    struct Step
    {
        float to;
        float expected; // the second slider's value
    };
    struct Case
    {
        const char* name;
        juce::ModifierKeys modifiers;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases {
        { "plain", {}, { { 0.4f, 0.7f }, { 0.9f, 1.0f }, { 0.4f, 0.7f } } },
        { "alt at the press moves only the leader", juce::ModifierKeys::altModifier, { { 0.4f, 0.5f }, { 0.9f, 0.5f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GroupBench b ({ 0.2f, 0.5f });
        DesktopMouse mouse (*b.editor);
        mouse.setModifiers (c.modifiers);
        // The press lands on the leader's thumb at its start value, so the drag moves the thumb
        // rather than jumping the value.
        mouse.press (b.at (0, 0.2f));
        for (const auto& step : c.steps)
        {
            mouse.dragTo (b.at (0, step.to));
            EXPECT_NEAR (b.value (0), step.to, 0.01f);
            EXPECT_NEAR (b.value (1), step.expected, 0.01f);
        }
        mouse.release();
        // One step, named after the leader; undoing it puts both back.
        b.document.flushParameterValues();
        // The whole press-drag-release must be exactly one undo step, even though two parameters
        // changed.
        const auto names = b.globals.undoManager.getUndoDescriptions();
        ASSERT_EQ (names.size(), 1);
        EXPECT_EQ (names[0], "move " + b.param (GroupBench::id (0)).getLongName() + " slider");
        // A single undo has to restore both the leader and the follower to their values before the
        // press.
        b.globals.undoManager.undo();
        EXPECT_NEAR (b.value (0), 0.2f, 1e-4f);
        EXPECT_NEAR (b.value (1), 0.5f, 1e-4f);
    }
}

TEST (SliderGroupWithPointer, WheelRunsMoveTheOthersByTheSameStepsAndEndTheirGesturesAfterAPause)
{
    // The pause between steps runs on a clock the test moves.
    test::GestureClock clock;
    GroupBench b ({ 0.2f, 0.5f, 0.95f });
    GestureLog second (b.param (GroupBench::id (1)));
    DesktopMouse mouse (*b.editor);
    // Alt is held because these are wheel steps on the slider itself; without Alt the parent
    // receives the wheel.
    mouse.setModifiers (juce::ModifierKeys::altModifier);
    for (int i = 0; i < 3; ++i)
    {
        mouse.turnWheel (b.sliders[0]->getBounds().getCentre(), 0.05f);
        // The clock moves only 50 between turns, so the three turns stay one run with one open
        // gesture.
        clock.now += 50;
    }
    ASSERT_TRUE (clock.waitForTimer());
    EXPECT_NEAR (b.value (0), 0.35f, 1e-3f);
    EXPECT_NEAR (b.value (1), 0.65f, 1e-3f);
    EXPECT_NEAR (b.value (2), 1.0f, 1e-3f);
    // The second member's gesture has begun but not ended while the run is still going.
    EXPECT_EQ (second.calls, std::vector<juce::String> { "begin" });

    // Moving the clock 650 past the last turn counts as a pause, and the message loop then ends
    // the members' gestures.
    clock.now += 650;
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return second.calls.size() == 2; }));
    EXPECT_EQ (second.calls, (std::vector<juce::String> { "begin", "end" }));

    // A new run captures the offsets again.
    mouse.turnWheel (b.sliders[0]->getBounds().getCentre(), -0.05f);
    // The third member goes from 1.0 to 0.95, the same −0.05 as the others. Had the offset of 0.75
    // from the first run been kept, it would have stayed clamped at 1.0.
    EXPECT_NEAR (b.value (1), 0.6f, 1e-3f);
    EXPECT_NEAR (b.value (2), 0.95f, 1e-3f);

    // Each run is one undo step, which puts every member back.
    clock.now += 650;
    // Two completed runs mean two begin/end pairs on the second member.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return second.calls.size() == 4; }));
    b.document.flushParameterValues();
    EXPECT_EQ (b.globals.undoManager.getUndoDescriptions().size(), 2);
    const float afterFirstRun[] { 0.35f, 0.65f, 1.0f }, atStart[] { 0.2f, 0.5f, 0.95f };
    // Undos come newest first: the first undo takes back the second run and leaves the values
    // after the first run, and the next undo restores the start.
    for (const auto* expected : { afterFirstRun, atStart })
    {
        b.globals.undoManager.undo();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (b.value (i), expected[i], 1e-3f) << i;
    }
}

TEST (SliderGroupWithPointer, ResetsLocksAndConnectionsReachEveryMember)
{
    {
        SCOPED_TRACE ("a double-click, also with Alt, sets every member to the leader's default");
        // Alt is tried as well because in a drag it detaches the followers, but a double-click
        // still resets them all.
        for (const auto modifiers : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::altModifier) })
        {
            GroupBench b ({ 0.7f, 0.1f, 0.9f });
            DesktopMouse mouse (*b.editor);
            mouse.setModifiers (modifiers);
            // The anchor point is in slider coordinates, so the slider's position is added to
            // reach the editor's.
            mouse.doubleClick (b.sliders[0]->getAnchorPoint() + b.sliders[0]->getPosition());
            const auto expected = b.param (GroupBench::id (0)).getDefaultValue();
            for (size_t i = 0; i < 3; ++i)
                EXPECT_NEAR (b.value (i), expected, 1e-4f) << i;
            // The last member is expected to hold a pending jump after the reset.
            ASSERT_TRUE (b.param (GroupBench::id (2)).getPendingJump().has_value());
            b.document.flushParameterValues();
            // Resetting three members is still one undo step.
            EXPECT_EQ (b.globals.undoManager.getUndoDescriptions().size(), 1);
        }
    }
    {
        SCOPED_TRACE ("a lock follows the leader's, both ways");
        GroupBench b ({ 0.2f, 0.5f });
        // Locking the leader must lock the follower; unlocking the follower must then unlock the
        // leader.
        b.param (GroupBench::id (0)).setLocked (true);
        b.settle();
        EXPECT_TRUE ((bool) b.param (GroupBench::id (1)).getLockedValue().getValue());
        b.param (GroupBench::id (1)).setLocked (false);
        b.settle();
        EXPECT_FALSE ((bool) b.param (GroupBench::id (0)).getLockedValue().getValue());
    }
    {
        SCOPED_TRACE ("a connection made on the leader at 0 % reaches the others at 100 %");
        GroupBench b ({ 0.2f, 0.5f, 0.6f });
        auto& source = b.sources.add (3);
        auto& leader = dynamic_cast<ModulatedParameter&> (b.param (GroupBench::id (0)));
        // The connection is made on the leader, with scale 0 as the test name says. Telling the
        // leader's slider about it is what spreads the link to the others at full scale.
        ASSERT_TRUE (connectModulation (leader.connections, source, leader, true, true));
        b.sliders[0]->notifyConnected (source);
        for (size_t i = 0; i < 3; ++i)
        {
            auto& p = dynamic_cast<ModulatedParameter&> (b.param (GroupBench::id (i)));
            ASSERT_EQ (p.getLinks().size(), 1u) << i;
            // Only the leader keeps scale 0; every other member's single link has scale 1.
            EXPECT_FLOAT_EQ ((float) p.getLinks()[0]->scaleValue.getValue(), i == 0 ? 0.0f : 1.0f) << i;
        }
        // One undo step takes back all three.
        b.globals.undoManager.undo();
        // One undo removes the link from all three parameters, not only the leader's.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE (dynamic_cast<ModulatedParameter&> (b.param (GroupBench::id (i))).getLinks().empty()) << i;
    }
}

// The multi-slider on the comb's first pitches, with its label, 300 x 20 in the editor.
struct MultiBench : CombCursors
{
    // The count picks pitch 0 up to count − 1, and the last of them becomes the front slider.
    explicit MultiBench (int count)
    {
        juce::Array<FloatParameter*> parameters;
        for (size_t i = 0; i < (size_t) count; ++i)
            parameters.add (&param (comb::ids::pitch[i].toString()));
        // The label takes the first 80 pixels of the width, which leaves the multi-slider 300 − 80
        // = 220 wide, as the layout test below expects.
        labelled = std::make_unique<WithLabel<MultiSlider>> (80, document, parameters);
        editor->addAndMakeVisible (*labelled);
        labelled->setBounds (10, 20, 300, 20);
    }

    // The labelled control is released before the base's editor, which holds it as a child.
    ~MultiBench() override { labelled.reset(); }

    MultiSlider& multi() { return labelled->getContent(); }

    std::unique_ptr<WithLabel<MultiSlider>> labelled;
};

// With three parameters, pitch_2 is in front and pitch_0 and pitch_1 sit behind it as children of
// the front slider.
TEST (MultiSliderWithPointer, TheLastParameterIsInFrontTheOthersAreDarkerUngrabbableAndFollow)
{
    MultiBench b (3);
    auto& main = b.multi().getMainSlider();
    EXPECT_EQ (main.getFloatParameter(), &b.param ("pitch_2"));
    ASSERT_EQ (b.multi().getNumOtherSliders(), 2);
    EXPECT_EQ (b.multi().getName(), main.getName());
    EXPECT_EQ (b.labelled->getLabel().getText(), main.getName());
    EXPECT_EQ (b.multi().getBounds(), juce::Rectangle<int> (80, 0, 220, 20));

    const auto front = b.multi().findColour (juce::Slider::thumbColourId);
    for (int i = 0; i < 2; ++i)
    {
        auto& other = b.multi().getOtherSlider (i);
        EXPECT_EQ (other.getFloatParameter(), &b.param (comb::ids::pitch[(size_t) i].toString()));
        EXPECT_EQ (other.getParentComponent(), &main);
        EXPECT_EQ (other.getBounds(), main.getLocalBounds());
        bool self = true, children = true;
        // Clicks are blocked both on the slider behind and on its children, so nothing behind can
        // take a press.
        other.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
        EXPECT_FALSE (other.getModulationsIndicator().isVisible());
        const auto c = other.findColour (juce::Slider::thumbColourId);
        // The thumb colour behind is the front thumb's red and green scaled by otherThumbShade,
        // within one unit of rounding, with alpha unchanged.
        EXPECT_NEAR (c.getRed(), front.getRed() * MultiSlider::otherThumbShade, 1.0f);
        EXPECT_NEAR (c.getGreen(), front.getGreen() * MultiSlider::otherThumbShade, 1.0f);
        EXPECT_EQ (c.getAlpha(), front.getAlpha());
        EXPECT_EQ (other.findColour (juce::Slider::backgroundColourId), juce::Colours::transparentBlack);
        // Behind the front slider's thumb.
        EXPECT_LT (main.getIndexOfChildComponent (&other), main.getIndexOfChildComponent (&main.getThumb()));
    }
    // With several parameters the front slider's own indicator is hidden too, and the combined
    // indicator replaces it.
    EXPECT_FALSE (main.getModulationsIndicator().isVisible());

    b.set ("pitch_0", 0.1f);
    b.set ("pitch_1", 0.3f);
    b.set ("pitch_2", 0.5f);
    b.settle();

    // Every press on the track reaches the front slider.
    const auto thumbOfFirst = b.multi().getOtherSlider (0).getAnchorPoint();
    // Walking up from the component under a rear thumb to the front slider must find no other
    // slider, so a press there reaches the front one.
    for (auto* c = main.getComponentAt (thumbOfFirst); c != nullptr && c != &main; c = c->getParentComponent())
        EXPECT_EQ (dynamic_cast<Slider*> (c), nullptr) << c->getName();

    DesktopMouse mouse (*b.editor);
    // The front slider sits inside the label wrapper, so its travel points are moved into editor
    // coordinates through the screen positions.
    const auto origin = main.getScreenPosition() - b.editor->getScreenPosition();
    const auto at = [&] (float v) {
        const auto p = main.getTravelLine().getPointAlongLineProportionally (v);
        return origin + juce::Point<int> (juce::roundToInt (p.x), juce::roundToInt (p.y));
    };
    mouse.press (at (0.5f));
    mouse.dragTo (at (0.7f));
    mouse.release();
    // The drag from 0.5 to 0.7 moves the front value by about 0.2; the ones behind must move by
    // exactly that amount.
    const auto moved = b.param ("pitch_2").getValue() - 0.5f;
    EXPECT_NEAR (moved, 0.2f, 0.01f);
    EXPECT_NEAR (b.param ("pitch_0").getValue(), 0.1f + moved, 1e-4f);
    EXPECT_NEAR (b.param ("pitch_1").getValue(), 0.3f + moved, 1e-4f);
}

TEST (MultiSlider, OneRingPerDistinctSourceAndNoCombinedIndicatorForOneParameter)
{
    {
        SCOPED_TRACE ("three parameters, sources 5 and 2 shared");
        // pitch_0 meets source five, pitch_1 meets five and two, and pitch_2 meets two, which
        // gives two distinct sources.
        MultiBench b (3);
        auto& five = b.sources.add (5);
        auto& two = b.sources.add (2);
        const auto connect = [&b] (const char* id, ModulationSource& s) {
            auto& p = dynamic_cast<ModulatedParameter&> (b.param (id));
            ASSERT_TRUE (connectModulation (p.connections, s, p, false, false));
        };
        connect ("pitch_0", five);
        connect ("pitch_1", five);
        connect ("pitch_1", two);
        connect ("pitch_2", two);

        auto& indicator = b.multi().getIndicator();
        const auto sources = indicator.getSources();
        ASSERT_EQ (sources.size(), 2u);
        // Sources outside a chain keep the order in which the parameters met them.
        EXPECT_EQ (sources[0], &five);
        EXPECT_EQ (sources[1], &two);
        // The combined indicator takes the strip of the rear slider at index 1.
        EXPECT_EQ (indicator.getBounds(), b.multi().getOtherSlider (1).getModulationsIndicator().getBounds());
        const auto cells = indicator.getCells();
        ASSERT_EQ (cells.size(), 2u);
        // Each cell is a square as tall as the indicator, and the cells are two pixels apart, so
        // the second starts at h + 2.
        const auto h = (float) indicator.getHeight();
        EXPECT_EQ (cells[0], juce::Rectangle<float> (0.0f, 0.0f, h, h));
        EXPECT_EQ (cells[1], juce::Rectangle<float> (h + 2.0f, 0.0f, h, h));
    }
    {
        SCOPED_TRACE ("one parameter keeps its own display");
        MultiBench b (1);
        // With one parameter there are no sliders behind, the front slider shows its own
        // indicator, and the combined one gets no space.
        EXPECT_EQ (b.multi().getNumOtherSliders(), 0);
        EXPECT_TRUE (b.multi().getMainSlider().getModulationsIndicator().isVisible());
        EXPECT_TRUE (b.multi().getIndicator().getBounds().isEmpty());
    }
}

TEST (MultiControlModulationsIndicator, CellsFillARowFromTheLeftOrAColumnFromTheBottomWithinTheSpace)
{
    // Only pitch_0 has connections, so the three cells come from its sources 1, 2 and 3.
    CombCursors h;
    auto& p = dynamic_cast<ModulatedParameter&> (h.param ("pitch_0"));
    for (const int id : { 1, 2, 3 })
        ASSERT_TRUE (connectModulation (p.connections, h.sources.add (id), p, false, false));

    struct Case
    {
        const char* name;
        int layout, w, h;
        std::vector<juce::Rectangle<int>> cells;
    };
    // Layout 0 is a row of 6-pixel cells at a pitch of 8. At width 14 the third cell starts at the
    // edge and is clipped to zero width. Layout 1 stacks 5-pixel cells from the bottom up: 30 − 5
    // = 25, then 18, then 11.
    const std::vector<Case> cases {
        { "row", 0, 40, 6, { { 0, 0, 6, 6 }, { 8, 0, 6, 6 }, { 16, 0, 6, 6 } } },
        { "row out of space", 0, 14, 6, { { 0, 0, 6, 6 }, { 8, 0, 6, 6 }, { 14, 0, 0, 6 } } },
        { "column", 1, 5, 30, { { 0, 25, 5, 5 }, { 0, 18, 5, 5 }, { 0, 11, 5, 5 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MultiControlModulationsIndicator indicator ({ &h.param ("pitch_0"), &h.param ("pitch_1") }, c.layout);
        indicator.setSize (c.w, c.h);
        std::vector<juce::Rectangle<int>> cells;
        // Cells are rounded to whole pixels before they are compared.
        for (const auto& r : indicator.getCells())
            cells.push_back (r.toNearestInt());
        EXPECT_EQ (cells, c.cells);
    }
}

} // namespace
} // namespace tep
