#pragma once

#include "model/OrderedListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

class MappableParameter;
class ModulatedParameter;
class ModulationSource;

// The views of a parameter-bound control that code working on any control uses: it finds the
// component under the mouse, casts it dynamically to one of these and calls it (the randomise
// command, the mapping overlay, modulation wires and drag-to-connect). Message thread only.

// A control whose parameter can be mapped.
class MappableControl
{
public:
    virtual ~MappableControl() = default;

    // The parameter the control edits, or null when it has none.
    virtual MappableParameter* getParameter() const = 0;
    // Where wires, mapping handles and bubbles attach, in the control's own coordinates.
    virtual juce::Point<int> getAnchorPoint() const = 0;
};

// A control that can move its value to a random place.
class RandomizableControl : public MappableControl
{
public:
    // True when the control randomised its value.
    virtual bool randomize() { return false; }
};

// A control that modulation wires can be dropped on.
class ModulatableControl : public RandomizableControl
{
public:
    // Told when the control's anchor point moved, so that attached wires follow.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void anchorMoved() = 0;
    };

    // Among several controls under the mouse during a drag-to-connect, the higher one wins.
    virtual int getPriority() const = 0;
    // The parameters a connection dropped on the control connects to, in order; may be empty.
    virtual juce::Array<ModulatedParameter*> getModulatedParameters() const = 0;
    // A wire being dragged has rested on the control for a while.
    virtual void connectionHover() {}
    // A connection from the source was dropped on the control and made.
    virtual void notifyConnected (ModulationSource&) {}

    // Adds the listener once; null is ignored. Removal while the listeners are called is safe.
    void addAnchorListener (Listener* listener) { anchorListeners.add (listener); }
    void removeAnchorListener (Listener* listener) { anchorListeners.remove (listener); }

    // Tells every anchor listener, in the order they were added.
    void notifyAnchorMoved()
    {
        anchorListeners.call ([] (Listener& l) { l.anchorMoved(); });
    }

private:
    OrderedListenerList<Listener> anchorListeners;

    // Watchers hold weak references: a component's control part goes before the component tells
    // its listeners that it is being deleted.
    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatableControl)
};

} // namespace tep
