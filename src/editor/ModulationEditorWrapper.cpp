/*
 * Builds, lays out and updates the header of one modulation source's panel, keeping it in step
 * with the source's document. The name label is bound to the document's "name" value: a user edit
 * goes through rename, which opens an undo transaction before writing the value, and valueChanged
 * copies outside changes back to the label. The document's locked value triggers a relayout so
 * that the padlock appears or goes. A right-click on the name reaches showMenu with the lock menu
 * through MenuMouseListener, and the destructor removes every listener the constructor registered.
 */
#include "editor/ModulationEditorWrapper.h"

#include "engine/ModulationSource.h"
#include "resources/Resources.h"
#include "ui/LookAndFeel.h"

#include <algorithm>

namespace tep::common
{
namespace
{

// Key of the document value that holds the source's name; nameValue is bound to it.
const juce::String nameId { "name" };

} // namespace

ModulationEditorWrapper::ModulationEditorWrapper (ModulationSource& sourceToShow, WireViewManager& wires)
    : ModuleEditorWrapper (sourceToShow),
      source (sourceToShow),
      wireViewManager (&wires),
      closeButton ("Disconnect and close", Button::actionSettings, &Resources::crossIcon(), nullptr, false, nullptr,
                   nullptr, {}, nullptr),
      lockButton ("Modulation is locked: it is not affected by global randomization.    |[click unlock]|",
                  Button::actionSettings, &Resources::padlockIcon(), nullptr, false, nullptr, nullptr, {}, nullptr),
      handle (sourceToShow),
      nameValue (sourceToShow.getDocument().getValueById (nameId)),
      sizeFactor (sourceToShow.getDescription().editorAspectRatio)
{
    lockButton.setMargin (2);
    for (auto* c : std::initializer_list<juce::Component*> { &closeButton, &lockButton, &nameLabel, &handle })
        addAndMakeVisible (c);

    nameLabel.setEditable (true, false, false);
    nameLabel.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    nameLabel.setTooltip ("Click to edit name; drag to move");
    nameLabel.setBorderSize ({ 0, 0, 0, 0 });
    nameLabel.setMinimumHorizontalScale (1.0f);
    nameLabel.onTextChange = [this] { rename(); };
    nameLabel.addListener (this);
    // With nested events on, the menu listener also hears clicks on the label's in-place text
    // editor, which is why mouseDown checks isBeingEdited.
    nameLabel.addMouseListener (&menuMouseListener, true);

    // The panel only reports the click; removing the source, and with it the panel, is left to the
    // listeners.
    closeButton.onClick = [this] { listeners.call ([this] (Listener& l) { l.closeRequested (this); }); };
    lockButton.onClick = [this] { source.getDocument().toggleLocked (source.getName()); };

    showMenu = [] (juce::PopupMenu menu) { menu.showMenuAsync (juce::PopupMenu::Options()); };

    // Sets the starting wire state; later changes arrive through showWiresChanged.
    handle.setShowWires (wireViewManager->getShowWires());
    nameValue.addListener (this);
    // dontSendNotification keeps this from firing onTextChange, so no rename and no undo
    // transaction result from showing the stored name.
    nameLabel.setText (nameValue.toString(), juce::dontSendNotification);

    wireViewManager->addListener (this);
    source.getDocument().getLockedValue().addListener (this);
}

ModulationEditorWrapper::~ModulationEditorWrapper()
{
    wireViewManager->removeListener (this);
    source.getDocument().getLockedValue().removeListener (this);
    nameValue.removeListener (this);
    nameLabel.removeMouseListener (&menuMouseListener);
    nameLabel.removeListener (this);
    listeners.clear();
}

bool ModulationEditorWrapper::isLocked()
{
    return static_cast<bool> (source.getDocument().getLockedValue().getValue());
}

// The base may resize or move the panel while rebuilding, so the bounds from before are put back;
// a panel never placed (empty bounds) keeps what the base set.
void ModulationEditorWrapper::processorChanged (ModuleProcessor* newProcessor)
{
    const auto bounds = getBounds();
    ModuleEditorWrapper::processorChanged (newProcessor);
    if (! bounds.isEmpty())
        setBounds (bounds);
    resized();
}

void ModulationEditorWrapper::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
}

// With width 200 and height 100: hh 21, top 5, rh 16, iw 190; close at x 5 (16 wide), handle at
// 179, padlock at 158 when locked, name from 26 to 153 (127 wide). Every width is clamped at zero
// for tiny panels. The final setSize changes only the width, which reruns this layout once with
// the new width.
void ModulationEditorWrapper::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto hh = std::min (h, headerHeight);
    const auto top = std::min (std::max (hh, 0), margin);
    const auto rh = std::max (hh, 0) - top;
    const auto iw = std::max (w - 2 * margin, 0);

    const auto closeWidth = std::min (iw, rh);
    closeButton.setBounds (margin, top, closeWidth, rh);

    auto rest = std::max (iw - closeWidth - margin, 0);
    const auto handleWidth = std::min (rest, rh);
    const auto handleX = iw + margin - handleWidth;
    handle.setBounds (handleX, top, handleWidth, rh);
    rest = std::max (rest - handleWidth - margin, 0);

    auto nameEnd = handleX - margin;
    if (isLocked())
    {
        const auto lockWidth = std::min (rest, rh);
        lockButton.setBounds (handleX - margin - lockWidth, top, lockWidth, rh);
        nameEnd = lockButton.getX() - margin;
    }
    else
    {
        // Zero bounds hide the padlock while unlocked, and the name then runs up to the handle.
        lockButton.setBounds (0, 0, 0, 0);
    }

    const auto nameX = margin + closeWidth + margin;
    nameLabel.setBounds (nameX, top, std::max (nameEnd - nameX, 0), rh);

    getContainer().setBounds (0, hh, w, h - hh);
    if (auto* editor = getEditor())
        editor->setBounds (0, 0, getContainer().getWidth(), getContainer().getHeight());
    getUnsupportedLabel().setBounds (getLocalBounds());

    setSize (juce::roundToInt (sizeFactor * (float) h), h);
}

// The label already holds the new text, but nameValue still holds the old one until the last line.
// Without an undo manager the value changes with no new transaction.
void ModulationEditorWrapper::rename()
{
    const auto transaction = juce::translate ("rename %1 to %2")
                                 .replace ("%1", source.getDisplayName())
                                 .replace ("%2", nameLabel.getText());
    if (auto* undoManager = source.getDocument().undoManager)
        undoManager->beginNewTransaction (transaction);
    nameValue = nameLabel.getText();
}

// Strips the in-place editor's border, indents and outlines so the text stays where the label drew
// it.
void ModulationEditorWrapper::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editor.setBorder ({ 0, 0, 0, 0 });
    editor.setIndents (0, 1);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
}

void ModulationEditorWrapper::valueChanged (juce::Value& value)
{
    // Compares the underlying source, since the Value passed in may be a different object sharing
    // the name's data.
    if (value.refersToSameSourceAs (nameValue))
        nameLabel.setText (nameValue.toString(), juce::dontSendNotification);
    else
        resized(); // the lock: the padlock shows or goes
}

void ModulationEditorWrapper::showWiresChanged (bool show, bool)
{
    handle.setShowWires (show);
}

// The menu is shown asynchronously, so the item's action checks through a SafePointer that the
// panel still exists; choosing the ticked "Locked" item toggles the lock off.
juce::PopupMenu ModulationEditorWrapper::createLockMenu()
{
    const auto locked = isLocked();
    juce::PopupMenu menu;
    menu.addItem (locked ? "Locked" : "Lock", true, locked,
                  [safe = juce::Component::SafePointer<ModulationEditorWrapper> (this)] {
                      if (safe != nullptr)
                          safe->source.getDocument().toggleLocked (safe->source.getName());
                  });
    return menu;
}

void ModulationEditorWrapper::MenuMouseListener::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu() || event.mouseWasDraggedSinceMouseDown() || panel->nameLabel.isBeingEdited())
        return;
    panel->showMenu (panel->createLockMenu());
}

} // namespace tep::common
