#pragma once

#include "model/Notifier.h"
#include "ui/Button.h"
#include "ui/GraphicalListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

class Cursor;
class Document;

// The small switch that rides beside a cursor's thumb. It edits one per-voice switch parameter
// of the unit (a click toggles it, with its undo step), but its icon shows a state flag that the
// unit's processor keeps, so that it tells what is really in force while the parameter holds
// what the user asked for. The flag is read on the message thread only, once at construction and
// whenever the processor's notifier was raised, at most every 100 ms. The grouping of clicks over
// the selected cursors belongs to whoever holds the button; the button only carries the Alt state
// of the press to its listeners.
class SatelliteButton : public Button,
                        public Notifier::GraphicalListener
{
public:
    // Filled by the unit editor per cursor and copied by the cursor. Everything referred to
    // belongs to the unit and must outlive every button built from the description.
    struct Description
    {
        Document& document;
        // A float parameter of the document used as a switch.
        const juce::Identifier& parameterId;
        // Kept by the unit's processor; only its lowest bit is read.
        const bool* state;
        // Raised by the processor when the state may have changed.
        Notifier* notifier;
        // Both required.
        const juce::Drawable* offIcon;
        const juce::Drawable* onIcon;
    };

    // The description is kept by reference (the cursor's copy) and must outlive the button. The
    // button is not added to any parent.
    SatelliteButton (const Description& description, Cursor& cursor, int priority);
    ~SatelliteButton() override;

    // Shows the processor's state: both images become the on or the off icon.
    virtual void updateIcon();

    // Reads whether the processor's state is set now.
    bool isStateSet() const noexcept;

    void notifierCallback() override { updateIcon(); }
    int getPriority() const override { return priority; }

    Cursor& getCursor() const noexcept { return cursor; }
    const Description& getDescription() const noexcept { return description; }

private:
    const int priority;
    const Description& description;
    Cursor& cursor;
};

} // namespace tep
