#pragma once

#include "model/MappableParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tep
{

// The parameter menu of a control: the release of a right-click that did not move opens, at the
// mouse, the control's own items (then a separator), "Lock" or "Locked" (ticked), and "Mapped to
// <control>" (ticked; choosing it removes the mapping, undoably) or "Learn MIDI". The menu stays
// open on its own: an item whose control or parameter is gone by the time it is chosen does
// nothing. With a null parameter the listener does nothing. Message thread only.
class MappableParameter::MouseListener : public juce::MouseListener
{
public:
    // Builds the control's own items; each call gives a new menu.
    using MenuBuilder = std::function<juce::PopupMenu()>;

    // The builder may be empty. The parameter must outlive the listener (not the open menu).
    MouseListener (MappableParameter* parameter, MenuBuilder menuBuilder);
    ~MouseListener() override;

    // Registers the listener with the control for its own events and those of its children. The
    // control removes it in its destructor (removeFrom) and owns it.
    void addTo (juce::Component& control);
    void removeFrom (juce::Component& control);

    void mouseUp (const juce::MouseEvent&) override;

    // The menu as it would open now; empty without a parameter.
    juce::PopupMenu createMenu() const;

    MappableParameter* getParameter() const noexcept { return parameter; }

private:
    MappableParameter* const parameter;
    const MenuBuilder menuBuilder;
    juce::Component::SafePointer<juce::Component> control;
};

} // namespace tep
