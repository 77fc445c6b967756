/*
 * Tests the panel that a unit's processor wrapper creates as its editor. The checks cover the
 * banner layout on either side of 350 pixels, a width taken from the stored aspect ratio within
 * the type's limits, the resize corner, the lock, close and maximise, reset to initial state, the
 * bypass overlay and the rounded outline. PanelRig puts one unit alone in a chain and owns its
 * panel. Windowed places that panel in a larger holder with a DesktopMouse, so pointer tests can
 * press, drag and click in holder coordinates. Each test builds its own rig, so the undo history
 * and the document state start fresh.
 */
#include <gtest/gtest.h>

#include "editor/UnitEditorWrapper.h"
#include "editor/UnitPresetArea.h"
#include "engine/UnitProcessorWrapper.h"
#include "model/ModulatedParameter.h"
#include "modulations/control/ControlDescription.h"
#include "support/DesktopMouse.h"
#include "ui/ActiveModulations.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "ui/LookAndFeel.h"
#include "units/UnitInChain.h"
#include "units/band/BandDescription.h"
#include "units/gain/GainDescription.h"

#include <memory>
#include <vector>

namespace tep
{
namespace
{

using common::UnitEditorWrapper;

// A unit of a type alone in the chain, with the panel its wrapper makes, in the unit look and feel.
struct PanelRig
{
    // The editor is cast to UnitEditorWrapper. If createEditor gives another kind of component,
    // panel stays null, and the first test asserts against that.
    explicit PanelRig (const ModuleDescription& type) : chain (type)
    {
        panel.reset (dynamic_cast<UnitEditorWrapper*> (unit().createEditor()));
        if (panel != nullptr)
            panel->setLookAndFeel (&common::getUnitLookAndFeel());
        // Setting up the chain and panel may leave transactions behind. Clearing them here means
        // undoNames()[0] names only what the test itself did.
        undoManager().clearUndoHistory();
    }

    // The look and feel is detached before the panel is destroyed, and the panel goes before the
    // chain whose unit created it.
    ~PanelRig()
    {
        if (panel != nullptr)
            panel->setLookAndFeel (nullptr);
        panel.reset();
    }

    common::UnitProcessorWrapper& unit() { return chain.unit(); }
    Document& document() { return unit().getDocument(); }
    juce::UndoManager& undoManager() { return *document().undoManager; }
    // Reads a property of the unit's document by id as a var. Callers cast it to double or bool.
    juce::var data (const juce::String& id) { return document().getValueById (id).getValue(); }
    // Needs a non-null panel.
    UnitEditorWrapper::Banner& banner() { return panel->getBanner(); }

    // Most recent first.
    juce::StringArray undoNames() { return undoManager().getUndoDescriptions(); }

    // Declared before panel, so even without the explicit reset the panel would be destroyed
    // first.
    test::UnitInChain chain;
    std::unique_ptr<UnitEditorWrapper> panel;
};

// The panel inside a window of its own, at the window's top-left corner, so that the corner can
// drag the panel without moving the window.
struct Windowed
{
    // The holder, at 1400 x 900, is larger than any panel these tests drag to, so drags to x 495
    // stay inside it. The panel keeps its position at the holder's origin, which is why panel
    // bounds are asserted from (0, 0).
    explicit Windowed (UnitEditorWrapper& panel)
    {
        holder.setSize (1400, 900);
        holder.addAndMakeVisible (panel);
        // The mouse is made after the panel is added, so its events reach the panel through the
        // holder.
        mouse = std::make_unique<test::DesktopMouse> (holder);
    }

    // The children are removed without being deleted, because the panel belongs to the PanelRig.
    // Tests declare Windowed after the rig, so this runs before the rig deletes the panel.
    ~Windowed()
    {
        mouse.reset();
        holder.removeAllChildren();
    }

    juce::Component holder;
    std::unique_ptr<test::DesktopMouse> mouse;
};

// Records the callbacks in order: a count of closes and each maximised state as it was reported.
struct ListenerLog : UnitEditorWrapper::Listener
{
    void closeRequested (UnitEditorWrapper&) override { ++closes; }
    void maximizedChanged (UnitEditorWrapper&, bool isMaximized) override { maximized.push_back (isMaximized); }

    int closes = 0;
    std::vector<bool> maximized;
};

// Every unit type the program registers; the registries are left as they were.
std::vector<const ModuleDescription*> allUnitTypes()
{
    auto& registry = common::getUnitDescriptions();
    const auto saved = registry;
    common::registerModuleTypes();
    auto types = registry;
    registry = saved;
    return types;
}

// Up to 350 pixels high the banner is 32 high with 4-pixel margins, 14-pixel buttons and no preset
// strip. Above that it is 46 high with 8-pixel margins, 16-pixel buttons and a 32-pixel strip. At
// 351 the container is 351 - 46 - 32 = 273 high, starting at y 46. The maximise button sits at 8 +
// 16 + 10 = 34.
TEST (UnitEditorWrapper, EveryUnitTypeGetsAPanelThatSwitchesBannerSizeAbove350Pixels)
{
    struct Case
    {
        int height, banner, margin, buttonSize, strip;
    };
    const Case cases[] = {
        { 350, 32, 4, 14, 0 },
        { 351, 46, 8, 16, 32 },
        { 600, 46, 8, 16, 32 },
    };

    const auto types = allUnitTypes();
    // Eight types are registered.
    ASSERT_EQ (types.size(), 8u);
    for (const auto* type : types)
    {
        SCOPED_TRACE (type->name);
        PanelRig rig (*type);
        ASSERT_NE (rig.panel, nullptr);
        auto& panel = *rig.panel;
        auto& banner = rig.banner();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.height);
            // The width of 400 is not kept, since width follows the aspect ratio. That is why
            // every expected rectangle uses panel.getWidth().
            panel.setSize (400, c.height);
            EXPECT_EQ (banner.getBounds(), juce::Rectangle<int> (0, 0, panel.getWidth(), c.banner));
            EXPECT_EQ (banner.getCloseButton().getBounds(), juce::Rectangle<int> (c.margin, c.margin, c.buttonSize, c.buttonSize));
            EXPECT_EQ (banner.getMaximizeButton().getBounds(),
                       juce::Rectangle<int> (c.margin + c.buttonSize + 10, c.margin, c.buttonSize, c.buttonSize));
            EXPECT_EQ (banner.getBypassButton().getBounds(),
                       juce::Rectangle<int> (panel.getWidth() - c.margin - c.buttonSize, c.margin, c.buttonSize, c.buttonSize));
            EXPECT_EQ (panel.getPresetArea().getBounds(),
                       juce::Rectangle<int> (0, c.height - c.strip, panel.getWidth(), c.strip));
            EXPECT_EQ (panel.getContainer().getBounds(),
                       juce::Rectangle<int> (0, c.banner, panel.getWidth(), c.height - c.banner - c.strip));
            // Some types may have no inner editor. When there is one, it fills the container.
            if (auto* editor = panel.getEditor())
                EXPECT_EQ (editor->getBounds(), panel.getContainer().getLocalBounds());
            EXPECT_EQ (panel.getResizeCorner().getBounds(),
                       juce::Rectangle<int> (panel.getWidth() - 10, c.height - 10, 10, 10));
            EXPECT_TRUE (panel.getResizeCorner().isVisible());
            EXPECT_FALSE (panel.getBypassOverlay().isVisible());
        }
    }
}

// Width is ratio × height, clamped to the type's minimum and maximum widths. For example, 0.9 ×
// 400 = 360, while 0.01 × 400 = 4 rises to the minimum and 20 × 400 = 8000 falls to the maximum. A
// height of 0 gives width 0, which clamp raises to the minimum. The 123 passed as width is
// ignored.
TEST (UnitEditorWrapper, WidthFollowsTheAspectRatioWithinTheTypesLimits)
{
    for (const auto* type : allUnitTypes())
    {
        SCOPED_TRACE (type->name);
        PanelRig rig (*type);
        auto& panel = *rig.panel;
        const auto minWidth = type->editorMinimumBounds.getWidth();
        const auto maxWidth = type->editorMaximumBounds.getWidth();

        // The type's own factor is the default.
        EXPECT_DOUBLE_EQ ((double) rig.data ("editorAspectRatio"), (double) type->editorAspectRatio);

        struct Case
        {
            double ratio;
            int height, expected;
        };
        const Case cases[] = {
            { 1.5, 400, 600 },
            { 0.9, 400, 360 },
            { 0.01, 400, 4 },
            { 20.0, 400, 8000 },
            { 1.5, 0, 0 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.ratio);
            // Writing the document value is enough. The next setSize reads the new ratio.
            rig.document().getValueById ("editorAspectRatio") = c.ratio;
            panel.setSize (123, c.height);
            EXPECT_EQ (panel.getWidth(), std::clamp (c.expected, minWidth, maxWidth));
            EXPECT_EQ (panel.getHeight(), c.height);
        }
    }
}

// The band's ratio is 0.9, so 400 high gives 360 wide. The press at (355, 395) falls in the 10 x
// 10 corner spanning 350–360 and 390–400. Dragging 140 pixels right gives width 500, and 500 / 400
// = 1.25 is stored on release.
TEST (UnitEditorWrapperWithPointer, TheCornerStoresTheDraggedRatioAndADoubleClickRestoresTheTypes)
{
    PanelRig rig (band::description);
    auto& panel = *rig.panel;
    panel.setSize (10, 400);
    ASSERT_EQ (panel.getWidth(), 360);
    Windowed window (panel);
    auto& mouse = *window.mouse;

    mouse.press ({ 355, 395 });
    EXPECT_TRUE (panel.getResizeCorner().isDragging());
    mouse.dragTo ({ 495, 395 });
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 500, 400));
    mouse.release();
    EXPECT_FALSE (panel.getResizeCorner().isDragging());
    EXPECT_DOUBLE_EQ ((double) rig.data ("editorAspectRatio"), 1.25);
    EXPECT_EQ (panel.getWidth(), 500);

    // Dragging below the type's limits stops at them.
    mouse.press ({ 495, 395 });
    // Dragging towards the origin clamps both width and height to the type's minimum bounds.
    mouse.dragTo ({ 0, 0 });
    EXPECT_EQ (panel.getWidth(), band::description.editorMinimumBounds.getWidth());
    EXPECT_EQ (panel.getHeight(), band::description.editorMinimumBounds.getHeight());
    mouse.dragTo ({ 495, 395 });
    mouse.release();

    // A double-click restores the type's own ratio, and the width returns to 0.9 × 400 = 360.
    mouse.doubleClick ({ 495, 395 });
    EXPECT_DOUBLE_EQ ((double) rig.data ("editorAspectRatio"), (double) 0.9f);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 360, 400));
}

// Unlocked, the title starts at 8 + 16 + 10 + 16 = 50 and ends at width - 8 - 16 - 16. Locked, a
// 16-pixel lock button sits 10 pixels left of the bypass button, and the title ends a further 16
// pixels before it. Lock and unlock each leave an undo entry that names the unit.
TEST (UnitEditorWrapperWithPointer, TheLockShowsInTheBannerAndTheMenuWhileTheUnitIsLocked)
{
    PanelRig rig (band::description);
    auto& panel = *rig.panel;
    auto& banner = rig.banner();
    panel.setSize (10, 400);
    const auto width = panel.getWidth();
    // Collects the top-level items of the banner's menu, each as its text and ticked state.
    const auto menuItems = [&] {
        std::vector<std::pair<juce::String, bool>> items;
        const auto menu = banner.getDragger().makeMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.emplace_back (it.getItem().text, it.getItem().isTicked);
        return items;
    };

    // Unlocked: close, gap, maximise, title, a blank button, bypass.
    EXPECT_TRUE (banner.getLockButton().getBounds().isEmpty());
    EXPECT_EQ (banner.getTitle().getBounds(), juce::Rectangle<int> (50, 8, width - 16 - 50 - 16 - 8, 30));
    EXPECT_EQ (banner.getDragArea().getBounds(), banner.getTitle().getBounds());
    EXPECT_EQ (menuItems(), (std::vector<std::pair<juce::String, bool>> { { "Lock", false }, { "Reset to initial state", false } }));

    Windowed window (panel);
    for (const bool lock : { true, false })
    {
        SCOPED_TRACE (lock);
        // Locked through the menu, unlocked through the lock notice.
        if (lock)
        {
            const auto menu = banner.getDragger().makeMenu();
            juce::PopupMenu::MenuItemIterator it (menu);
            ASSERT_TRUE (it.next());
            // The first item's action is run directly, without showing the menu.
            it.getItem().action();
        }
        else
        {
            // The lock button's bounds are relative to the banner. Adding the banner's position
            // gives panel coordinates, and those equal holder coordinates because the panel sits
            // at the origin.
            window.mouse->click (banner.getLockButton().getBounds().getCentre() + banner.getPosition());
        }

        EXPECT_EQ (rig.undoNames()[0], (lock ? "lock " : "unlock ") + juce::String ("TEP Band"));
        EXPECT_EQ (rig.unit().getDocument().isLocked(), lock);
        const auto lockRight = width - 8 - 16 - 10;
        EXPECT_EQ (banner.getLockButton().getBounds(),
                   lock ? juce::Rectangle<int> (lockRight - 16, 8, 16, 16) : juce::Rectangle<int>());
        EXPECT_EQ (banner.getTitle().getRight(), lock ? lockRight - 16 - 16 : width - 8 - 16 - 16);
        EXPECT_EQ (menuItems()[0], std::make_pair (juce::String (lock ? "Locked" : "Lock"), lock));
        // The tooltip is the same whether the unit is locked or not.
        EXPECT_EQ (banner.getLockButton().getTooltip(),
                   "Processor is locked: it is not affected by global randomization.    |[click unlock]|");
    }

    // Only a right press on the title opens the menu.
    window.mouse->press (banner.getDragArea().getBounds().getCentre());
    window.mouse->release();
    // After pending messages are delivered, dismissAllActiveMenus returning false shows that no
    // menu opened from the left press.
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    window.mouse->rightClick (banner.getDragArea().getBounds().getCentre());
    // The right-click menu opens asynchronously, so the loop waits until a menu exists to dismiss.
    // Dismissing it also closes it.
    EXPECT_TRUE (test::runMessageLoopUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
}

TEST (UnitEditorWrapperWithPointer, CloseAndMaximiseReachTheListeners)
{
    PanelRig rig (band::description);
    auto& panel = *rig.panel;
    auto& banner = rig.banner();
    ListenerLog log;
    panel.addListener (&log);
    panel.addListener (&log);
    panel.setSize (10, 400);
    Windowed window (panel);
    auto& mouse = *window.mouse;

    mouse.click (banner.getCloseButton().getBounds().getCentre());
    EXPECT_EQ (log.closes, 1);

    mouse.click (banner.getMaximizeButton().getBounds().getCentre());
    EXPECT_TRUE ((bool) rig.data ("editorMaximized"));
    EXPECT_TRUE (banner.getMaximizeButton().getToggleState());
    EXPECT_FALSE (panel.getResizeCorner().isVisible());
    // Maximised, the width is what the row gives.
    panel.setSize (900, 400);
    EXPECT_EQ (panel.getWidth(), 900);

    mouse.doubleClick (banner.getDragArea().getBounds().getCentre());
    EXPECT_FALSE ((bool) rig.data ("editorMaximized"));
    EXPECT_TRUE (panel.getResizeCorner().isVisible());
    EXPECT_EQ (panel.getWidth(), 360);

    // The next double-click gets a transaction of its own, so a single undo reverses only that
    // one.
    rig.undoManager().beginNewTransaction();
    mouse.doubleClick (banner.getDragArea().getBounds().getCentre());
    EXPECT_TRUE ((bool) rig.data ("editorMaximized"));

    // Undo reaches the panel too.
    rig.undoManager().undo();
    EXPECT_FALSE ((bool) rig.data ("editorMaximized"));
    EXPECT_EQ (log.maximized, (std::vector<bool> { true, false, true, false }));
    // The log is declared after the rig and is destroyed first. Removing it stops the panel from
    // calling it afterwards.
    panel.removeListener (&log);
}

// A control source is appended to the unit's modulation chain and connected to the first two
// preset parameters. Both parameters are then moved to the far end from their default, locked, and
// given a MIDI mapping. A reset leaves "reset to initial state" as the oldest of three undo
// entries, followed by one disconnect per connection.
TEST (UnitEditorWrapper, ResetToInitialStateClearsParametersMappingsConnectionsAndData)
{
    PanelRig rig (band::description);
    auto& document = rig.document();
    auto& processor = *rig.chain.processor;
    processor.getModulationChain().getDocument().getModules().insertModule (-1, control::description.id, {});
    auto& source = dynamic_cast<ModulationSource&> (*processor.getModulationChain().getModules().back());

    auto* first = dynamic_cast<ModulatedParameter*> (rig.unit().getPresetParameters()[0]);
    auto* second = dynamic_cast<ModulatedParameter*> (rig.unit().getPresetParameters()[1]);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    ASSERT_TRUE (connectModulation (first->connections, source, *first, false, false));
    ASSERT_TRUE (connectModulation (second->connections, source, *second, false, false));

    for (auto* p : { first, second })
    {
        // If the default is above 0.5 the value becomes 0, otherwise 1, so it always differs from
        // the default.
        p->setValueNotifyingHost (p->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
        p->setLocked (true);
    }
    // Writes the changed parameter values into the document state before the reset reads it.
    document.flushParameterValues();
    // The mapping is set on the state tree without the undo manager, so it adds no undo entry.
    Document::findChildWithId (document.state, first->getParameterID()).setProperty ("midi", "1/cc:7", nullptr);
    document.getValueById ("editorAspectRatio") = 2.0;
    document.getValueById ("editorMaximized") = true;
    rig.undoManager().clearUndoHistory();

    // Reset leaves each parameter at its default with a pending jump to it. It also unlocks the
    // parameters, removes their links and mappings, and restores the type's ratio and the
    // unmaximised state.
    rig.panel->resetToInitialState();

    const auto names = rig.undoNames();
    ASSERT_EQ (names.size(), 3);
    EXPECT_EQ (names[2], "reset to initial state");
    EXPECT_TRUE (names[1].startsWith ("disconnect "));
    EXPECT_TRUE (names[0].startsWith ("disconnect "));

    for (auto* p : { first, second })
    {
        SCOPED_TRACE (p->getParameterID());
        EXPECT_EQ (p->getValue(), p->getDefaultValue());
        ASSERT_TRUE (p->getPendingJump().has_value());
        EXPECT_EQ (*p->getPendingJump(), p->getDefaultValue());
        EXPECT_FALSE (p->isLocked());
        EXPECT_TRUE (p->getLinks().empty());
        EXPECT_FALSE (Document::findChildWithId (document.state, p->getParameterID()).hasProperty ("midi"));
    }
    EXPECT_DOUBLE_EQ ((double) rig.data ("editorAspectRatio"), (double) band::description.editorAspectRatio);
    EXPECT_FALSE ((bool) rig.data ("editorMaximized"));

    // One undo brings the last connection back with the DATA values it carried.
    rig.undoManager().undo();
    EXPECT_EQ (second->getLinks().size(), 1u);
}

// The bypass parameter's only modulation comes from a control source. The overlay has alpha 0.7,
// ignores clicks on itself and its children, and covers everything below the 46-pixel banner. Amp
// levels of 1, -1 and 1 turn the modulation on, off and on again.
TEST (UnitEditorWrapperWithPointer, TheOverlayDimsThePanelWhileTheOnlyBypassModulationIsOn)
{
    PanelRig rig (band::description);
    auto& processor = *rig.chain.processor;
    processor.getModulationChain().getDocument().getModules().insertModule (-1, control::description.id, {});
    auto& source = dynamic_cast<ModulationSource&> (*processor.getModulationChain().getModules().back());
    auto& bypass = dynamic_cast<ModulatedParameter&> (*rig.unit().getBypassParameter());
    ASSERT_TRUE (connectModulation (bypass.connections, source, bypass, false, false));
    auto& panel = *rig.panel;
    panel.setSize (10, 400);
    auto& overlay = panel.getBypassOverlay();
    EXPECT_FALSE (overlay.isVisible());
    // The framework keeps a component's opacity in 8 bits.
    EXPECT_NEAR (overlay.getAlpha(), 0.7f, 0.5f / 255.0f);
    bool clicks = true, childClicks = true;
    overlay.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 46, panel.getWidth(), 400 - 46));

    auto& amp = *source.getDocument().getParameter (control::ids::amp.toString());
    Windowed window (panel);
    for (const float level : { 1.0f, -1.0f, 1.0f })
    {
        SCOPED_TRACE (level);
        amp.setValueNotifyingHost (amp.convertTo0to1 (level));
        // The audio side must run before the modulation state changes. The overlay then follows on
        // the message thread, hence the loop below.
        rig.chain.run (40);
        const auto on = level > 0.0f;
        ASSERT_EQ (activeModulationStates (bypass), std::vector<bool> { on });
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return overlay.isVisible() == on; }));
    }
}

// After painting, the top-left, top-right and bottom-left corner pixels are fully transparent. The
// bottom-right corner and the top edge's middle are opaque.
TEST (UnitEditorWrapper, ThePanelIsRoundedButForTheBottomRightCorner)
{
    PanelRig rig (band::description);
    auto& panel = *rig.panel;
    panel.setSize (10, 400);
    const auto image = test::paintComponent (panel);
    const auto w = image.getWidth();
    const auto h = image.getHeight();
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (w - 1, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, h - 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (w - 1, h - 1).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (w / 2, 1).getAlpha(), 255);
}

} // namespace
} // namespace tep
