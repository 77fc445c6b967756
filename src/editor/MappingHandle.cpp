/*
 * Implements a grip for linking mappings to controls, and the wire drawn from it over an editor.
 * MappingWire converts each end point from the handle's coordinates into the editor's and snaps it
 * to the anchor of a mappable control under it. Hovering builds a faint wire (opacity 0.4) toward
 * the first showing control of the handle's parameter. A press replaces it with a stronger wire
 * (0.8) that follows the drag. Release removes the wire, sends the drag's end and then reports a
 * drop on a control of a different parameter. The handle also listens to its parameter so that the
 * mapping dot repaints.
 */
#include "editor/MappingHandle.h"

#include "model/MidiControl.h"
#include "ui/ModulatableControl.h"

namespace tep::common
{

MappingWire::MappingWire (MappingHandle& h, juce::Component& e, float opacity)
    : Wire (h.getHandleColour(), &h, &e, opacity), handle (h), editor (e)
{
    // The wire starts at the handle's centre, so it has no length until it is moved.
    setEnd (handle.getLocalBounds().getCentre().toFloat());
}

void MappingWire::setEnd (juce::Point<float> pointInHandle)
{
    auto point = editor.getLocalPoint (&handle, pointInHandle);

    // Over a mappable control with a parameter the end jumps to that control's anchor instead of
    // following the mouse.
    if (auto* control = MappingHandle::controlAt (editor, point.roundToInt()))
        point = editor.getLocalPoint (control, dynamic_cast<MappableControl&> (*control).getAnchorPoint()).toFloat();

    Wire::setEnd (point);
    repaint();
}

//==============================================================================
MappingHandle::MappingHandle (juce::Component& editorToUse, MappableParameter* parameterToMap)
    : editor (editorToUse), parameter (parameterToMap)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    // A handle without a parameter (the add-mapping row) registers no listener.
    if (parameter != nullptr)
        parameter->addListener (this);
}

MappingHandle::~MappingHandle()
{
    if (parameter != nullptr)
        parameter->removeListener (this);

    wire.reset();
}

juce::Component* MappingHandle::findControl (juce::Component& root, const MappableParameter& parameter)
{
    // Depth first: a matching control is returned before its children are searched, and a control
    // that is not showing is skipped while its children are still searched.
    for (auto* child : root.getChildren())
    {
        auto* control = dynamic_cast<MappableControl*> (child);
        if (control != nullptr && control->getParameter() == &parameter && child->isShowing())
            return child;

        if (auto* found = findControl (*child, parameter))
            return found;
    }

    return nullptr;
}

juce::Component* MappingHandle::controlAt (juce::Component& editor, juce::Point<int> pointInEditor)
{
    // The part of a control under the mouse (a slider's thumb, say) counts as the control.
    for (auto* c = editor.getComponentAt (pointInEditor); c != nullptr && c != &editor; c = c->getParentComponent())
        if (auto* control = dynamic_cast<MappableControl*> (c))
            return control->getParameter() != nullptr ? c : nullptr;

    return nullptr;
}

void MappingHandle::paint (juce::Graphics& g)
{
    // d is the side of the largest centred square; a 15×13 handle gives d = 13, the outer disc at
    // (1, 0, 13, 13) and the inner one at (3, 2, 9, 9).
    const auto d = juce::jmin (getWidth(), getHeight());
    const auto x = (getWidth() - d) / 2;
    const auto y = (getHeight() - d) / 2;
    const auto k = getHandleColour();

    g.setColour (k.withMultipliedAlpha (0.3f));
    g.fillEllipse (juce::Rectangle<int> (x, y, d, d).toFloat());
    g.setColour (k.withMultipliedAlpha (0.7f));
    g.fillEllipse (juce::Rectangle<int> (x + 2, y + 2, juce::jmax (d - 4, 0), juce::jmax (d - 4, 0)).toFloat());

    // A MIDI mapping or an automation target adds a bright dot 30% of d wide, centred because 0.35
    // + 0.15 = 0.5.
    if (parameter != nullptr && (parameter->getMidiControl() != nullptr || parameter->getAutomationTarget() != nullptr))
    {
        const auto fd = (float) d;
        g.setColour (k.brighter (0.8f));
        g.fillEllipse ((float) x + 0.35f * fd, (float) y + 0.35f * fd, 0.3f * fd, 0.3f * fd);
    }
}

void MappingHandle::mouseEnter (const juce::MouseEvent&)
{
    if (parameter == nullptr)
        return;

    auto* control = findControl (editor, *parameter);
    // With no showing control for the parameter, hovering draws no wire.
    if (control == nullptr)
        return;

    wire = std::make_unique<MappingWire> (*this, editor, 0.4f);
    // The anchor is converted from the control's coordinates into the handle's, as setEnd expects.
    wire->setEnd (getLocalPoint (control, dynamic_cast<MappableControl&> (*control).getAnchorPoint()).toFloat());
}

void MappingHandle::mouseExit (const juce::MouseEvent&)
{
    wire.reset();
}

void MappingHandle::mouseDown (const juce::MouseEvent&)
{
    // The press replaces any hover wire with a more opaque one.
    wire = std::make_unique<MappingWire> (*this, editor, 0.8f);
    listeners.call ([] (Listener& l) { l.mappingDragStarted(); });
}

void MappingHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (wire != nullptr)
        wire->setEnd (e.position);
}

void MappingHandle::mouseUp (const juce::MouseEvent& e)
{
    // Listeners always get mappingDragEnded before any parameterDropped.
    wire.reset();
    listeners.call ([] (Listener& l) { l.mappingDragEnded(); });

    // The release position is in the handle's coordinates and controlAt expects the editor's.
    auto* control = controlAt (editor, editor.getLocalPoint (this, e.position).roundToInt());
    if (control == nullptr)
        return;

    auto* target = dynamic_cast<MappableControl&> (*control).getParameter();
    // A drop on a control of the handle's own parameter does nothing; a handle with no parameter
    // accepts any target.
    if (target != nullptr && target != parameter)
        listeners.call ([target] (Listener& l) { l.parameterDropped (*target); });
}

} // namespace tep::common
