#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace tep
{

// A T that paints its whole area in the window background colour of the look and feel it is
// under (through its parents), and says so to the framework.
template <typename T>
class Opaque : public T
{
public:
    template <typename... Args>
    explicit Opaque (Args&&... args) : T (std::forward<Args> (args)...)
    {
        this->setOpaque (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (this->findColour (juce::ResizableWindow::backgroundColourId)); }
};

} // namespace tep
