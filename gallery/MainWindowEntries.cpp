// The main window as it opens: its own title bar (buttons, title, logo) over the content.

#include "Gallery.h"

#include "app/MainWindow.h"
#include "ui/LookAndFeel.h"

namespace tep::gallery
{
namespace
{

// Offers no device: the picture must not open the machine's sound card.
class NoDevices : public juce::AudioIODeviceType
{
public:
    NoDevices() : juce::AudioIODeviceType ("None") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return {}; }
    int getDefaultDeviceIndex (bool) const override { return -1; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return nullptr; }
};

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
