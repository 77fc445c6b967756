/*
 * Handles connection gestures on the coloured disc of a modulation source. A press creates a
 * connecting wire and a drag moves its end, snapping it to the anchor of any modulatable control
 * under the pointer. A pause of 500 ms over one component sends that control a hover call. On
 * release, the source is connected to that control's parameters. Separately, the handle keeps one
 * display wire per connection, toward the highest-priority visible controls. It rebuilds those
 * wires on hover, when permanent display is on, and whenever the source broadcasts a change.
 */
#include "ui/ModulationHandle.h"

#include "engine/ModulatedParameter.h"
#include "engine/ModulationGraphProcessor.h"
#include "engine/ModulationSource.h"
#include "ui/ModulatableControl.h"
#include "ui/ModulationColour.h"

#include <algorithm>

namespace tep
{
namespace
{
// How long the connecting wire must rest on one component before it gets connectionHover().
constexpr int hoverMilliseconds = 500;

// The outermost processor editor above the component (the main editor), or null.
juce::Component* findOutermostEditor (juce::Component& c)
{
    juce::Component* editor = nullptr;
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (dynamic_cast<juce::AudioProcessorEditor*> (p) != nullptr)
            editor = p;
    return editor;
}

// The modulatable control at the point of the parent (the front-most component there or the
// nearest of its ancestors that is one), with that component; nulls when there is none.
std::pair<juce::Component*, ModulatableControl*> controlAt (juce::Component& parent, juce::Point<int> p)
{
    // The walk stops at the parent itself, so the parent is never returned even when it is a
    // modulatable control.
    for (auto* c = parent.getComponentAt (p); c != nullptr && c != &parent; c = c->getParentComponent())
        if (auto* control = dynamic_cast<ModulatableControl*> (c))
            return { c, control };
    return { nullptr, nullptr };
}

void collectControls (juce::Component& c, const ModulatedParameter& parameter, juce::Array<juce::Component*>& found)
{
    for (auto* child : c.getChildren())
    {
        auto* control = dynamic_cast<ModulatableControl*> (child);
        // A control that matches is not searched further. A non-matching or hidden control is
        // searched, so its children can still be found.
        if (control != nullptr && child->isShowing()
            && control->getModulatedParameters().contains (const_cast<ModulatedParameter*> (&parameter)))
            found.add (child);
        else
            collectControls (*child, parameter, found);
    }
}

int priorityOf (juce::Component* c)
{
    // Only called with components that findControls returned, which are all modulatable controls;
    // the reference cast would throw on anything else.
    return dynamic_cast<ModulatableControl&> (*c).getPriority();
}
} // namespace

//==============================================================================
// The wire that follows the pointer during a drag.
class ModulationHandle::ConnectingWire : public ModulationWire
{
public:
    explicit ConnectingWire (ModulationHandle& h) : ModulationWire (h.colour, &h, 0.8f), handle (h) {}

    ModulationHandle& handle;
};

//==============================================================================
ModulationHandle::ModulationHandle (ModulationSource& s) : source (s), colour (modulationColour (s.getId()))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    source.addChangeListener (this);
    // The box belongs to the component the error is reported against.
    showError = [] (juce::Component* associated, const juce::String& title, const juce::String& message) {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {}, associated);
    };
}

ModulationHandle::~ModulationHandle()
{
    source.removeChangeListener (this);
    for (int i = wires.size(); --i >= 0;)
        wires.remove (i);
    // A drag cut short by the handle going connects nothing: only a release drops.
    connectingWire.reset();
    stopHover();
}

ModulationWire* ModulationHandle::getConnectingWire() const noexcept
{
    return connectingWire.get();
}

void ModulationHandle::setShowWires (bool shouldShow)
{
    showWires = shouldShow;
    // While hovered, the hover has already built the wires; mouseExit applies the new flag.
    if (isMouseOver (false))
        return; // the hover shows them already; leaving applies the flag
    if (showWires)
        rebuildWires();
    else
        wires.clear();
}

void ModulationHandle::rebuildWires()
{
    for (int i = wires.size(); --i >= 0;)
        wires.remove (i);

    auto* editor = findOutermostEditor (*this);
    if (editor == nullptr)
        return;

    for (auto* link : source.getLinks())
    {
        auto found = findControls (*editor, *link->parameter);
        if (found.isEmpty())
            continue;
        // Descending priority. The stable sort keeps child order among equal priorities, so the
        // first control found in child order becomes the main destination.
        std::stable_sort (found.begin(), found.end(), [] (auto* a, auto* b) { return priorityOf (a) > priorityOf (b); });

        auto* wire = wires.add (new ModulationWire (colour, this, 0.4f));
        wire->setDestination (found.getFirst());
        wire->addListener (this);
        const auto top = priorityOf (found.getFirst());
        // After sorting, only controls tied with the top priority pass. With priorities 3, 3, 1,
        // the wire goes to the first and branches to the second, and the third gets nothing.
        for (int i = 1; i < found.size(); ++i)
            if (priorityOf (found[i]) >= top)
                wire->addExtraDestination (*found[i]);
    }
}

void ModulationHandle::disconnectAll (ModulationSource& source)
{
    common::disconnectAllModulations (source);
}

juce::Array<juce::Component*> ModulationHandle::findControls (juce::Component& root, const ModulatedParameter& parameter)
{
    juce::Array<juce::Component*> found;
    collectControls (root, parameter, found);
    return found;
}

ModulationHandle* ModulationHandle::findHandle (juce::Component& inside, const ModulationSource& s)
{
    auto* editor = findOutermostEditor (inside);
    if (editor == nullptr)
        return nullptr;

    // Depth first, each child before its own children.
    std::function<ModulationHandle* (juce::Component&)> search = [&] (juce::Component& c) -> ModulationHandle* {
        for (auto* child : c.getChildren())
        {
            if (auto* handle = dynamic_cast<ModulationHandle*> (child); handle != nullptr && &handle->source == &s)
                return handle;
            if (auto* handle = search (*child))
                return handle;
        }
        return nullptr;
    };
    return search (*editor);
}

void ModulationHandle::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (colour.withMultipliedAlpha (0.3f));
    g.fillEllipse (bounds);
    g.setColour (colour.withMultipliedAlpha (0.7f));
    // The inset is capped at half the size, so a tiny handle never gets a negative inner ellipse.
    g.fillEllipse (bounds.reduced (std::min (2.0f, bounds.getWidth() / 2.0f), std::min (2.0f, bounds.getHeight() / 2.0f)));

    // A lighter dot marks a source with at least one connection. Each channel keeps 5/9 of its
    // distance to white, so 0 becomes 113. The dot is 0.3 h wide, centred horizontally, and its
    // top is at 0.35 h, which centres it vertically.
    if (! source.getLinks().empty())
    {
        const auto lighten = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) * 0.5555556f); };
        const auto light = juce::Colour (lighten (colour.getRed()), lighten (colour.getGreen()), lighten (colour.getBlue()), colour.getAlpha());
        const auto h = bounds.getHeight();
        const auto d = 0.3f * h;
        g.setColour (light.withMultipliedAlpha (0.7f));
        g.fillEllipse ((bounds.getWidth() - d) / 2.0f, 0.35f * h, d, d);
    }
}

void ModulationHandle::mouseEnter (const juce::MouseEvent&)
{
    setTooltip ("*" + source.getDisplayName()
                + "*    |[drag to connect, Ctrl-drag to connect with 0% range, dbl-click to disconnect]|");
    // With permanent display on, the wires already exist and are left alone.
    if (! showWires)
        rebuildWires();
}

void ModulationHandle::mouseExit (const juce::MouseEvent&)
{
    if (! showWires)
        wires.clear();
}

void ModulationHandle::mouseDown (const juce::MouseEvent& e)
{
    // A popup-menu click starts no drag.
    if (e.mods.isPopupMenu())
        return;
    connectingWire.reset();
    // Any previous connecting wire is deleted before the new one is made.
    connectingWire = std::make_unique<ConnectingWire> (*this);
}

void ModulationHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (connectingWire == nullptr)
        return;
    auto* parent = connectingWire->getWireParent();
    if (parent == nullptr)
        return;

    // The end point is worked out in the wire parent's coordinates, since controlAt and setEnd
    // both use them.
    const auto p = e.getEventRelativeTo (parent).position;
    const auto [component, control] = controlAt (*parent, p.roundToInt());
    // Over a control with parameters, the end snaps to its anchor and shows the first parameter's
    // reader count. Anywhere else the end follows the pointer and the count is -1.
    if (control != nullptr && ! control->getModulatedParameters().isEmpty())
    {
        connectingWire->setCount (control->getModulatedParameters().getFirst()->getNumActiveReaders());
        connectingWire->setEnd (ModulationWire::endPointOn (*component, *parent));
    }
    else
    {
        connectingWire->setCount (-1);
        connectingWire->setEnd (p);
    }
    connectingWire->repaint();

    // The timer restarts only when the component under the end changes. Moving within one
    // component keeps the countdown running, and moving off all components cancels it.
    if (component != hoverTarget.getComponent())
    {
        if (component != nullptr)
            startTimer (hoverMilliseconds);
        else
            stopTimer();
    }
    hoverTarget = component;
}

void ModulationHandle::mouseUp (const juce::MouseEvent& e)
{
    if (connectingWire == nullptr)
        return;
    // The hover call belongs to the drag: none after the drop.
    stopHover();
    // isCommandDown is Ctrl on Windows and Linux, which is the key the tooltip names.
    drop (e.mods.isCommandDown());
    connectingWire.reset();
}

void ModulationHandle::mouseDoubleClick (const juce::MouseEvent&)
{
    // The display wires are deleted before the connections are removed.
    wires.clear();
    disconnectAll (source);
}

void ModulationHandle::drop (bool zeroRange)
{
    auto* parent = connectingWire->getWireParent();
    if (parent == nullptr)
        return;
    // The drop target is found from the wire's last end, which is the control's anchor when it
    // snapped.
    const auto [component, control] = controlAt (*parent, connectingWire->getEnd().roundToInt());
    if (control == nullptr)
        return;

    const auto parameters = control->getModulatedParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto& parameter = *parameters[i];
        // Only the first parameter is connected with the flag set. On the first refusal, the error
        // is shown and the remaining parameters are not tried.
        if (! connectModulation (parameter.connections, source, parameter, i == 0, zeroRange))
        {
            if (showError)
                showError (parent, "Error", "This connection would create a loop.");
            return;
        }
    }
    // The control is told only when it had parameters and every connection was made.
    if (! parameters.isEmpty())
        control->notifyConnected (source);
}

void ModulationHandle::stopHover()
{
    stopTimer();
    hoverTarget = nullptr;
}

// Wires are rebuilt only while they are shown, either by hover or by permanent display. The
// repaint updates the connected-dot.
void ModulationHandle::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (isMouseOver (true) || showWires)
        rebuildWires();
    repaint();
}

void ModulationHandle::timerCallback()
{
    // The timer is stopped first, so each hover is reported once.
    stopTimer();
    if (auto* control = dynamic_cast<ModulatableControl*> (hoverTarget.getComponent()))
        control->connectionHover();
}

void ModulationHandle::wireOrphaned (ModulationWire& wire)
{
    // OwnedArray::removeObject also deletes the wire.
    wires.removeObject (&wire);
}

} // namespace tep
