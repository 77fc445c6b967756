/*
 * Tests a snapshot strip for a band unit's preset controller through its public surface. Plain,
 * Ctrl and Shift+Ctrl clicks load, store and clear snapshots in the document's "presets" tree, and
 * each leaves a named undo entry. Buttons that don't fit the width move into a "More snapshots"
 * menu. Per-snapshot menus follow what is current and stored, a write flashes the current button,
 * a timer blinks the current dot while ramps run, and a bubble appears under the pointer. Each
 * test builds its own AreaRig, and the helpers below turn trees, menus and images into values that
 * can be compared.
 */
#include <gtest/gtest.h>

#include "editor/UnitEditorWrapper.h"
#include "editor/UnitPresetArea.h"
#include "engine/UnitProcessorWrapper.h"
#include "files/UnitPresetController.h"
#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "ui/LookAndFeel.h"
#include "units/UnitInChain.h"
#include "units/band/BandDescription.h"

#include <memory>
#include <vector>

namespace tep
{
namespace
{

using common::UnitPresetArea;

// A band unit alone in the chain and a snapshot area on its controller, in the unit look and feel,
// 369 by 32 pixels unless a test says otherwise.
struct AreaRig
{
    // The undo history is cleared last, so lastUndoName sees only the test's own actions.
    AreaRig() : chain (band::description)
    {
        area = std::make_unique<UnitPresetArea> (controller());
        area->setLookAndFeel (&common::getUnitLookAndFeel());
        area->setSize (369, 32);
        undoManager().clearUndoHistory();
    }

    // The shared look and feel is detached while the area still exists. Because area is declared
    // after chain, it is destroyed first in any case, so the controller it was built on outlives
    // it.
    ~AreaRig()
    {
        area->setLookAndFeel (nullptr);
        area.reset();
    }

    common::UnitProcessorWrapper& unit() { return chain.unit(); }
    common::UnitPresetController& controller() { return unit().getPresetController(); }
    common::UnitDocument& document() { return unit().getDocument(); }
    juce::UndoManager& undoManager() { return *document().undoManager; }
    // JUCE lists undo descriptions newest first, so index 0 is the latest transaction. On an empty
    // history, StringArray's operator[] yields an empty string.
    juce::String lastUndoName() { return undoManager().getUndoDescriptions()[0]; }
    float preset() { return chain.plain ("preset"); }
    juce::ValueTree presets() { return document().state.getChildWithName ("presets"); }

    // The button bounds are in the area's own coordinates, so the centre is a point inside the
    // area.
    juce::Point<int> centreOf (int index) { return area->getSnapshotButton (index).getBounds().getCentre(); }

    test::UnitInChain chain;
    std::unique_ptr<UnitPresetArea> area;
};

// Only direct children are visited, in tree order. A child without an "id" contributes an empty
// string.
juce::StringArray childIds (const juce::ValueTree& tree, const juce::Identifier& type)
{
    juce::StringArray ids;
    for (const auto& child : tree)
        if (child.hasType (type))
            ids.add (child.getProperty ("id").toString());
    return ids;
}

// The text, enablement and tick of each item; submenus by their name.
struct Item
{
    juce::String text;
    bool enabled, ticked;
    bool operator== (const Item&) const = default;
};

std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    // The iterator is built without recursion, so a submenu's own items are not listed.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({ it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
    return items;
}

// Pixels clearly red (the write flash) in the area.
int redPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // Both margins must exceed 60. For example, (200, 100, 100) counts, but (200, 150, 100) does
    // not, because 200 > 150 + 60 fails.
    return test::countPixels (image, area, [] (juce::Colour c) { return c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 60; });
}

TEST (UnitPresetAreaWithPointer, ClicksLoadStoreAndClearSnapshots)
{
    AreaRig rig;
    test::DesktopMouse mouse (*rig.area);
    auto& controller = rig.controller();
    auto& button = rig.area->getSnapshotButton (2);
    EXPECT_EQ (button.getButtonText(), "3");
    EXPECT_EQ (button.getTooltip(), "*Snapshot 3*    |[click load, Ctrl-click save, Shift+Ctrl-click restore]|");

    // Loading: the marker goes back to -1 even when "preset" already names the snapshot.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        // The marker is set before each click so the check below proves the click resets it. In
        // round 1, "preset" already holds 3 from round 0.
        controller.lastRecalledIndex.store (2);
        mouse.click (rig.centreOf (2));
        // Button index 2 is named with its 1-based number, and "preset" takes that number as its
        // value.
        EXPECT_EQ (rig.lastUndoName(), "load Preset 3");
        EXPECT_EQ (rig.preset(), 3.0f);
        EXPECT_EQ (controller.lastRecalledIndex.load(), -1);
    }
    // The last loaded number updates through the message loop, not within the click.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return rig.area->getLastLoadedNumber() == 3; }));

    // A locked parameter keeps out of a written snapshot.
    auto* locked = rig.unit().getPresetParameters().back();
    locked->setLocked (true);

    // From here on, clicks carry Ctrl, which stores instead of loading.
    mouse.setModifiers (juce::ModifierKeys::ctrlModifier);
    mouse.click (rig.centreOf (2));
    EXPECT_EQ (rig.lastUndoName(), "write Preset 3");
    ASSERT_GT (rig.presets().getNumChildren(), 0);
    // The newest element is the last child. Its type uses the 0-based index, while the undo name
    // uses the 1-based number.
    const auto written = rig.presets().getChild (rig.presets().getNumChildren() - 1);
    EXPECT_TRUE (written.hasType ("preset_2"));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (rig.preset(), 3.0f) << "a write leaves the selection alone";

    // The expected set is every unlocked parameter except bypass, preset and randomize.
    juce::StringArray expectedParams;
    for (auto* p : rig.unit().getAllParameters())
        if (! p->isLocked() && ! juce::StringArray { "bypass", "preset", "randomize" }.contains (p->getParameterID()))
            expectedParams.add (p->getParameterID());
    auto params = childIds (written, "PARAM");
    // Both lists are sorted so the order of the tree's children doesn't matter.
    params.sort (false);
    expectedParams.sort (false);
    EXPECT_EQ (params, expectedParams);
    EXPECT_FALSE (params.contains (locked->getParameterID()));
    const auto data = childIds (written, "DATA");
    EXPECT_FALSE (data.contains ("editorAspectRatio"));
    EXPECT_FALSE (data.contains ("editorMaximized"));
    // Every DATA child of the state, except those whose id starts with "editor", must be copied
    // into the snapshot.
    for (const auto& child : rig.document().state)
        if (child.hasType ("DATA") && ! child.getProperty ("id").toString().startsWith ("editor"))
            EXPECT_TRUE (data.contains (child.getProperty ("id").toString())) << child.getProperty ("id").toString();

    // Rewriting moves the snapshot last.
    mouse.click (rig.centreOf (4));
    mouse.click (rig.centreOf (2));
    EXPECT_EQ (rig.presets().getNumChildren(), 2);
    EXPECT_TRUE (rig.presets().getChild (0).hasType ("preset_4"));
    EXPECT_TRUE (rig.presets().getChild (1).hasType ("preset_2"));

    mouse.setModifiers (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    mouse.click (rig.centreOf (2));
    EXPECT_EQ (rig.lastUndoName(), "clear Preset 3");
    EXPECT_FALSE (rig.presets().getChildWithName ("preset_2").isValid());
    // Clearing the selected snapshot drops "preset" to 0 and the current index to -1.
    EXPECT_EQ (rig.preset(), 0.0f);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (controller.currentIndex.load(), -1);
    // The last selected snapshot keeps its (dimmed) outline.
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_EQ (rig.area->getLastLoadedNumber(), 3);
    const auto image = test::paintComponent (*rig.area);
    // The sampled pixel sits one pixel in from a button's left edge, at its vertical centre, where
    // an outline would show. Buttons 5 and 6 were never selected, so they serve as the plain
    // reference.
    const auto edgeOf = [&] (int index) {
        const auto b = rig.area->getSnapshotButton (index).getBounds();
        return image.getPixelAt (b.getX() + 1, b.getCentreY());
    };
    EXPECT_NE (edgeOf (2), edgeOf (6)) << "outlined";
    EXPECT_EQ (edgeOf (5), edgeOf (6)) << "plain";

    // Undo brings the element and the toggle back.
    rig.undoManager().undo();
    EXPECT_TRUE (button.getToggleState());
}

TEST (UnitPresetArea, SnapshotButtonsFitTheWidthAndTheRestGoUnderMoreSnapshots)
{
    struct Case
    {
        int width, height;
        int shown, pitch, firstX, moreWidth;
    };
    // Each row gives the width, height, buttons shown, pitch, first button x and "more" button
    // width. For example, at 369 the eight 40-pixel slots start at 8 and end at 328, before the
    // randomize button at 369 - 7 - 22 = 340. At 14 the usable width is 0, so nothing is shown.
    const Case cases[] = {
        { 369, 32, 8, 40, 8, 0 },
        { 300, 32, 5, 46, 8, 32 },
        { 600, 32, 8, 69, 8, 0 },
        { 120, 32, 1, 52, 7, 32 },
        { 14, 32, 0, 0, 7, 0 },
    };

    AreaRig rig;
    auto& area = *rig.area;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        area.setSize (c.width, c.height);
        EXPECT_EQ (area.getNumShown(), c.shown);
        EXPECT_EQ (area.getMoreButton().getWidth(), c.moreWidth);
        // The indicator is a 5-pixel strip inset 7 on each side, clamped at zero width.
        EXPECT_EQ (area.getModulationsIndicator().getBounds(), juce::Rectangle<int> (7, 0, std::max (c.width - 14, 0), 5));
        EXPECT_EQ (area.getRandomizeButton().getBounds(),
                   juce::Rectangle<int> (c.width - 7 - std::min (22, c.width - 14), 5, std::min (22, c.width - 14), 20));
        for (int k = 0; k < 8; ++k)
        {
            SCOPED_TRACE (k);
            // Each button has a 2-pixel margin on each side of its slot. For example, k = 0 at
            // width 300 gives (10, 5, 42, 20).
            const auto expected = k < c.shown ? juce::Rectangle<int> (c.firstX + k * c.pitch + 2, 5, c.pitch - 4, 20)
                                              : juce::Rectangle<int>();
            EXPECT_EQ (area.getSnapshotButton (k).getBounds(), expected);
        }

        std::vector<juce::String> names;
        // The "more" menu has one submenu per hidden snapshot, in order, and each submenu starts
        // with "Load".
        const auto more = area.makeMoreMenu();
        for (juce::PopupMenu::MenuItemIterator it (more); it.next();)
        {
            names.push_back (it.getItem().text);
            ASSERT_NE (it.getItem().subMenu, nullptr);
            EXPECT_EQ (itemsOf (*it.getItem().subMenu)[0].text, "Load");
        }
        std::vector<juce::String> expectedNames;
        for (int k = c.shown; k < 8; ++k)
            expectedNames.push_back ("Snapshot " + juce::String (k + 1));
        EXPECT_EQ (names, expectedNames);
    }

    // A current snapshot without a button leaves no mark in the corner where hidden buttons sit.
    area.setSize (300, 32);
    const auto before = test::paintComponent (area);
    rig.controller().currentIndex.store (7);
    rig.controller().activeRamps.store (0);
    const auto after = test::paintComponent (area);
    EXPECT_EQ (test::countPixels (after, { 0, 0, 12, 12 }, [] (juce::Colour c) { return c.getAlpha() != 0; }),
               test::countPixels (before, { 0, 0, 12, 12 }, [] (juce::Colour c) { return c.getAlpha() != 0; }));
}

TEST (UnitPresetArea, TheMenuOfASnapshotFollowsWhatIsCurrentAndStored)
{
    AreaRig rig;
    auto& area = *rig.area;
    auto& controller = rig.controller();
    // Snapshot 2 is stored, and snapshot 4 is made current without being stored.
    area.writePreset (controller, 1);
    controller.currentIndex.store (3);

    struct Case
    {
        int index;
        bool withTitle;
        std::vector<Item> expected;
    };
    // The current snapshot is ticked, and its Load and Store are disabled. Restore defaults is
    // enabled only for a stored snapshot. Without a title, the first item reads just "Load".
    const Case cases[] = {
        { 3, true, { { "Load Snapshot 4", false, true }, { "Store", false, false }, { "Restore defaults", false, false } } },
        { 1, true, { { "Load Snapshot 2", true, false }, { "Store", true, false }, { "Restore defaults", true, false } } },
        { 0, false, { { "Load", true, false }, { "Store", true, false }, { "Restore defaults", false, false } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (itemsOf (area.makeMenuForPreset (c.index, c.withTitle)), c.expected);
    }

    // The items do what they say.
    const auto menu = area.makeMenuForPreset (1, true);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    // The first item's action is called directly, without showing the menu.
    it.getItem().action();
    EXPECT_EQ (rig.lastUndoName(), "load Preset 2");
    EXPECT_EQ (rig.preset(), 2.0f);
}

TEST (UnitPresetArea, AWriteFlashesTheCurrentSnapshotRedForOneTick)
{
    AreaRig rig;
    auto& area = *rig.area;
    auto& controller = rig.controller();
    controller.currentIndex.store (1);
    const auto current = area.getSnapshotButton (1).getBounds();
    const auto written = area.getSnapshotButton (5).getBounds();

    EXPECT_EQ (redPixels (test::paintComponent (area), area.getLocalBounds()), 0);

    area.writePreset (controller, 5);
    // One write sets two ticks: the flash, then its end.
    EXPECT_EQ (area.getBlinkCount(), 2);
    auto image = test::paintComponent (area);
    // The flash lands on the current button (index 1), not the written one (index 5). More than
    // half of its pixels must be red.
    EXPECT_GT (redPixels (image, current), current.getWidth() * current.getHeight() / 2);
    EXPECT_EQ (redPixels (image, written), 0);

    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return area.getBlinkCount() == 1; }));
    EXPECT_FALSE (area.isBlinkOn());
    EXPECT_EQ (redPixels (test::paintComponent (area), current), 0);
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return area.getBlinkCount() == 0; }));
    EXPECT_EQ (redPixels (test::paintComponent (area), current), 0);
    // The paint after the flash stops the timer: a tick of it would count on.
    ASSERT_TRUE (test::runTimersOnce (UnitPresetArea::blinkMs));
    EXPECT_EQ (area.getBlinkCount(), 0);

    // A state without snapshot storage stores nothing, and nothing flashes.
    rig.document().state.removeChild (rig.presets(), nullptr);
    area.writePreset (controller, 6);
    EXPECT_EQ (area.getBlinkCount(), 0);
}

TEST (UnitPresetAreaWithPointer, TheCurrentDotBlinksEvery100MsWhileAMorphRuns)
{
    AreaRig rig;
    auto& area = *rig.area;
    auto& controller = rig.controller();
    test::DesktopMouse window (area);
    controller.currentIndex.store (2);
    // The dot is looked for in the top-left 12 by 12 pixels of the current button.
    const auto dotArea = area.getSnapshotButton (2).getBounds().withSize (12, 12);
    const auto light = UnitPresetArea::lightColour (area.findColour (juce::DrawableButton::backgroundOnColourId));
    const auto dotPixels = [&] {
        return test::countPixels (test::paintComponent (area), dotArea, [&] (juce::Colour c) { return c == light; });
    };

    // At rest the dot shows in the light colour.
    EXPECT_GT (dotPixels(), 0);

    // A running ramp plus a notify starts the blink, which first turns the dot off.
    controller.activeRamps.store (1);
    controller.notify();
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return ! area.isBlinkOn(); }));

    // Every 100 ms: each tick of the blink timer flips the dot and counts down. A timer of that
    // period, started now, calls back after a tick; and the ticks come no faster than the period.
    const auto ticks = [&] { return -area.getBlinkCount(); };
    const auto firstTicks = ticks();
    const auto wasOn = area.isBlinkOn();
    const auto start = juce::Time::getMillisecondCounter();
    for (int i = 0; i < 4; ++i)
    {
        const auto before = ticks();
        ASSERT_TRUE (test::runTimersOnce (UnitPresetArea::blinkMs));
        EXPECT_GT (ticks(), before);
    }
    const auto flips = ticks() - firstTicks;
    EXPECT_GE (flips, 4);
    // An odd number of flips inverts the starting state. For example, 4 flips leave it equal to
    // wasOn.
    EXPECT_EQ (area.isBlinkOn(), (flips % 2 == 1) != wasOn);
    // n flips need at least n - 1 full periods, with 20 ms of slack. For example, 4 flips take at
    // least 3 × 100 - 20 = 280 ms.
    EXPECT_GE ((int) (juce::Time::getMillisecondCounter() - start), (flips - 1) * UnitPresetArea::blinkMs - 20);

    controller.activeRamps.store (0);
    controller.notify();
    // Once the ramps stop, the dot comes back in the light colour.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return dotPixels() > 0; }));
}

TEST (UnitPresetAreaWithPointer, ABubbleOfThePresetConnectionsShowsWhileThePointerIsOverTheArea)
{
    AreaRig rig;
    auto& area = *rig.area;
    test::DesktopMouse mouse (area);

    // Onto a snapshot button, across to another one: the bubble stays for the whole area.
    mouse.moveTo (rig.centreOf (1));
    ASSERT_NE (area.getBubble(), nullptr);
    // A fresh rig has no connections, so the bubble lists no controls.
    EXPECT_EQ (area.getBubble()->getControls().size(), 0);
    mouse.moveTo (rig.centreOf (5));
    EXPECT_NE (area.getBubble(), nullptr);

    // Out of the area: gone.
    mouse.moveTo ({ area.getWidth() / 2, area.getHeight() + 40 });
    EXPECT_EQ (area.getBubble(), nullptr);
}

TEST (UnitPresetArea, StandsForThePresetParameter)
{
    AreaRig rig;
    auto& area = *rig.area;
    auto* preset = rig.document().getParameter ("preset");
    EXPECT_EQ (area.getParameter(), preset);
    ASSERT_EQ (area.getModulatedParameters().size(), 1);
    EXPECT_EQ (area.getModulatedParameters()[0], preset);
    // This is the area's centre with integer halving: 369 / 2 = 184 and 32 / 2 = 16.
    EXPECT_EQ (area.getAnchorPoint(), juce::Point<int> (184, 16));
    EXPECT_EQ (area.getPriority(), 0);

    auto& button = area.getSnapshotButton (4);
    EXPECT_EQ (button.getParameter(), preset);
    EXPECT_EQ (button.getModulatedParameters()[0], preset);
    // A button's anchor, moved into area coordinates, lands on the area's anchor, so every button
    // points at the same spot.
    EXPECT_EQ (button.getAnchorPoint() + button.getPosition(), area.getAnchorPoint());
    EXPECT_EQ (area.getRandomizeButton().getFloatParameter(), rig.document().getParameter ("randomize"));
    EXPECT_EQ (area.getMoreButton().getTooltip(), "More snapshots");
}

} // namespace
} // namespace tep
