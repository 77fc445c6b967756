#pragma once

#include "ui/ModulationWire.h"

#include <functional>
#include <memory>

namespace tep
{

class ModulatableControl;
class ModulatedParameter;
class ModulationSource;

// The small coloured disc of a modulation source in the modulation column. Dragging from it onto a
// modulatable control connects the source to the control's parameters (Ctrl at the release: with
// a range of 0); a double-click disconnects the source from everything; hovering it (or switching
// on the display of all wires) draws a wire to every control the source drives. It lies inside the
// main editor, below its ModuleAreaSeparator. Message thread only.
class ModulationHandle : public juce::Component,
                         public juce::SettableTooltipClient,
                         private juce::ChangeListener,
                         private juce::Timer,
                         private ModulationWire::Listener
{
public:
    // The source must outlive the handle.
    explicit ModulationHandle (ModulationSource& source);
    ~ModulationHandle() override;

    ModulationSource& getSource() const noexcept { return source; }
    juce::Colour getColour() const noexcept { return colour; }

    // Shows the wires for good (true) or only while the pointer is over the handle (false).
    void setShowWires (bool shouldShow);
    bool getShowWires() const noexcept { return showWires; }

    // Deletes the wires and makes one per connection of the source that has a control in view:
    // to the controls of the highest priority, a branch for each beyond the first.
    void rebuildWires();
    const juce::OwnedArray<ModulationWire>& getWires() const noexcept { return wires; }

    // The wire of the drag in progress, or null.
    ModulationWire* getConnectingWire() const noexcept;

    // Removes every connection of the source as one undo transaction.
    static void disconnectAll (ModulationSource& source);

    // The showing controls of the parameter under the component, depth first in child order, a
    // found control's children not searched.
    static juce::Array<juce::Component*> findControls (juce::Component& root, const ModulatedParameter& parameter);

    // The source's handle in the outermost processor editor above the component, or null.
    static ModulationHandle* findHandle (juce::Component& inside, const ModulationSource& source);

    // How a refused connection is told: by default an asynchronous warning box. Tests replace it.
    std::function<void (juce::Component* associated, const juce::String& title, const juce::String& message)> showError;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    class ConnectingWire;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void wireOrphaned (ModulationWire& wire) override;

    // Connects the source to the control under the connecting wire's end.
    void drop (bool zeroRange);
    void stopHover();

    ModulationSource& source;
    const juce::Colour colour;
    std::unique_ptr<ConnectingWire> connectingWire;
    juce::OwnedArray<ModulationWire> wires;
    // Held safely: the control may go while its hover call is pending.
    juce::Component::SafePointer<juce::Component> hoverTarget;
    bool showWires = false;
};

} // namespace tep
