/*
 * Tests that switches gathered in a ButtonGroup act together on a comb bench. GroupedButtons
 * places three buttons on "active_0" to "active_2", adds each to the group and lets queued
 * messages run so the buttons start from their parameters; states() then reads the three
 * parameters as a string of 0s and 1s. A plain click on one member flips every member, an
 * Alt-click flips only that one, and locking one member's parameter also locks the other two.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "ui/Button.h"
#include "ui/ButtonGroup.h"
#include "ui/CombBench.h"

#include <vector>

namespace tep
{
namespace
{

using test::CombBench;
using test::DesktopMouse;
using test::runMessageLoop;

// Three grouped switches on the comb's "active_0" (off), "active_1" (off) and "active_2" (on).
struct GroupedButtons : CombBench
{
    GroupedButtons()
    {
        // Set before the buttons exist, so the test starts from "001".
        param ("active_2").setValueNotifyingHost (1.0f);
        for (int i = 0; i < 3; ++i)
        {
            buttons.push_back (&editor.place (new Button (document(), "active_" + juce::String (i), Button::actionSettings),
                                              { 20 + 70 * i, 20, 60, 30 }));
            group.add (*buttons.back());
        }
        // Queued updates are handled before any test reads the buttons.
        test::deliverPendingMessages();
    }

    // Empties the group while its buttons, held by the bench's editor, still exist.
    ~GroupedButtons() { group.clear(); }

    juce::String states()
    {
        juce::String s;
        for (int i = 0; i < 3; ++i)
            s << (param ("active_" + juce::String (i)).getValue() > 0.5f ? "1" : "0");
        return s;
    }

    std::vector<Button*> buttons;
    ButtonGroup group;
};

TEST (ButtonGroupWithPointer, AClickSwitchesEveryMemberToItsOppositeUnlessAltWasHeld)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys modifiers;
        const char* after;
    };
    // From "001": a plain click flips each member, giving "110"; with Alt only button 0 flips,
    // giving "101".
    for (const auto& c : std::vector<Case> { { "plain", {}, "110" }, { "alt", juce::ModifierKeys::altModifier, "101" } })
    {
        SCOPED_TRACE (c.name);
        GroupedButtons b;
        ASSERT_EQ (b.states(), "001");
        DesktopMouse mouse (b.editor);
        mouse.setModifiers (c.modifiers);
        mouse.click (b.buttons[0]->getBounds().getCentre());
        EXPECT_EQ (b.states(), c.after);
    }
}

TEST (ButtonGroup, ALockReachesTheOthers)
{
    GroupedButtons b;
    b.param ("active_1").setLocked (true);
    ASSERT_TRUE (test::deliverPendingMessages());
    for (const auto* id : { "active_0", "active_2" })
        EXPECT_TRUE ((bool) b.param (id).getLockedValue().getValue()) << id;
    // Spreading the lock neither adds nor drops members.
    EXPECT_EQ (b.group.size(), 3);
}

} // namespace
} // namespace tep
