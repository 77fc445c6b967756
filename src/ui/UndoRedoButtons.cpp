/*
 * Builds undo and redo buttons over a shared juce::UndoManager: their clicks call undo or redo on
 * it, and its change messages reach changeListenerCallback, which sets each button's enabled state
 * and tooltip from the manager's state and descriptions.
 */
#include "ui/UndoRedoButtons.h"

#include "resources/Resources.h"

namespace tep
{
namespace
{
constexpr Button::Settings settings { false, false, 0.0f, 7, 0.0f, 0.05f, 0.07f, 0 };
} // namespace

UndoRedoButtons::UndoRedoButtons (juce::UndoManager& undoManagerToUse)
    : undoManager (undoManagerToUse),
      undo ("Undo", settings, &Resources::undoIcon(), nullptr, false, nullptr, nullptr, {}, nullptr),
      redo ("Redo", settings, &Resources::redoIcon(), nullptr, false, nullptr, nullptr, {}, nullptr)
{
    undo.onClick = [this] { undoManager.undo(); };
    redo.onClick = [this] { undoManager.redo(); };

    undoManager.addChangeListener (this);
    // Asks for a change message so that changeListenerCallback runs once even before any
    // transaction, setting the first enabled states.
    undoManager.sendChangeMessage();

    addAndMakeVisible (undo);
    addAndMakeVisible (redo);
}

UndoRedoButtons::~UndoRedoButtons()
{
    undoManager.removeChangeListener (this);
}

void UndoRedoButtons::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    undo.setBounds (0, 0, w / 2, h);
    // Redo takes the odd pixel: a width of 101 gives undo 50 and redo 51.
    redo.setBounds (w / 2, 0, w - w / 2, h);
}

void UndoRedoButtons::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &undoManager)
        return;

    undo.setEnabled (undoManager.canUndo());
    redo.setEnabled (undoManager.canRedo());
    // The key sits between "|" markers, so the tooltip markup shows "[Ctrl+Z]" in the hint colour:
    // the first "|" precedes "[" and opens, and the last follows "]" at the end and closes.
    undo.setTooltip ("Undo " + undoManager.getUndoDescription() + "    |[Ctrl+Z]|");
    redo.setTooltip ("Redo " + undoManager.getRedoDescription() + "    |[Shift+Ctrl+Z]|");
}

} // namespace tep
