#pragma once

#include "app/ProcessorHolder.h"
#include "app/UpdateQuery.h"
#include "files/FileManager.h"
#include "ui/Centered.h"
#include "ui/LogoComponent.h"
#include "ui/ScaleFactor.h"
#include "ui/TitleComponent.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace app
{

class MainContentComponent;
class Processor;

// The program's one window. It owns the command manager, the device host with the processor, its
// own title bar (the title and the logo, whose height follows the window's), the interface zoom
// and the veil shown while a patch file is dragged over it. It restores its last position, shows
// the main content below the title bar and its menu bar, opens a single dropped patch file, and
// quits only after offering to save unsaved changes. It is the program's command target: fifteen
// commands reached through the menus, their keys and the toolbar; while a modal window other
// than a call-out box is open, every one of them is disabled. Message thread only.
class MainWindow : public juce::DocumentWindow,
                   private juce::MenuBarModel,
                   public juce::FileDragAndDropTarget,
                   private juce::ApplicationCommandTarget,
                   private juce::ChangeListener,
                   private tep::common::FileManager::Listener
{
public:
    // The settings outlive the window. When a device type is given, the device host offers that
    // type only (tests, tools), in place of the platform's.
    explicit MainWindow (juce::PropertySet& settings, std::unique_ptr<juce::AudioIODeviceType> onlyDeviceType = nullptr);
    // Stores "windowState", then the content, the zoom ("scaleFactor") and the device host
    // ("audioSetup", "shouldMuteInput") store theirs as they go.
    ~MainWindow() override;

    // Offers to save unsaved changes, then ends with quitApplication; a cancelled question
    // leaves everything as it was.
    void quit();
    // Between the bounds remembered here and the user area of the display the window is most
    // on; nothing in full-screen mode.
    void toggleMaximised();
    bool isMaximised() const noexcept { return boundsBeforeMaximise.has_value(); }

    // Restores the framework's window-state text (position, size, full screen). Empty or invalid
    // text centres the window on the primary display's user area, cut to it.
    void restoreWindowState (const juce::String& state);

    // What the quit sequence ends with: the application's quit. Tests put a probe in place.
    std::function<void()> quitApplication;

    // A warning with one button, over the window; tests put a recorder in place.
    std::function<void (const juce::String& title, const juce::String& text)> showError;

    // Asks for a PNG file through the file manager's choosers, then saves the screenshot there.
    void takeScreenshot();
    // The window at four times its size, as a PNG written beside the file and then moved over
    // it, so that a failed write leaves an existing file as it was. A failure shows "Saving
    // error"; returns whether the file holds the picture.
    bool saveScreenshot (const juce::File& file);

    // The main content below the title bar and the menu bar.
    MainContentComponent& getMainContent();
    // The menus of the menu bar: the window is their model.
    juce::MenuBarModel& getMenuBarModel() noexcept { return *this; }

    // The menu bar's height, below the title bar.
    static constexpr int menuBarHeight = 24;

    ProcessorHolder& getProcessorHolder() noexcept { return processorHolder; }
    Processor& getProcessor() noexcept;
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    tep::LogoComponent& getLogo() noexcept { return logo; }

    // The update check's offer: the update dialog in a call-out box pointing at the logo.
    void showUpdateDialog (const tep::common::UpdateQuery::Result& result);
    tep::Centered<tep::TitleComponent>& getTitle() noexcept { return title; }
    tep::common::ScaleFactor& getScaleFactor() noexcept { return scaleFactor; }
    juce::Component& getOverlay() noexcept { return overlay; }
    juce::ResizableBorderComponent& getResizeBorder() noexcept { return border; }

    // The title-bar height and the margin around the title and the logo for a window height.
    struct TitleBarLayout
    {
        int height;
        int margin;
    };
    static TitleBarLayout titleBarLayoutFor (int windowHeight) noexcept;

    // The bounds that centre a window of the given size on the user area (each half truncated
    // toward zero), its width and height cut to the area's.
    static juce::Rectangle<int> centredOn (juce::Rectangle<int> userArea, int width, int height) noexcept;

    // DocumentWindow
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void resized() override;
    juce::BorderSize<int> getBorderThickness() override;
    // The window follows its content's size, except on a window too low for its bars, where the
    // content has no height and would otherwise pull the window up to the bars' height.
    void childBoundsChanged (juce::Component* child) override;
    void closeButtonPressed() override;
    void maximiseButtonPressed() override;
    // Each native window the window gets (a new one on some mode changes) carries the program's
    // icon for window lists and docks.
    void parentHierarchyChanged() override;

    // FileDragAndDropTarget: exactly one file with the patch extension, in any letter case.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;

private:
    // A white veil at alpha 0.1 over the whole window while a patch file is dragged over it.
    class Overlay : public juce::Component
    {
    public:
        Overlay();
        void paint (juce::Graphics& g) override;
    };

    // MenuBarModel: the menus come with the commands.
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    // ChangeListener (the undo manager) and FileManager::Listener: menus and command buttons
    // refresh their states.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void recentFilesChanged() override;

    // ApplicationCommandTarget: the window's commands.
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    tep::common::FileManager& getFileManager();
    juce::UndoManager& getUndoManager();
    // Whether a modal window other than a call-out box is open.
    static bool isBlockedByModalWindow();

    juce::ResizableBorderComponent border;
    juce::ApplicationCommandManager commandManager;
    ProcessorHolder processorHolder;
    tep::Centered<tep::TitleComponent> title;
    tep::LogoComponent logo;
    // The daily update check, after the logo it points its dialog at.
    tep::common::UpdateQuery updateQuery;
    std::optional<juce::Rectangle<int>> boundsBeforeMaximise;
    Overlay overlay;
    tep::common::ScaleFactor scaleFactor;
    // The title-bar height last set by the layout; the framework's own getter clips it to the
    // window's height minus 4, which would never match on a tiny window.
    int layoutTitleBarHeight = 26;
    // The native window that was given the icon last.
    void* iconWindow = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace app
