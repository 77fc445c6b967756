/*
 * Tests that bind a combo box to the "choice" parameter and a double slider to the "low" and
 * "high" parameters of a ControlsHost document. They check what each control shows, what it writes
 * and how those writes group into undo steps. They also check how right clicks and modified clicks
 * are routed. ParameterLog listens to one parameter and records the gestures and values that reach
 * it. DoubleSliderHost builds a slider and its attachment over a fresh host. Before each checked
 * edit, the tests deliver messages, flush pending values and clear the history, so the undo list
 * then holds only that edit's transaction.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "support/LabelText.h"
#include "support/MessageLoop.h"
#include "ui/ComboBox.h"
#include "ui/ControlsHost.h"
#include "ui/DoubleSliderParameterAttachment.h"
#include "ui/LookAndFeel.h"
#include "ui/Transparent.h"

#include <stdexcept>
#include <vector>

namespace tep
{
namespace
{

using test::ControlsHost;
using test::DesktopMouse;

// Records what reaches a parameter: "begin", "end" and each normalised value set.
struct ParameterLog : juce::AudioProcessorParameter::Listener
{
    // Registers in the constructor and unregisters in the destructor, so a log has to be destroyed
    // before the parameter it refers to.
    explicit ParameterLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterLog() override { parameter.removeListener (this); }

    // Values are kept with three decimals, so choice A, the first of three, is logged as "0.000".
    void parameterValueChanged (int, float value) override { calls.push_back (juce::String (value, 3)); }
    void parameterGestureChanged (int, bool starting) override { calls.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
    std::vector<juce::String> calls;
};

// Closes any open popup menu and returns whether one was open; the tests use it to tell whether a
// click opened the parameter menu.
bool closeMenus()
{
    return juce::PopupMenu::dismissAllActiveMenus();
}

TEST (ComboBoxBinding, ShowsAndWritesTheChoiceAsOneUndoableGesture)
{
    ControlsHost host;
    ComboBox combo (host.document, "choice");
    EXPECT_EQ (combo.getName(), "Choice");
    EXPECT_EQ (combo.getNumItems(), 3);
    EXPECT_EQ (combo.getItemText (0), "A");
    EXPECT_EQ (combo.getItemId (2), 3);
    // The layout's default index 2 is C, whose item id is 3 because ids start at 1.
    EXPECT_EQ (combo.getSelectedId(), 3);
    EXPECT_EQ (combo.getTooltip(), "*Choice*    Pick one");
    // Messages from construction are delivered and the values flushed before the history is
    // cleared, so the only undo step left is the selection below.
    ASSERT_TRUE (test::deliverPendingMessages());
    host.document.flushParameterValues();
    host.undoManager.clearUndoHistory();

    ParameterLog log (host.param ("choice"));
    // Id 1 is choice A, index 0, so the parameter gets normalised 0 inside one begin/end gesture.
    combo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (log.calls, (std::vector<juce::String> { "begin", "0.000", "end" }));
    EXPECT_EQ (host.plain ("choice"), 0.0f);

    SCOPED_TRACE ("the same choice again writes nothing");
    // Re-selecting the current item adds nothing, and the log stays at three entries.
    combo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (log.calls.size(), 3u);

    SCOPED_TRACE ("one undo step restores C, and the box follows");
    // The selection is flushed to the tree first, so the undo manager holds it as a transaction.
    host.document.flushParameterValues();
    ASSERT_TRUE (host.undoManager.canUndo());
    host.undoManager.undo();
    EXPECT_EQ (host.plain ("choice"), 2.0f);
    EXPECT_EQ (combo.getSelectedId(), 3);
    EXPECT_FALSE (host.undoManager.canUndo());

    SCOPED_TRACE ("a change from outside shows at once");
    // Plain 1 is choice B, item id 2; the box follows without any message delivery.
    host.setPlain ("choice", 1.0f);
    EXPECT_EQ (combo.getSelectedId(), 2);
}

TEST (ComboBoxBinding, UnboundAndUnknownParameters)
{
    // A box built without a document has no parameter, no items, no name and an empty parameter
    // menu.
    Transparent<ComboBox> unbound;
    EXPECT_EQ (unbound.getParameter(), nullptr);
    EXPECT_EQ (unbound.getNumItems(), 0);
    EXPECT_TRUE (unbound.getName().isEmpty());
    EXPECT_EQ (unbound.getParameterMenu().createMenu().getNumItems(), 0);

    ControlsHost host;
    // "low" is a float range in the layout and "nothing" is not in it, so binding a combo box to
    // either throws.
    for (const auto* id : { "low", "nothing" })
        EXPECT_THROW (ComboBox (host.document, id), std::invalid_argument) << id;
}

TEST (ComboBox, ShownChoiceIsSqueezedBeforeItIsCut)
{
    // The choosers of the unit editors at their sizes; "Width" was cut to "Wi…".
    struct Case
    {
        const char* text;
        int width;
        bool squeezed, cut;
    };
    // Each case states whether the label's text should be squeezed horizontally and whether it
    // should still be cut at that width.
    const Case cases[] {
        { "Gain", 72, false, false },
        { "Width", 72, true, false },
        { "Cutoff", 73, true, false },
        { "Continuous", 72, true, true },
    };

    // The squeezing and its minimum scale come from the unit look, which is installed while the
    // cases run.
    test::ScopedProgramLookAndFeel programLook (common::getUnitLookAndFeel());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        Transparent<ComboBox> box;
        box.addItem (c.text, 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setSize (c.width, 25);

        juce::Label* label = nullptr;
        // The box shows its text in a child label, and the last label child found is the one
        // measured.
        for (auto* child : box.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                label = l;
        ASSERT_NE (label, nullptr);

        const auto text = test::layOutLabelText (*label);
        EXPECT_EQ (text.cut, c.cut) << text.joined();
        // Cut text differs from the item, so only uncut text is compared in full.
        if (! c.cut)
        {
            EXPECT_EQ (text.joined(), c.text);
        }
        // The scale may not fall below the look's minimum, allowing for float rounding, and the
        // laid-out text may not pass the label's right edge by more than half a pixel.
        EXPECT_GE (text.scale, common::LookAndFeel::labelMinimumHorizontalScale - 0.001f);
        EXPECT_EQ (text.scale < 0.999f, c.squeezed) << text.scale;
        EXPECT_LE (text.extent.getRight(), text.area.getRight() + 0.5f);
    }
}

TEST (ComboBoxBindingWithPointer, RightClickOpensTheParameterMenuNotTheList)
{
    {
        SCOPED_TRACE ("an unbound box has no parameter menu");
        ComboBox unbound;
        unbound.addItemList ({ "X", "Y" }, 1);
        unbound.setSize (120, 24);
        DesktopMouse other (unbound);
        // With no parameter bound, a right click opens neither the list nor a menu, so there is
        // nothing to dismiss.
        other.rightClick ({ 60, 12 });
        EXPECT_FALSE (unbound.isPopupActive());
        EXPECT_FALSE (closeMenus());
    }

    ControlsHost host;
    ComboBox combo (host.document, "choice");
    combo.setSize (120, 24);
    DesktopMouse mouse (combo);

    mouse.rightClick ({ 60, 12 });
    EXPECT_FALSE (combo.isPopupActive());
    // A bound box answers a right click with the parameter menu, which stays open until it is
    // dismissed here.
    EXPECT_TRUE (closeMenus()) << "the parameter menu";

    SCOPED_TRACE ("Ctrl-click is an ordinary click: the list opens");
    mouse.setModifiers (juce::ModifierKeys::commandModifier);
    mouse.click ({ 60, 12 });
    mouse.setModifiers ({});
    EXPECT_TRUE (combo.isPopupActive());
    // The popup is hidden, the menus are dismissed and the loop runs until the box reports it
    // closed, so no popup outlives the box.
    ASSERT_TRUE (test::deliverPendingMessages());
    combo.hidePopup();
    closeMenus();
    test::runMessageLoopUntil ([&] { return ! combo.isPopupActive(); });
}

// Attaches a 200-pixel slider to "low" and "high", recording its edits on the host's undo manager;
// the destructor releases the attachment explicitly.
struct DoubleSliderHost
{
    DoubleSliderHost() { slider.setSize (200, 20); }
    ~DoubleSliderHost() { attachment.reset(); }

    // Empties the undo list so that the next edit is the only step that can be undone.
    void settle()
    {
        host.document.flushParameterValues();
        host.undoManager.clearUndoHistory();
    }

    ControlsHost host;
    DoubleSliderBase slider;
    std::unique_ptr<DoubleSliderParameterAttachment> attachment =
        std::make_unique<DoubleSliderParameterAttachment> (host.param ("low"), host.param ("high"), slider, host.undoManager);
};

TEST (DoubleSliderBinding, ThumbsFollowTheParametersAndPushEachOther)
{
    DoubleSliderHost h;
    EXPECT_EQ (h.slider.getMinimum(), 0.0);
    EXPECT_EQ (h.slider.getMaximum(), 1.0);
    // The thumbs start at the layout defaults 0.2 and 0.8 on a 0..1 slider.
    EXPECT_FLOAT_EQ ((float) h.slider.getMinValue(), 0.2f);
    EXPECT_FLOAT_EQ ((float) h.slider.getMaxValue(), 0.8f);

    struct Case
    {
        const char* id;
        float value, minThumb, maxThumb, low, high;
    };
    // A parameter moved past the other pushes the other thumb but leaves the other parameter
    // alone. Setting low to 0.9 puts both thumbs at 0.9 while high stays 0.8. Setting high to 0.1
    // then pulls the minimum thumb to 0.1 while low stays 0.3.
    for (const auto& c : { Case { "low", 0.9f, 0.9f, 0.9f, 0.9f, 0.8f }, Case { "low", 0.3f, 0.3f, 0.9f, 0.3f, 0.8f },
                           Case { "high", 0.1f, 0.1f, 0.1f, 0.3f, 0.1f }, Case { "high", 0.6f, 0.1f, 0.6f, 0.3f, 0.6f } })
    {
        h.host.setPlain (c.id, c.value);
        EXPECT_FLOAT_EQ ((float) h.slider.getMinValue(), c.minThumb) << c.id << " " << c.value;
        EXPECT_FLOAT_EQ ((float) h.slider.getMaxValue(), c.maxThumb) << c.id << " " << c.value;
        EXPECT_FLOAT_EQ (h.host.plain ("low"), c.low) << "the other parameter keeps its value";
        EXPECT_FLOAT_EQ (h.host.plain ("high"), c.high);
    }

    SCOPED_TRACE ("from another thread the thumb moves on the message thread");
    // A write from another thread reaches the slider only through the message loop, which runs
    // until the thumb passes 0.65.
    std::thread ([&h] { h.host.setPlain ("high", 0.7f); }).join();
    test::runMessageLoopUntil ([&] { return h.slider.getMaxValue() > 0.65; });
    EXPECT_FLOAT_EQ ((float) h.slider.getMaxValue(), 0.7f);
}

TEST (DoubleSliderBindingWithPointer, OneDragWritesBothThumbsInOneUndoStep)
{
    DoubleSliderHost h;
    // The maximum pushed the minimum thumb down to 0.1; the minimum parameter stays at 0.2.
    h.host.setPlain ("high", 0.1f);
    h.settle();
    // Only low is logged; the drag does not aim at it, yet it must still be written inside a
    // gesture.
    ParameterLog lowLog (h.host.param ("low"));

    DesktopMouse mouse (h.slider);
    const auto x = [&] (double v) { return juce::roundToInt (h.slider.getPositionOfValue (v)); };
    mouse.press ({ x (0.1) + 1, 10 }); // just right of the joined thumbs: the maximum
    for (const auto v : { 0.3, 0.5 })
    {
        mouse.dragTo ({ x (v), 10 });
        ASSERT_TRUE (test::deliverPendingMessages());
    }
    mouse.release();

    EXPECT_NEAR (h.host.plain ("high"), 0.5f, 0.01f);
    // Low ends at the pushed minimum thumb's 0.1, not its stored 0.2, because the drag writes both
    // thumbs.
    EXPECT_FLOAT_EQ (h.host.plain ("low"), 0.1f) << "written from its thumb";
    ASSERT_FALSE (lowLog.calls.empty());
    EXPECT_EQ (lowLog.calls.front(), "begin");
    EXPECT_EQ (lowLog.calls.back(), "end");

    h.host.document.flushParameterValues();
    ASSERT_TRUE (h.host.undoManager.canUndo());
    // A single undo brings both parameters back to their values before the press.
    h.host.undoManager.undo();
    EXPECT_FLOAT_EQ (h.host.plain ("low"), 0.2f);
    EXPECT_FLOAT_EQ (h.host.plain ("high"), 0.1f);
    EXPECT_FALSE (h.host.undoManager.canUndo()) << "one step for the whole drag";

    SCOPED_TRACE ("a dragged thumb stops at the other");
    h.host.setPlain ("low", 0.2f);
    h.host.setPlain ("high", 0.6f);
    h.settle();
    // The press picks the maximum thumb at 0.6 and drags it left past the minimum thumb at 0.2; it
    // stops at 0.2 and does not push the minimum.
    mouse.press ({ x (0.6) + 1, 10 });
    mouse.dragTo ({ x (0.1), 10 });
    mouse.release();
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_FLOAT_EQ ((float) h.slider.getMinValue(), 0.2f);
    EXPECT_NEAR (h.slider.getMaxValue(), 0.2, 1e-6);
    EXPECT_FLOAT_EQ (h.host.plain ("low"), 0.2f);
    EXPECT_NEAR (h.host.plain ("high"), 0.2f, 1e-6f);
}

} // namespace
} // namespace tep
