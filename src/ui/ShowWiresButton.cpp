/*
 * Connects the hub button to the command manager and the wire view manager. A click triggers the
 * command, and hovering asks the manager for a preview. The manager's change callback sets the
 * tick only for changes that aren't previews, so hovering never moves it.
 */
#include "ui/ShowWiresButton.h"

#include "resources/Resources.h"

namespace tep::common
{

ShowWiresButton::ShowWiresButton (juce::ApplicationCommandManager& commandManager, WireViewManager& manager)
    : Button ("Show all connected modulation wires    |[W toggle]|", actionSettings, &Resources::hubIcon(), nullptr,
              false, nullptr, nullptr, {}, nullptr),
      wireViewManager (&manager)
{
    setCommandToTrigger (&commandManager, commandId, false);
    wireViewManager->addListener (this);
}

ShowWiresButton::~ShowWiresButton()
{
    // Unregisters here so that the manager, which outlives the button, can't call back into a
    // destroyed one.
    wireViewManager->removeListener (this);
}

void ShowWiresButton::mouseEnter (const juce::MouseEvent&)
{
    wireViewManager->previewShowWires (true);
}

void ShowWiresButton::mouseExit (const juce::MouseEvent&)
{
    wireViewManager->previewShowWires (false);
}

void ShowWiresButton::showWiresChanged (bool show, bool preview)
{
    if (! preview)
        setToggleState (show, juce::dontSendNotification);
}

} // namespace tep::common
