#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A viewport whose scroll bars show only while they are wanted: from the moment the mouse enters
// it (or any of its children) or the wheel turns over it, until one second after the last such
// event, also while the mouse stays. The wheel scrolls at once, bars shown or not. It takes clicks
// on itself and its children. Message thread only.
class Viewport : public juce::Viewport,
                 private juce::Timer
{
public:
    explicit Viewport (const juce::String& componentName = {});
    ~Viewport() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    // Scrolls so that the area (in the content's coordinates) is in view: nothing when it is
    // already; otherwise its right edge goes to the visible right edge when it sticks out on the
    // right, else its top-left corner to the visible top-left. Positions beyond the content are
    // clamped as the framework clamps them.
    void ensureVisible (juce::Rectangle<int> area);

    static constexpr int showMilliseconds = 1000;

private:
    void showScrollBars();
    void timerCallback() override;

    // The mouse mostly enters the content, which covers the viewport, rather than the viewport.
    struct EnterListener : juce::MouseListener
    {
        explicit EnterListener (Viewport& viewportToShow) : owner (viewportToShow) {}
        void mouseEnter (const juce::MouseEvent&) override { owner.showScrollBars(); }
        Viewport& owner;
    };

    EnterListener enterListener { *this };
};
