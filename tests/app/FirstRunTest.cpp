/*
 * Drives the whole main window through one scripted first run as a single gtest case. Helpers find
 * components by walking the component tree, trigger menu items and commands, press keys, and feed
 * blocks of audio to a fake device. The test points the XDG data variables at its own folders,
 * writes one library patch, opens the window through a WindowRig, then runs ten scoped steps in
 * order. Later steps reuse what earlier ones leave behind: the two units, the modulated and mapped
 * parameters, and the saved file. Audio callbacks happen only when the test runs a block through
 * SineThroughDevice.
 */
#include <gtest/gtest.h>

#include "SettingsFolders.h"
#include "WindowRig.h"
#include "app/Commands.h"
#include "app/Editor.h"
#include "app/SettingsComponent.h"
#include "editor/MainEditorUnitsArea.h"
#include "editor/MappingsWindow.h"
#include "editor/MidiCell.h"
#include "editor/ModulationGraphEditor.h"
#include "editor/ScrollableModulationGraphEditor.h"
#include "editor/Sidebar.h"
#include "model/FastMath.h"
#include "model/FloatParameter.h"
#include "modulations/agitation/AgitationDescription.h"
#include "ui/RecordEditor.h"
#include "ui/Slider.h"
#include "units/comb/CombDescription.h"
#include "support/AllocationGuard.h"
#include "support/DesktopMouse.h"
#include "units/band/BandDescription.h"

#include <cmath>
#include <iostream>
#include <optional>

namespace app
{
namespace
{

using tep::test::runMessageLoop;
using tep::test::runMessageLoopUntil;

// Depth-first, pre-order walk: each child is visited before its own children, and the parent
// passed in is never visited itself.
void collect (juce::Component& parent, const std::function<void (juce::Component&)>& visit)
{
    for (auto* child : parent.getChildren())
    {
        visit (*child);
        collect (*child, visit);
    }
}

// The open call-out box of the window that shows a T, and the T.
template <typename T>
T* findInCallOut (juce::Component& parent)
{
    // Only components whose direct parent is a CallOutBox are tried, so T must be the call-out's
    // immediate content. A non-T child of a call-out leaves found at nullptr, so the search goes
    // on. With no matching call-out open, nullptr comes back.
    T* found = nullptr;
    collect (parent, [&found] (juce::Component& c) {
        if (found == nullptr && dynamic_cast<juce::CallOutBox*> (c.getParentComponent()) != nullptr)
            found = dynamic_cast<T*> (&c);
    });
    return found;
}

// A menu item found by its text, anywhere in the menu and its submenus.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    // The true flag makes the iterator descend into submenus. The returned pointer refers to an
    // item of the menu passed in, so callers keep that menu alive while they use it, as the steps
    // below do.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

// Triggers an item as a chosen menu does: its action, or its command through the command
// manager as a menu invocation, after the menu has gone.
void trigger (const juce::PopupMenu::Item& item)
{
    // An action takes priority over a command. An item with neither still flushes pending
    // messages.
    if (item.action != nullptr)
        item.action();
    else if (item.commandManager != nullptr)
    {
        // The command is invoked asynchronously (second argument true), so it runs only when
        // deliverPendingMessages below pumps the queue.
        juce::ApplicationCommandTarget::InvocationInfo info (item.itemID);
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
        item.commandManager->invoke (info, true);
    }
    tep::test::deliverPendingMessages();
}

// The menu bar's menu of the given name, as the bar asks its model for it.
juce::PopupMenu menuBarMenu (MainWindow& window, const juce::String& name)
{
    auto& model = window.getMenuBarModel();
    // An unknown name gives index -1, which is passed on to the model as it is.
    return model.getMenuForIndex (model.getMenuBarNames().indexOf (name), name);
}

bool isActive (MainWindow& window, juce::CommandID id)
{
    // getTargetForCommand fills info with the chosen target's flags as a side effect. If no target
    // answers, the flags stay zero and the command reads as active.
    juce::ApplicationCommandInfo info (id);
    window.getCommandManager().getTargetForCommand (id, info);
    return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

// A key through the window's key mappings; true when a command took it.
bool press (MainWindow& window, int key, int modifiers)
{
    // The window is passed as the originating component. The result is what the key-mapping set
    // reports about whether a mapped command matched.
    return window.getCommandManager().getKeyMappings()->keyPressed (juce::KeyPress (key, juce::ModifierKeys (modifiers), 0),
                                                                     &window);
}

constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

// Presses or releases a key on the display, sent to the window as the system sends it (xdotool).
bool holdKey (MainWindow& window, const char* key, bool down)
{
    // Precondition: the window is on the desktop with a peer. Its native handle, written as a
    // number, names the window for xdotool.
    const auto id = juce::String ((juce::pointer_sized_uint) window.getPeer()->getNativeHandle());
    juce::ChildProcess xdotool;
    // A process that can't be started counts as failure. Otherwise the call waits up to five
    // seconds, and only a zero exit code counts as success.
    if (! xdotool.start (juce::StringArray { "xdotool", down ? "keydown" : "keyup", "--window", id, key }))
        return false;
    xdotool.waitForProcessToFinish (5000);
    return xdotool.getExitCode() == 0;
}

// The picker's button for a type.
juce::Component& typeButton (tep::common::IconButtonGrid& grid, const tep::ModuleDescription& type)
{
    // Matches a direct child of the grid by component name against the type's name. On no match
    // the test is marked failed but goes on, and the grid itself is returned so the caller still
    // has a component to click.
    for (auto* child : grid.getChildren())
        if (dynamic_cast<tep::common::IconButtonGrid::Button*> (child) != nullptr && child->getName() == type.name)
            return *child;
    ADD_FAILURE() << "no button for " << type.name;
    return grid;
}

// The first showing slider of a panel with a parameter that passes the test.
tep::Slider* findControl (juce::Component& panel, const std::function<bool (tep::Slider&)>& wanted)
{
    // Keeps the first slider in pre-order that is showing, has a float parameter and passes
    // wanted. The parameter null check comes before wanted, so predicates may dereference the
    // parameter.
    tep::Slider* found = nullptr;
    collect (panel, [&] (juce::Component& c) {
        if (auto* slider = dynamic_cast<tep::Slider*> (&c); found == nullptr && slider != nullptr && slider->isShowing()
                                                             && slider->getFloatParameter() != nullptr && wanted (*slider))
            found = slider;
    });
    return found;
}

// The first control of a panel whose parameter can be mapped (and modulated, when asked).
tep::Slider* firstControl (juce::Component& panel, bool modulatable)
{
    // With modulatable false, every slider with a float parameter qualifies. With true, only
    // sliders that also have a modulated parameter qualify.
    return findControl (panel, [modulatable] (tep::Slider& s) { return ! modulatable || s.getModulatedParameter() != nullptr; });
}

// The control of a panel that edits the parameter with that id.
tep::Slider* controlFor (juce::Component& panel, const juce::String& id)
{
    return findControl (panel, [&id] (tep::Slider& s) { return s.getFloatParameter()->getParameterID() == id; });
}

// The sources a control's parameter is connected to, in order.
std::vector<tep::ModulationSource*> sourcesOf (tep::Slider& control)
{
    std::vector<tep::ModulationSource*> sources;
    // Keeps the connection list's order. The index and the third argument of each connection are
    // ignored.
    control.getModulatedParameter()->connections.forEach (
        [&sources] (int, tep::ModulationSource& from, auto) { sources.push_back (&from); });
    return sources;
}

// An item of the open pop-up menu, by its text.
juce::Component* findMenuItem (const juce::String& text)
{
    // Pop-up menus are top-level desktop components named "menu", and only showing ones are
    // searched. Items are matched by their accessibility title, not by component name.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* menu = desktop.getComponent (i); menu != nullptr && menu->getName() == "menu" && menu->isShowing())
            for (auto* item : menu->getChildren())
                if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                    return item;
    return nullptr;
}

// Chooses the item as a click on it would: the menu closes and runs the item's action.
void pressMenuItem (const juce::String& text)
{
    auto* item = findMenuItem (text);
    ASSERT_NE (item, nullptr) << text;
    // The item is chosen through its accessibility press action rather than a mouse click. Pending
    // messages are then delivered, so the menu's dismissal and the item's callback have run before
    // the caller goes on.
    const auto& press = item->getAccessibilityHandler()->getActions();
    ASSERT_TRUE (press.invoke (juce::AccessibilityActionType::press)) << text;
    ASSERT_TRUE (tep::test::deliverPendingMessages());
}

// What the device hands the program: a 440 Hz sine on both inputs at 48 kHz, one block at a time,
// and what it got back.
struct SineThroughDevice
{
    static constexpr double rate = 48000.0;
    // input holds one mono block that is fed to both device inputs. left and right receive the
    // outputs of the last block run.
    std::vector<float> input, left, right;
    std::vector<float> keptLeft, keptRight;
    // Counts samples across all blocks, so the sine continues unbroken from one block to the next.
    juce::int64 position = 0;

    explicit SineThroughDevice (int blockSize) : input ((size_t) blockSize), left ((size_t) blockSize), right ((size_t) blockSize)
    {
        // 256 * 1024 = 262,144 samples are reserved per channel. Step 9 keeps 200 blocks of 256,
        // which is 51,200 samples.
        keptLeft.reserve (256 * 1024);
        keptRight.reserve (256 * 1024);
    }

    // Fills the next block of the sine; allocates nothing.
    void nextInput()
    {
        // Amplitude 0.5, phase 2π·440·n/48000. Sample 0 is 0, and one cycle lasts about 109
        // samples (48000 / 440 ≈ 109.09).
        for (auto& sample : input)
            sample = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * (double) position++ / rate);
    }

    void run (tep::test::FakeAudioDevice& device)
    {
        nextInput();
        // The same buffer is passed for both inputs, so the two channels carry identical samples.
        const float* inputs[] { input.data(), input.data() };
        float* outputs[] { left.data(), right.data() };
        device.run (inputs, outputs, (int) input.size());
    }

    // A block of silence, for callbacks that only carry MIDI.
    void runSilent (tep::test::FakeAudioDevice& device)
    {
        // Silence overwrites the buffer without advancing position, so a later run() resumes the
        // sine where it stopped.
        std::fill (input.begin(), input.end(), 0.0f);
        const float* inputs[] { input.data(), input.data() };
        float* outputs[] { left.data(), right.data() };
        device.run (inputs, outputs, (int) input.size());
    }

    void keep()
    {
        // Appends the last block's outputs, so keptLeft and keptRight hold every output in order,
        // for comparison with the recording in step 9.
        keptLeft.insert (keptLeft.end(), left.begin(), left.end());
        keptRight.insert (keptRight.end(), right.begin(), right.end());
    }
};

// A new user's first run, as one script: a fresh settings file and a user library holding one
// patch, the main window on a fake device (2 in, 2 out, 48 kHz) whose callbacks the test runs.
// Controls are clicked where they are on screen; keys go through the window's key mappings, or
// through the display where a key is held.
TEST (FirstRunWithPointer, ANewUserGoesFromTheMuteNoticeToTheSavedSettings)
{
    // The XDG data variables point data lookups at folders inside the test's own folder for the
    // test's scope.
    test::SettingsFolders folders;
    const tep::test::ScopedEnvironment data ("XDG_DATA_HOME", folders.folder.file ("data").getFullPathName());
    const tep::test::ScopedEnvironment system ("XDG_DATA_DIRS", folders.folder.file ("system").getFullPathName());
    const test::ScopedDefaultZoom defaultZoom;
    const test::InFront inFront;

    // The patch is written before the window opens, so the patch browser can list it in step 3.
    const auto library = tep::common::FileManager::getUserPatchFolder().getChildFile ("Starter.teptools");
    library.getParentDirectory().createDirectory();
    test::writePatch (library, 1);

    SettingsFiles settingsFiles;
    test::WindowRig rig;
    // The rig writes through the real user settings object, so step 10 can save and read back what
    // the program stored. keepMuteNotice is set because step 1 waits for the mute notice.
    rig.settingsFile = &settingsFiles.getUserSettings();
    rig.keepMuteNotice = true;
    auto& window = rig.open (2);
    // Where the window comes up, at the size of its content.
    window.setTopLeftPosition (60, 60);
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    juce::StringArray windowErrors;
    // Errors the window would show are collected instead of shown, so expectCalm can check them
    // after each step.
    window.showError = [&windowErrors] (const juce::String& title, const juce::String& text) { windowErrors.add (title + ": " + text); };
    auto& content = window.getMainContent();
    auto& bar = content.getStatusBar();
    auto& holder = window.getProcessorHolder();
    auto& device = *dynamic_cast<tep::test::FakeAudioDevice*> (holder.getDeviceManager().getCurrentAudioDevice());
    // Held in an optional so it can be reset before the window closes in step 10.
    std::optional<tep::test::DesktopMouse> mouseOnWindow (std::in_place, window, tep::test::DesktopMouse::WindowOnDisplay {});
    auto& mouse = *mouseOnWindow;

    // No error alert, no other modal window than the step's own.
    const auto expectCalm = [&] (const char* step) {
        EXPECT_TRUE (rig.errors.isEmpty()) << step << ": " << rig.errors.joinIntoString ("; ");
        EXPECT_TRUE (windowErrors.isEmpty()) << step << ": " << windowErrors.joinIntoString ("; ");
        EXPECT_FALSE (test::anyModalDialog()) << step;
    };

    {
        SCOPED_TRACE ("1. the mute notice");
        // The notice appears later, so the loop runs until the rig finds it.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.findMuteNotice() != nullptr; }));
        auto* notice = findInCallOut<MainContentComponent::MuteNotification> (content);
        ASSERT_NE (notice, nullptr);
        ASSERT_EQ (notice->muteButton.getButtonText(), "Mute audio input");
        // The mute toggle starts on. One click turns it off, and the holder's mute value must
        // follow.
        ASSERT_TRUE (notice->muteButton.getToggleState());
        mouse.click (mouse.centreOf (notice->muteButton));
        EXPECT_FALSE (notice->muteButton.getToggleState());
        EXPECT_FALSE (static_cast<bool> (holder.getMuteValue().getValue()));
        // Escape dismisses the call-out, and the loop waits until the notice has gone.
        mouse.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return rig.findMuteNotice() == nullptr; }));
        expectCalm ("1");
    }

    {
        SCOPED_TRACE ("2. the audio settings");
        // Ctrl+comma goes through the key mappings and must be taken by a command that opens the
        // settings call-out.
        ASSERT_TRUE (press (window, ',', ctrl));
        SettingsComponent* panel = nullptr;
        ASSERT_TRUE (runMessageLoopUntil ([&] { return (panel = findInCallOut<SettingsComponent> (window)) != nullptr; }));
        juce::ComboBox* bufferSizes = nullptr;
        bool listsTheDevice = false;
        // Any combo box that lists "Fake A" shows that the device is offered. The combo box
        // holding a "256 samples" entry is taken as the buffer-size box.
        collect (*panel, [&] (juce::Component& c) {
            if (auto* combo = dynamic_cast<juce::ComboBox*> (&c))
                for (int i = 0; i < combo->getNumItems(); ++i)
                {
                    listsTheDevice = listsTheDevice || combo->getItemText (i) == "Fake A";
                    if (combo->getItemText (i).startsWith ("256 samples"))
                        bufferSizes = combo;
                }
        });
        EXPECT_TRUE (listsTheDevice);
        ASSERT_NE (bufferSizes, nullptr);
        // The choice as the combo box's menu makes it.
        for (int i = 0; i < bufferSizes->getNumItems(); ++i)
            if (bufferSizes->getItemText (i).startsWith ("256 samples"))
                bufferSizes->setSelectedItemIndex (i, juce::sendNotificationSync);
        // The device changes size after the selection, so the loop waits for both the new size and
        // a registered callback.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return device.getCurrentBufferSizeSamples() == 256 && device.hasCallback(); }));
        EXPECT_EQ (device.getCurrentBufferSizeSamples(), 256);
        EXPECT_TRUE (device.hasCallback());
        mouse.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return findInCallOut<SettingsComponent> (window) == nullptr; }));
        expectCalm ("2");
    }

    auto& files = rig.files();
    auto& undo = window.getProcessor().getGlobals().undoManager;
    // These lambdas look the editors up on each call rather than holding them, so each step reads
    // the editor as it is at that moment.
    const auto mainEditor = [&]() -> tep::common::MainEditor& {
        return dynamic_cast<Editor&> (*content.getEditor()).getMainEditor();
    };
    const auto unitRow = [&]() -> tep::common::UnitGraphEditor& { return mainEditor().getUnitsArea().getEditor(); };
    const auto sourcePane = [&]() -> tep::common::ModulationGraphEditor& {
        return mainEditor().getModulationArea().getGraphEditor();
    };
    {
        SCOPED_TRACE ("3. a library patch, then a new one");
        juce::PopupMenu browserMenu;
        // The browser fills a fresh menu, and the item is triggered directly rather than through a
        // shown menu.
        bar.patchBrowser.populatePopupMenu (browserMenu);
        const auto* item = findItem (browserMenu, "Starter.teptools");
        ASSERT_NE (item, nullptr);
        trigger (*item);
        EXPECT_EQ (files.getCurrentFile(), library);
        EXPECT_EQ (test::numUnits (window.getProcessor()), 1u);
        ASSERT_EQ (unitRow().getNumPanels(), 1);
        EXPECT_TRUE (unitRow().getPanel (0).isShowing());
        EXPECT_FALSE (unitRow().getSplashScreen().isShowing());

        const auto fileMenu = menuBarMenu (window, "File");
        const auto* newItem = findItem (fileMenu, "New");
        ASSERT_NE (newItem, nullptr);
        trigger (*newItem);
        // No question is asked before New replaces the loaded patch.
        EXPECT_TRUE (rig.questions.empty());
        EXPECT_EQ (test::numUnits (window.getProcessor()), 0u);
        // An empty juce::File means there is no current file.
        EXPECT_EQ (files.getCurrentFile(), juce::File());
        EXPECT_EQ (unitRow().getNumPanels(), 0);
        EXPECT_TRUE (unitRow().getSplashScreen().isShowing());
        expectCalm ("3");
    }

    {
        SCOPED_TRACE ("4. a band unit from the splash, a comb unit after it");
        ASSERT_TRUE (unitRow().getSplashScreen().isShowing());
        // The splash screen's unit selector adds the first unit, which replaces the splash with a
        // panel.
        mouse.click (mouse.centreOf (typeButton (unitRow().getSplashScreen().getUnitSelector(), tep::band::description)));
        ASSERT_TRUE (tep::test::deliverPendingMessages());
        ASSERT_EQ (unitRow().getNumPanels(), 1);
        EXPECT_FALSE (unitRow().getSplashScreen().isShowing());
        // With one panel there are two add buttons. Index 1 inserts after the band unit, as the
        // order check below confirms.
        ASSERT_EQ (unitRow().getNumAddButtons(), 2);

        mouse.click (mouse.centreOf (unitRow().getAddButton (1)));
        std::shared_ptr<tep::common::UnitGraphEditor::Picker> picker;
        ASSERT_TRUE (runMessageLoopUntil ([&] { return (picker = unitRow().getOpenPicker()) != nullptr && picker->isShowing(); }));
        mouse.click (mouse.centreOf (typeButton (picker->getContent(), tep::comb::description)));
        // This copy is dropped before waiting, so it doesn't hold the picker while the loop waits
        // for the picker to close.
        picker.reset();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return unitRow().getOpenPicker() == nullptr; }));
        ASSERT_EQ (unitRow().getNumPanels(), 2);
        EXPECT_EQ (unitRow().getPanel (0).getUnit().getDescription().id, tep::band::description.id);
        EXPECT_EQ (unitRow().getPanel (1).getUnit().getDescription().id, tep::comb::description.id);
        // The insert must leave exactly this undo entry, naming the comb description's id.
        EXPECT_EQ (undo.getUndoDescription(), "insert module " + tep::comb::description.id.toString());
        expectCalm ("4");
    }

    // Kept past this step: step 7 finds the saved modulation by this parameter's ID.
    tep::FloatParameter* modulated = nullptr;
    {
        SCOPED_TRACE ("5. a source on a band control, its wire under W");
        auto& pane = sourcePane();
        mouse.click (mouse.centreOf (pane.getAddButton()));
        std::shared_ptr<tep::common::ModulationGraphEditor::Picker> picker;
        ASSERT_TRUE (runMessageLoopUntil ([&] { return (picker = pane.getOpenPicker()) != nullptr && picker->isShowing(); }));
        mouse.click (mouse.centreOf (typeButton (picker->getContent(), tep::agitation::description)));
        picker.reset();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return pane.getOpenPicker() == nullptr; }));
        ASSERT_EQ (pane.getNumPanels(), 1);
        auto& source = pane.getPanel (0);
        EXPECT_EQ (source.getSource().getDescription().id, tep::agitation::description.id);

        // The true flag picks a band control whose parameter can be modulated.
        auto* control = firstControl (unitRow().getPanel (0), true);
        ASSERT_NE (control, nullptr);
        modulated = control->getFloatParameter();
        auto& handle = source.getHandle();
        mouse.press (mouse.centreOf (handle));
        // The control's anchor point is converted into window coordinates, the space the mouse
        // positions are given in.
        const auto anchor = window.getLocalPoint (control, control->getAnchorPoint());
        // The drag first moves 20 pixels up off the handle, then to one pixel past the anchor, and
        // ends exactly on the anchor before release.
        mouse.dragTo (mouse.centreOf (handle) + juce::Point<int> (0, -20));
        mouse.dragTo (anchor + juce::Point<int> (1, 1));
        mouse.dragTo (anchor);
        mouse.release();
        ASSERT_TRUE (tep::test::deliverPendingMessages());
        // Exactly one connection, and it goes to the new source.
        ASSERT_EQ (sourcesOf (*control), std::vector<tep::ModulationSource*> { &source.getSource() });
        // The wires stay hidden until W is held.
        EXPECT_FALSE (handle.getShowWires());

        // Held down, W shows the wire from the source to the control; released, it goes. A key
        // held is the display's own state, so the key goes through the display.
        ASSERT_TRUE (holdKey (window, "w", true));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return handle.getShowWires(); }));
        ASSERT_EQ (handle.getWires().size(), 1);
        EXPECT_TRUE (handle.getWires()[0]->isVisible());
        ASSERT_TRUE (holdKey (window, "w", false));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return ! handle.getShowWires(); }));
        expectCalm ("5");
    }

    // Kept for step 7's check of the saved midi attribute.
    tep::FloatParameter* mapped = nullptr;
    {
        SCOPED_TRACE ("6. MIDI learn on a comb control");
        auto* control = firstControl (unitRow().getPanel (1), false);
        ASSERT_NE (control, nullptr);
        mapped = control->getFloatParameter();
        // A right-click opens the control's context menu. The loop waits until its "Learn MIDI"
        // item can be found.
        mouse.rightClick (mouse.centreOf (*control));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return findMenuItem ("Learn MIDI") != nullptr; }));
        pressMenuItem ("Learn MIDI");

        tep::common::MappingsWindow* mappings = nullptr;
        ASSERT_TRUE (runMessageLoopUntil ([&] { return (mappings = findInCallOut<tep::common::MappingsWindow> (window)) != nullptr; }));
        auto& table = mappings->getTable();
        // Learning must select the row of this control's parameter in the mappings table.
        const auto row = table.getSelectedRow();
        ASSERT_GE (row, 0);
        EXPECT_EQ (table.getRows()[row], mapped);

        // CC 7 on channel 1 through the player's MIDI collector and the device's callbacks.
        SineThroughDevice silence (256);
        // The very first callback lets the framework's device manager size a buffer of its own.
        silence.runSilent (device);
        // Each controller message is queued with the current time in seconds, then four silent
        // blocks carry it through the device. None of those blocks may allocate. Pending messages
        // are then delivered so the UI can react.
        const auto sendController = [&] (int value) {
            auto message = juce::MidiMessage::controllerEvent (1, 7, value);
            message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
            holder.getPlayer().getMidiMessageCollector().addMessageToQueue (message);
            for (int i = 0; i < 4; ++i)
                EXPECT_NO_ALLOCATION (silence.runSilent (device));
            tep::test::deliverPendingMessages();
        };
        sendController (64);
        // Column ID 2 of the learning row holds the MIDI cell.
        auto* cell = dynamic_cast<tep::common::MidiCell*> (table.getCellComponent (2, row));
        ASSERT_NE (cell, nullptr);
        EXPECT_TRUE (runMessageLoopUntil ([&] {
            return cell->getLearnCell() != nullptr && cell->getLearnCell()->getLabel().getText() == "Ch: 1 / CC: 7";
        }));
        mouse.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return findInCallOut<tep::common::MappingsWindow> (window) == nullptr; }));
        // Learning stores the mapping as "1/cc:7" in the parameter's node.
        EXPECT_EQ (mapped->getNode()[tep::ids::midi], juce::var ("1/cc:7"));

        const auto& range = mapped->getNormalisableRange();
        // CC 0 must set the range's start and 127 its end, each within 1e-4 of the range's span.
        // For a span of 100, that tolerance is 0.01.
        for (const auto& [value, end] : { std::pair { 0, range.start }, std::pair { 127, range.end } })
        {
            sendController (value);
            EXPECT_NEAR (mapped->getValue(), end, 1.0e-4f * (range.end - range.start)) << value;
        }
        expectCalm ("6");
    }

    const auto saved = folders.folder.file ("songs/first.teptools");
    saved.getParentDirectory().createDirectory();
    {
        SCOPED_TRACE ("7. Ctrl+S");
        juce::StringArray asked;
        // The file dialog is replaced by a stub that records each request and answers with the
        // target file at once, so Ctrl+S saves without a real dialog.
        files.getDialogs().chooseFile = [&] (const juce::String& title, const juce::File&, const juce::String&, bool forSaving,
                                             std::function<void (const juce::File&)> chosen) {
            asked.add (title + (forSaving ? " (save)" : " (open)"));
            chosen (saved);
        };
        ASSERT_TRUE (press (window, 's', ctrl));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return saved.existsAsFile(); }));
        // Saving the untitled patch asks for a file once.
        EXPECT_EQ (asked.size(), 1);
        const auto xml = juce::parseXML (saved);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "TEPTools");
        EXPECT_EQ (xml->getStringAttribute ("version"), "1.0.1");
        EXPECT_EQ (files.getCurrentFile(), saved);
        auto* units = xml->getChildByName ("units");
        ASSERT_NE (units, nullptr);
        ASSERT_EQ (units->getNumChildElements(), 2);
        EXPECT_EQ (units->getChildElement (0)->getTagName(), "TEPBand");
        EXPECT_EQ (units->getChildElement (1)->getTagName(), "TEPComb");
        // The modulation is stored under the band parameter's element and names its source by that
        // source's id attribute.
        auto* modulatedNode = units->getChildElement (0)->getChildByAttribute ("id", modulated->getParameterID());
        ASSERT_NE (modulatedNode, nullptr);
        auto* modulation = modulatedNode->getChildByName ("MODULATION");
        ASSERT_NE (modulation, nullptr);
        auto* sourceNode = xml->getChildByName ("modulations")->getChildByName ("TEPAgitation");
        ASSERT_NE (sourceNode, nullptr);
        EXPECT_EQ (modulation->getStringAttribute ("source"), sourceNode->getStringAttribute ("id"));
        auto* mappedNode = units->getChildElement (1)->getChildByAttribute ("id", mapped->getParameterID());
        ASSERT_NE (mappedNode, nullptr);
        EXPECT_EQ (mappedNode->getStringAttribute ("midi"), "1/cc:7");
        expectCalm ("7");
    }

    // The IDs are copied here, and step 8 finds the reloaded controls by ID rather than through
    // the earlier pointers.
    const auto modulatedId = modulated->getParameterID();
    const auto mappedId = mapped->getParameterID();
    {
        SCOPED_TRACE ("8. Ctrl+N, then the recent file");
        // Ctrl+N with nothing unsaved must ask no question and clear the current file.
        ASSERT_TRUE (press (window, 'n', ctrl));
        ASSERT_TRUE (tep::test::deliverPendingMessages());
        EXPECT_TRUE (rig.questions.empty());
        EXPECT_EQ (files.getCurrentFile(), juce::File());

        const auto fileMenu = menuBarMenu (window, "File");
        // The saved file appears in the File menu under its full path, as a recent file.
        const auto* item = findItem (fileMenu, saved.getFullPathName());
        ASSERT_NE (item, nullptr);
        trigger (*item);
        EXPECT_EQ (files.getCurrentFile(), saved);
        // A freshly opened file is unmodified: Save is disabled and there is no undo history.
        EXPECT_FALSE (isActive (window, commands::save));
        EXPECT_FALSE (undo.canUndo());
        ASSERT_EQ (unitRow().getNumPanels(), 2);
        EXPECT_EQ (unitRow().getPanel (0).getUnit().getDescription().id, tep::band::description.id);
        EXPECT_EQ (unitRow().getPanel (1).getUnit().getDescription().id, tep::comb::description.id);
        ASSERT_EQ (sourcePane().getNumPanels(), 1);
        auto& source = sourcePane().getPanel (0).getSource();
        EXPECT_EQ (source.getDescription().id, tep::agitation::description.id);

        // The controls show the parameters again, wired and mapped as they were.
        auto* band = controlFor (unitRow().getPanel (0), modulatedId);
        ASSERT_NE (band, nullptr);
        EXPECT_EQ (sourcesOf (*band), std::vector<tep::ModulationSource*> { &source });
        auto* comb = controlFor (unitRow().getPanel (1), mappedId);
        ASSERT_NE (comb, nullptr);
        EXPECT_EQ (comb->getFloatParameter()->getNode()[tep::ids::midi], juce::var ("1/cc:7"));
        ASSERT_NE (comb->getFloatParameter()->getMidiControl(), nullptr);
        EXPECT_EQ (comb->getFloatParameter()->getMidiControl()->getDescription(), "Ch: 1 / CC: 7");
        expectCalm ("8");
    }

    {
        SCOPED_TRACE ("9. a sine through the device");
        SineThroughDevice sine (256);

        auto& recordButton = mainEditor().getSidebar().getRecordEditor().getRecordButton();
        auto& recorder = mainEditor().getSidebar().getRecordEditor().getRecorder();
        // The first click starts recording, and the second click after the loop stops it.
        mouse.click (mouse.centreOf (recordButton));
        ASSERT_TRUE (recorder.isRecording());
        constexpr int callbacks = 200;
        for (int i = 0; i < callbacks; ++i)
        {
            // No block may allocate. Messages are pumped every 20 blocks (at i = 0, 20, …, 180) so
            // the UI side keeps up.
            EXPECT_NO_ALLOCATION (sine.run (device));
            sine.keep();
            if (i % 20 == 0)
                tep::test::deliverPendingMessages();
        }
        mouse.click (mouse.centreOf (recordButton));
        ASSERT_FALSE (recorder.isRecording());

        // The sine comes through: the input is no longer muted.
        const auto peak = std::max (*std::max_element (sine.keptLeft.begin(), sine.keptLeft.end()),
                                    *std::max_element (sine.keptRight.begin(), sine.keptRight.end()));
        EXPECT_GT (peak, 0.01f);

        // The recording lies beside the patch and holds what the device was given back.
        ASSERT_EQ (recorder.getRecordings().size(), 1);
        const auto recording = recorder.getRecordings().getFirst().file;
        EXPECT_EQ (recording.getParentDirectory(), saved.getParentDirectory());
        EXPECT_EQ (recording.getFileExtension(), ".wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (recording.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, 32u);
        EXPECT_TRUE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        ASSERT_EQ (reader->numChannels, 2u);
        // The recording may miss up to two blocks, so it must hold at least 198 × 256 = 50,688
        // samples. It can't exceed the 51,200 samples kept.
        const auto length = (int) reader->lengthInSamples;
        EXPECT_GE (length, (callbacks - 2) * 256);
        ASSERT_LE (length, (int) sine.keptLeft.size());
        juce::AudioBuffer<float> recorded (2, length);
        ASSERT_TRUE (reader->read (&recorded, 0, length, 0, true, true));
        EXPECT_GT (recorded.getMagnitude (0, length), 0.01f);

        // Where the recording starts in the kept output, then every sample of both channels.
        const auto matchesAt = [&] (size_t offset, int count) {
            for (int i = 0; i < count; ++i)
                if (recorded.getSample (0, i) != sine.keptLeft[offset + (size_t) i]
                    || recorded.getSample (1, i) != sine.keptRight[offset + (size_t) i])
                    return false;
            return true;
        };
        std::optional<size_t> start;
        // Tries offsets one sample at a time for a 64-sample match, only where the whole recording
        // would still fit in the kept output. The first such offset must then match over the full
        // length.
        for (size_t offset = 0; ! start && offset + (size_t) length <= sine.keptLeft.size(); ++offset)
            if (matchesAt (offset, 64))
                start = offset;
        ASSERT_TRUE (start.has_value());
        EXPECT_TRUE (matchesAt (*start, length)) << "from " << *start;
        expectCalm ("9");
    }

    {
        SCOPED_TRACE ("10. zoom, screenshot and shut-down");
        // Each Ctrl+= must be taken by a command. The resulting scale is read from the desktop's
        // global scale factor.
        ASSERT_TRUE (press (window, '=', ctrl));
        ASSERT_TRUE (press (window, '=', ctrl));
        ASSERT_TRUE (tep::test::deliverPendingMessages());
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.1892071962356567f);

        // Ctrl+4, answered with a new file.
        const auto shot = folders.folder.file ("shot.png");
        juce::String asked;
        // The stub records the title, the pattern and whether the request is for saving, then
        // answers with the screenshot file.
        files.getDialogs().chooseFile = [&] (const juce::String& title, const juce::File&, const juce::String& pattern,
                                             bool forSaving, std::function<void (const juce::File&)> chosen) {
            asked = title + " " + pattern + (forSaving ? " (save)" : " (open)");
            chosen (shot);
        };
        ASSERT_TRUE (press (window, '4', ctrl));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return shot.existsAsFile(); }));
        EXPECT_EQ (asked, "Save screenshot *.png (save)");
        const auto image = juce::ImageFileFormat::loadFrom (shot);
        // The image must be four times the window's size in each dimension.
        EXPECT_EQ (image.getWidth(), 4 * window.getWidth());
        EXPECT_EQ (image.getHeight(), 4 * window.getHeight());
        expectCalm ("10");

        // The average load is reported as a test property and on stdout, as a percentage with two
        // decimals. It is not asserted.
        const auto load = holder.getLoadMeter().getAverageLoad();
        ::testing::Test::RecordProperty ("loadMeterAverage", juce::String (100.0f * load, 2).toStdString());
        std::cout << "Load meter average at the end of the run: " << juce::String (100.0f * load, 2) << " %" << std::endl;

        // The desktop mouse is released before the window closes.
        mouseOnWindow.reset();
        rig.close();
        // The settings are saved once the window has closed, and storedValues reads them back from
        // the settings folder.
        ASSERT_TRUE (settingsFiles.saveIfNeeded());
        const auto stored = folders.storedValues();
        for (const auto* key : { "windowState", "audioSetup", "modulationPaneHeight", "currentFile", "recentFiles" })
            EXPECT_TRUE (stored.containsKey (key)) << key;
        EXPECT_EQ (stored["scaleFactor"], "1.1892071962356567");
        // "0" records the unmute made in step 1.
        EXPECT_EQ (stored["shouldMuteInput"], "0");
        EXPECT_EQ (stored["currentFile"], saved.getFullPathName());
        EXPECT_TRUE (juce::StringArray::fromLines (stored["recentFiles"]).contains (saved.getFullPathName()));
        // The audio setup is stored as XML text, which must name the fake device and the
        // 256-sample buffer chosen in step 2.
        const auto audio = juce::parseXML (stored["audioSetup"]);
        ASSERT_NE (audio, nullptr);
        EXPECT_EQ (audio->getStringAttribute ("audioOutputDeviceName"), "Fake A");
        EXPECT_EQ (audio->getIntAttribute ("audioDeviceBufferSize"), 256);
    }
}

} // namespace
} // namespace app
