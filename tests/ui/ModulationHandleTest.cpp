/*
 * Drives ModulationHandle with a simulated desktop mouse on a HandleBench, whose two handles
 * belong to test sources with ids 1 and 2 (indices 0 and 1). Each test builds a fresh bench, whose
 * constructor clears the undo history, so undo checks see only what the test itself did. Drags end
 * over sliders, a cursor thumb or ProbeControls, and the tests check the resulting links, undo
 * steps, error messages, the temporary drag wire, hover timing, hover wires, the tooltip and the
 * painting. Where the handle reacts through posted messages, deliverPendingMessages runs before
 * the checks.
 */
#include <gtest/gtest.h>

#include "support/Pixels.h"
#include "ui/ModulationColour.h"
#include "ui/ModulationEditorBench.h"

namespace tep
{
namespace
{

using test::deliverPendingMessages;
using test::runMessageLoopUntil;
using test::TestSources;

using test::HandleBench;
using test::ProbeControl;

TEST (ModulationHandleWithPointer, AReleaseOverASliderConnectsWithFullOrZeroRange)
{
    struct Case
    {
        bool ctrl;
        const char* scale;
    };
    // A plain release expects full scale (1.00) and a release with Ctrl held expects 0.00; each
    // case gets its own bench so one case's undo history and links cannot leak into the other.
    for (const auto c : { Case { false, "1.00" }, Case { true, "0.00" } })
    {
        SCOPED_TRACE (c.ctrl ? "Ctrl" : "plain");
        HandleBench bench;
        auto& slider = bench.addSlider (comb::ids::pitch[0], { 20, 20, 200, 20 });
        auto& pitch = bench.modulated (comb::ids::pitch[0]);

        // The drag first passes a point away from the slider and is released 3 pixels right of the
        // slider's anchor, so the connection is decided at the release and does not need the exact
        // anchor pixel.
        bench.connect (0, { { 100, 200 }, bench.anchorOf (slider) + juce::Point<int> (3, 0) }, c.ctrl);
        EXPECT_EQ (bench.connectionsOf (pitch), juce::StringArray ("1 -> " + juce::String (c.scale)));
        // The whole connection is one undoable step, described with the source's display name and
        // the parameter's name.
        EXPECT_EQ (bench.globals.undoManager.getUndoDescription(),
                   "connect " + bench.source (0).getDisplayName() + " to " + pitch.getName (100));
        // After the release the drag wire is gone and the error callback was never called.
        EXPECT_EQ (bench.handle (0).getConnectingWire(), nullptr);
        EXPECT_TRUE (bench.errors.isEmpty());
    }
}

TEST (ModulationHandleWithPointer, ACursorThumbConnectsBothAxesInOneStep)
{
    HandleBench bench;
    auto& cursor = bench.addCursor (0);
    auto& thumb = cursor.getThumb();
    // Handle index 1 belongs to source id 2, which is why both axes expect "2 -> 1.00".
    bench.connect (1, { bench.anchorOf (thumb) });

    auto& x = bench.modulated (comb::ids::pitch[0]);
    auto& y = bench.modulated (comb::ids::decay[0]);
    EXPECT_EQ (bench.connectionsOf (x), juce::StringArray ("2 -> 1.00"));
    EXPECT_EQ (bench.connectionsOf (y), juce::StringArray ("2 -> 1.00"));
    EXPECT_EQ (bench.log.last ("connected"), "connected 2");

    // A single undo empties both axes, which shows that the two links were made in one step.
    bench.globals.undoManager.undo();
    EXPECT_TRUE (x.getLinks().empty());
    EXPECT_TRUE (y.getLinks().empty());
}

TEST (ModulationHandleWithPointer, ALoopIsRefusedWithAMessage)
{
    HandleBench bench;
    // Source 2 modulates source 1's level; source 1 onto source 2's level would close a loop.
    auto& level1 = TestSources::level (bench.source (0));
    auto& level2 = TestSources::level (bench.source (1));
    // Setting up the loop's first half: source index 1 (id 2) now modulates source index 0's
    // level.
    ASSERT_TRUE (connectModulation (level1.connections, bench.source (1), level1, true, false));
    // The probe offers the looping level together with an unrelated pitch; the refusal must cover
    // the whole drop, so pitch stays unlinked too.
    auto& probe = bench.addProbe ({ &level2, &bench.modulated (comb::ids::pitch[0]) }, { 50, 50, 30, 30 });
    // The action count is taken now so the test can show that the refused drop left no action in
    // the current transaction.
    const auto steps = bench.globals.undoManager.getNumActionsInCurrentTransaction();

    bench.connect (0, { bench.anchorOf (probe) });
    EXPECT_EQ (bench.errors, juce::StringArray ("Error: This connection would create a loop."));
    EXPECT_TRUE (level2.getLinks().empty());
    EXPECT_TRUE (bench.modulated (comb::ids::pitch[0]).getLinks().empty()); // no further parameter
    EXPECT_EQ (probe.connected, 0);
    EXPECT_EQ (bench.globals.undoManager.getNumActionsInCurrentTransaction(), steps);
}

TEST (ModulationHandleWithPointer, TheDragWireSnapsToControlsWithTheirReaderCount)
{
    HandleBench bench;
    auto& slider = bench.addSlider (comb::ids::pitch[0], { 20, 20, 200, 20 });
    auto& handle = bench.handle (0);

    // Pressing alone creates the drag wire. It is parented to the separator so it can cross both
    // areas, and it has 0.8 opacity and the colour of source id 1.
    bench.mouse.press (bench.handleCentre (0));
    auto* wire = handle.getConnectingWire();
    ASSERT_NE (wire, nullptr);
    EXPECT_EQ (wire->getParentComponent(), &bench.separator);
    EXPECT_FLOAT_EQ (wire->getOpacity(), 0.8f);
    EXPECT_EQ (wire->getColour(), modulationColour (1));

    // A point 5 by 2 pixels from the anchor still snaps the end onto the slider, and the count
    // shows the parameter's active readers.
    bench.mouse.dragTo (bench.anchorOf (slider) + juce::Point<int> (5, 2));
    EXPECT_EQ (wire->getEnd(), ModulationWire::endPointOn (slider, bench.separator));
    EXPECT_EQ (wire->getCount(), bench.modulated (comb::ids::pitch[0]).getNumActiveReaders());
    EXPECT_GE (wire->getCount(), 0);

    // Over empty space the end follows the pointer exactly, and a count of -1 marks that there is
    // no target.
    bench.mouse.dragTo ({ 150, 300 });
    EXPECT_EQ (wire->getEnd(), juce::Point<float> (150.0f, 300.0f));
    EXPECT_EQ (wire->getCount(), -1);

    // Releasing over nothing removes the wire and connects nothing.
    bench.mouse.release();
    EXPECT_EQ (handle.getConnectingWire(), nullptr);
    EXPECT_TRUE (bench.modulated (comb::ids::pitch[0]).getLinks().empty());
}

TEST (ModulationHandleWithPointer, RestingOverAControlGivesOneHoverCallAndNoneAfterTheDrop)
{
    HandleBench bench;
    auto& rested = bench.addProbe ({}, { 50, 50, 30, 30 });
    auto& passed = bench.addProbe ({}, { 50, 150, 30, 30 });

    // The call comes after 500 ms of rest on a control: by then a timer of that period, started
    // later, has not called back yet, and one started sooner has.
    constexpr int hoverMs = 500;
    bench.mouse.press (bench.handleCentre (0));
    // Passing over the lower probe without pausing must not start its hover call.
    bench.mouse.dragTo ({ 60, 160 }); // over the passed control, without a rest
    bench.mouse.dragTo ({ 60, 60 });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rested.hovers > 0; }));
    // Running the hover timers once more while still resting shows the call is not repeated.
    ASSERT_TRUE (test::runTimersOnce (hoverMs));
    EXPECT_EQ (rested.hovers, 1);
    EXPECT_EQ (passed.hovers, 0);

    // Back onto the control and dropped before the time is up.
    bench.mouse.dragTo ({ 150, 300 });
    // Returning to the control starts a new wait, and releasing before it ends must cancel the
    // pending call.
    bench.mouse.dragTo ({ 60, 65 });
    bench.mouse.release();
    ASSERT_TRUE (test::runTimersOnce (hoverMs));
    EXPECT_EQ (rested.hovers, 1);

    // A control that goes while its call is pending is not called, nor is any other.
    bench.mouse.press (bench.handleCentre (0));
    bench.mouse.dragTo ({ 60, 160 });
    // The passed probe is destroyed while its hover wait runs; neither it nor the rested probe may
    // then be called.
    bench.probes.removeObject (&passed);
    ASSERT_TRUE (test::runTimersOnce (hoverMs));
    EXPECT_EQ (rested.hovers, 1);
    bench.mouse.release();
}

TEST (ModulationHandleWithPointer, DeletingTheHandleDuringADragConnectsNothing)
{
    HandleBench bench;
    auto& slider = bench.addSlider (comb::ids::pitch[0], { 20, 20, 200, 20 });
    bench.mouse.press (bench.handleCentre (0));
    bench.mouse.dragTo (bench.anchorOf (slider));
    // OwnedArray::remove deletes the handle in the middle of the drag, so the later release must
    // neither connect nor record an undo step.
    bench.handles.remove (0);
    bench.mouse.release();
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_TRUE (bench.modulated (comb::ids::pitch[0]).getLinks().empty());
    EXPECT_FALSE (bench.globals.undoManager.canUndo());
}

TEST (ModulationHandleWithPointer, ADoubleClickDisconnectsEverythingInOneStep)
{
    HandleBench bench;
    auto& source = bench.source (0);
    // Three parameters on different voices are linked to the same source to give the double click
    // several links to remove.
    for (const auto& id : { comb::ids::pitch[0], comb::ids::decay[1], comb::ids::gain[2] })
        connectModulation (bench.modulated (id).connections, source, bench.modulated (id), true, false);
    ASSERT_EQ (source.getLinks().size(), 3u);

    // The double click removes all three links as one step, so one undo restores all of them.
    bench.mouse.doubleClick (bench.handleCentre (0));
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_TRUE (source.getLinks().empty());
    EXPECT_EQ (bench.globals.undoManager.getUndoDescription(), "disconnect all modulations from " + source.getDisplayName());
    bench.globals.undoManager.undo();
    EXPECT_EQ (source.getLinks().size(), 3u);
}

TEST (ModulationHandleWithPointer, WiresGoToTheHighestControlsWithBranchesAndFollowTheConnections)
{
    HandleBench bench;
    auto& source = bench.source (0);
    auto& handle = bench.handle (0);
    auto& pitch = bench.modulated (comb::ids::pitch[0]);
    auto& first = bench.addSlider (comb::ids::pitch[0], { 20, 20, 200, 20 });
    auto& cursor = bench.addCursor (0);
    // The cursor is added between the two sliders and the second slider is then brought to the
    // front.
    auto& second = bench.addSlider (comb::ids::pitch[0], { 20, 60, 200, 20 });
    second.toFront (false);
    connectModulation (pitch.connections, source, pitch, true, false);
    connectModulation (bench.modulated (comb::ids::decay[0]).connections, source, bench.modulated (comb::ids::decay[0]), true, false);

    // Hovering shows them: pitch to the two sliders (not the thumb), decay to the thumb alone.
    bench.mouse.moveTo (bench.handleCentre (0));
    ASSERT_EQ (handle.getWires().size(), 2);
    auto* pitchWire = handle.getWires()[0];
    EXPECT_EQ (pitchWire->getDestination(), &first);
    EXPECT_EQ (pitchWire->getExtraDestinations(), (juce::Array<juce::Component*> { &second }));
    EXPECT_FLOAT_EQ (pitchWire->getOpacity(), 0.4f);
    EXPECT_EQ (handle.getWires()[1]->getDestination(), &cursor.getThumb());
    EXPECT_TRUE (handle.getWires()[1]->getExtraDestinations().isEmpty());

    // A change of the connections rebuilds them while the pointer is there.
    bench.modulated (comb::ids::decay[0]).disconnect (*bench.modulated (comb::ids::decay[0]).getLinks()[0], true);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (handle.getWires().size(), 1);

    // Leaving removes them unless they are shown for good.
    bench.mouse.moveTo ({ 300, 390 });
    EXPECT_TRUE (handle.getWires().isEmpty());
    // With showWires set, the wires come back without hovering and follow new links, going from 1
    // to 2.
    handle.setShowWires (true);
    EXPECT_EQ (handle.getWires().size(), 1);
    connectModulation (bench.modulated (comb::ids::decay[0]).connections, source, bench.modulated (comb::ids::decay[0]), true, false);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (handle.getWires().size(), 2);

    // A wire whose controls all go is dropped.
    bench.cursors.clear();
    EXPECT_EQ (handle.getWires().size(), 1);
    handle.setShowWires (false);
    EXPECT_TRUE (handle.getWires().isEmpty());
}

TEST (ModulationHandleWithPointer, TheTooltipNamesTheSourceAndTheGestures)
{
    HandleBench bench;
    bench.mouse.moveTo (bench.handleCentre (0));
    EXPECT_EQ (bench.handle (0).getTooltip(),
               "*" + bench.source (0).getDisplayName()
                   + "*    |[drag to connect, Ctrl-drag to connect with 0% range, dbl-click to disconnect]|");
    // The search starts from unitArea, a sibling of the modulation area, and still finds the
    // handle of source index 1.
    EXPECT_EQ (ModulationHandle::findHandle (bench.unitArea, bench.source (1)), &bench.handle (1));
}

TEST (ModulationHandleWithPointer, PaintsARingAndADotWhileConnected)
{
    HandleBench bench;
    auto& handle = bench.handle (0);
    handle.setSize (20, 20);
    const auto image = test::paintComponent (handle);
    const auto centreBefore = image.getPixelAt (10, 10);
    // A pale ring 2 pixels wide (0.3) around a stronger disc (0.7 over it), nothing in the corners.
    EXPECT_NEAR (centreBefore.getFloatAlpha(), 0.3f + 0.7f * (1.0f - 0.3f), 0.02f);
    EXPECT_NEAR (image.getPixelAt (10, 1).getFloatAlpha(), 0.3f, 0.05f);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);

    auto& pitch = bench.modulated (comb::ids::pitch[0]);
    connectModulation (pitch.connections, bench.source (0), pitch, true, false);
    ASSERT_TRUE (deliverPendingMessages());
    const auto dot = test::paintComponent (handle).getPixelAt (10, 10);
    // With a link in place, the centre must paint brighter than when the handle had none.
    EXPECT_GT (dot.getBrightness(), centreBefore.getBrightness());
}

} // namespace
} // namespace tep
