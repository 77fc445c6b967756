/*
 * Drives a slider bound to a tree value through a simulated desktop mouse and checks its value
 * display: the hover bubble's placement, size and click pass-through, and text typed into the
 * bubble or into the slider's own label. Every case builds a ValueSliderHost, whose value runs
 * from 0 to 176 and starts at 35.2, shown with two decimals. The tree's changes reach the slider
 * through an asynchronous message, so settle() must follow each commit before the value or text is
 * read. The typing tests also count undo transactions, to show that a commit adds at most one.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "ui/SliderTestSupport.h"

#include <vector>

namespace tep
{
namespace
{

using test::DesktopMouse;
using test::ValueSliderHost;

// The value bubble: a child of the editor host, shown while the mouse is over the slider, beside
// the thumb on the side the slider's direction allows.
TEST (SliderPopupWithPointer, ShownBesideTheThumbWhileHoveringAndLetsClicksPass)
{
    struct Case
    {
        const char* name;
        Slider::Settings settings;
        juce::Point<int> hover, away; // in the slider
    };
    // Hover points lie inside the slider's 200 x 20 (or 20 x 200) bounds; away points lie 40
    // pixels across, past its 20-pixel thickness, so the mouse leaves it.
    const std::vector<Case> cases {
        { "horizontal", Slider::horizontalSettings, { 130, 10 }, { 130, 40 } },
        { "vertical", Slider::verticalSettings, { 10, 80 }, { 40, 80 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ValueSliderHost h (c.settings);
        // The slider is moved off the host's corner, so every slider-relative point must be offset
        // by its position.
        h.host.setSize (300, 300);
        h.slider->setTopLeftPosition (100, 50);
        auto* popup = h.slider->getPopup();
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->getParentComponent(), &h.host);
        EXPECT_FALSE (popup->isVisible());

        DesktopMouse mouse (h.host);
        const auto sliderOrigin = h.slider->getPosition();
        mouse.moveTo (sliderOrigin + c.hover);
        EXPECT_TRUE (popup->isVisible());
        // The bubble shows the initial 35.2 through the host's two-decimal text function.
        EXPECT_EQ (popup->getLabel().getText(), "35.20");

        const auto thumb = h.slider->getThumb().getThumbPosition().toInt() + sliderOrigin;
        const auto bounds = popup->getBounds();
        // A vertical slider must put the bubble wholly left or right of the thumb, centred on it
        // within a pixel vertically; a horizontal one puts it above or below, centred
        // horizontally.
        if (c.settings.vertical != 0)
        {
            EXPECT_TRUE (bounds.getRight() <= thumb.x || bounds.getX() >= thumb.x) << bounds.toString();
            EXPECT_NEAR (bounds.getCentreY(), thumb.y, 1);
        }
        else
        {
            EXPECT_TRUE (bounds.getBottom() <= thumb.y || bounds.getY() >= thumb.y) << bounds.toString();
            EXPECT_NEAR (bounds.getCentreX(), thumb.x, 1);
        }

        // Without rows the bubble takes no clicks: what lies under it gets them.
        bool self = true, children = true;
        // Outside editing, the bubble refuses clicks for itself and its children, so a hit test at
        // its centre finds the host or another component instead.
        popup->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
        const auto inside = bounds.getCentre();
        EXPECT_NE (h.host.getComponentAt (inside), popup);
        EXPECT_FALSE (popup->isParentOf (h.host.getComponentAt (inside)));

        // Content: the text's width plus 20, one line of the font plus 15; the bubble adds 15 around.
        const auto textWidth = (int) std::ceil (popup->getFont().getStringWidthFloat ("35.20")) + 20;
        EXPECT_EQ (popup->getContentWidth(), textWidth);
        EXPECT_EQ (bounds.getWidth(), textWidth + 30);
        EXPECT_EQ (bounds.getHeight(), (int) popup->getFont().getHeight() + 5 + 10 + 30);

        mouse.moveTo (sliderOrigin + c.away);
        EXPECT_FALSE (popup->isVisible());
    }
}

TEST (SliderPopupWithPointer, TypedValuesAreOneStepUnlessTheyGiveTheCurrentValue)
{
    struct Case
    {
        const char* text;
        float value;
        int steps;
    };
    // Steps count all transactions so far, because one host serves every case: "100" adds the
    // first, "900" clamps to 176 and adds the second, and "176.0" then equals the current value
    // and adds none.
    const std::vector<Case> cases {
        { "35.2", 35.2f, 0 },    // the current value, written otherwise
        { "35.20", 35.2f, 0 },   // the text as shown
        { "100", 100.0f, 1 },
        { "900", 176.0f, 2 },    // clamped to the range
        { "176.0", 176.0f, 2 },
    };

    ValueSliderHost h (Slider::horizontalSettings);
    DesktopMouse mouse (h.host);
    auto& label = h.slider->getValueDisplay()->getLabel();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto thumb = h.slider->getThumb().getThumbPosition().toInt() + h.slider->getPosition();
        // Clicking the thumb of a slider without a value label opens the bubble's label for
        // editing, and while editing the bubble takes clicks.
        mouse.click (thumb);
        ASSERT_TRUE (label.isBeingEdited());
        EXPECT_TRUE (h.slider->getPopup()->isVisible());
        bool self = false, children = false;
        h.slider->getPopup()->getInterceptsMouseClicks (self, children);
        EXPECT_TRUE (self && children);

        label.getCurrentTextEditor()->setText (c.text, false);
        mouse.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        h.settle();

        EXPECT_FALSE (label.isBeingEdited());
        EXPECT_FLOAT_EQ (h.value(), c.value);
        EXPECT_EQ (h.undoManager.getUndoDescriptions().size(), c.steps);
        // After Return the keyboard focus goes back to the slider, and the bubble stops taking
        // clicks again.
        EXPECT_TRUE (h.slider->hasKeyboardFocus (false));
        h.slider->getPopup()->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }
    // Both value-changing commits name their transaction "move slider".
    EXPECT_EQ (h.undoManager.getUndoDescriptions(), juce::StringArray ({ "move slider", "move slider" }));
}

TEST (SliderLabelWithPointer, TypingAndReturnSetsTheValueAndGivesTheFocusBack)
{
    struct Case
    {
        const char* name;
        Slider::Settings settings;
        juce::Point<int> label; // where to click, in the slider
    };
    // A value label gives the slider its own label, so it makes no bubble and getPopup() returns
    // null.
    auto horizontal = Slider::horizontalSettings;
    horizontal.valueLabel = 1;
    auto vertical = Slider::verticalSettings;
    vertical.valueLabel = 1;
    const std::vector<Case> cases {
        { "horizontal", horizontal, { 180, 10 } },
        { "vertical", vertical, { 10, 190 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ValueSliderHost h (c.settings);
        DesktopMouse mouse (h.host);
        auto& label = h.slider->getValueDisplay()->getLabel();
        EXPECT_EQ (label.getText(), "35.20");
        EXPECT_EQ (h.slider->getPopup(), nullptr);

        mouse.click (h.slider->getPosition() + c.label);
        ASSERT_TRUE (label.isBeingEdited());
        label.getCurrentTextEditor()->setText ("120", false);
        mouse.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        h.settle();

        EXPECT_FALSE (label.isBeingEdited());
        EXPECT_FLOAT_EQ (h.value(), 120.0f);
        EXPECT_EQ (label.getText(), "120.00");
        EXPECT_EQ (h.undoManager.getUndoDescriptions(), juce::StringArray ("move slider"));
        EXPECT_TRUE (h.slider->hasKeyboardFocus (false));
        // A typed value reaches listeners as one click at the normalised value: 120 / 176 =
        // 0.6818; no drag or start is reported.
        EXPECT_EQ (h.log.calls, (test::Calls { "clicked 0.6818" }));
    }
}

TEST (SliderValueAttachmentWithPointer, WheelStepsAddNoTransactionOfTheirOwn)
{
    ValueSliderHost h (Slider::horizontalSettings);
    DesktopMouse mouse (h.host);
    // With one unit per pixel, the 10-pixel drag moves 35.2 to 45.2 and opens the single "move
    // slider" transaction.
    mouse.press ({ 67, 30 });
    mouse.dragTo ({ 77, 30 });
    mouse.release();
    h.settle();

    mouse.setModifiers (juce::ModifierKeys::altModifier);
    for (int i = 0; i < 3; ++i)
    {
        mouse.turnWheel ({ 120, 30 }, 0.05f);
        h.settle();
    }
    // Each alt wheel step of 0.05 moves 0.05 of the 176 range, 8.8, so three give 45.2 + 26.4 =
    // 71.6, and the count stays at the drag's one transaction.
    EXPECT_NEAR (h.value(), 45.2f + 3 * 8.8f, 1e-3f);
    EXPECT_EQ (h.undoManager.getUndoDescriptions(), juce::StringArray ("move slider"));
}

} // namespace
} // namespace tep
