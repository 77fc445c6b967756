#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace tep
{

// A T drawn see-through (alpha 0.7) until the mouse is over it or any of its children.
template <typename T>
class Transparent : public T
{
public:
    static constexpr float restingAlpha = 0.7f;

    template <typename... Args>
    explicit Transparent (Args&&... args) : T (std::forward<Args> (args)...)
    {
        listener.owner = this;
        this->setAlpha (restingAlpha);
        this->addMouseListener (&listener, true);
    }

    ~Transparent() override { this->removeMouseListener (&listener); }

private:
    // Sees the events of the wrapper and of every nested child. Moving onto a child gives an exit
    // and then an enter, so the wrapper stays opaque.
    struct Listener : juce::MouseListener
    {
        void mouseEnter (const juce::MouseEvent&) override { owner->setAlpha (1.0f); }
        void mouseExit (const juce::MouseEvent&) override { owner->setAlpha (restingAlpha); }

        juce::Component* owner = nullptr;
    };

    Listener listener;
};

} // namespace tep
