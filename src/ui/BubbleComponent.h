#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace tep
{

// A framework bubble that points at a target component and follows it while the bubble is shown:
// when the target (or one of its parents) moves or is resized, the bubble is placed again. Its
// content starts 15 pixels inside the bubble on each side. Subclasses give the content's size
// and paint it. Message thread.
class BubbleComponent : public juce::BubbleComponent,
                        private juce::ComponentListener
{
public:
    BubbleComponent();
    ~BubbleComponent() override;

    // Points the bubble at the target, or at the area given in the target's coordinates, and
    // keeps it there. The bubble holds the target weakly: a deleted target is simply forgotten.
    void setTarget (juce::Component* newTarget, std::optional<juce::Rectangle<int>> areaInTarget = std::nullopt);

    juce::Component* getTarget() const noexcept { return target.get(); }

    // Places the bubble at its target again; nothing without a target.
    void reposition();

    void visibilityChanged() override;

private:
    class MovementWatcher;

    void updateWatcher();
    void componentBeingDeleted (juce::Component&) override;

    juce::WeakReference<juce::Component> target;
    std::unique_ptr<MovementWatcher> watcher;
    std::optional<juce::Rectangle<int>> area;
};

} // namespace tep
