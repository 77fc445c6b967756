#pragma once

#include <juce_core/juce_core.h>

namespace tep::common
{

// Whether the modulation wires of every connected source are shown: for good while the flag is
// set, and as a preview while the user hovers the show-wires button. Not stored: every run starts
// with the wires hidden. Message thread only.
class WireViewManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // preview: a hover preview, not a change of the flag.
        virtual void showWiresChanged (bool show, bool preview) = 0;
    };

    // Sets the flag and tells every listener, also when it did not change, so that a listener
    // that went its own way is brought back in line.
    void setShowWires (bool show);
    // Tells every listener of a preview, unless the wires are shown anyway.
    void previewShowWires (bool show);

    bool getShowWires() const noexcept { return showAll; }

    // A listener already present is not added twice.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    bool showAll = false;
    juce::ListenerList<Listener> listeners;
};

} // namespace tep::common
