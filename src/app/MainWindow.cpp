#include "app/MainWindow.h"

#include "app/AboutWindow.h"
#include "app/Commands.h"
#include "app/MainContentComponent.h"
#include "app/Processor.h"
#include "app/SettingsComponent.h"
#include "app/UpdateDialog.h"
#include "app/WindowIcon.h"
#include "resources/Resources.h"
#include "ui/CallOutBoxCallback.h"
#include "ui/LookAndFeel.h"
#include "ui/ModulatableControl.h"

#include <algorithm>

namespace app
{

namespace
{
constexpr const char* windowStateKey = "windowState";

std::unique_ptr<Processor> makeProcessor (juce::PropertySet& settings)
{
    return std::make_unique<Processor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                        std::map<juce::Identifier, juce::var>(), nullptr);
}
} // namespace

//==============================================================================
MainWindow::Overlay::Overlay()
{
    setAlpha (0.1f);
    setAlwaysOnTop (true);
    // A veil only: the window under it keeps every click.
    setInterceptsMouseClicks (false, false);
}

void MainWindow::Overlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

//==============================================================================
MainWindow::MainWindow (juce::PropertySet& settings, std::unique_ptr<juce::AudioIODeviceType> onlyDeviceType)
    : juce::DocumentWindow (TEP_APP_NAME, juce::Colours::black, juce::DocumentWindow::allButtons),
      quitApplication ([] { juce::JUCEApplicationBase::quit(); }),
      showError ([this] (const juce::String& title, const juce::String& text) {
          juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text, "OK", this);
      }),
      border (this, getConstrainer()),
      processorHolder (settings, commandManager, makeProcessor (settings), std::move (onlyDeviceType)),
      title (TEP_APP_NAME),
      updateQuery (settings, [this] (const tep::common::UpdateQuery::Result& result) { showUpdateDialog (result); }, {}),
      scaleFactor (settings)
{
    setUsingNativeTitleBar (false);

    // Every component without a look and feel of its own takes the main one.
    auto& lookAndFeel = tep::common::getMainLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setBackgroundColour (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));

    setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, true);

    // Clicks and drags on the title reach the window: it moves and maximises from there too.
    title.setInterceptsMouseClicks (false, false);

    logo.onClick = [this] { tep::common::showAboutWindow (*this, logo); };

    // The window places its own children; the framework's window asserts on the usual calls.
    juce::Component::addAndMakeVisible (title);
    juce::Component::addAndMakeVisible (logo);
    juce::Component::addChildComponent (overlay);

    // Before the content, so that the window fits the content below both bars.
    setMenuBar (this, menuBarHeight);
    setContentOwned (new MainContentComponent (*this), true);

    // The title bar never leaves the top of the screen; 20 pixels stay on screen on the other sides.
    getConstrainer()->setMinimumOnscreenAmounts (16777215, 20, 20, 20);

    setVisible (true);
    restoreWindowState (settings.getValue (windowStateKey));

    setWantsKeyboardFocus (true);
    addKeyListener (commandManager.getKeyMappings());

    setApplicationCommandManagerToWatch (&commandManager);
    commandManager.registerAllCommandsForTarget (this);
    // "Quit" is the application's own command: it closes open dialogs first, then asks this
    // window to quit. Without an application (tests, tools) there is none.
    if (auto* application = juce::JUCEApplication::getInstance())
        commandManager.registerAllCommandsForTarget (application);
    commandManager.setFirstCommandTarget (this);

    getUndoManager().addChangeListener (this);
    getFileManager().addListener (this);

    // Last, so that the resize edges lie above the content.
    juce::Component::addAndMakeVisible (border);

    juce::Timer::callAfterDelay (0, [safe = juce::Component::SafePointer<MainWindow> (this)] {
        if (safe != nullptr)
            safe->toFront (true);
    });
}

MainWindow::~MainWindow()
{
    getFileManager().removeListener (this);
    getUndoManager().removeChangeListener (this);

    processorHolder.getSettings().setValue (windowStateKey, getWindowStateAsString());

    // The content may show the processor: it goes before the processor and the device.
    clearContentComponent();

    setMenuBar (nullptr);
    setApplicationCommandManagerToWatch (nullptr);
    removeKeyListener (commandManager.getKeyMappings());
    commandManager.setFirstCommandTarget (nullptr);

    // The window installed the default look and feel; it takes it back with it.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &tep::common::getMainLookAndFeel())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

Processor& MainWindow::getProcessor() noexcept
{
    return static_cast<Processor&> (processorHolder.getProcessor());
}

tep::common::FileManager& MainWindow::getFileManager()
{
    return getProcessor().getFileManager();
}

juce::UndoManager& MainWindow::getUndoManager()
{
    return getProcessor().getGlobals().undoManager;
}

MainContentComponent& MainWindow::getMainContent()
{
    return *static_cast<MainContentComponent*> (getContentComponent());
}

void MainWindow::showUpdateDialog (const tep::common::UpdateQuery::Result& result)
{
    auto dialog = std::make_shared<tep::common::UpdateDialog> (processorHolder.getSettings(), result);
    // The logo is the window's own child: its bounds are in the window's coordinates already.
    auto& box = tep::common::launchCallOutBox (std::move (dialog), logo.getBounds(), this);
    box.setLookAndFeel (&tep::common::getLookAndFeelInstance());
}

//==============================================================================
void MainWindow::quit()
{
    // The continuation may run after a question: it holds its own copy of the final step.
    getFileManager().askToSaveBeforeClosing ([quitNow = quitApplication] {
        if (quitNow)
            quitNow();
    });
}

void MainWindow::toggleMaximised()
{
    if (isFullScreen())
        return;

    if (boundsBeforeMaximise.has_value())
    {
        setBounds (*boundsBeforeMaximise);
        boundsBeforeMaximise.reset();
        return;
    }

    // The display the window overlaps most; on equal overlaps the later one.
    const auto screenBounds = getScreenBounds();
    const juce::Displays::Display* best = nullptr;
    juce::int64 bestArea = -1;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        const auto overlap = display.totalArea.getIntersection (screenBounds);
        const auto area = (juce::int64) overlap.getWidth() * overlap.getHeight();
        if (area >= bestArea)
        {
            best = &display;
            bestArea = area;
        }
    }

    if (best == nullptr)
        return;

    boundsBeforeMaximise = getBounds();
    setBounds (best->userArea);
}

void MainWindow::restoreWindowState (const juce::String& state)
{
    if (restoreWindowStateFromString (state))
        return;

    if (const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setBoundsConstrained (centredOn (primary->userArea, getWidth(), getHeight()));
}

MainWindow::TitleBarLayout MainWindow::titleBarLayoutFor (int windowHeight) noexcept
{
    if (windowHeight < 150)
        return { 0, 0 };

    if (windowHeight < 650)
        return { 50, 5 };

    return { 75, 10 };
}

juce::Rectangle<int> MainWindow::centredOn (juce::Rectangle<int> userArea, int width, int height) noexcept
{
    return { userArea.getX() + userArea.getWidth() / 2 - width / 2, userArea.getY() + userArea.getHeight() / 2 - height / 2,
             std::min (width, userArea.getWidth()), std::min (height, userArea.getHeight()) };
}

//==============================================================================
void MainWindow::mouseDoubleClick (const juce::MouseEvent&)
{
    toggleMaximised();
}

void MainWindow::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto layout = titleBarLayoutFor (h);

    // Compared with the height last set, not the framework's getter, which clips it to the
    // window's height minus 4: on a window under 4 pixels high they would never agree and each
    // setting would lay the window out again, without end.
    if (layout.height != layoutTitleBarHeight)
    {
        layoutTitleBarHeight = layout.height;
        setTitleBarHeight (layout.height); // lays the window out again
    }

    juce::DocumentWindow::resized();

    overlay.setBounds (0, 0, w, h);
    border.setBounds (0, 0, w, h);
    border.setVisible (! isFullScreen());

    const auto m = layout.margin;
    const auto t = std::min (h, layout.height);
    const auto innerWidth = std::max (0, w - 2 * m);
    const auto innerHeight = std::max (0, t - 2 * m);

    const auto logoBounds = tep::Resources::logo().getDrawableBounds();
    const auto logoWidth = logoBounds.getHeight() > 0.0f
                               ? (int) ((float) innerHeight * logoBounds.getWidth() / logoBounds.getHeight())
                               : 0;

    title.setBounds (m + logoWidth, m + 10, std::max (0, innerWidth - 2 * logoWidth), std::max (0, t - 2 * m - 20));

    const auto shownLogoWidth = std::min (innerWidth, logoWidth);
    logo.setBounds (m + innerWidth - shownLogoWidth, m, shownLogoWidth, innerHeight);
}

juce::BorderSize<int> MainWindow::getBorderThickness()
{
    // The content spans the whole width right below the title bar; the resize edges lie above it.
    return {};
}

void MainWindow::childBoundsChanged (juce::Component* child)
{
    if (child != nullptr && child == getContentComponent() && child->getHeight() == 0
        && getHeight() < getContentComponentBorder().getTopAndBottom())
        return;

    juce::DocumentWindow::childBoundsChanged (child);
}

void MainWindow::closeButtonPressed()
{
    quit();
}

void MainWindow::parentHierarchyChanged()
{
    juce::DocumentWindow::parentHierarchyChanged();

    if (auto* peer = getPeer(); peer != nullptr && peer->getNativeHandle() != iconWindow)
    {
        iconWindow = peer->getNativeHandle();
        applyWindowIcon (*this);
    }
}

void MainWindow::maximiseButtonPressed()
{
    // Alt-click maximises within the display; a plain click toggles full-screen mode.
    if (juce::ModifierKeys::currentModifiers.isAltDown() && ! isFullScreen())
        toggleMaximised();
    else
        setFullScreen (! isFullScreen());
}

//==============================================================================
bool MainWindow::isInterestedInFileDrag (const juce::StringArray& files)
{
    return tep::common::isSinglePatchFile (files);
}

void MainWindow::fileDragEnter (const juce::StringArray&, int, int)
{
    overlay.setVisible (true);
}

void MainWindow::fileDragExit (const juce::StringArray&)
{
    overlay.setVisible (false);
}

void MainWindow::filesDropped (const juce::StringArray& files, int, int)
{
    const auto path = files.isEmpty() ? juce::String() : files[0];
    getFileManager().loadStateFromFile (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    overlay.setVisible (false);
}

//==============================================================================
juce::StringArray MainWindow::getMenuBarNames()
{
    return { "File", "Edit", "View", "Help" };
}

juce::PopupMenu MainWindow::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    const auto add = [this, &menu] (juce::CommandID id) { menu.addCommandItem (&commandManager, id); };

    switch (topLevelMenuIndex)
    {
        case 0:
            add (commands::newPatch);
            add (commands::open);
            menu.addSubMenu ("Open Recent", getFileManager().makeRecentFilesMenu());
            add (commands::save);
            add (commands::saveAs);
            menu.addSeparator();
            add (commands::screenshot);
            // Linux has no application menu to quit from.
            if (commandManager.getCommandForID (juce::StandardApplicationCommandIDs::quit) != nullptr)
            {
                menu.addSeparator();
                add (juce::StandardApplicationCommandIDs::quit);
            }
            break;

        case 1:
            add (commands::undo);
            add (commands::redo);
            menu.addSeparator();
            add (commands::showSettings);
            break;

        case 2:
            add (commands::zoomIn);
            add (commands::zoomOut);
            add (commands::resetZoom);
            menu.addSeparator();
            add (commands::showWires);
            break;

        case 3:
            add (commands::about);
            break;

        default:
            break;
    }

    return menu;
}

void MainWindow::menuItemSelected (int, int)
{
}

void MainWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    commandManager.commandStatusChanged();
}

void MainWindow::recentFilesChanged()
{
    commandManager.commandStatusChanged();
}

//==============================================================================
juce::ApplicationCommandTarget* MainWindow::getNextCommandTarget()
{
    return nullptr;
}

void MainWindow::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    for (const auto& command : commands::descriptions)
        ids.add (command.id);
}

bool MainWindow::isBlockedByModalWindow()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (dynamic_cast<juce::CallOutBox*> (modal.getModalComponent (i)) == nullptr)
            return true;
    return false;
}

void MainWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const auto* found = std::find_if (std::begin (commands::descriptions), std::end (commands::descriptions),
                                      [commandID] (const auto& command) { return command.id == commandID; });

    if (found != std::end (commands::descriptions))
    {
        juce::String name (found->shortName);
        juce::String description (found->description);
        bool disabled = false;
        bool ticked = false;

        switch (commandID)
        {
            case commands::zoomIn: disabled = ! tep::common::ScaleFactor::canZoomIn(); break;
            case commands::zoomOut: disabled = ! tep::common::ScaleFactor::canZoomOut(); break;
            case commands::resetZoom: disabled = ticked = scaleFactor.isDefault(); break;
            case commands::about: name << TEP_APP_NAME; break;
            case commands::save:
            {
                auto& files = getFileManager();
                description << files.getCurrentFile().getFileName();
                disabled = files.getCurrentFile().existsAsFile() && ! getProcessor().getDocument().isModified();
                break;
            }
            case commands::undo:
                name << getUndoManager().getUndoDescription();
                description = name;
                disabled = ! getUndoManager().canUndo();
                break;
            case commands::redo:
                name << getUndoManager().getRedoDescription();
                description = name;
                disabled = ! getUndoManager().canRedo();
                break;
            case commands::showWires:
                ticked = getProcessor().getWireViewManager().getShowWires();
                result.flags |= juce::ApplicationCommandInfo::wantsKeyUpDownCallbacks;
                break;
            default: break;
        }

        result.setInfo (name, description, found->category, result.flags);
        result.setActive (! disabled);
        result.setTicked (ticked);
        if (found->key != 0)
            result.addDefaultKeypress ((int) found->key, juce::ModifierKeys (found->modifiers));
    }

    if (isBlockedByModalWindow())
        result.setActive (false);
}

bool MainWindow::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case commands::zoomIn: tep::common::ScaleFactor::zoomIn(); return true;
        case commands::zoomOut: tep::common::ScaleFactor::zoomOut(); return true;
        case commands::resetZoom: scaleFactor.resetZoom(); return true;
        case commands::newPatch: getFileManager().resetToInitialState(); return true;
        case commands::about: tep::common::showAboutWindow (*this, logo); return true;
        case commands::showSettings:
            SettingsComponent::show (processorHolder, getMainContent().getStatusBar().settingsButton);
            return true;
        case commands::open: getFileManager().askUserToLoadState(); return true;
        case commands::save: getFileManager().saveCurrentFile(); return true;
        case commands::saveAs: getFileManager().askUserToSaveState(); return true;
        case commands::undo:
            // A value still on its way to the patch belongs to the transaction being undone.
            getProcessor().flushAllParameterValues();
            return getUndoManager().undo();
        case commands::redo:
            getProcessor().flushAllParameterValues();
            return getUndoManager().redo();
        case commands::screenshot: takeScreenshot(); return true;
        case commands::showWires:
        {
            auto& wires = getProcessor().getWireViewManager();
            // Held down, the key shows the wires until it is released, whatever they were before.
            const auto fromKey = info.invocationMethod == InvocationInfo::fromKeyPress;
            wires.setShowWires (fromKey ? info.isKeyDown : ! wires.getShowWires());
            commandManager.commandStatusChanged();
            return true;
        }
        case commands::randomColours:
        {
            for (auto* lookAndFeel : { &tep::common::getMainLookAndFeel(), &tep::common::getLookAndFeelInstance(),
                                       &tep::common::getModulationLookAndFeel(), &tep::common::getUnitLookAndFeel() })
                tep::common::randomizeColourScheme (*lookAndFeel);
            sendLookAndFeelChange();
            return true;
        }
        case commands::randomize:
        {
            // Only the innermost component under the pointer: a control's parents are no controls.
            auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
            if (auto* control = dynamic_cast<tep::RandomizableControl*> (under))
                control->randomize();
            return true;
        }
        default: return false;
    }
}

//==============================================================================
void MainWindow::takeScreenshot()
{
    // The patch choosers' way of asking, so that the window has one chooser to answer and a name
    // typed without ".png" gains it as a patch's gains its extension.
    getFileManager().askForFileToSave ("Save screenshot", juce::File(), "png",
                                       [safe = juce::Component::SafePointer<MainWindow> (this)] (const juce::File& file) {
                                           if (safe != nullptr)
                                               safe->saveScreenshot (file);
                                       });
}

bool MainWindow::saveScreenshot (const juce::File& file)
{
    const auto image = createComponentSnapshot (getLocalBounds(), true, 4.0f);

    // Written beside the file, so that the final move stays within one file system; on leaving,
    // whatever is left of it is deleted.
    juce::TemporaryFile temporary (file);
    auto written = false;
    {
        juce::FileOutputStream stream (temporary.getFile(), 16384);
        juce::PNGImageFormat png;
        written = stream.openedOk() && png.writeImageToStream (image, stream);
        stream.flush();
        written = written && stream.getStatus().wasOk();
    }

    if (written && temporary.overwriteTargetFileWithTemporary())
        return true;

    if (showError)
        showError ("Saving error", "Could not write to the specified file.");
    return false;
}

} // namespace app
