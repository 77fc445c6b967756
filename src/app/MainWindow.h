#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace app
{

// The program's one window.
class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow (const juce::String& title, juce::PropertySet& settings);
    ~MainWindow() override;

    void closeButtonPressed() override;

private:
    juce::PropertySet& settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace app
