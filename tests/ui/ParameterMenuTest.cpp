#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "ui/CombBench.h"
#include "ui/MappableParameterMouseListener.h"
#include "ui/Slider.h"

#include <memory>
#include <vector>

namespace tep
{
namespace
{

using test::CombBench;
using test::DesktopMouse;

// One line per item: its text, "*" when ticked, "[R]" for a shortcut text; "--" for a separator.
std::vector<juce::String> describe (const juce::PopupMenu& menu)
{
    std::vector<juce::String> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            lines.push_back ("--");
            continue;
        }
        auto line = item.text;
        if (item.isTicked)
            line << " *";
        if (item.shortcutKeyDescription.isNotEmpty())
            line << " [" << item.shortcutKeyDescription << "]";
        lines.push_back (line);
    }
    return lines;
}

// Runs the action of the item with the text.
void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
        {
            ASSERT_TRUE (it.getItem().action != nullptr);
            it.getItem().action();
            return;
        }
    FAIL() << "no item " << text;
}

// Whether a menu window is open; closes it and lets the windows go.
bool menuWasOpen()
{
    const auto open = juce::PopupMenu::dismissAllActiveMenus();
    test::runMessageLoopUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); });
    return open;
}

TEST (ParameterMenu, ShowsOwnItemsThenTheLockAndTheMidiMapping)
{
    struct Case
    {
        const char* name;
        bool locked;
        const char* midi;
        bool ownItems;
        std::vector<juce::String> lines;
    };
    const std::vector<Case> cases {
        { "unlocked, unmapped", false, nullptr, false, { "Lock", "Learn MIDI" } },
        { "with the control's items", false, nullptr, true, { "Randomize [R]", "--", "Lock", "Learn MIDI" } },
        { "locked and mapped", true, "1/cc:7", true, { "Randomize [R]", "--", "Locked *", "Mapped to Ch: 1 / CC: 7 *" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CombBench b;
        auto& p = b.param ("damping");
        if (c.locked)
            p.getLockedValue() = true;
        if (c.midi != nullptr)
            b.mapToController (p, c.midi);

        Slider slider (Slider::horizontalSettings, b.document(), "damping");
        MappableParameter::MouseListener bare (&p, {});
        const auto menu = c.ownItems ? slider.getParameterMenu().createMenu() : bare.createMenu();
        EXPECT_EQ (describe (menu), c.lines);
    }

    MappableParameter::MouseListener inert (nullptr, [] {
        juce::PopupMenu own;
        own.addItem ("Own", [] {});
        return own;
    });
    EXPECT_TRUE (describe (inert.createMenu()).empty());
}

TEST (ParameterMenu, ItemsLockAndRemoveTheMappingUndoablyAndDoNothingOnceTheControlIsGone)
{
    CombBench b;
    auto& p = b.param ("damping");
    const auto longName = p.getLongName();
    auto slider = std::make_unique<Slider> (Slider::horizontalSettings, b.document(), "damping");

    // A value not yet in the tree stays where it is through the lock's tree edit.
    p.setValueNotifyingHost (0.4f);
    choose (slider->getParameterMenu().createMenu(), "Lock");
    EXPECT_TRUE (p.isLocked());
    EXPECT_FLOAT_EQ (p.getValue(), 0.4f);
    // The value went into the step that was open before.
    EXPECT_EQ (b.steps().joinIntoString ("|"), "|locking " + longName);
    b.undo().undo();
    EXPECT_FALSE (p.isLocked());
    EXPECT_FLOAT_EQ (p.getValue(), 0.4f);

    // A mapping stored while a value has not reached the tree keeps the value too.
    p.setValueNotifyingHost (0.3f);
    b.mapToController (p, "1/cc:7");
    ASSERT_NE (p.getMidiControl(), nullptr);
    EXPECT_FLOAT_EQ (p.getValue(), 0.3f);
    b.undo().clearUndoHistory();
    choose (slider->getParameterMenu().createMenu(), "Mapped to Ch: 1 / CC: 7");
    EXPECT_EQ (p.getMidiControl(), nullptr);
    EXPECT_EQ (b.steps().size(), 1);
    b.undo().undo();
    EXPECT_NE (p.getMidiControl(), nullptr);

    // The menu stays open on its own: its items outlive the control.
    const auto menu = slider->getParameterMenu().createMenu();
    slider.reset();
    b.undo().clearUndoHistory();
    for (const auto* text : { "Randomize", "Lock", "Mapped to Ch: 1 / CC: 7" })
        choose (menu, text);
    EXPECT_FALSE (p.isLocked());
    EXPECT_NE (p.getMidiControl(), nullptr);
    EXPECT_TRUE (b.steps().isEmpty());
}

TEST (ParameterMenuWithPointer, OpensOnARightClickThatDidNotMoveOnly)
{
    CombBench b;
    auto& slider = b.editor.place (new Slider (Slider::horizontalSettings, b.document(), "damping"), { 20, 20, 200, 20 });
    DesktopMouse mouse (b.editor);
    const juce::Point<int> track { 150, 30 };

    mouse.rightClick (track);
    EXPECT_TRUE (menuWasOpen());

    // On the thumb, a child of the slider.
    mouse.rightClick (slider.getAnchorPoint() + slider.getPosition());
    EXPECT_TRUE (menuWasOpen());

    mouse.press (track, juce::ModifierKeys::rightButtonModifier);
    mouse.dragTo (track + juce::Point<int> (30, 0));
    mouse.release();
    EXPECT_FALSE (menuWasOpen());

    mouse.click (track);
    EXPECT_FALSE (menuWasOpen());
    // The left click jumped the value; the right clicks did nothing to it.
    EXPECT_EQ (b.steps().size(), 1);
}

} // namespace
} // namespace tep
