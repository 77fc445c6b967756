#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

// A key listener for module editors that react to keys (the space bar and the like). Keys reach
// its own two operations only while the application is running as the program (the application
// object sets the flag); otherwise, as in tests and tools, the listener answers false.
class AppKeyListener : public juce::KeyListener
{
public:
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) final;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) final;

    virtual bool appKeyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) = 0;
    virtual bool appKeyStateChanged (bool isKeyDown, juce::Component* originatingComponent) = 0;

    // Message thread.
    static void setApplicationRunning (bool isRunning) noexcept;
    static bool isApplicationRunning() noexcept;
};

} // namespace tep
