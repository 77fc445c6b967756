#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace tep::viz
{

// A T that keeps the wheel to itself instead of handing it to its parent: the viz views hear of
// it once, as the T's mouse listener, rather than once more through the parent chain.
template <typename T>
class WheelToListenersOnly : public T
{
public:
    template <typename... Args>
    explicit WheelToListenersOnly (Args&&... args) : T (std::forward<Args> (args)...)
    {
    }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
};

} // namespace tep::viz
