/*
 * Checks the plain Wire and the ModulationWire built on it: slack drawn from the shared random
 * seed, curve geometry and badge, painting, and how a ModulationWire tracks its source and
 * destinations. A Board or a ModulationEditorBench supplies the parent and components. Geometry is
 * read through getGeometry, and painting is done off screen. The ModulationWire tests move, hide,
 * scroll and delete destinations, then check end points, branches and the wireOrphaned listener
 * call.
 */
#include <gtest/gtest.h>

#include "model/RandomSeed.h"
#include "support/Pixels.h"
#include "ui/ModulationEditorBench.h"
#include "ui/ModulationWire.h"

#include <cmath>

namespace tep
{
namespace
{

using test::ModulationEditorBench;
using test::runMessageLoop;

// A parent of the size with a source component at the bounds in it.
struct Board
{
    Board (int width, int height, juce::Rectangle<int> sourceBounds)
    {
        parent.setSize (width, height);
        parent.addAndMakeVisible (source);
        source.setBounds (sourceBounds);
    }

    // parent is declared first, so it is built before source is added to it.
    juce::Component parent, source;
};

TEST (Wire, SagsByTheNextDrawOfTheSharedSeed)
{
    Board board (300, 200, { 10, 20, 20, 10 });
    auto& [parent, source] = board;

    // The seeds include zero and one near the top of the 32-bit range.
    for (const uint32_t seed : { 0u, 12345u, 0xfffffff0u })
    {
        // Each wire draws from the shared randomSeed in turn. The first gets nextRandom(seed) and
        // the second the value after that. Each draw is divided by 2^32 and mapped to 20 plus up
        // to 200, so slack lies in [20, 220).
        randomSeed = seed;
        Wire first (juce::Colours::red, &source, &parent, 1.0f);
        Wire second (juce::Colours::red, &source, &parent, 1.0f);
        EXPECT_FLOAT_EQ (first.getSlack(), 20.0f + 200.0f * (float) ((double) nextRandom (seed) / 4294967296.0));
        EXPECT_FLOAT_EQ (second.getSlack(), 20.0f + 200.0f * (float) ((double) nextRandom (nextRandom (seed)) / 4294967296.0));
        EXPECT_NE (first.getSlack(), second.getSlack());
        EXPECT_EQ (first.getEnd(), juce::Point<float> (20.0f, 25.0f)); // starts at the source's centre
        // The wire covers the whole parent, takes no clicks and stays on top, so it draws over
        // siblings without blocking them.
        EXPECT_EQ (first.getBounds(), parent.getLocalBounds());
        bool self = true, children = true;
        first.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
        EXPECT_TRUE (first.isAlwaysOnTop());
    }
}

TEST (Wire, TheCurveStaysOnTheParentAndTheBadgeFitsTheCount)
{
    Board board (300, 100, { 0, 0, 20, 20 });
    Wire wire (juce::Colours::red, &board.source, &board.parent, 1.0f);

    // A long wire near the lower edge would sag below it.
    wire.setEnd ({ 290.0f, 90.0f });
    auto g = wire.getGeometry();
    // The start is the source's centre, (10, 10). The control sits midway in x, at 150. Its y
    // would sag past 100, so it is clamped to the parent's bottom edge.
    EXPECT_EQ (g.start, juce::Point<float> (10.0f, 10.0f));
    EXPECT_FLOAT_EQ (g.control.x, 150.0f);
    EXPECT_FLOAT_EQ (g.control.y, 100.0f);

    // A short one does not.
    wire.setEnd ({ 20.0f, 10.0f });
    g = wire.getGeometry();
    // Here the ends are 10 apart, both at y 10, and the control sits sqrt(slack * 10) below them.
    // With slack under 220 that is under about 47, so no clamp applies.
    EXPECT_FLOAT_EQ (g.control.y, 10.0f + std::sqrt (wire.getSlack() * 10.0f));

    struct Case
    {
        int count;
        float width;
    };
    // A count of -1 gives no badge, one digit gives a badge 27 wide, and two or more digits give
    // 33, as 123 shows. Any badge is 18 high and centred on the curve's middle.
    for (const auto c : { Case { -1, 0.0f }, Case { 0, 27.0f }, Case { 9, 27.0f }, Case { 10, 33.0f }, Case { 123, 33.0f } })
    {
        SCOPED_TRACE (c.count);
        wire.setCount (c.count);
        g = wire.getGeometry();
        EXPECT_FLOAT_EQ (g.badge.getWidth(), c.width);
        if (c.count >= 0)
        {
            EXPECT_FLOAT_EQ (g.badge.getHeight(), 18.0f);
            EXPECT_EQ (g.badge.getCentre(), g.middle);
        }
    }
}

TEST (Wire, PaintsTheCurveAndTheBadgeWithItsNumber)
{
    Board board (300, 200, { 0, 0, 20, 20 });
    Wire wire (juce::Colours::blue, &board.source, &board.parent, 1.0f);
    wire.setEnd ({ 280.0f, 30.0f });

    const auto plain = test::paintComponent (wire);
    const auto g = wire.getGeometry();
    const auto middle = g.middle.roundToInt();
    EXPECT_EQ (plain.getPixelAt (middle.x, middle.y), juce::Colours::blue);
    EXPECT_EQ (plain.getPixelAt (280, 30), juce::Colours::blue);
    // (150, 5) lies above a curve that sags between ends at y 10 and y 30, so it stays clear.
    EXPECT_EQ (plain.getPixelAt (150, 5).getAlpha(), 0); // above the sagging curve

    wire.setCount (7);
    const auto badged = test::paintComponent (wire);
    const auto badge = wire.getGeometry().badge.toNearestInt();
    const auto white = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };
    // White pixels inside the badge come from its number; the unbadged image has none there.
    EXPECT_GT (test::countPixels (badged, badge, white), 10);
    EXPECT_EQ (test::countPixels (plain, badge, white), 0);
    // Two pixels in from the badge's left edge, on its centre line, the wire colour shows through
    // because the badge's ends are rounded.
    EXPECT_EQ (badged.getPixelAt (badge.getX() + 2, badge.getCentreY()), juce::Colours::blue); // the badge's rounded ends
}

// A handle stand-in in the modulation area and sliders in the unit area.
struct WireBench : ModulationEditorBench
{
    WireBench()
    {
        modulationArea.addAndMakeVisible (handle);
        handle.setBounds (20, 20, 16, 16);
    }

    // Anchors come from ModulationWire::endPointOn against the separator, the same space the
    // wire's end is given in.
    juce::Point<float> anchorOf (juce::Component& c) { return ModulationWire::endPointOn (c, separator); }

    juce::Component handle;
};

struct OrphanLog : ModulationWire::Listener
{
    void wireOrphaned (ModulationWire&) override { ++orphaned; }
    int orphaned = 0;
};

TEST (ModulationWireWithPointer, LiesOnTheSeparatorAndFollowsADestinationScrolledOutOfViewAndBack)
{
    WireBench bench;
    juce::Viewport viewport;
    juce::Component content;
    bench.unitArea.addAndMakeVisible (viewport);
    viewport.setBounds (0, 100, 300, 100);
    content.setSize (300, 600);
    viewport.setViewedComponent (&content, false);
    // The slider sits in the scrolled content, so whether it can be seen depends on the view
    // position.
    auto& slider = bench.addSlider (comb::ids::pitch[0], { 20, 30, 200, 20 }, &content);

    // The wire is parented to the separator, not to the handle's area.
    ModulationWire wire (juce::Colours::red, &bench.handle, 0.4f);
    EXPECT_EQ (wire.getParentComponent(), &bench.separator);
    wire.setDestination (&slider);
    EXPECT_TRUE (wire.isVisible());
    EXPECT_EQ (wire.getEnd(), bench.anchorOf (slider));
    // For a slider, the count comes from the active readers of its modulated parameter.
    EXPECT_EQ (wire.getCount(), bench.modulated (comb::ids::pitch[0]).getNumActiveReaders());

    // At view y 300 the slider at content y 30 is out of the 100-high view, so the wire hides. At
    // view y 10 it is back in view and the end follows it.
    viewport.setViewPosition (0, 300);
    EXPECT_FALSE (wire.isVisible());

    viewport.setViewPosition (0, 10);
    EXPECT_TRUE (wire.isVisible());
    EXPECT_EQ (wire.getEnd(), bench.anchorOf (slider));
    EXPECT_EQ (wire.getEnd().y, bench.anchorOf (slider).y);

    // The parent's resize carries over to the wire.
    bench.separator.setSize (500, 300);
    EXPECT_EQ (wire.getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    bench.separator.setSize (600, 400);
    // The slider is detached from the content and the bench's sliders cleared while the local
    // viewport and content still exist.
    content.removeChildComponent (&slider);
    bench.sliders.clear();
}

TEST (ModulationWireWithPointer, APlainComponentIsReachedAtItsCentreAlsoAfterItsParentMoved)
{
    WireBench bench;
    juce::Component box, marker;
    bench.unitArea.addAndMakeVisible (box);
    box.setBounds (10, 10, 100, 100);
    box.addAndMakeVisible (marker);
    marker.setBounds (10, 20, 15, 9);

    ModulationWire wire (juce::Colours::red, &bench.handle, 0.4f);
    wire.setCount (3);
    wire.setDestination (&marker);
    // The marker's centre is (17.5, 24.5) in box; adding box's (10, 10) gives (27.5, 34.5). Moving
    // box to (50, 60) gives (67.5, 84.5). A count set by hand stays at 3.
    EXPECT_EQ (wire.getEnd(), juce::Point<float> (27.5f, 34.5f));
    EXPECT_EQ (wire.getCount(), 3);
    box.setTopLeftPosition (50, 60);
    EXPECT_EQ (wire.getEnd(), juce::Point<float> (67.5f, 84.5f));
}

TEST (ModulationWireWithPointer, BranchesFollowTheirDestinationsAndTheFirstTakesOverTheCurve)
{
    WireBench bench;
    auto& main = bench.addSlider (comb::ids::pitch[0], { 20, 20, 200, 20 });
    auto& second = bench.addSlider (comb::ids::pitch[0], { 20, 60, 200, 20 });
    auto& third = bench.addSlider (comb::ids::pitch[0], { 20, 100, 200, 20 });
    OrphanLog log;

    auto wire = std::make_unique<ModulationWire> (juce::Colours::red, &bench.handle, 0.4f);
    wire->addListener (&log);
    wire->setDestination (&main);
    wire->addExtraDestination (second);
    wire->addExtraDestination (third);
    // Extra end points come in the order their destinations were added.
    EXPECT_EQ (wire->getExtraEndPoints(), (juce::Array<juce::Point<float>> { bench.anchorOf (second), bench.anchorOf (third) }));

    // Hiding an extra removes its branch alone.
    second.setVisible (false);
    EXPECT_EQ (wire->getExtraEndPoints(), (juce::Array<juce::Point<float>> { bench.anchorOf (third) }));
    EXPECT_TRUE (wire->isVisible());
    second.setVisible (true);

    // Deleting the main destination moves the curve to the first extra, keeping a branch to the next.
    const auto secondAnchor = bench.anchorOf (second);
    const auto thirdAnchor = bench.anchorOf (third);
    // Erasing the first slider deletes the main destination.
    bench.sliders.erase (bench.sliders.begin());
    EXPECT_EQ (wire->getDestination(), &second);
    EXPECT_EQ (wire->getEnd(), secondAnchor);
    EXPECT_EQ (wire->getExtraEndPoints(), (juce::Array<juce::Point<float>> { thirdAnchor }));
    EXPECT_EQ (log.orphaned, 0);

    // An extra deleted on its own goes from the list.
    bench.sliders.pop_back();
    EXPECT_TRUE (wire->getExtraDestinations().isEmpty());
    EXPECT_EQ (log.orphaned, 0);

    // The last destination going orphans the wire.
    bench.sliders.clear();
    EXPECT_EQ (log.orphaned, 1);
    EXPECT_EQ (wire->getDestination(), nullptr);
}

TEST (ModulationWireWithPointer, DeletingTheSourceOrphansTheWireAndItsOwnerMayDeleteIt)
{
    WireBench bench;
    auto& slider = bench.addSlider (comb::ids::pitch[0], { 20, 20, 200, 20 });
    auto source = std::make_unique<juce::Component>();
    bench.modulationArea.addAndMakeVisible (*source);

    struct Owner : ModulationWire::Listener
    {
        // The owner deletes the wire inside the wire's own notification, so the wire must not
        // touch itself after the call returns.
        void wireOrphaned (ModulationWire& w) override
        {
            EXPECT_EQ (&w, wire.get());
            wire.reset();
        }
        std::unique_ptr<ModulationWire> wire;
    } owner;
    owner.wire = std::make_unique<ModulationWire> (juce::Colours::red, source.get(), 0.4f);
    owner.wire->addListener (&owner);
    owner.wire->setDestination (&slider);
    source.reset();
    EXPECT_EQ (owner.wire, nullptr);

    // The parent going first leaves the wire unattached and harmless.
    auto wire = std::make_unique<ModulationWire> (juce::Colours::red, &bench.handle, 0.4f);
    wire->setDestination (&slider);
    bench.sliders.clear();
    wire.reset();
}

} // namespace
} // namespace tep
