#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep::common
{

// Shows a shared component in a call-out box and keeps it alive while the box is open. The box is
// modal; it closes on a click outside, on escape, when its content asks, and (unless told to stay)
// when the program is no longer in front. When the parent the box is attached to is deleted, the
// callback lets go of the content. The modal component manager owns the callback and deletes it
// when the box has closed. Message thread only.
class CallOutBoxCallback : public juce::ModalComponentManager::Callback,
                           private juce::Timer,
                           private juce::ComponentListener
{
public:
    // The area is in the parent's coordinates, or on the screen when the parent is null.
    CallOutBoxCallback (std::shared_ptr<juce::Component> content, juce::Rectangle<int> area, juce::Component* parent,
                        bool keepWhenInactive);
    ~CallOutBoxCallback() override;

    void modalStateFinished (int) override {}

    juce::CallOutBox& getBox() noexcept { return box; }

    // Whether the program is in front; a test can replace it to simulate switching away.
    static bool (*isProgramInFront)();

private:
    void timerCallback() override;
    void componentBeingDeleted (juce::Component& component) override;

    std::shared_ptr<juce::Component> content;
    juce::CallOutBox box;
    juce::WeakReference<juce::Component> parent;
};

// Opens a call-out box that closes when the program leaves the front. The returned box is valid
// while it is open; callers set the default look and feel on it.
juce::CallOutBox& launchCallOutBox (std::shared_ptr<juce::Component> content, juce::Rectangle<int> area,
                                    juce::Component* parent);

} // namespace tep::common
