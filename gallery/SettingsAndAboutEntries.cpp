// The audio and MIDI settings panel on a fake device, the about window, and the main window with
// its File menu open.

#include "Gallery.h"
#include "NoDevices.h"

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "app/Processor.h"
#include "app/ProcessorHolder.h"
#include "app/SettingsComponent.h"
#include "support/FakeAudioDevice.h"
#include "ui/LookAndFeel.h"

namespace tep::gallery
{
namespace
{

// The panel on a device host of its own, with one fake device of two inputs and two outputs.
class Settings : public juce::Component
{
public:
    Settings()
        : holder (settings, commands,
                  std::make_unique<app::Processor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                    std::map<juce::Identifier, juce::var>(), nullptr),
                  std::make_unique<test::FakeAudioDeviceType> ("Fake", juce::StringArray { "Fake A" }, test::FakeDeviceSetup(), true)),
          panel (holder, 2, 2)
    {
        panel.setSize (app::SettingsComponent::width, 550);
        addAndMakeVisible (panel);
    }

    void resized() override { panel.setBounds (getLocalBounds()); }

private:
    juce::PropertySet settings;
    juce::ApplicationCommandManager commands;
    app::ProcessorHolder holder;
    app::SettingsComponent panel;
};

// The window inside the picture, with its File menu shown under the menu bar's first item.
class WindowWithMenu : public juce::Component
{
public:
    WindowWithMenu() : window (settings, std::make_unique<NoDevices>())
    {
        window.quitApplication = [] {};
        addAndMakeVisible (window);
    }

    ~WindowWithMenu() override { juce::PopupMenu::dismissAllActiveMenus(); }

    void resized() override
    {
        window.setBounds (getLocalBounds());
        if (menuShown || getWidth() == 0)
            return;

        menuShown = true;
        auto* model = &window.getMenuBarModel();
        auto menu = model->getMenuForIndex (0, "File");
        menu.setLookAndFeel (&common::getMainLookAndFeel());
        const juce::Rectangle<int> item (0, window.getTitleBarHeight(), 40,
                                         app::MainWindow::menuBarHeight);
        menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (this).withTargetScreenArea (localAreaToGlobal (item)));
    }

private:
    juce::PropertySet settings;
    app::MainWindow window;
    bool menuShown = false;
};

const Entries entries {
    { "settings-panel", { 500, 420 }, [] (Scene&) { return std::make_unique<Settings>(); } },
    { "about-window", { 400, 375 }, [] (Scene&) { return std::make_unique<common::AboutWindow>(); } },
    { "main-window-menu", { 1024, 768 }, [] (Scene&) { return std::make_unique<WindowWithMenu>(); }, common::getMainLookAndFeel },
};

} // namespace
} // namespace tep::gallery
