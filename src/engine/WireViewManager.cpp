/*
 * Keeps the show-wires flag and passes every change and every hover preview to the registered
 * listeners; previews are dropped while the flag is set.
 */
#include "engine/WireViewManager.h"

namespace tep::common
{

void WireViewManager::setShowWires (bool show)
{
    showAll = show;
    listeners.call ([show] (Listener& l) { l.showWiresChanged (show, false); });
}

void WireViewManager::previewShowWires (bool show)
{
    if (! showAll)
        listeners.call ([show] (Listener& l) { l.showWiresChanged (show, true); });
}

void WireViewManager::addListener (Listener* listener)
{
    listeners.add (listener); // the framework's list ignores a listener it already holds
}

void WireViewManager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

} // namespace tep::common
