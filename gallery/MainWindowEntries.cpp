// The main window as it opens: its own title bar (buttons, title, logo) over the content; and with
// a patch file dragged over it (the veil that says a drop opens it).

#include "Gallery.h"
#include "NoDevices.h"

#include "app/MainWindow.h"
#include "ui/LookAndFeel.h"

namespace tep::gallery
{
namespace
{

// The window with settings of its own, shown inside the picture rather than on the desktop.
class BareWindow : public juce::Component
{
public:
    explicit BareWindow (bool patchDraggedOver = false) : window (settings, std::make_unique<NoDevices>())
    {
        window.quitApplication = [] {};
        addAndMakeVisible (window);
        if (patchDraggedOver)
            window.fileDragEnter ({ "/home/user/Patches/Morning drone.teptools" }, 500, 400);
    }

    void resized() override { window.setBounds (getLocalBounds()); }

private:
    juce::PropertySet settings;
    app::MainWindow window;
};

const Entries entries {
    { "main-window", { 1024, 768 }, [] (Scene&) { return std::make_unique<BareWindow>(); }, common::getMainLookAndFeel },
    { "main-window-patch-drag", { 1024, 768 }, [] (Scene&) { return std::make_unique<BareWindow> (true); },
      common::getMainLookAndFeel },
};

} // namespace
} // namespace tep::gallery
