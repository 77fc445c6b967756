/*
 * Tests the channel selectors, which show one square toggle button per channel in a horizontally
 * scrolling strip and keep the choice in a document value: the exclusive selector an index in
 * "channel", the multiple selector a bit mask in "mask". Each change made with the pointer is a
 * named undo transaction, and listeners hear the state of the channels. SelectorHost builds a
 * selector on a ControlsHost's document value, sizes it 20 pixels per channel, clears the undo
 * history so that only the test's actions count, and reads the stored value back. The file also
 * tests ChannelPalette's dot layout and Viewport's ensureVisible.
 */
#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"
#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "ui/ChannelPalette.h"
#include "ui/ChannelSelectorComponent.h"
#include "ui/ControlsHost.h"
#include "ui/LookAndFeel.h"

#include <vector>

namespace tep
{
namespace
{

using test::ControlsHost;
using test::DesktopMouse;
using R = juce::Rectangle<int>;

// The selectors of the tests are 20 pixels high: button i covers x 20 i + 1 to 20 i + 18.
juce::Point<int> centreOf (int channel)
{
    // Channel 2 gives (50, 10), the middle of button 2.
    return { channel * 20 + 10, 10 };
}

std::vector<bool> buttonStates (ChannelSelectorComponent& selector)
{
    std::vector<bool> states;
    // One entry per channel, in index order.
    for (int i = 0; i < selector.getNumChannels(); ++i)
        states.push_back (selector.getButton (i).getToggleState());
    return states;
}

struct ExclusiveLog : ExclusiveChannelSelectorComponent::Listener
{
    void selectedChannelChanged (ExclusiveChannelSelectorComponent*, int channel) override { told.push_back (channel); }
    std::vector<int> told;
};

struct MultipleLog : MultipleChannelSelectorComponent::Listener
{
    void channelEnablementChanged (MultipleChannelSelectorComponent*, int channel, bool enabled) override
    {
        told.push_back (juce::String (channel) + (enabled ? " on" : " off"));
    }
    std::vector<juce::String> told;
};

// A selector of the kind on the document's data entry, 20 pixels high and wide enough for all.
template <typename Selector>
struct SelectorHost
{
    // Members are built in declaration order, host then infos, so both exist before the selector
    // uses them.
    SelectorHost (const juce::String& id, int numChannels)
        : infos (numChannels), selector (host.document.getValueById (id), numChannels, infos, host.undoManager)
    {
        selector.setSize (numChannels * 20, 20);
        // Building the selector may leave undo entries; clearing them means canUndo reflects only
        // the test's clicks.
        host.undoManager.clearUndoHistory();
    }

    juce::int64 stored() { return (juce::int64) host.document.getValueById (id()).getValue(); }
    // The value is picked by selector type: an index for the exclusive one, a mask for the
    // multiple one.
    juce::String id() const { return std::is_same_v<Selector, ExclusiveChannelSelectorComponent> ? "channel" : "mask"; }

    ControlsHost host;
    ChannelInfos infos;
    Selector selector;
};

TEST (ChannelPalette, TakesTheSizeOfTheFewestLinesThatFit)
{
    struct Case
    {
        int numDots, width, height;
        juce::Point<int> size;
        std::vector<R> dots; // the first ones
    };
    // Dots are 11 x 11 on a 15-pixel step with a 2-pixel margin. Six dots in 100 x 20 form one
    // row, 90 x 15, with the last at x 77. In 50 x 40 they form rows of three, 45 x 30, with the
    // last at (32, 17). If no layout fits, as in 10 x 10 or 14 high, the size is 0 and the dots
    // are hidden. With no dots, only the cross size stays 15.
    const Case cases[] {
        { 6, 100, 20, { 90, 15 }, { R (2, 2, 11, 11), R (17, 2, 11, 11), R (32, 2, 11, 11), R (77, 2, 11, 11) } },
        { 6, 40, 100, { 15, 90 }, { R (2, 2, 11, 11), R (2, 17, 11, 11), R (2, 77, 11, 11) } },
        { 6, 50, 40, { 45, 30 }, { R (2, 2, 11, 11), R (17, 2, 11, 11), R (32, 2, 11, 11), R (32, 17, 11, 11) } },
        { 6, 10, 10, { 0, 0 }, {} },
        { 7, 100, 14, { 0, 0 }, {} },
        { 0, 100, 20, { 0, 15 }, {} },
        { 0, 20, 100, { 15, 0 }, {} },
    };
    for (const auto& c : cases)
    {
        ChannelPalette palette (15);
        for (int i = 0; i < c.numDots; ++i)
            palette.addDot (ChannelInfos::colourForChannel (i), "Channel " + juce::String (i + 1));
        palette.setBounds (5, 7, c.width, c.height);

        const auto trace = juce::String (c.numDots) + " dots in " + juce::String (c.width) + " x " + juce::String (c.height);
        // The palette shrinks to its layout but keeps the position it was given.
        EXPECT_EQ (palette.getPosition(), juce::Point<int> (5, 7)) << trace;
        EXPECT_EQ (juce::Point<int> (palette.getWidth(), palette.getHeight()), c.size) << trace;
        for (size_t i = 0; i < c.dots.size(); ++i)
        {
            // The table lists the first dots, then the last one in place of the rest.
            const auto index = i + 1 == c.dots.size() && c.dots.size() < (size_t) c.numDots ? c.numDots - 1 : (int) i;
            EXPECT_EQ (palette.getDot (index).getBounds(), c.dots[i]) << trace << ", dot " << index;
        }
        for (int i = 0; i < c.numDots; ++i)
            EXPECT_EQ (palette.getDot (i).isVisible(), c.size.x > 0) << trace;
    }

    // A dot is a filled circle in its colour with the channel's name as tooltip.
    ChannelPalette palette (15);
    auto& dot = palette.addDot (juce::Colours::red, "Channel 1");
    palette.setSize (15, 15);
    EXPECT_EQ (dot.getTooltip(), "Channel 1");
    const auto image = test::paintComponent (dot);
    // The centre carries the colour and the corner is left see-through, so the circle is not a
    // square.
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (ChannelSelector, ViewportBringsAnAreaIntoView)
{
    struct Case
    {
        juce::Point<int> start;
        R area;
        juce::Point<int> expected;
    };
    // The view is 200 wide over content 1000 wide. 300 to 350 needs x 150. The area at 990 runs
    // past 1000, so x stops at 1000 - 200 = 800. An area wider than the view puts its left edge at
    // 100.
    const Case cases[] {
        { { 0, 0 }, { 300, 0, 50, 20 }, { 150, 0 } },   // sticks out on the right: right edges aligned
        { { 100, 0 }, { 10, 0, 50, 20 }, { 10, 0 } },   // on the left: its corner at the top-left
        { { 0, 0 }, { 20, 0, 50, 20 }, { 0, 0 } },      // already in view
        { { 0, 0 }, { 990, 0, 50, 20 }, { 800, 0 } },   // beyond the content: clamped
        { { 500, 0 }, { 100, 0, 350, 20 }, { 100, 0 } } // wider than the view, starting on the left
    };
    for (const auto& c : cases)
    {
        Viewport viewport;
        juce::Component content;
        content.setSize (1000, 20);
        viewport.setViewedComponent (&content, false);
        viewport.setSize (200, 20);
        viewport.setViewPosition (c.start);
        viewport.ensureVisible (c.area);
        EXPECT_EQ (viewport.getViewPosition(), c.expected) << c.area.toString() << " from " << c.start.toString();
    }

    // With no viewed component the position stays at the origin.
    Viewport empty;
    empty.setSize (200, 20);
    empty.ensureVisible ({ 300, 0, 50, 20 });
    EXPECT_EQ (empty.getViewPosition(), juce::Point<int> ());
}

TEST (ChannelSelector, LaysOutSquareButtonsInAScrollingStrip)
{
    ControlsHost host;
    ChannelInfos infos (8);
    ExclusiveChannelSelectorComponent selector (host.document.getValueById ("channel"), 8, infos, host.undoManager);
    selector.setSize (100, 20);

    // 8 buttons at 20 pixels each make content 160 wide, inside a viewport as large as the
    // selector.
    EXPECT_EQ (selector.getContent().getBounds(), R (0, 0, 160, 20));
    EXPECT_EQ (selector.getViewport().getBounds(), R (0, 0, 100, 20));
    for (int i = 0; i < 8; ++i)
    {
        auto& button = selector.getButton (i);
        // Button i spans x 20 i + 1, 18 square, leaving a 1-pixel border all round.
        EXPECT_EQ (button.getBounds(), R (i * 20 + 1, 1, 18, 18));
        EXPECT_EQ (button.getName(), infos.getName (i));
        EXPECT_EQ (button.getChannelColour(), infos.getColour (i));
        EXPECT_EQ (button.getTooltip(), infos.getName (i) + "    |[click/drag toggle, Ctrl-click solo]|");
        bool self = true, children = true;
        button.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << "the strip's content takes every click";
    }
    // At rest no scroll bar is shown, though the content is wider than the view.
    EXPECT_FALSE (selector.getViewport().isHorizontalScrollBarShown());

    selector.setSize (100, 1);
    // The step follows the height: at height 1, button 3 starts at 3 * 1 + 1 = 4, and its size 1 -
    // 2 is held at 0.
    EXPECT_EQ (selector.getButton (3).getBounds(), R (4, 1, 0, 0));
}

TEST (ChannelSelector, ExclusiveShowsAndWritesTheIndex)
{
    {
        SCOPED_TRACE ("value 2 of 4: only button 2; a new listener hears 2 at once");
        SelectorHost<ExclusiveChannelSelectorComponent> h ("channel", 4);
        // The document starts with "channel" at 2.
        EXPECT_EQ (buttonStates (h.selector), (std::vector<bool> { false, false, true, false }));
        ExclusiveLog log;
        h.selector.addListener (&log);
        h.selector.addListener (&log);
        // The listener was added twice and hears the current index at each addition.
        EXPECT_EQ (log.told, (std::vector<int> { 2, 2 }));

        SCOPED_TRACE ("an outside change reaches the buttons and the listener once");
        log.told.clear();
        h.host.document.getValueById ("channel").setValue (1);
        EXPECT_EQ (buttonStates (h.selector), (std::vector<bool> { false, true, false, false }));
        EXPECT_EQ (log.told, (std::vector<int> { 1 }));

        SCOPED_TRACE ("an index out of range leaves every button off and still reaches the listeners");
        // 4 is one past the last of the 4 channels; -1 and 70 are also out of range.
        for (const int index : { 4, -1, 70 })
        {
            log.told.clear();
            h.host.document.getValueById ("channel").setValue (index);
            EXPECT_EQ (buttonStates (h.selector), (std::vector<bool> (4, false))) << index;
            EXPECT_EQ (log.told, (std::vector<int> { index }));
        }
    }
    {
        SCOPED_TRACE ("a selector of no channel");
        ControlsHost host;
        ChannelInfos infos (0);
        ExclusiveChannelSelectorComponent selector (host.document.getValueById ("channel"), 0, infos, host.undoManager);
        selector.setSize (50, 20);
        // With no channels the strip has no width.
        EXPECT_EQ (selector.getContent().getWidth(), 0);
    }
}

TEST (ChannelSelectorWithPointer, ExclusivePressSelectsInOneNamedTransaction)
{
    SelectorHost<ExclusiveChannelSelectorComponent> h ("channel", 4);
    ExclusiveLog log;
    h.selector.addListener (&log);
    log.told.clear();
    DesktopMouse mouse (h.selector);

    mouse.click (centreOf (0));
    EXPECT_EQ (h.stored(), 0);
    // The description uses the channel's name, which counts from 1: index 0 is "Channel 1".
    EXPECT_EQ (h.host.undoManager.getUndoDescription(), "select Channel 1");
    EXPECT_EQ (buttonStates (h.selector), (std::vector<bool> { true, false, false, false }));
    EXPECT_EQ (log.told, (std::vector<int> { 0 }));
    h.host.undoManager.undo();
    // Undo restores the index the document held before, 2.
    EXPECT_EQ (h.stored(), 2);
    EXPECT_EQ (buttonStates (h.selector), (std::vector<bool> { false, false, true, false }));

    SCOPED_TRACE ("a press on the selected channel keeps it selected, without a transaction");
    h.host.undoManager.clearUndoHistory();
    mouse.click (centreOf (2));
    EXPECT_EQ (h.stored(), 2);
    EXPECT_EQ (buttonStates (h.selector), (std::vector<bool> { false, false, true, false }));
    // Pressing the selected channel writes nothing, so there is nothing to undo.
    EXPECT_FALSE (h.host.undoManager.canUndo());

    SCOPED_TRACE ("Ctrl-click on 1 while 3 is selected");
    h.host.document.getValueById ("channel").setValue (3);
    // In the exclusive selector a Ctrl-click selects just like a plain click.
    mouse.setModifiers (juce::ModifierKeys::commandModifier);
    mouse.click (centreOf (1));
    mouse.setModifiers ({});
    EXPECT_EQ (h.stored(), 1);
    EXPECT_EQ (buttonStates (h.selector), (std::vector<bool> { false, true, false, false }));

    SCOPED_TRACE ("a drag moves the selection along");
    mouse.press (centreOf (0));
    mouse.dragTo (centreOf (1));
    mouse.dragTo (centreOf (2));
    mouse.dragTo (centreOf (3));
    mouse.release();
    // The selection follows the pointer and ends on the last button it crossed.
    EXPECT_EQ (h.stored(), 3);
    EXPECT_EQ (buttonStates (h.selector), (std::vector<bool> { false, false, false, true }));
}

TEST (ChannelSelectorWithPointer, MultipleTogglesBitsOneTransactionPerChannel)
{
    SelectorHost<MultipleChannelSelectorComponent> h ("mask", 4);
    auto& undo = h.host.undoManager;
    // The document starts with "mask" at 0b0101, so channels 0 and 2 are on.
    EXPECT_EQ (buttonStates (h.selector), (std::vector<bool> { true, false, true, false }));
    MultipleLog log;
    h.selector.addListener (&log);
    // Adding a listener tells it the state of every channel at once.
    EXPECT_EQ (log.told, (std::vector<juce::String> { "0 on", "1 off", "2 on", "3 off" }));
    log.told.clear();

    DesktopMouse mouse (h.selector);
    mouse.click (centreOf (1));
    // Clicking channel 1 sets bit 1: 0b0101 becomes 0b0111.
    EXPECT_EQ (h.stored(), 0b0111);
    EXPECT_EQ (undo.getUndoDescription(), "enable Channel 2");
    // Every channel is told on every change, in order.
    EXPECT_EQ (log.told, (std::vector<juce::String> { "0 on", "1 on", "2 on", "3 off" }));

    mouse.click (centreOf (0));
    // Clicking channel 0 clears bit 0: 0b0111 becomes 0b0110.
    EXPECT_EQ (h.stored(), 0b0110);
    EXPECT_EQ (undo.getUndoDescription(), "disable Channel 1");
    EXPECT_EQ (buttonStates (h.selector), (std::vector<bool> { false, true, true, false }));

    SCOPED_TRACE ("Ctrl-click on 1 with 0b0111: two transactions, 0 then 2");
    h.host.document.getValueById ("mask").setValue (0b0111);
    undo.clearUndoHistory();
    mouse.setModifiers (juce::ModifierKeys::commandModifier);
    mouse.click (centreOf (1));
    mouse.setModifiers ({});
    // Solo on 1 from 0b0111 clears bit 0, then bit 2, one transaction each, leaving 0b0010.
    EXPECT_EQ (h.stored(), 0b0010);
    EXPECT_EQ (undo.getUndoDescription(), "disable Channel 3");
    // Undo goes back in reverse order: first 0b0110, with channel 0 still off, then 0b0111.
    undo.undo();
    EXPECT_EQ (h.stored(), 0b0110);
    EXPECT_EQ (undo.getUndoDescription(), "disable Channel 1");
    undo.undo();
    EXPECT_EQ (h.stored(), 0b0111);
    EXPECT_FALSE (undo.canUndo());
    // Following the undo opened no transaction.
    EXPECT_TRUE (undo.canRedo());
    EXPECT_EQ (undo.getRedoDescription(), "disable Channel 1");
}

TEST (ChannelSelectorWithPointer, DragPaintsOneStateAndGapsDoNothing)
{
    SelectorHost<MultipleChannelSelectorComponent> h ("mask", 4);
    DesktopMouse mouse (h.selector);

    struct Drag
    {
        juce::int64 start;
        std::vector<int> path; // channels visited, the first pressed
        juce::int64 expected;
    };
    // The pressed button's new state is applied to every button the drag reaches. From 0b0101,
    // pressing 0 turns it off and the drag clears all, giving 0. Pressing 1 turns it on and the
    // drag sets all, giving 0b1111. From 0, pressing 2 sets bits 2 and 3, giving 0b1100.
    for (const auto& d : { Drag { 0b0101, { 0, 1, 2, 3 }, 0 }, Drag { 0b0101, { 1, 2, 3, 2, 1, 0, 1, 2, 3 }, 0b1111 },
                           Drag { 0b1010, { 3, 2, 1, 0 }, 0 }, Drag { 0b0000, { 2, 3 }, 0b1100 } })
    {
        h.host.document.getValueById ("mask").setValue (d.start);
        mouse.press (centreOf (d.path.front()));
        for (size_t i = 1; i < d.path.size(); ++i)
            mouse.dragTo (centreOf (d.path[i]));
        mouse.release();
        EXPECT_EQ (h.stored(), d.expected) << "from " << d.start;
    }

    h.host.document.getValueById ("mask").setValue (0b0101);
    h.host.undoManager.clearUndoHistory();
    // Points outside every button: x 19, 20 and 40 fall between buttons; y 0 and 19 lie on the top
    // and bottom borders.
    for (const auto& point : { juce::Point<int> (19, 10), juce::Point<int> (20, 10), juce::Point<int> (10, 0),
                               juce::Point<int> (10, 19), juce::Point<int> (40, 10) })
    {
        mouse.click (point);
        EXPECT_EQ (h.stored(), 0b0101) << point.toString();
    }
    mouse.rightClick (centreOf (1));
    EXPECT_EQ (h.stored(), 0b0101) << "right-click";
    // Neither the gap clicks nor the right-click opened a transaction.
    EXPECT_FALSE (h.host.undoManager.canUndo());

    SCOPED_TRACE ("hovering lends the channel's tooltip to the strip");
    mouse.moveTo (centreOf (2));
    EXPECT_EQ (h.selector.getContent().getTooltip(), "Channel 3    |[click/drag toggle, Ctrl-click solo]|");
    mouse.moveTo ({ 20, 10 });
    // Moving onto the gap at x 20 keeps the last channel's tooltip.
    EXPECT_EQ (h.selector.getContent().getTooltip(), "Channel 3    |[click/drag toggle, Ctrl-click solo]|");
}

TEST (ChannelSelectorWithPointer, ChannelsSixtyFourApartShareABit)
{
    // 66 channels share a 64-bit mask: channel 64 uses bit 0 and channel 65 uses bit 1.
    SelectorHost<MultipleChannelSelectorComponent> h ("mask", 66);
    h.selector.setSize (200, 20);
    h.host.document.getValueById ("mask").setValue ((juce::int64) 0b10);
    EXPECT_FALSE (h.selector.getButton (64).getToggleState());
    EXPECT_TRUE (h.selector.getButton (65).getToggleState());

    DesktopMouse mouse (h.selector);
    // Button 64 lies beyond the 200-pixel view, so it is scrolled into view before the click.
    h.selector.getViewport().ensureVisible (h.selector.getButton (64).getBounds());
    // Mouse positions are in the selector's coordinates, so the view offset is subtracted from the
    // button's position in the content.
    mouse.click (h.selector.getButton (64).getBounds().getCentre() - h.selector.getViewport().getViewPosition());
    EXPECT_EQ (h.stored(), 0b11);
    // Bit 0 is shared, so setting it through button 64 also turns button 0 on.
    EXPECT_TRUE (h.selector.getButton (0).getToggleState());
    EXPECT_TRUE (h.selector.getButton (64).getToggleState());
    EXPECT_EQ (h.host.undoManager.getUndoDescription(), "enable Channel 65");

    // The top bit is a channel like the others.
    h.host.document.getValueById ("mask").setValue ((juce::int64) ((juce::uint64) 1 << 63));
    EXPECT_TRUE (h.selector.getButton (63).getToggleState());
    EXPECT_FALSE (h.selector.getButton (62).getToggleState());
}

TEST (ChannelSelectorWithPointer, FadesShowHiddenSidesExceptWhilePressed)
{
    ControlsHost host;
    ChannelInfos infos (8);
    MultipleChannelSelectorComponent selector (host.document.getValueById ("mask"), 8, infos, host.undoManager);
    selector.setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::white);
    // 8 buttons make content 160 wide in a 100-wide view, so the view can scroll from 0 to 60.
    selector.setSize (100, 20);
    DesktopMouse mouse (selector);

    // The fades run from the opaque background at the edge, over the gaps beside the first and
    // last buttons, which are otherwise see-through.
    struct Fades
    {
        bool left, right;
        bool operator== (const Fades& other) const { return left == other.left && right == other.right; }
    };
    const auto whitish = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() > 200; };
    const auto fades = [&] {
        const auto image = test::paintComponent (selector);
        // Samples (0, 5) and (99, 5), inside the gaps at the left and right ends of the view.
        return Fades { whitish (image.getPixelAt (0, 5)), whitish (image.getPixelAt (99, 5)) };
    };
    // Pressed on the border above the buttons, which toggles nothing.
    const auto fadesWhilePressed = [&] {
        // (50, 0) is the border above the buttons, so the press toggles nothing.
        mouse.press ({ 50, 0 });
        const auto result = fades();
        mouse.release();
        mouse.moveAway();
        // The scroll bars the pointer called up go after a while.
        test::runMessageLoopUntil ([&] { return ! selector.getViewport().isHorizontalScrollBarShown(); });
        return result;
    };

    EXPECT_TRUE (fades() == (Fades { false, true })) << "at the start: only the right fade";
    // While the pointer is pressed, both fades are hidden.
    EXPECT_TRUE (fadesWhilePressed() == (Fades { false, false }));
    selector.getViewport().setViewPosition (30, 0);
    EXPECT_TRUE (fades() == (Fades { true, true })) << "in the middle";
    selector.getViewport().setViewPosition (60, 0);
    // 60 is the largest scroll position, so this checks the very end of the strip.
    ASSERT_EQ (selector.getViewport().getViewPosition().x, 60);
    EXPECT_TRUE (fades() == (Fades { true, false })) << "at the end: only the left fade";
    EXPECT_TRUE (fadesWhilePressed() == (Fades { false, false }));
    // The mask is still 5 (0b0101): the presses on the border changed nothing.
    EXPECT_EQ (host.document.getValueById ("mask").getValue(), juce::var (5));
}

} // namespace
} // namespace tep
