/*
 * Checks a MIDI cell: a combo box that shows a parameter's mapping, a remove button, and a popup
 * menu built by populateMenu. The menu holds Learn, a separator and 16 channel submenus, each with
 * Control Change, Notes and Pitch Wheel lists of 128 entries. Mappings are written into a
 * parameter node's midi property as strings such as "2/cc:7". The menu ticks the current mapping,
 * greys controllers mapped to the other parameter, and changes or removes a mapping as one named
 * undo step. During a learn the cell swaps its combo and button for a learn cell, which shows
 * captures fed as raw bytes through the MidiControls table.
 */
#include <gtest/gtest.h>

#include "editor/MidiCell.h"
#include "engine/Globals.h"
#include "engine/ModulationGraphProcessor.h"
#include "model/FastMath.h"
#include "model/MappedHost.h"
#include "model/MidiControl.h"
#include "support/MessageLoop.h"

#include <memory>
#include <vector>

namespace tep
{
namespace
{

using common::MidiCell;
using common::MidiControls;
using common::ModulationGraphProcessor;

// The iterator is not recursive, so only this menu's own items are listed, not its submenus'. The
// pointers stay valid only while the menu lives.
std::vector<juce::PopupMenu::Item*> itemsOf (juce::PopupMenu& menu)
{
    std::vector<juce::PopupMenu::Item*> items;
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
        items.push_back (&it.getItem());
    return items;
}

// Returns the first item with exactly this text, or null if none matches.
juce::PopupMenu::Item* find (juce::PopupMenu& menu, const juce::String& text)
{
    for (auto* item : itemsOf (menu))
        if (item->text == text)
            return item;
    return nullptr;
}

// Both chains are empty: the table follows the two documents given.
class MidiCellTest : public ::testing::Test
{
protected:
    MidiCellTest()
    {
        input.document.setName ("Input");
        output.document.setName ("Output");
    }

    void map (FloatParameter& p, const juce::String& key)
    {
        // Each mapping starts its own transaction, so a later undo in a test goes back only to
        // this mapping.
        undoManager.beginNewTransaction();
        auto node = p.getNode();
        node.setProperty (ids::midi, key, &undoManager);
    }

    bool handle (std::initializer_list<juce::uint8> bytes)
    {
        const std::vector<juce::uint8> data (bytes);
        // Passes the bytes as one raw message and returns whether the table handled it.
        return table->handleMessage (data.data(), (int) data.size());
    }

    juce::PopupMenu menuOf (MidiCell& cell)
    {
        juce::PopupMenu menu;
        cell.populateMenu (menu);
        return menu;
    }

    std::unique_ptr<MidiCell> makeCell (FloatParameter& p)
    {
        auto cell = std::make_unique<MidiCell> (p, *table);
        cell->setSize (155, 24);
        return cell;
    }

    Globals globals;
    juce::UndoManager& undoManager = globals.undoManager;
    std::unique_ptr<ModulationGraphProcessor> modulationChain = std::make_unique<ModulationGraphProcessor> (globals);
    std::unique_ptr<ModulationGraphProcessor> unitChain = std::make_unique<ModulationGraphProcessor> (globals);
    test::MappedHost input { &undoManager, "input" };
    test::MappedHost output { &undoManager, "output" };
    FloatParameter& gain = input.param ("gain");
    FloatParameter& other = output.param ("gain");
    // Declared last, so both chains and both documents exist before the table is built from them.
    std::unique_ptr<MidiControls> table = std::make_unique<MidiControls> (
        undoManager, *unitChain, *modulationChain, juce::Array<MappedDocument*> { &input.document, &output.document });
};

TEST_F (MidiCellTest, TheMenuListsEveryControllerOfEveryChannelAndTicksTheMappedOne)
{
    auto cell = makeCell (gain);

    // Unmapped: "-", nothing to remove, nothing ticked.
    EXPECT_EQ (cell->getComboBox().getText(), "");
    EXPECT_EQ (cell->getComboBox().getTextWhenNothingSelected(), "-");
    EXPECT_FALSE (cell->getRemoveButton().isEnabled());

    auto menu = menuOf (*cell);
    const auto top = itemsOf (menu);
    // 18 items: Learn, the separator and one entry per channel, 1 to 16.
    ASSERT_EQ (top.size(), 18u);
    EXPECT_EQ (top[0]->text, "Learn");
    EXPECT_TRUE (top[1]->isSeparator);
    for (int c = 0; c < 16; ++c)
    {
        EXPECT_EQ (top[(size_t) c + 2]->text, "Channel " + juce::String (c + 1));
        EXPECT_FALSE (top[(size_t) c + 2]->isTicked);
    }

    auto& channel1 = *top[2]->subMenu;
    const auto entries = itemsOf (channel1);
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0]->text, "Control Change");
    EXPECT_EQ (entries[1]->text, "Notes");
    EXPECT_EQ (entries[2]->text, "Pitch Wheel");

    // The numbers in 8 columns of 16, the notes in 11 columns of 12 (the last of 8).
    struct Submenu
    {
        int index;
        int perColumn;
        std::vector<std::pair<int, juce::String>> names;
    };
    // 128 controllers fill 8 columns of 16, and 128 notes fill 10 columns of 12 plus a last one of
    // 8. A column break follows every full column but never item 127: in the notes, item 11 breaks
    // and item 127 does not. Note 60 is C3, so note 0 is C-2.
    for (const auto& s : { Submenu { 0, 16, { { 0, "0" }, { 7, "7" }, { 127, "127" } } },
                           Submenu { 1, 12, { { 0, "C-2" }, { 1, "C#-2" }, { 60, "C3" }, { 127, "G8" } } } })
    {
        const auto items = itemsOf (*entries[(size_t) s.index]->subMenu);
        ASSERT_EQ (items.size(), 128u);
        for (const auto& [n, name] : s.names)
            EXPECT_EQ (items[(size_t) n]->text, name);
        for (int n = 0; n < 128; ++n)
        {
            EXPECT_EQ (items[(size_t) n]->shouldBreakAfter, (n + 1) % s.perColumn == 0 && n != 127) << s.index << " " << n;
            EXPECT_TRUE (items[(size_t) n]->isEnabled);
            EXPECT_FALSE (items[(size_t) n]->isTicked);
        }
    }
}

TEST_F (MidiCellTest, TheMappedControllerIsTickedAndRemovesTheMappingWhileOthersHeldElsewhereAreGreyed)
{
    map (gain, "2/cc:7");
    map (other, "1/note:60");
    auto cell = makeCell (gain);
    EXPECT_EQ (cell->getComboBox().getText(), "Ch: 2 / CC: 7");
    EXPECT_TRUE (cell->getRemoveButton().isEnabled());

    auto menu = menuOf (*cell);
    auto* channel2 = find (menu, "Channel 2");
    ASSERT_NE (channel2, nullptr);
    EXPECT_TRUE (channel2->isTicked);
    EXPECT_FALSE (find (menu, "Channel 1")->isTicked);
    auto* cc = find (*channel2->subMenu, "Control Change");
    EXPECT_TRUE (cc->isTicked);
    EXPECT_FALSE (find (*channel2->subMenu, "Notes")->isTicked);
    auto* seven = find (*cc->subMenu, "7");
    EXPECT_TRUE (seven->isTicked);

    // The controller of the other parameter is greyed, a free one is not.
    auto* channel1 = find (menu, "Channel 1");
    // C3 on channel 1 is held by the other gain, so it is disabled while its neighbour C#3 stays
    // enabled.
    EXPECT_FALSE (find (*find (*channel1->subMenu, "Notes")->subMenu, "C3")->isEnabled);
    EXPECT_TRUE (find (*find (*channel1->subMenu, "Notes")->subMenu, "C#3")->isEnabled);

    // A free controller moves the mapping as one named step.
    find (*cc->subMenu, "9")->action();
    EXPECT_EQ (gain.getNode()[ids::midi], juce::var ("2/cc:9"));
    EXPECT_EQ (undoManager.getUndoDescription(), "change MIDI mapping of 'Gain (Input)'");
    undoManager.undo();
    EXPECT_EQ (gain.getNode()[ids::midi], juce::var ("2/cc:7"));

    // The ticked item removes it, and so does the button.
    for (const auto viaButton : { false, true })
    {
        // Each pass remaps, and refresh lets the cell see the new mapping before it is removed.
        map (gain, "2/cc:7");
        cell->refresh();
        if (viaButton)
            cell->getRemoveButton().onClick();
        else
        {
            auto fresh = menuOf (*cell);
            find (*find (*find (fresh, "Channel 2")->subMenu, "Control Change")->subMenu, "7")->action();
        }
        EXPECT_FALSE (gain.getNode().hasProperty (ids::midi)) << viaButton;
        EXPECT_EQ (gain.getMidiControl(), nullptr);
        cell->refresh();
        EXPECT_EQ (cell->getComboBox().getText(), "");
        EXPECT_FALSE (cell->getRemoveButton().isEnabled());
    }
}

TEST_F (MidiCellTest, ALearnShowsWaitingThenTheCapturedControllerWithItsWarningAndResetReturnsToWaiting)
{
    map (other, "1/cc:7");
    auto cell = makeCell (gain);
    auto bystander = makeCell (other);
    auto menu = menuOf (*cell);
    find (menu, "Learn")->action();

    auto* learnCell = cell->getLearnCell();
    ASSERT_NE (learnCell, nullptr);
    EXPECT_EQ (bystander->getLearnCell(), nullptr);
    EXPECT_FALSE (cell->getComboBox().isVisible());
    EXPECT_FALSE (cell->getRemoveButton().isVisible());
    // The learn cell covers the 155 by 24 cell with a one-pixel border.
    EXPECT_EQ (learnCell->getBounds(), juce::Rectangle<int> (1, 1, 153, 22));

    const auto waiting = juce::String::fromUTF8 ("Waiting for input\xe2\x80\xa6");
    const auto expectWaiting = [&] {
        EXPECT_EQ (learnCell->getLabel().getText(), waiting);
        // While waiting, the label is dimmed to alpha 0x99; once a controller is captured it is
        // fully opaque.
        EXPECT_EQ (learnCell->getLabel().findColour (juce::Label::textColourId).getAlpha(), 0x99);
        EXPECT_FALSE (learnCell->getResetButton().isVisible());
        EXPECT_FALSE (learnCell->getInUseButton().isVisible());
    };
    expectWaiting();

    // A free controller, then one held elsewhere.
    struct Case
    {
        juce::uint8 status, number;
        const char* text;
        bool warning;
    };
    // By the MIDI standard, 0xb1 is a control change on channel 2 and 0xb0 one on channel 1. CC 7
    // on channel 1 is already held by the other gain, so only that capture shows the warning.
    for (const auto& c : { Case { 0xb1, 3, "Ch: 2 / CC: 3", false }, Case { 0xb0, 7, "Ch: 1 / CC: 7", true } })
    {
        EXPECT_TRUE (handle ({ c.status, c.number, 64 }));
        ASSERT_TRUE (test::runMessageLoopUntil ([&] { return learnCell->getLabel().getText() == c.text; })) << c.text;
        EXPECT_EQ (learnCell->getLabel().findColour (juce::Label::textColourId).getAlpha(), 0xff);
        EXPECT_TRUE (learnCell->getResetButton().isVisible());
        EXPECT_EQ (learnCell->getInUseButton().isVisible(), c.warning) << c.text;
    }
    EXPECT_EQ (learnCell->getInUseButton().getTooltip(),
               "This controller is already assigned to 'Gain (Output)'. The previous assignment will be overwritten");
    EXPECT_EQ (learnCell->getInUseButton().findColour (juce::DrawableButton::textColourId), juce::Colours::orange);

    // The reset shows at once, even when the signal could not be raised.
    learnCell->getResetButton().onClick();
    // The reset clears the captured control at once, without waiting for the message loop.
    EXPECT_EQ (table->getLearner()->getCapturedControl(), nullptr);
    expectWaiting();
    // The learner's next poll (10 a second) leaves it so.
    ASSERT_TRUE (test::catchUp (100));
    expectWaiting();

    // Ending the learn restores the menu.
    table->finishLearning();
    EXPECT_EQ (cell->getLearnCell(), nullptr);
    EXPECT_TRUE (cell->getComboBox().isVisible());
    EXPECT_TRUE (cell->getRemoveButton().isVisible());
    // The capture was reset before the learn ended, so nothing is assigned to the gain.
    EXPECT_FALSE (gain.getNode().hasProperty (ids::midi));
}

TEST_F (MidiCellTest, ALearnCellNeverOutlivesItsLearnerNorIsReachedOnceGone)
{
    // A cell made during a learn shows it at once; destroyed before the capture, its callback is
    // gone and the capture still assigns.
    gain.learnMidi();
    // A cell made while its parameter is learning shows the learn cell straight away.
    auto cell = makeCell (gain);
    ASSERT_NE (cell->getLearnCell(), nullptr);
    cell.reset();
    // The cell is already gone, yet the table still accepts the message.
    EXPECT_TRUE (handle ({ 0xb0, 7, 64 }));
    // The learner's next poll (10 a second) hears the capture.
    ASSERT_TRUE (test::catchUp (100));
    // The capture made after the cell was destroyed is assigned when the learn ends.
    table->finishLearning();
    EXPECT_EQ (gain.getNode()[ids::midi], juce::var ("1/cc:7"));

    // A learn of another parameter replaces the learner: the first cell drops its learn display.
    auto first = makeCell (gain);
    auto second = makeCell (other);
    gain.learnMidi();
    ASSERT_NE (first->getLearnCell(), nullptr);
    other.learnMidi();
    // Starting a learn for the other parameter removes the first cell's learn display.
    EXPECT_EQ (first->getLearnCell(), nullptr);
    ASSERT_NE (second->getLearnCell(), nullptr);
    EXPECT_TRUE (handle ({ 0xb0, 9, 64 }));
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return second->getLearnCell()->getLabel().getText() == "Ch: 1 / CC: 9"; }));

    // A second learn of the same parameter replaces the display with one on the new learner.
    auto* before = second->getLearnCell();
    // Learning the same parameter again builds a display for the new learner, which starts waiting
    // although CC 9 was just captured.
    other.learnMidi();
    EXPECT_NE (second->getLearnCell(), nullptr);
    EXPECT_EQ (second->getLearnCell()->getLabel().getText(), juce::String::fromUTF8 ("Waiting for input\xe2\x80\xa6"));
    juce::ignoreUnused (before);
    table->finishLearning();
    // Finishing the learn removes the learn display from the remaining cell too.
    EXPECT_EQ (second->getLearnCell(), nullptr);
}

} // namespace
} // namespace tep
