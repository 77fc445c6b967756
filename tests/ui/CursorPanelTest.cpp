/*
 * Tests the cursor panel at the bottom of a CursorSurface. Without a selection, the panel shows a
 * hint. With one cursor selected, it shows a title with the name, a satellite and channel dots;
 * with several, it shows a count. The tests also check the per-axis sliders and how the shown
 * satellite's switch, lock, randomisation and dropped modulations reach the other selected
 * cursors. The helpers show cursors, set their own switches and select them through the surface's
 * lasso selection. They then settle, so the panel has rebuilt before it is inspected. Clicks go
 * through DesktopMouse at points centred in the editor.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "ui/CursorSurfaceTestSupport.h"
#include "ui/ModulationsIndicator.h"

#include <functional>
#include <vector>

namespace tep
{
namespace
{

using test::centreIn;
using test::DesktopMouse;
using Surface = test::CursorSurface;

// The hint text expected while no cursor is shown.
const juce::String clickAboveHint = juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x91  Click above to add  \xe2\x86\x91"));

// The normalised values of the three own switches of cursors 0, 1 and 2, as "010".
juce::String switchStates (Surface& s)
{
    juce::String states;
    // A switch counts as on above half its normalised range; there is one character per cursor, in
    // the order of ownSwitchIds.
    for (const auto& id : s.ownSwitchIds)
        states << (s.param (id.toString()).getValue() > 0.5f ? "1" : "0");
    return states;
}

// Cursors 0, 1 and 2 shown with their own switches at 0, 1 and 0, selected in that order.
void selectThreeWithSwitches (Surface& s)
{
    // The selection order matters: the panel puts the last selected cursor, here cursor 2, in
    // front and shows its satellite.
    s.show (0, { 60, 60 });
    s.show (1, { 200, 60 });
    s.show (2, { 300, 150 });
    const float states[] { 0.0f, 1.0f, 0.0f };
    for (size_t i = 0; i < 3; ++i)
        s.set (s.ownSwitchIds[i].toString(), states[i]);
    auto& selection = s.surface->getLassoSelection();
    selection.selectOnly (&s.cursor (0));
    selection.addToSelection (&s.cursor (1));
    selection.addToSelection (&s.cursor (2));
    // Settling lets the panel rebuild for the three-cursor selection before callers inspect it.
    s.settle();
}

TEST (CursorPanelWithPointer, TheHintSaysWhatToDoUntilSomethingIsSelectedAndDeleteWaitsForIt)
{
    Surface s;
    auto& panel = s.surface->getPanel();
    DesktopMouse mouse (*s.editor);
    struct Case
    {
        const char* name;
        std::function<void()> step;
        juce::String hint; // empty: hidden, with the title shown
        int visible;
    };
    // The steps run in order on one surface, so each case checks the state left by the steps
    // before it.
    const std::vector<Case> cases {
        { "no cursor shown", [] {}, clickAboveHint, 0 },
        { "Add shows the next cursor, selected alone", [&] { mouse.click (centreIn (*s.editor, panel.getAddButton())); }, {}, 1 },
        { "shown but none selected", [&] { s.surface->getLassoSelection().deselectAll(); }, "Select cursors", 1 },
        { "Add again", [&] { mouse.click (centreIn (*s.editor, panel.getAddButton())); }, {}, 2 },
        { "Delete hides the selected one", [&] { mouse.click (centreIn (*s.editor, panel.getDeleteButton())); }, "Select cursors", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.step();
        s.settle();
        EXPECT_EQ (s.surface->countVisible(), c.visible);
        // An empty expected hint means something is selected. The hint then hides, Delete is
        // enabled and the title and sliders exist; otherwise all three are absent or disabled.
        const bool selected = c.hint.isEmpty();
        EXPECT_EQ (panel.getHint().isVisible(), ! selected);
        if (! selected)
            EXPECT_EQ (panel.getHint().getText(), c.hint);
        EXPECT_EQ (panel.getDeleteButton().isEnabled(), selected);
        EXPECT_EQ (panel.getTitle() != nullptr, selected);
        EXPECT_EQ (panel.getXSlider() != nullptr, selected);
        // The hint keeps the same area in every state.
        EXPECT_EQ (panel.getHint().getBounds(), juce::Rectangle<int> (5, 5, 390, 41));
    }
    // After Delete hides the second cursor added, the first stays visible and nothing remains
    // selected.
    EXPECT_TRUE (s.selected().isEmpty());
    EXPECT_TRUE (s.cursor (0).isVisible());
    EXPECT_EQ (panel.getAddButton().getTooltip(), "Add");
    EXPECT_EQ (panel.getListButton().getTooltip(), "Show/hide list view");
}

TEST (CursorPanel, OneSelectedCursorShowsItsNameSatelliteAndChannelDotsCentredBetweenTheButtons)
{
    Surface s (300, { 1, 25.0f, 39.0f }, Surface::Satellites::own);
    s.show (0, { 60, 60 });
    s.show (1, { 200, 60 });
    auto& panel = s.surface->getPanel();
    // Cursor 1 was shown last, so it is selected alone and the panel shows its single-cursor
    // title.
    ASSERT_EQ (s.selected(), s.cursors ({ 1 }));
    ASSERT_NE (panel.getTitle(), nullptr);

    auto& wrapper = *panel.getTitle();
    auto& title = wrapper.getContent();
    // The name counts from 1, so cursor 1 reads "Filter 2"; a single-cursor title is upright,
    // while a count is italic.
    EXPECT_EQ (title.getText().getText(), "Filter 2");
    EXPECT_FALSE (title.getText().getFont().isItalic());
    ASSERT_EQ (panel.getNumSatellites(), 1);
    EXPECT_EQ (title.getAccessory(), &panel.getSatellite (0));
    EXPECT_EQ (panel.getSatellite (0).getFloatParameter(), &s.param ("inharmonicity"));
    EXPECT_EQ (panel.getSatelliteIndicator(), nullptr);

    // Cursor 1 is the second of two shown: of four channels it feeds the second and the fourth.
    ASSERT_NE (title.getPalette(), nullptr);
    ASSERT_EQ (title.getPalette()->getNumDots(), 2);
    EXPECT_EQ (title.getPalette()->getDot (0).getName(), "Channel 2");
    EXPECT_EQ (title.getPalette()->getDot (1).getName(), "Channel 4");

    // Text, satellite, dots from left to right, 10 pixels apart.
    const auto& text = title.getText();
    auto& satellite = panel.getSatellite (0);
    EXPECT_EQ (satellite.getX(), text.getRight() + 10);
    EXPECT_EQ (satellite.getWidth(), title.getHeight());
    EXPECT_EQ (title.getPalette()->getX(), satellite.getRight() + 10);
    EXPECT_EQ (title.getWidth(), title.getPalette()->getRight());

    // The wrapper spans from the delete slot to the list slot; the title sits in its middle.
    const auto th = (int) panel.getHint().getFont().getHeight();
    // The wrapper's top centres the hint font's height in a 17-pixel row starting at 6: for a
    // 13-pixel font that gives 6 + 2 = 8.
    EXPECT_EQ (wrapper.getBounds(), juce::Rectangle<int> (49, 6 + (17 - th) / 2, 324, th));
    EXPECT_GT (wrapper.getX(), panel.getDeleteButton().getRight());
    EXPECT_LT (wrapper.getRight(), panel.getListButton().getX());
    // Integer division centres the title, rounding down when the spare width is odd.
    EXPECT_EQ (title.getX(), (wrapper.getWidth() - title.getWidth()) / 2);

    // One slider per axis, each standing for the one selected cursor.
    for (auto* slider : { panel.getXSlider(), panel.getYSlider(), panel.getThirdSlider() })
    {
        ASSERT_NE (slider, nullptr);
        // With one cursor selected, each slider has no other sliders behind its main one.
        EXPECT_EQ (slider->getContent().getNumOtherSliders(), 0);
        EXPECT_EQ (slider->getY(), 27);
        EXPECT_EQ (slider->getHeight(), 18);
    }
    EXPECT_EQ (panel.getXSlider()->getContent().getMainSlider().getParameter(), &s.cursor (1).getXParameter());
    // The axis sliders sit side by side in one row, the Y slider starting where the X slider ends.
    EXPECT_EQ (panel.getYSlider()->getX(), panel.getXSlider()->getRight());
}

TEST (CursorPanelWithPointer, SeveralSelectedShowHowManyWithOneSatelliteThatSwitchesThemAll)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys modifiers;
        const char* after;
    };
    // Every switch to the opposite of its own state, or with Alt only the shown one (cursor 2's).
    for (const auto& c : std::vector<Case> { { "plain", {}, "101" }, { "alt", juce::ModifierKeys::altModifier, "011" } })
    {
        SCOPED_TRACE (c.name);
        Surface s (300, { 1, 25.0f, 39.0f }, Surface::Satellites::own);
        // The switches start as 010. A plain click sets each to the opposite of its own state,
        // giving 101, while Alt flips only cursor 2's, giving 011.
        selectThreeWithSwitches (s);
        auto& panel = s.surface->getPanel();
        ASSERT_NE (panel.getTitle(), nullptr);
        auto& title = panel.getTitle()->getContent();
        EXPECT_EQ (title.getText().getText(), "3 selected");
        EXPECT_TRUE (title.getText().getFont().isItalic());
        EXPECT_EQ (title.getPalette(), nullptr);
        ASSERT_EQ (panel.getNumSatellites(), 3);
        // Each selected cursor has a satellite, but only cursor 2's is showing, as the title's
        // accessory.
        auto& shown = panel.getSatellite (2);
        EXPECT_EQ (title.getAccessory(), &shown);
        EXPECT_EQ (shown.getFloatParameter(), &s.param ("position"));
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE (panel.getSatellite (i).isShowing());

        // The combined indicator is a strip along the bottom of the shown satellite.
        auto* indicator = panel.getSatelliteIndicator();
        ASSERT_NE (indicator, nullptr);
        EXPECT_EQ (indicator->getParentComponent(), &shown);
        EXPECT_EQ (indicator->getBounds(), juce::Rectangle<int> (0, shown.getHeight() - 4, shown.getWidth(), 4));

        // Multi-sliders of the three cursors, the last selected in front.
        for (auto* slider : { panel.getXSlider(), panel.getYSlider(), panel.getThirdSlider() })
        {
            ASSERT_NE (slider, nullptr);
            // Each axis slider keeps the two other selected cursors behind its main slider.
            EXPECT_EQ (slider->getContent().getNumOtherSliders(), 2);
        }
        EXPECT_EQ (panel.getYSlider()->getContent().getMainSlider().getParameter(), &s.cursor (2).getYParameter());

        ASSERT_EQ (switchStates (s), "010");
        DesktopMouse mouse (*s.editor);
        // The modifiers are cleared after the click, so the next case starts with none held.
        mouse.setModifiers (c.modifiers);
        mouse.click (centreIn (*s.editor, shown));
        mouse.setModifiers ({});
        EXPECT_EQ (switchStates (s), c.after);
    }
}

TEST (CursorPanelWithPointer, LocksAndRandomisationReachEverySelectedSatelliteUnlessAltWasHeldDroppedModulationsAlways)
{
    struct Case
    {
        const char* name;
        bool altHeld; // at a press on the shown satellite that lasts through the edits
    };
    for (const auto& c : std::vector<Case> { { "plain", false }, { "Alt held at the press", true } })
    {
        SCOPED_TRACE (c.name);
        Surface s (300, { 1, 25.0f, 39.0f }, Surface::Satellites::own);
        selectThreeWithSwitches (s);
        auto& panel = s.surface->getPanel();
        ASSERT_EQ (panel.getNumSatellites(), 3);
        auto& shown = panel.getSatellite (2);
        const auto others = { &s.param ("damping"), &s.param ("inharmonicity") };
        DesktopMouse mouse (*s.editor);
        // With Alt, the press is held through all the edits below and released only at the end of
        // the case.
        if (c.altHeld)
        {
            mouse.setModifiers (juce::ModifierKeys::altModifier);
            mouse.press (centreIn (*s.editor, shown));
        }

        // Every button on a parameter reports its lock, so the cursors' own satellites, grouped by
        // the surface, spread it whatever the press on the panel's held: checked without Alt only.
        if (! c.altHeld)
        {
            SCOPED_TRACE ("lock");
            // Locking the shown satellite's parameter must mark the other cursors' parameters
            // locked as well.
            s.param ("position").setLocked (true);
            s.settle();
            for (auto* p : others)
                EXPECT_TRUE ((bool) p->getLockedValue().getValue()) << p->paramID;
        }
        {
            SCOPED_TRACE ("randomise");
            // With full random amount and no morph time, a randomised value shows after a single
            // advanceBlock.
            s.globals.randomAmount = 1.0f;
            s.globals.morphTime = 0.0f;
            std::vector<float> values;
            for (auto* p : others)
                values.push_back (p->getValue());
            EXPECT_TRUE (shown.randomize());
            size_t i = 0;
            for (auto* p : others)
            {
                // A changed normalised value counts as randomised; with Alt held at the press, the
                // other parameters must keep their values.
                p->advanceBlock();
                EXPECT_EQ (p->getValue() != values[i++], ! c.altHeld) << p->paramID;
            }
        }
        {
            SCOPED_TRACE ("a dropped modulation, and the combined indicator shows its source once");
            auto& source = s.sources.add (7);
            auto& position = dynamic_cast<ModulatedParameter&> (s.param ("position"));
            // The connection is made on position directly, then reported through the shown
            // satellite, which passes it to each other parameter whether or not Alt is held.
            ASSERT_TRUE (connectModulation (position.connections, source, position, true, true));
            shown.notifyConnected (source);
            s.settle();
            for (auto* p : others)
                EXPECT_EQ (dynamic_cast<ModulatedParameter&> (*p).getLinks().size(), 1u) << p->paramID;
            ASSERT_NE (panel.getSatelliteIndicator(), nullptr);
            // The three links share one source, which the combined indicator lists once; the
            // satellite has no indicator of its own.
            EXPECT_EQ (panel.getSatelliteIndicator()->getSources().size(), 1u);
            EXPECT_EQ (shown.getModulationsIndicator(), nullptr);
        }
        if (c.altHeld)
        {
            mouse.release();
            mouse.setModifiers ({});
        }
    }
}

TEST (CursorPanel, NarrowPanelsDropTheHintAreaThenTheSliderLabels)
{
    struct Case
    {
        int width;
        bool hintArea, labels;
    };
    // At 200 pixels the hint area is empty, from 201 it appears, and the slider labels appear only
    // from 226.
    for (const auto& c : std::vector<Case> { { 200, false, false }, { 201, true, false }, { 225, true, false }, { 226, true, true } })
    {
        SCOPED_TRACE (c.width);
        Surface s;
        s.show (0, { 60, 60 });
        s.frame.setBounds (0, 0, c.width, 300);
        // The surface fills the resized frame, and the panel takes its bottom 51 pixels, starting
        // at y 249 of 300.
        s.surface->setBounds (s.frame.getLocalBounds());
        s.settle();
        auto& panel = s.surface->getPanel();
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 249, c.width, 51));
        EXPECT_EQ (! panel.getHint().getBounds().isEmpty(), c.hintArea);
        for (auto* slider : { panel.getXSlider(), panel.getYSlider(), panel.getThirdSlider() })
        {
            ASSERT_NE (slider, nullptr);
            EXPECT_EQ (slider->getLabel().isVisible(), c.labels);
            // Without labels, each slider's content starts at x 0; with labels, it starts right
            // after the label.
            EXPECT_EQ (slider->getContent().getX(), c.labels ? slider->getLabel().getWidth() : 0);
        }
    }
}

} // namespace
} // namespace tep
