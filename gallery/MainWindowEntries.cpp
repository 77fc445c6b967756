// The main window as it opens: its own title bar (buttons, title, logo) over the content.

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
    BareWindow() : window (settings, std::make_unique<NoDevices>())
    {
        window.quitApplication = [] {};
        addAndMakeVisible (window);
    }

    void resized() override { window.setBounds (getLocalBounds()); }

private:
    juce::PropertySet settings;
    app::MainWindow window;
};

const Entries entries {
    { "main-window", { 1024, 768 }, [] (Scene&) { return std::make_unique<BareWindow>(); }, common::getMainLookAndFeel },
};

} // namespace
} // namespace tep::gallery
