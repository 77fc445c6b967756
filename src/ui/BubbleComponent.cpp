/*
 * Keeps a framework bubble pointed at a weakly held target component. A component listener on the
 * target notices when the target is deleted. A movement watcher exists only while the bubble is
 * visible and has a target, and it calls reposition whenever the target or any ancestor moves or
 * is resized. setTarget moves the listener registration, stores the optional area, refreshes the
 * watcher and places the bubble at once.
 */
#include "ui/BubbleComponent.h"

namespace tep
{

// Watches the target and every parent of it; only moves and resizes matter.
class BubbleComponent::MovementWatcher : public juce::ComponentMovementWatcher
{
public:
    MovementWatcher (BubbleComponent& owner, juce::Component& watched)
        : juce::ComponentMovementWatcher (&watched), bubble (owner)
    {
    }

    using juce::ComponentMovementWatcher::componentMovedOrResized;

    void componentMovedOrResized (bool, bool) override { bubble.reposition(); }
    // Required by the watcher base; peer and visibility changes do not affect where the bubble
    // points.
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override {}

    juce::Component* getWatched() const { return getComponent(); }

private:
    BubbleComponent& bubble;
};

BubbleComponent::BubbleComponent() = default;

BubbleComponent::~BubbleComponent()
{
    // A target that still exists must drop this listener, or it would call into a destroyed
    // bubble.
    if (auto* t = target.get())
        t->removeComponentListener (this);
    watcher.reset();
}

void BubbleComponent::setTarget (juce::Component* newTarget, std::optional<juce::Rectangle<int>> areaInTarget)
{
    auto* previous = target.get();
    // Listener registration changes only when the target does; the area, the watcher and the
    // position are refreshed on every call.
    if (previous != newTarget)
    {
        if (previous != nullptr)
            previous->removeComponentListener (this);
        if (newTarget != nullptr)
            newTarget->addComponentListener (this);
    }

    area = areaInTarget;
    target = newTarget;
    updateWatcher();
    reposition();
}

void BubbleComponent::reposition()
{
    auto* t = target.get();
    if (t == nullptr)
        return;

    auto* parent = getParentComponent();
    // With no area, or no parent to convert coordinates into, the bubble points at the whole
    // target.
    if (! area.has_value() || parent == nullptr)
    {
        setPosition (t);
        return;
    }

    // The area is given in the target's coordinates and is converted into the bubble's parent's
    // coordinates, where the bubble is placed.
    setPosition (parent->getLocalArea (t, *area));
}

void BubbleComponent::visibilityChanged()
{
    updateWatcher();
}

void BubbleComponent::updateWatcher()
{
    auto* t = target.get();
    // A hidden bubble, or one without a target, tracks nothing; the watcher is rebuilt when it is
    // shown again.
    if (t == nullptr || ! isVisible())
    {
        watcher.reset();
        return;
    }

    // A new watcher is made only for a new target, so showing and hiding the bubble repeatedly
    // keeps the same one.
    if (watcher == nullptr || watcher->getWatched() != t)
        watcher = std::make_unique<MovementWatcher> (*this, *t);
}

// Moves reach the bubble through the watcher while it is shown; hidden, it has nothing to follow.
void BubbleComponent::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    // The weak reference clears itself, but the watcher would otherwise keep observing a component
    // that is going away.
    watcher.reset();
}

} // namespace tep
