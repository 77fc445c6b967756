/*
 * Exercises the modulation rows and the pop-ups that hold them inside a HandleBench editor. The
 * cases are row layout, the percent range slider and its text entry, tooltips, disconnecting with
 * undo, a bubble listing rows in chain order, the hover wire from a row's bullseye, and rows in a
 * slider's value popup and a button's bubble. RowBench connects three sources to the comb's first
 * pitch parameter, clears the undo history and delivers pending messages, so each test starts
 * settled. Tests drive the editor with the bench's simulated mouse and call deliverPendingMessages
 * where an update arrives only through the message queue.
 */
#include <gtest/gtest.h>

#include "model/FastMath.h"
#include "ui/ModulationBubble.h"
#include "ui/ModulationControl.h"
#include "ui/ModulationColour.h"
#include "ui/ModulationEditorBench.h"
#include "ui/ModulationsIndicator.h"
#include "ui/SliderValueDisplay.h"

namespace tep
{
namespace
{

using test::HandleBench;
using test::deliverPendingMessages;
using test::TestSources;

// Returns the link of the first highlighted dot, or nullptr when none is highlighted.
const ModulationSource::ParameterLink* highlightedLink (const ModulationsIndicator& indicator)
{
    for (int i = 0; i < indicator.getNumDots(); ++i)
        if (indicator.getDot (i).isHighlighted())
            return &indicator.getDot (i).getLink();
    return nullptr;
}

// Connections of sources 1 and 2 (and a third, id 3) to the comb's first pitch, in the editor.
struct RowBench : HandleBench
{
    // Adds the third source, connects all three sources to the pitch in index order, and clears
    // the undo history. Undo steps and descriptions in the tests then come only from what each
    // test does.
    RowBench()
    {
        sources.add (3);
        for (int i = 0; i < 3; ++i)
            connectModulation (pitch().connections, source (i), pitch(), true, false);
        globals.undoManager.clearUndoHistory();
        deliverPendingMessages();
    }

    ModulatedParameter& pitch() { return modulated (comb::ids::pitch[0]); }
    // Links are indexed in connection order, so link(1) belongs to source(1) until the chain is
    // reordered.
    ModulationSource::ParameterLink& link (int i) { return *pitch().getLinks()[(size_t) i]; }

    // A row of the link, in the unit area.
    ModulationControl& addRow (int i, juce::Rectangle<int> bounds)
    {
        // rows owns the control, while unitArea only shows it as a child.
        auto* row = rows.add (new ModulationControl (link (i), globals.undoManager));
        unitArea.addAndMakeVisible (row);
        row->setBounds (bounds);
        return *row;
    }

    // Rows are deleted in the destructor body, before the base bench's sources and unitArea are
    // torn down, since each row refers to a link and sits inside unitArea.
    ~RowBench() override { rows.clear(); }

    juce::OwnedArray<ModulationControl> rows;
};

TEST (ModulationControlWithPointer, LaysOutBullseyeSliderAndCross)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> bullseye, button, slider;
    };
    // For 170 x 22: the square side is 22 - 5 = 17 and the cross sits at 170 - 17 = 153. The
    // slider runs from x 22 to 2 pixels before the cross, 129 wide. Widths that are too small
    // collapse to 0 instead of going negative.
    const Case cases[] = {
        { 170, 22, { 0, 0, 17, 17 }, { 153, 0, 17, 17 }, { 22, 0, 129, 17 } },
        { 200, 25, { 0, 0, 20, 20 }, { 180, 0, 20, 20 }, { 25, 0, 153, 20 } },
        { 10, 22, { 0, 0, 10, 17 }, { 10, 0, 0, 17 }, { 10, 0, 0, 17 } },
        { 100, 4, { 0, 0, 0, 0 }, { 100, 0, 0, 0 }, { 5, 0, 93, 0 } }, // under 5 pixels: no height
    };
    RowBench bench;
    auto& row = bench.addRow (0, {});
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        row.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (row.getBullseye().getBounds(), c.bullseye);
        EXPECT_EQ (row.getDisconnectButton().getBounds(), c.button);
        EXPECT_EQ (row.getSlider().getBounds(), c.slider);
    }
}

TEST (ModulationControlWithPointer, TheRangeReadsAndShowsPercent)
{
    struct Case
    {
        const char* text;
        float scale;
    };
    // Plain numbers read as percent ("50" gives 0.5), a trailing "%" with or without a space is
    // accepted, text without a number gives 0, and 300 percent passes through as 3.
    for (const auto c : { Case { "50", 0.5f }, Case { "-25 %", -0.25f }, Case { "12.5%", 0.125f }, Case { "abc", 0.0f },
                          Case { "", 0.0f }, Case { "300", 3.0f } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_FLOAT_EQ (ModulationControl::textToScale (c.text), c.scale);
    }

    RowBench bench;
    auto& row = bench.addRow (0, { 0, 0, 170, 22 });
    auto& slider = row.getSlider();
    bench.link (0).scaleValue = 0.5;
    // The display updates through the message queue, so the label is read only after pending
    // messages are delivered.
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (slider.getValueDisplay()->getLabel().getText(), "50%");
    EXPECT_EQ (slider.normalisedToText (scaleRange.convertTo0to1 (-0.125f)), "-12.5%");
    EXPECT_FLOAT_EQ (slider.getDefaultValue(), 1.0f);
    EXPECT_EQ (slider.getName(), bench.source (0).getDisplayName());
    EXPECT_EQ (slider.findColour (juce::Slider::trackColourId), modulationColour (1));
    EXPECT_EQ (row.getDisconnectButton().getName(), "Disconnect " + bench.source (0).getDisplayName());
    std::vector<float> snaps;
    for (auto v : { -1.0f, 0.0f, 1.0f })
        snaps.push_back (scaleRange.convertTo0to1 (v));
    // The snap points are the normalised positions of scales -1, 0 and 1.
    EXPECT_EQ (slider.getSnapPositions(), snaps);

    // Typed, then double-clicked back to 1.
    auto& label = slider.getValueDisplay()->getLabel();
    for (const auto c : { Case { "-25 %", -0.25f }, Case { "no number", 0.0f }, Case { "50", 0.5f } })
    {
        SCOPED_TRACE (c.text);
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (c.text, false);
        bench.mouse.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (deliverPendingMessages());
        // Text without a number sets the scale to 0 rather than leaving the previous -0.25.
        EXPECT_FLOAT_EQ ((float) bench.link (0).scaleValue.getValue(), c.scale);
    }
    // A point 20% along the slider's travel line, turned into the coordinates that the bench mouse
    // uses.
    const auto onTrack = bench.unitArea.getLocalPoint (&slider, slider.getTravelLine().getPointAlongLineProportionally (0.2f).roundToInt())
                         + bench.unitArea.getPosition();
    bench.mouse.doubleClick (onTrack);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_FLOAT_EQ ((float) bench.link (0).scaleValue.getValue(), 1.0f);
}

TEST (ModulationControlWithPointer, TheTooltipNamesTheSourceOfTheMomentOfEntry)
{
    RowBench bench;
    auto& row = bench.addRow (0, { 0, 0, 170, 22 });
    const auto inside = bench.unitArea.getPosition() + juce::Point<int> (80, 8);
    bench.mouse.moveTo (inside);
    // The slider and its thumb share the tooltip; it names source 0, whose row the pointer
    // entered.
    EXPECT_EQ (row.getSlider().getTooltip(), bench.source (0).getDisplayName() + " modulation range    |[Shift precision]|");
    EXPECT_EQ (row.getSlider().getThumb().getTooltip(), row.getSlider().getTooltip());
}

TEST (ModulationControlWithPointer, TheCrossDisconnectsAfterItsClickAndUndoBringsTheRowBack)
{
    RowBench bench;
    ModulationBubble bubble (bench.pitch(), bench.unitArea, &bench.globals.undoManager);
    ASSERT_EQ (bubble.getControls().size(), 3);
    auto* row = bubble.getControls()[1];
    auto& cross = row->getDisconnectButton();
    const auto name = bench.source (1).getDisplayName();

    // Clicks the centre of the second row's cross, the row for source 1.
    bench.mouse.click (bench.editor->getLocalPoint (&cross, cross.getLocalBounds().getCentre()));
    EXPECT_EQ (bubble.getControls().size(), 3); // the row is still there while its click is handled
    ASSERT_TRUE (deliverPendingMessages());
    ASSERT_EQ (bubble.getControls().size(), 2);
    // The undo step names the parameter and the disconnected source.
    EXPECT_EQ (bench.globals.undoManager.getUndoDescription(), "disconnect " + bench.pitch().getName (100) + " from " + name);
    // The row for source 2 moved up to index 1; undo must put source 1's row back at that index.
    EXPECT_EQ (bubble.getControls()[1]->getLink().source, &bench.source (2));

    bench.globals.undoManager.undo();
    ASSERT_TRUE (deliverPendingMessages());
    ASSERT_EQ (bubble.getControls().size(), 3);
    EXPECT_EQ (bubble.getControls()[1]->getLink().source, &bench.source (1));
}

// A look and feel whose menu font is 16 pixels high.
struct MenuFont16 : juce::LookAndFeel_V4
{
    // Used so that the expected bubble size depends on a fixed 16-pixel menu font.
    juce::Font getPopupMenuFont() override { return juce::Font (16.0f); }
};

TEST (ModulationBubbleWithPointer, ListsTheRowsInChainOrderAndHidesWithoutThem)
{
    RowBench bench;
    MenuFont16 font16;
    juce::Component target;
    bench.unitArea.addAndMakeVisible (target);
    target.setBounds (100, 200, 40, 20);

    // Source 3 first in the chain.
    bench.source (2).setIndex (0);
    bench.source (0).setIndex (1);
    bench.source (1).setIndex (2);

    // No undo manager is given; this test only reads the layout and reacts to disconnections.
    ModulationBubble bubble (bench.pitch(), target, nullptr);
    bubble.setLookAndFeel (&font16);
    // Called explicitly so the bubble rebuilds its rows after the chain order was changed.
    bubble.modulationsChanged();
    // The bubble is placed in the editor, not inside the target component.
    EXPECT_EQ (bubble.getParentComponent(), bench.editor.get());
    EXPECT_TRUE (bubble.isVisible());
    int w = 0, h = 0;
    bubble.getContentSize (w, h);
    EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (180, 68));
    ASSERT_EQ (bubble.getControls().size(), 3);
    // Rows are 21 pixels apart from y 20, each 170 x 21 at x 20, in the chain order set above.
    const int ys[] = { 20, 41, 62 };
    const ModulationSource* order[] = { &bench.source (2), &bench.source (0), &bench.source (1) };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (bubble.getControls()[i]->getBounds(), juce::Rectangle<int> (20, ys[i], 170, 21));
        EXPECT_EQ (bubble.getControls()[i]->getLink().source, order[i]);
    }

    // Every link is disconnected; the bubble must then hold no rows and hide itself.
    while (! bench.pitch().getLinks().empty())
        bench.pitch().disconnect (*bench.pitch().getLinks().front(), false);
    EXPECT_TRUE (bubble.getControls().isEmpty());
    EXPECT_FALSE (bubble.isVisible());
    // Resets the bubble's look and feel before font16, declared later in the test, is destroyed
    // first.
    bubble.setLookAndFeel (nullptr);
}

TEST (ModulationBubbleWithPointer, StaysWhileThePointerGoesBackToTheTarget)
{
    RowBench bench;
    juce::Component target;
    bench.unitArea.addAndMakeVisible (target);
    target.setBounds (100, 200, 40, 20);
    ModulationBubble bubble (bench.pitch(), target, nullptr);
    const auto onTarget = bench.editor->getLocalPoint (&target, juce::Point<int> (20, 10));
    const auto onBubble = bench.editor->getLocalPoint (bubble.getControls()[0], juce::Point<int> (80, 3));

    bench.mouse.moveTo (onTarget);
    bench.mouse.moveTo (onBubble);
    bench.mouse.moveTo (onTarget);
    // Moving from the target to the bubble and back keeps it shown; only leaving both hides it.
    EXPECT_TRUE (bubble.isVisible());
    bench.mouse.moveTo (onBubble);
    bench.mouse.moveTo ({ 5, 395 });
    EXPECT_FALSE (bubble.isVisible());
}

TEST (ModulationControlWithPointer, EnteringTheBullseyeDrawsAWireFromTheHandle)
{
    RowBench bench;
    auto& row = bench.addRow (1, { 10, 300, 170, 22 });
    auto& bullseye = row.getBullseye();
    const auto onBullseye = bench.editor->getLocalPoint (&bullseye, bullseye.getLocalBounds().getCentre());

    bench.mouse.moveTo (onBullseye);
    auto* wire = bullseye.getWire();
    // Entering the bullseye creates a wire from the handle of the row's source, source 1, drawn in
    // modulation colour 2 at opacity 0.4.
    ASSERT_NE (wire, nullptr);
    EXPECT_EQ (wire->getSource(), &bench.handle (1));
    EXPECT_EQ (wire->getColour(), modulationColour (2));
    EXPECT_FLOAT_EQ (wire->getOpacity(), 0.4f);
    EXPECT_EQ (wire->getCount(), bench.pitch().getNumActiveReaders());
    EXPECT_EQ (wire->getEnd(), ModulationWire::endPointOn (bullseye, bench.separator));
    EXPECT_EQ (bullseye.getTooltip(), "*" + bench.source (1).getDisplayName() + "*");

    bench.mouse.moveTo ({ 5, 395 });
    // Leaving removes the wire, and entering again recreates it.
    EXPECT_EQ (bullseye.getWire(), nullptr);
    bench.mouse.moveTo (onBullseye);
    EXPECT_NE (bullseye.getWire(), nullptr);
    bench.mouse.moveTo (onBullseye + juce::Point<int> (1, 0));
    bench.rows.clear(); // a row going with its wire shown takes the wire along
}

TEST (SliderPopupRowsWithPointer, AConnectionAddedWhileShownAddsARowAboveTheValue)
{
    HandleBench bench;
    auto& slider = bench.addSlider (comb::ids::pitch[0], { 20, 40, 200, 20 });
    auto* popup = slider.getPopup();
    ASSERT_NE (popup, nullptr);
    bench.mouse.moveTo (bench.editor->getLocalPoint (&slider, juce::Point<int> (100, 10)));
    ASSERT_TRUE (popup->isVisible());
    // With no connections the popup has no rows and lets clicks pass through to the components
    // under it.
    EXPECT_EQ (popup->getNumRows(), 0);
    bool self = true, children = true;
    popup->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);

    auto& pitch = bench.modulated (comb::ids::pitch[0]);
    connectModulation (pitch.connections, bench.source (0), pitch, true, false);
    connectModulation (pitch.connections, bench.source (1), pitch, true, false);
    ASSERT_EQ (popup->getNumRows(), 2);
    EXPECT_TRUE (popup->isVisible());
    int w = 0, h = 0;
    popup->getContentSize (w, h);
    EXPECT_GE (w, 180);
    popup->getInterceptsMouseClicks (self, children);
    // Once it holds rows, the popup itself takes clicks so the rows can be used.
    EXPECT_TRUE (self && children);
    EXPECT_LT (popup->getRow (0)->getY(), popup->getLabel().getY());
    EXPECT_LT (popup->getRow (1)->getY(), popup->getRow (0)->getY()); // the first connection nearest the value

    // Hovering a row highlights its connection on the slider's indicator; leaving clears it.
    auto* row = dynamic_cast<ModulationControl*> (popup->getRow (1));
    ASSERT_NE (row, nullptr);
    bench.mouse.moveTo (bench.editor->getLocalPoint (row, juce::Point<int> (60, 5)));
    ASSERT_TRUE (popup->isVisible());
    EXPECT_EQ (highlightedLink (slider.getModulationsIndicator()), &row->getLink());
    bench.mouse.moveTo (bench.editor->getLocalPoint (&slider, juce::Point<int> (100, 10)));
    // Moving back to the slider clears the highlight on the slider's indicator.
    EXPECT_EQ (highlightedLink (slider.getModulationsIndicator()), nullptr);
}

TEST (ButtonBubbleWithPointer, EnteringAModulatedButtonShowsItsRows)
{
    HandleBench bench;
    test::ModulatedHost host (bench.sources, &bench.globals.undoManager);
    Button button (host.document, "on", Button::framedSettings);
    bench.unitArea.addAndMakeVisible (button);
    button.setBounds (50, 300, 40, 20);
    auto& onParameter = test::ModulationEditorBench::modulated (host.document, "on");
    connectModulation (onParameter.connections, bench.source (0), onParameter, true, false);

    bench.mouse.moveTo (bench.editor->getLocalPoint (&button, juce::Point<int> (20, 10)));
    // Entering the modulated button creates its bubble with one row for the single connection.
    // Leaving destroys it, so getBubble returns nullptr rather than a hidden bubble.
    ASSERT_NE (button.getBubble(), nullptr);
    EXPECT_TRUE (button.getBubble()->isVisible());
    EXPECT_EQ (button.getBubble()->getControls().size(), 1);
    bench.mouse.moveTo ({ 5, 395 });
    EXPECT_EQ (button.getBubble(), nullptr);
}

} // namespace
} // namespace tep
