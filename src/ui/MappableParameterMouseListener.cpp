/*
 * Opens a parameter menu when a control is right-clicked, and binds the menu's actions to that
 * parameter. addTo stores the control in a SafePointer and registers for events from the control
 * and its children. removeFrom undoes both. mouseUp filters the click and shows the result of
 * createMenu asynchronously, so an item's action runs later and first checks that the control and
 * the parameter still exist.
 */
#include "ui/MappableParameterMouseListener.h"

#include "model/MidiControl.h"

namespace tep
{

MappableParameter::MouseListener::MouseListener (MappableParameter* parameterToUse, MenuBuilder builder)
    : parameter (parameterToUse), menuBuilder (std::move (builder))
{
}

MappableParameter::MouseListener::~MouseListener() = default;

void MappableParameter::MouseListener::addTo (juce::Component& controlToUse)
{
    // Kept as a SafePointer: a menu built now holds a copy that turns null once the control is
    // deleted.
    control = &controlToUse;
    controlToUse.addMouseListener (this, true);
}

void MappableParameter::MouseListener::removeFrom (juce::Component& controlToUse)
{
    controlToUse.removeMouseListener (this);
    control = nullptr;
}

void MappableParameter::MouseListener::mouseUp (const juce::MouseEvent& e)
{
    // A right-click only: Ctrl stays free for the controls' own uses.
    if (! e.mods.isPopupMenu() || e.mouseWasDraggedSinceMouseDown() || parameter == nullptr)
        return;

    createMenu().showMenuAsync (juce::PopupMenu::Options());
}

juce::PopupMenu MappableParameter::MouseListener::createMenu() const
{
    juce::PopupMenu menu;
    if (parameter == nullptr)
        return menu;

    if (menuBuilder != nullptr)
    {
        // The builder's menu becomes the top of this one, and the separator sets its items apart
        // from the parameter items below.
        menu = menuBuilder();
        menu.addSeparator();
    }

    // The menu outlives this call: its actions hold the control and the parameter weakly.
    const juce::WeakReference<MappableParameter> weakParameter (parameter);
    // A copy, not a reference to the member, so it stays usable after this listener is destroyed.
    const auto owner = control;
    // Returns the parameter only while both the control and the parameter exist. If the control
    // has been deleted, every item's action does nothing.
    const auto alive = [weakParameter, owner]() -> MappableParameter* {
        return owner != nullptr ? weakParameter.get() : nullptr;
    };

    // The label and tick show the lock state at build time. The action re-reads the state when
    // chosen, so it toggles whatever state holds then.
    const auto locked = (bool) parameter->getLockedValue().getValue();
    menu.addItem (locked ? "Locked" : "Lock", true, locked, [alive] {
        if (auto* p = alive())
            p->setLocked (! (bool) p->getLockedValue().getValue());
    });

    // Exactly one MIDI item appears: one that removes the current mapping, or one that starts
    // learning.
    if (auto* midi = parameter->getMidiControl())
    {
        menu.addItem (juce::translate ("Mapped to %1").replace ("%1", midi->getDescription()), true, true, [alive] {
            if (auto* p = alive())
                p->removeMidiMapping (true);
        });
    }
    else
    {
        menu.addItem ("Learn MIDI", true, false, [alive] {
            if (auto* p = alive())
                p->learnMidi();
        });
    }

    return menu;
}

} // namespace tep
