#pragma once

#include "ui/Wire.h"

#include <memory>

namespace tep
{

// A wire from a modulation source's handle to one or more modulatable controls, kept attached to
// them while they move, hide or go away. It lies on the ModuleAreaSeparator above its source, so it
// can reach from the modulation column to any unit. The main destination gets the curve; further
// destinations get branches, and the first of them takes over when the main one is deleted. The
// wire shows only while its source and main destination are in view. Its owner deletes it, at the
// latest when told through wireOrphaned. Message thread only.
class ModulationWire : public Wire,
                       private juce::ComponentListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The wire's source, or its last destination, is being deleted; the listener may delete the
        // wire in the call.
        virtual void wireOrphaned (ModulationWire& wire) = 0;
    };

    ModulationWire (juce::Colour colour, juce::Component* source, float opacity);
    ~ModulationWire() override;

    // Ends the wire at the component: at its anchor point when it is a modulatable control (whose
    // first parameter's active readers become the count), else at its centre. Null: no destination.
    void setDestination (juce::Component* destination);
    juce::Component* getDestination() const noexcept { return destination.getComponent(); }

    // Adds a branch to the component.
    void addExtraDestination (juce::Component& extra);
    const juce::Array<juce::Component*>& getExtraDestinations() const noexcept { return extraDestinations; }

    // Branch ends of the extra destinations that are in view, in the parent's coordinates.
    juce::Array<juce::Point<float>> getExtraEndPoints() const override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // Follows the destination: visibility and end point. Run on every watched change.
    void update();

    // Whether the component is showing and not scrolled or clipped out of view by its ancestors.
    static bool isInView (const juce::Component& component);
    // Where a wire ends on the component, in the given parent's coordinates.
    static juce::Point<float> endPointOn (const juce::Component& component, const juce::Component& parent);

private:
    class DestinationWatcher;

    void componentBeingDeleted (juce::Component& component) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void watch (juce::Component& component);
    void tellOrphaned();

    juce::Component::SafePointer<juce::Component> destination;
    juce::OwnedArray<DestinationWatcher> watchers;
    juce::Array<juce::Component*> extraDestinations;
    juce::ListenerList<Listener> listeners;
};

} // namespace tep
