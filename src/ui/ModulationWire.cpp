/*
 * Draws a modulation wire from a source component to a destination and to any extra destinations,
 * inside the nearest ModuleAreaSeparator above the source. One DestinationWatcher per watched
 * component calls update() on moves, resizes, visibility, peer changes and anchor notices. The
 * wire listens to its parent to keep its bounds matching the parent. It listens to its source and
 * main destination to react to deletion. When its main destination goes, an extra destination
 * takes its place. Losing the last destination or the source tells the listeners that the wire is
 * orphaned.
 */
#include "ui/ModulationWire.h"

#include "engine/ModulatedParameter.h"
#include "ui/ModulatableControl.h"
#include "ui/ModuleAreaSeparator.h"

namespace tep
{
namespace
{
// The separator above the source that holds the unit and modulation areas; without one, the
// outermost ancestor, so that the wire still has somewhere to lie.
juce::Component* findWireParent (juce::Component* source)
{
    if (source == nullptr)
        return nullptr;
    // The search starts above the source, so a separator used as the source is not its own wire
    // parent.
    for (auto* c = source->getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<ModuleAreaSeparator*> (c) != nullptr)
            return c;
    return source->getTopLevelComponent();
}

ModulatableControl* asControlWithParameters (juce::Component* c)
{
    auto* control = dynamic_cast<ModulatableControl*> (c);
    // A control with an empty parameter list counts as none, so callers can take getFirst()
    // safely.
    return control != nullptr && ! control->getModulatedParameters().isEmpty() ? control : nullptr;
}
} // namespace

// Follows one component (the source or a destination) through moves, resizes, visibility and
// peer changes of it and its ancestors, and through its anchor notices.
class ModulationWire::DestinationWatcher : public juce::ComponentMovementWatcher,
                                           public ModulatableControl::Listener
{
public:
    DestinationWatcher (ModulationWire& w, juce::Component& component)
        : juce::ComponentMovementWatcher (&component), wire (w), control (dynamic_cast<ModulatableControl*> (&component))
    {
        if (control != nullptr)
            control->addAnchorListener (this);
    }

    ~DestinationWatcher() override
    {
        // A wire deleted while its control is being destroyed finds the control part gone.
        if (auto* c = control.get())
            c->removeAnchorListener (this);
    }

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    // Events for the component and for its ancestors all end in a full update of the wire.
    void componentMovedOrResized (bool, bool) override { wire.update(); }
    void componentPeerChanged() override { wire.update(); }
    void componentVisibilityChanged() override { wire.update(); }
    void anchorMoved() override { wire.update(); }

    void componentBeingDeleted (juce::Component& component) override
    {
        // The watcher also hears of deleted ancestors. Only the watched component itself counts as
        // a destination gone.
        const auto isWatched = getComponent() == &component;
        juce::ComponentMovementWatcher::componentBeingDeleted (component);
        if (! isWatched)
            return;

        // The control's own part may be gone already: forget it without calling it.
        control = nullptr;
        // An extra destination leaving simply drops its branch. The main destination is handled by
        // the wire's own componentBeingDeleted.
        if (wire.extraDestinations.removeAllInstancesOf (&component) > 0)
            wire.update();
    }

private:
    ModulationWire& wire;
    juce::WeakReference<ModulatableControl> control;
};

//==============================================================================
ModulationWire::ModulationWire (juce::Colour colour, juce::Component* sourceComponent, float opacity)
    : Wire (colour, sourceComponent, findWireParent (sourceComponent), opacity)
{
    // The parent is listened to for resizes, and the source for deletion.
    if (parent != nullptr)
        parent->addComponentListener (this);
    if (sourceComponent != nullptr)
    {
        watch (*sourceComponent);
        sourceComponent->addComponentListener (this);
    }
}

ModulationWire::~ModulationWire()
{
    // Each of the source, destination and parent that still exists is unregistered.
    for (auto* c : { source.getComponent(), destination.getComponent(), parent.getComponent() })
        if (c != nullptr)
            c->removeComponentListener (this);
    extraDestinations.clear();
    for (int i = watchers.size(); --i >= 0;)
        watchers.remove (i);
}

void ModulationWire::watch (juce::Component& component)
{
    watchers.add (new DestinationWatcher (*this, component));
}

void ModulationWire::setDestination (juce::Component* newDestination)
{
    // The listener stays when the old destination is also the source or the parent, since the wire
    // still needs it for them.
    if (destination != nullptr && destination != source && destination != parent)
        destination->removeComponentListener (this);

    destination = newDestination;
    if (newDestination == nullptr)
        return;

    // Watchers of earlier destinations are not removed here.
    watch (*newDestination);
    if (auto* control = asControlWithParameters (newDestination))
        setCount (control->getModulatedParameters().getFirst()->getNumActiveReaders());
    if (parent != nullptr)
        setEnd (endPointOn (*newDestination, *parent));
    newDestination->addComponentListener (this);
    update();
}

void ModulationWire::addExtraDestination (juce::Component& extra)
{
    extraDestinations.add (&extra);
    watch (extra);
    repaint();
}

// Extra destinations that are out of view get no end point.
juce::Array<juce::Point<float>> ModulationWire::getExtraEndPoints() const
{
    juce::Array<juce::Point<float>> points;
    if (parent != nullptr)
        for (auto* extra : extraDestinations)
            if (isInView (*extra))
                points.add (endPointOn (*extra, *parent));
    return points;
}

void ModulationWire::update()
{
    if (destination != nullptr && parent != nullptr)
    {
        // The wire hides unless both ends are in view. Its end still follows the destination, so
        // it is right when shown again.
        setVisible (source != nullptr && isInView (*source) && isInView (*destination));
        setEnd (endPointOn (*destination, *parent));
    }
    repaint();
}

bool ModulationWire::isInView (const juce::Component& component)
{
    if (! component.isShowing())
        return false;
    auto area = component.getLocalBounds();
    // The area is mapped up through every ancestor and clipped to each one's bounds. A control
    // scrolled fully out of a viewport therefore counts as out of view even though it is showing.
    for (auto* c = &component; auto* above = c->getParentComponent(); c = above)
    {
        area = above->getLocalArea (c, area).getIntersection (above->getLocalBounds());
        if (area.isEmpty())
            return false;
    }
    return true;
}

juce::Point<float> ModulationWire::endPointOn (const juce::Component& component, const juce::Component& parentComponent)
{
    if (auto* control = dynamic_cast<const ModulatableControl*> (&component))
        return parentComponent.getLocalPoint (&component, control->getAnchorPoint()).toFloat();
    // Components without an anchor use their centre.
    return parentComponent.getLocalPoint (&component, juce::Point<float> (component.getWidth() / 2.0f, component.getHeight() / 2.0f));
}

void ModulationWire::componentBeingDeleted (juce::Component& component)
{
    // Deletion of the parent needs nothing here; the wire is removed along with it.
    if (&component == parent.getComponent())
        return;

    if (&component == destination.getComponent())
    {
        // Any entries for the dying destination among the extras are removed first, so it cannot
        // promote itself.
        extraDestinations.removeAllInstancesOf (&component);
        if (! extraDestinations.isEmpty())
        {
            auto* next = extraDestinations.removeAndReturn (0);
            // Clearing the destination first keeps setDestination from unregistering the listener
            // of a component that is being deleted.
            destination = nullptr;
            setDestination (next);
            return;
        }
        destination = nullptr;
        tellOrphaned();
        return;
    }

    if (&component == source.getComponent())
        tellOrphaned();
}

void ModulationWire::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Only resizes of the parent matter: the wire always covers the parent's whole area.
    if (&component == parent.getComponent() && wasResized)
        setBounds (component.getLocalBounds());
}

void ModulationWire::tellOrphaned()
{
    // A listener may delete the wire.
    juce::Component::BailOutChecker checker (this);
    // Calling stops as soon as the wire has been deleted, so later listeners are never given a
    // dead wire.
    listeners.callChecked (checker, [this] (Listener& l) { l.wireOrphaned (*this); });
}

} // namespace tep
