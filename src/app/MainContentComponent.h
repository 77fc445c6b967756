#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace app
{

class MainWindow;

// Everything below the main window's title bar. For now an empty area of a usable size: the
// window sizes itself to it when it takes it as its content. Message thread only.
class MainContentComponent : public juce::Component
{
public:
    explicit MainContentComponent (MainWindow& window);

    static constexpr int defaultWidth = 1000;
    static constexpr int defaultHeight = 700;

private:
    [[maybe_unused]] MainWindow& window; // the content reaches the processor and the commands through it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};

} // namespace app
