#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace tep
{

// Keeps a T centred: the T is offered the whole area, and whenever its size changes (because the
// wrapper resized it or because it set a size of its own) it is placed in the middle. The wrapper
// takes no clicks itself.
template <typename T>
class Centered : public juce::Component,
                 private juce::ComponentListener
{
public:
    template <typename... Args>
    explicit Centered (Args&&... args) : content (std::forward<Args> (args)...)
    {
        setInterceptsMouseClicks (false, true);
        addAndMakeVisible (content);
        content.addComponentListener (this);
    }

    ~Centered() override { content.removeComponentListener (this); }

    T& getContent() noexcept { return content; }

    void resized() override { content.setBounds (getLocalBounds()); }

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            content.setTopLeftPosition ((getWidth() - content.getWidth()) / 2, (getHeight() - content.getHeight()) / 2);
    }

    T content;
};

} // namespace tep
