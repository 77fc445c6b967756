#include "app/MainWindow.h"

#include "app/Processor.h"
#include "app/ProcessorHolder.h"

namespace app
{

namespace
{
std::unique_ptr<ProcessorHolder> makeProcessorHolder (juce::PropertySet& settings)
{
    auto processor = std::make_unique<Processor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                  std::map<juce::Identifier, juce::var>(), nullptr);
    return std::make_unique<ProcessorHolder> (settings, std::move (processor));
}
} // namespace

MainWindow::MainWindow (const juce::String& title, juce::PropertySet& settingsToUse)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::allButtons),
      settings (settingsToUse),
      holder (makeProcessorHolder (settings)),
      processor (static_cast<Processor&> (holder->getProcessor()))
{
    setUsingNativeTitleBar (false);
    setResizable (true, false);
    setContentOwned (new juce::Component(), false);
    centreWithSize (1024, 640);
    setVisible (true);
    toFront (true);
}

MainWindow::~MainWindow()
{
    // The content may show the processor: it goes before the processor and the device.
    clearContentComponent();
    holder.reset();
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

} // namespace app
