#pragma once

#include "model/MappableParameter.h"
#include "model/OrderedListenerList.h"
#include "ui/Wire.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep::common
{

class MappingHandle;

// The wire drawn from a mapping handle over the editor; its end snaps to the anchor of the
// mappable control under it.
class MappingWire : public Wire
{
public:
    MappingWire (MappingHandle& handle, juce::Component& editor, float opacity);

    // The point is in the handle's coordinates.
    void setEnd (juce::Point<float> pointInHandle);

private:
    MappingHandle& handle;
    juce::Component& editor;
};

// The round grip of a row of the mappings window (bound to the row's parameter) or of its
// add-mapping row (bound to none). Hovering shows a faint wire to the parameter's control in the
// editor; dragging draws a wire to any control and, released over a control of another parameter,
// tells the listeners which. A dot shows while the parameter has a MIDI mapping. Message thread
// only.
class MappingHandle : public juce::Component,
                      public MappableParameter::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mappingDragStarted() {}
        virtual void mappingDragEnded() {}
        virtual void parameterDropped (MappableParameter&) {}
    };

    // Controls are looked for, and wires drawn, inside the editor, which must outlive the handle.
    MappingHandle (juce::Component& editor, MappableParameter* parameter);
    ~MappingHandle() override;

    // Called in the order added; a listener may leave during a call.
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    MappableParameter* getParameter() const noexcept { return parameter; }
    juce::Component& getEditor() const noexcept { return editor; }
    MappingWire* getWire() const noexcept { return wire.get(); }
    juce::Colour getHandleColour() const { return findColour (juce::Slider::trackColourId); }

    // The first showing mappable control of the parameter below the root, depth first, or null.
    static juce::Component* findControl (juce::Component& root, const MappableParameter& parameter);
    // The mappable control (with a parameter) at the point of the editor, or null.
    static juce::Component* controlAt (juce::Component& editor, juce::Point<int> pointInEditor);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void parameterChanged() override { repaint(); }

private:
    juce::Component& editor;
    MappableParameter* parameter;
    OrderedListenerList<Listener> listeners;
    std::unique_ptr<MappingWire> wire;
};

} // namespace tep::common
