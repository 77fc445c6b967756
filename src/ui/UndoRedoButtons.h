#pragma once

#include "ui/Button.h"

namespace tep
{

// "Undo" and "Redo" side by side, driving an undo manager. Each is enabled exactly when there is
// something to undo or redo, and its tooltip names the transaction it would revert or repeat,
// with its key. The first update arrives with the undo manager's next change message (asked for
// at construction); until then each tooltip is the button's name. The undo manager must outlive
// the buttons. Message thread only.
class UndoRedoButtons : public juce::Component,
                        public juce::ChangeListener
{
public:
    explicit UndoRedoButtons (juce::UndoManager& undoManager);
    ~UndoRedoButtons() override;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    Button& getUndoButton() noexcept { return undo; }
    Button& getRedoButton() noexcept { return redo; }

private:
    juce::UndoManager& undoManager;
    Button undo;
    Button redo;
};

} // namespace tep
