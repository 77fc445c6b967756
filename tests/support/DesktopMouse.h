#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>

namespace tep::test
{

// Moves the display's one pointer. Only a test with a display of its own may (a suite named
// "...WithPointer", tests/CMakeLists.txt): on the display the other tests share, a hover of theirs
// would follow its moves. Fails the test there instead.
inline bool moveDisplayPointer (juce::Point<int> position)
{
    if (const auto* display = std::getenv ("TEP_DISPLAY"); display != nullptr && std::strcmp (display, "shared") == 0)
    {
        ADD_FAILURE() << "this test moves the display's pointer, which the tests beside it share: "
                         "name its suite \"...WithPointer\" to give it a display of its own";
        return false;
    }
    juce::Desktop::setMousePosition (position);
    return true;
}

// Puts a component in a window of its own on the (virtual) display and moves the mouse over it
// through that window, as the system would: enter and exit calls, hover states, isMouseOver (which
// asks the display where the pointer is) and the modifier keys follow. The mouse leaves and the
// window goes when the object does.
class DesktopMouse
{
public:
    explicit DesktopMouse (juce::Component& componentToDrive) : component (componentToDrive)
    {
        // The display's pointer waits far from the window: were it inside, the display's late
        // enter event could end a press made through the window.
        moveDisplayPointer (juce::Point<int> (1, 1));
        component.setTopLeftPosition (origin);
        component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        component.setVisible (true);
    }

    // Drives a window that is on the display already (a main window): it stays where it is, and
    // on the display when the object goes.
    struct WindowOnDisplay
    {
    };
    DesktopMouse (juce::Component& window, WindowOnDisplay)
        : component (window), origin (window.getScreenPosition()), ownsWindow (false)
    {
    }

    ~DesktopMouse()
    {
        setModifiers ({});
        moveAway();
        if (ownsWindow)
            component.removeFromDesktop();
    }

    // The centre of a component inside the driven one, in the driven one's coordinates.
    juce::Point<int> centreOf (juce::Component& inside) const
    {
        return component.getLocalPoint (&inside, inside.getLocalBounds().getCentre());
    }

    // A point in the component's own coordinates.
    void moveTo (juce::Point<int> position)
    {
        moveDisplayPointer (position + origin);
        send (position);
    }

    // To a corner of the display far from the window.
    void moveAway() { moveTo (juce::Point<int> (1, 1) - origin); }

    void click (juce::Point<int> position)
    {
        press (position);
        release();
    }

    // Presses, drags and releases are the window's events alone: the display's pointer stays
    // where it is, since the display's own event for a move of it may arrive much later and would
    // then replay an old position in the middle of a drag.

    // A press with the button at the position, the keyboard modifiers held as they are.
    void press (juce::Point<int> position, int button = juce::ModifierKeys::leftButtonModifier)
    {
        send (position);
        buttons = button;
        send (position);
    }

    // Moves with the pressed buttons held.
    void dragTo (juce::Point<int> position) { send (position); }

    // Releases the buttons where the mouse is. A press after it never counts as a double click.
    void release()
    {
        buttons = 0;
        send (lastPosition);
        clockOffset += 1000;
    }

    void rightClick (juce::Point<int> position)
    {
        press (position, juce::ModifierKeys::rightButtonModifier);
        release();
    }

    void doubleClick (juce::Point<int> position)
    {
        press (position);
        buttons = 0;
        send (position);
        press (position);
        release();
    }

    void turnWheel (juce::Point<int> position, float deltaY, float deltaX = 0.0f)
    {
        send (position);
        juce::MouseWheelDetails wheel;
        wheel.deltaX = deltaX;
        wheel.deltaY = deltaY;
        wheel.isReversed = false;
        wheel.isSmooth = false;
        wheel.isInertial = false;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (keys | buttons);
        getPeer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), now(), wheel);
    }

    // A key typed into the window: it reaches the component that has the keyboard focus. Typing
    // means the window is the focused one: other test processes on the same display may have
    // taken the display's focus meanwhile, which drops the window's focused component until the
    // window has the focus again.
    void pressKey (const juce::KeyPress& key)
    {
        if (! getPeer().isFocused())
            getPeer().handleFocusGain();
        getPeer().handleKeyPress (key);
    }

    // Presses or releases modifier keys without moving the mouse; buttons held stay held.
    void setModifiers (juce::ModifierKeys modifiers)
    {
        keys = modifiers.withoutMouseButtons().getRawFlags();
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (keys | buttons);
        getPeer().handleModifierKeysChange();
    }

private:
    juce::ComponentPeer& getPeer() { return *component.getPeer(); }

    // Event times run ahead of the clock by a second per click, so that clicks in a row stay apart.
    juce::int64 now() const { return juce::Time::currentTimeMillis() + clockOffset; }

    // The keys and buttons are the mouse's own: the framework may reset its record of the buttons
    // from the display's real pointer, which no test presses.
    void send (juce::Point<int> position)
    {
        lastPosition = position;
        const juce::ModifierKeys modifiers (keys | buttons);
        juce::ModifierKeys::currentModifiers = modifiers;
        getPeer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), modifiers,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    now());
    }

    juce::Component& component;
    juce::Point<int> origin { 200, 150 };
    bool ownsWindow = true;
    juce::Point<int> lastPosition;
    juce::int64 clockOffset = 0;
    int keys = 0;
    int buttons = 0;
};

} // namespace tep::test
