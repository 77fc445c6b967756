#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::test
{

// Puts a component in a window of its own on the (virtual) display and moves the mouse over it
// through that window, as the system would: enter and exit calls, hover states, isMouseOver (which
// asks the display where the pointer is) and the modifier keys follow. The mouse leaves and the
// window goes when the object does.
class DesktopMouse
{
public:
    explicit DesktopMouse (juce::Component& componentToDrive) : component (componentToDrive)
    {
        component.setTopLeftPosition (origin);
        component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        component.setVisible (true);
    }

    ~DesktopMouse()
    {
        setModifiers ({});
        moveAway();
        component.removeFromDesktop();
    }

    // A point in the component's own coordinates.
    void moveTo (juce::Point<int> position) { send (position, juce::ModifierKeys::currentModifiers); }

    // To a corner of the display far from the window.
    void moveAway() { moveTo (juce::Point<int> (1, 1) - origin); }

    void click (juce::Point<int> position)
    {
        moveTo (position);
        send (position, juce::ModifierKeys::currentModifiers.withFlags (juce::ModifierKeys::leftButtonModifier));
        send (position, juce::ModifierKeys::currentModifiers.withoutMouseButtons());
    }

    void turnWheel (juce::Point<int> position, float deltaY)
    {
        moveTo (position);
        juce::MouseWheelDetails wheel;
        wheel.deltaX = 0.0f;
        wheel.deltaY = deltaY;
        wheel.isReversed = false;
        wheel.isSmooth = false;
        wheel.isInertial = false;
        getPeer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), now(), wheel);
    }

    // Presses or releases modifier keys without moving the mouse.
    void setModifiers (juce::ModifierKeys modifiers)
    {
        juce::ModifierKeys::currentModifiers = modifiers;
        getPeer().handleModifierKeysChange();
    }

private:
    juce::ComponentPeer& getPeer() { return *component.getPeer(); }

    static juce::int64 now() { return juce::Time::currentTimeMillis(); }

    void send (juce::Point<int> position, juce::ModifierKeys modifiers)
    {
        juce::Desktop::setMousePosition (position + origin);
        juce::ModifierKeys::currentModifiers = modifiers;
        getPeer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), modifiers,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    now());
    }

    static constexpr juce::Point<int> origin { 200, 150 };
    juce::Component& component;
};

} // namespace tep::test
