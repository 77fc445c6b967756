#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace app
{

class Processor;
class ProcessorHolder;

// The program's one window.
class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow (const juce::String& title, juce::PropertySet& settings);
    ~MainWindow() override;

    void closeButtonPressed() override;

    ProcessorHolder& getProcessorHolder() noexcept { return *holder; }
    Processor& getProcessor() noexcept { return processor; }

private:
    juce::PropertySet& settings;
    // Owns the main processor and the audio device; built before the content, destroyed last.
    std::unique_ptr<ProcessorHolder> holder;
    Processor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace app
