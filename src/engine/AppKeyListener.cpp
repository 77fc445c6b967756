/*
 * Gates every key event on one file-wide flag shared by all listeners, so no subclass handler runs
 * unless the flag is set.
 */
#include "engine/AppKeyListener.h"

namespace tep
{

namespace
{
bool applicationRunning = false;
} // namespace

bool AppKeyListener::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    // When the flag is false, appKeyPressed is never called and the key goes unhandled.
    return applicationRunning && appKeyPressed (key, originatingComponent);
}

bool AppKeyListener::keyStateChanged (bool isKeyDown, juce::Component* originatingComponent)
{
    return applicationRunning && appKeyStateChanged (isKeyDown, originatingComponent);
}

void AppKeyListener::setApplicationRunning (bool isRunning) noexcept
{
    applicationRunning = isRunning;
}

bool AppKeyListener::isApplicationRunning() noexcept
{
    return applicationRunning;
}

} // namespace tep
