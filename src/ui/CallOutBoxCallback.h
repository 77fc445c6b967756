#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep::common
{

// Shows a shared component in a call-out box and keeps it alive while the box is open. The box is
// modal; it closes on a click outside, on escape, when its content asks, and (unless told to stay)
// when the program is no longer in front. When the parent the box is attached to is deleted, or
// when its owner closes it with closeNow, the box and the content go at once. The modal component
// manager owns the callback and deletes it when the box has closed. Message thread only.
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

    // Valid while the box is open.
    juce::CallOutBox& getBox() noexcept;

    // Deletes the box and lets go of the content before returning, for an owner whose content
    // refers to things that go with the owner. Does nothing for a box not opened here.
    static void closeNow (juce::CallOutBox& box);

    // Whether the program is in front; a test can replace it to simulate switching away.
    static bool (*isProgramInFront)();

private:
    void timerCallback() override;
    void componentBeingDeleted (juce::Component& component) override;
    void close();

    class Box;

    std::shared_ptr<juce::Component> content;
    // The box refers to the content: it goes first.
    std::unique_ptr<Box> box;
    juce::WeakReference<juce::Component> parent;
};

// Opens a call-out box that closes when the program leaves the front. The returned box is valid
// while it is open; callers set the default look and feel on it.
juce::CallOutBox& launchCallOutBox (std::shared_ptr<juce::Component> content, juce::Rectangle<int> area,
                                    juce::Component* parent);

} // namespace tep::common
