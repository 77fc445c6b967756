#include "app/MainWindow.h"

namespace app
{

MainWindow::MainWindow (const juce::String& title, juce::PropertySet& settingsToUse)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::allButtons),
      settings (settingsToUse)
{
    setUsingNativeTitleBar (false);
    setResizable (true, false);
    setContentOwned (new juce::Component(), false);
    centreWithSize (1024, 640);
    setVisible (true);
    toFront (true);
}

MainWindow::~MainWindow() = default;

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

} // namespace app
