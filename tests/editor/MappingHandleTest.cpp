/*
 * Checks a mapping handle: a small component that is either bound to a parameter or unbound, which
 * the tests call add-mapping, and that draws a wire toward slider anchors in an editor. Hovering a
 * bound handle shows a faint wire to its parameter's slider, but only while that slider is
 * visible. Pressing starts a stronger drag wire that follows the mouse or snaps to a slider's
 * anchor. Releasing reports a drop through the listener only for another parameter's slider, or
 * for any slider when unbound. A bound handle also shows a centre dot while its parameter has a
 * MIDI control. Each case calls makeHandle and ends by resetting the handle.
 */
#include <gtest/gtest.h>

#include "editor/MappingHandle.h"
#include "model/MidiControl.h"
#include "ui/ModulationEditorBench.h"

#include <memory>

namespace tep
{
namespace
{

using common::MappingHandle;

// Records listener callbacks as strings in the order they arrive.
struct HandleLog : MappingHandle::Listener
{
    void mappingDragStarted() override { events.add ("started"); }
    void mappingDragEnded() override { events.add ("ended"); }
    void parameterDropped (MappableParameter& p) override { events.add ("dropped " + p.getName (100)); }

    // Returns the recorded events and clears them, so each case compares only its own events.
    juce::StringArray take() { return std::exchange (events, {}); }

    juce::StringArray events;
};

// The comb sliders of pitch 1 and pitch 2 in the editor's unit area, and a handle bound to pitch 1
// (or to nothing) in its modulation area, as the mappings window's rows will show over the
// editor.
class MappingHandleTest : public ::testing::Test
{
public:
    void makeHandle (bool bound)
    {
        // A null parameter makes the unbound add-mapping handle.
        handle = std::make_unique<MappingHandle> (*bench.editor, bound ? &own : nullptr);
        handle->addListener (&log);
        bench.modulationArea.addAndMakeVisible (*handle);
        // A 14 by 14 handle has its centre at (7, 7), the pixel centrePixel samples.
        handle->setBounds (20, 200, 14, 14);
        test::deliverPendingMessages();
    }

    // Wire ends, anchors and mouse positions are all compared in the editor's coordinates.
    juce::Point<int> inEditor (juce::Component& c, juce::Point<int> p) { return bench.editor->getLocalPoint (&c, p); }
    juce::Point<int> anchorOf (Slider& s) { return inEditor (s, s.getAnchorPoint()); }
    juce::Point<int> handleCentre() { return inEditor (*handle, handle->getLocalBounds().getCentre()); }

    // The handle's centre pixel: brighter with the dot.
    juce::Colour centrePixel()
    {
        // The snapshot is taken at scale 1, so pixel (7, 7) is the handle's centre.
        const auto image = handle->createComponentSnapshot (handle->getLocalBounds(), true, 1.0f);
        return image.getPixelAt (7, 7);
    }

    // The sliders and parameters below are initialised from bench, so it must be declared first.
    test::ModulationEditorBench bench;
    Slider& ownSlider = bench.addSlider (comb::ids::pitch[0], { 20, 20, 200, 20 });
    Slider& otherSlider = bench.addSlider (comb::ids::pitch[1], { 20, 80, 200, 20 });
    MappableParameter& own = bench.modulated (comb::ids::pitch[0]);
    MappableParameter& otherParameter = bench.modulated (comb::ids::pitch[1]);
    HandleLog log;
    std::unique_ptr<MappingHandle> handle;
};

// Its tests move the display's pointer: they run on a display of their own.
using MappingHandleWithPointer = MappingHandleTest;

TEST_F (MappingHandleWithPointer, HoveringShowsAFaintWireOnlyToAShowingControlOfItsParameter)
{
    struct Case
    {
        const char* name;
        bool bound, sliderVisible;
        bool wire;
    };
    for (const auto& c : { Case { "bound, shown", true, true, true }, Case { "bound, hidden", true, false, false },
                           Case { "add-mapping", false, true, false } })
    {
        SCOPED_TRACE (c.name);
        makeHandle (c.bound);
        ownSlider.setVisible (c.sliderVisible);
        bench.mouse.moveTo (handleCentre());
        // The enter arrives through the display, late on a busy machine.
        test::runMessageLoopUntil ([&] { return handle->isMouseOver() && (handle->getWire() != nullptr) == c.wire; });
        ASSERT_TRUE (test::deliverPendingMessages());

        auto* wire = handle->getWire();
        ASSERT_EQ (wire != nullptr, c.wire);
        if (wire != nullptr)
        {
            // A hover wire is drawn at 0.4 opacity, while a drag wire is drawn at 0.8.
            EXPECT_FLOAT_EQ (wire->getOpacity(), 0.4f);
            EXPECT_EQ (wire->getEnd(), anchorOf (ownSlider).toFloat());
            EXPECT_EQ (wire->getWireParent(), bench.editor.get());
            EXPECT_EQ (wire->getSource(), handle.get());
        }

        bench.mouse.moveAway();
        ASSERT_TRUE (test::deliverPendingMessages());
        EXPECT_EQ (handle->getWire(), nullptr);
        // Hovering alone sends no listener events.
        EXPECT_TRUE (log.take().isEmpty());
        // Visibility is restored and the handle destroyed so the next case starts from a fresh
        // handle.
        ownSlider.setVisible (true);
        handle.reset();
    }
}

TEST_F (MappingHandleWithPointer, ADragWireSnapsToControlsAndOnlyAnotherParametersControlIsChosen)
{
    struct Case
    {
        const char* name;
        bool bound;
        std::function<juce::Point<int> (MappingHandleTest&)> releaseAt;
        juce::StringArray events;
    };
    const juce::String otherName = "dropped " + otherParameter.getName (100);
    // Only a release over the other parameter's slider, or any release on a slider by an unbound
    // handle, adds a drop, and it comes after "ended". Releasing on the handle's own slider, in
    // empty space or outside the editor gives only "started" and "ended".
    const std::vector<Case> cases {
        { "own control", true, [] (MappingHandleTest& t) { return t.anchorOf (t.ownSlider); }, { "started", "ended" } },
        { "empty space", true, [] (MappingHandleTest&) { return juce::Point<int> (300, 300); }, { "started", "ended" } },
        { "outside", true, [] (MappingHandleTest&) { return juce::Point<int> (-50, 500); }, { "started", "ended" } },
        { "other control", true, [] (MappingHandleTest& t) { return t.anchorOf (t.otherSlider); },
          { "started", "ended", otherName } },
        { "add-mapping on a control", false, [] (MappingHandleTest& t) { return t.anchorOf (t.ownSlider); },
          { "started", "ended", "dropped " + own.getName (100) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeHandle (c.bound);
        bench.mouse.press (handleCentre());
        ASSERT_NE (handle->getWire(), nullptr);
        EXPECT_FLOAT_EQ (handle->getWire()->getOpacity(), 0.8f);
        EXPECT_EQ (log.events, juce::StringArray ("started"));

        // Over empty space the end follows the mouse; over a control it snaps to its anchor.
        bench.mouse.dragTo ({ 310, 250 });
        // Over empty space the wire's end equals the mouse position exactly.
        EXPECT_EQ (handle->getWire()->getEnd(), juce::Point<float> (310.0f, 250.0f));
        // The point is offset (40, 3) from the other slider's anchor but still over that slider,
        // so the end snaps back to the anchor.
        bench.mouse.dragTo (anchorOf (otherSlider) + juce::Point<int> (40, 3));
        EXPECT_EQ (handle->getWire()->getEnd(), anchorOf (otherSlider).toFloat());

        bench.mouse.dragTo (c.releaseAt (*this));
        bench.mouse.release();
        EXPECT_EQ (handle->getWire(), nullptr);
        EXPECT_EQ (log.take(), c.events);
        bench.mouse.moveAway();
        ASSERT_TRUE (test::deliverPendingMessages());
        EXPECT_EQ (handle->getWire(), nullptr);
        handle.reset();
    }
}

TEST_F (MappingHandleWithPointer, TheDotFollowsTheMidiMappingOfABoundHandleOnly)
{
    CCMidiControl control;
    for (const auto bound : { true, false })
    {
        SCOPED_TRACE (bound ? "bound" : "add-mapping");
        makeHandle (bound);
        const auto without = centrePixel();

        own.setMidiControl (&control);
        // The listeners are called explicitly so the handle hears the change of MIDI control.
        own.callListeners();
        const auto with = centrePixel();
        // The centre gets more than 0.05 brighter only for a bound handle; an unbound one ignores
        // the mapping.
        EXPECT_EQ (with.getBrightness() > without.getBrightness() + 0.05f, bound);

        own.setMidiControl (nullptr);
        own.callListeners();
        // Removing the control restores the exact pixel seen before.
        EXPECT_EQ (centrePixel(), without);
        handle.reset();
    }
}

} // namespace
} // namespace tep
