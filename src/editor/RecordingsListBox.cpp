/*
 * Shows the recorder's recordings as a list, newest first, using a list box that is its own model
 * over a reference to the recorder's array, so rows always index that array directly. Each row is
 * a RecordingComponent built from one entry. A running row polls the recorder every 500 ms for its
 * duration. A finished row can be dragged out, revealed or renamed from a right-click menu,
 * renamed from its label, and moved to the Trash after a confirmation. Renaming and trashing write
 * back into the recorder's array, and trashing then calls sendRecordingsChanged, which rebuilds
 * the rows.
 */
#include "editor/RecordingsListBox.h"

#include "editor/RecordEditor.h"
#include "files/Trash.h"
#include "model/Formatters.h"
#include "ui/LookAndFeel.h"
#include "ui/RecordIcons.h"

namespace tep::common
{

namespace
{

// A name the user typed must stay a plain name in the recording's folder.
bool isAcceptableName (const juce::String& name)
{
    // For example, "take 2" passes, while "", "a/b", ".hidden" and ".." are all rejected.
    return name.isNotEmpty() && ! name.containsChar ('/') && ! name.containsChar (0) && ! name.startsWithChar ('.');
}

} // namespace

//==============================================================================
RecordingsListBox::RecordingsListBox (RecordEditor& editorToUse, juce::Array<RecordProcessor::Recording>& recordingsToUse,
                                      std::unique_ptr<juce::Component> header)
    : juce::ListBox ({}, nullptr), editor (editorToUse), recordings (recordingsToUse)
{
    // The list box is its own model; the destructor detaches it before the bases are destroyed, so
    // the list cannot call these overrides during teardown.
    setModel (this);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setSize (340, 340);
    if (header != nullptr)
    {
        // The header keeps the width it was given and is forced to 28 pixels high.
        header->setSize (header->getWidth(), 28);
        setHeaderComponent (std::move (header));
    }
    setRowHeight (30);
    // Builds the rows from whatever the recorder's array holds right now.
    updateContent();
}

RecordingsListBox::~RecordingsListBox()
{
    setModel (nullptr);
}

int RecordingsListBox::getNumRows()
{
    return recordings.size();
}

RecordProcessor::Recording* RecordingsListBox::entryForRow (int row)
{
    if (row < 0 || row >= recordings.size())
        return nullptr;
    // The array is in recording order, so rows are read from its end: with 3 entries, row 0 is
    // index 2 and row 2 is index 0. The pointer stays valid only until the array changes.
    return &recordings.getReference (recordings.size() - 1 - row);
}

juce::Component* RecordingsListBox::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    const auto* entry = entryForRow (row);
    if (entry == nullptr)
    {
        // A row past the end gets no component; the list is handed nullptr and the old component
        // is freed.
        delete existing;
        return nullptr;
    }

    // Paths are compared exactly (Linux names are case-sensitive); a row whose recording stopped
    // is rebuilt so that it gets its trash button and its drag.
    if (auto* row_ = dynamic_cast<RecordingComponent*> (existing))
        if (row_->getFile().getFullPathName() == entry->file.getFullPathName() && row_->isRunning() == entry->isRecording)
            return existing;

    // The new row is built before the old one is deleted. The list owns the returned component.
    auto* made = new RecordingComponent (editor, *entry);
    delete existing;
    return made;
}

//==============================================================================
std::function<bool (const juce::File&, juce::Component&)> RecordingsListBox::RecordingComponent::dragOut =
    [] (const juce::File& f, juce::Component& source)
{
    // Offers the single file for an external drag; the false argument means the files may not be
    // moved.
    return juce::DragAndDropContainer::performExternalDragDropOfFiles ({ f.getFullPathName() }, false, &source);
};

RecordingsListBox::RecordingComponent::RecordingComponent (RecordEditor& editorToUse,
                                                           const RecordProcessor::Recording& entry)
    : editor (editorToUse),
      file (entry.file),
      icon ({}, recordIconSettings (2), std::make_unique<juce::DrawablePath> (fileIcon()).get(), nullptr, false, nullptr,
            nullptr, {}, nullptr),
      running (entry.isRecording),
      trashButton ("Delete file", recordIconSettings (2), std::make_unique<juce::DrawablePath> (trashIcon()).get(), nullptr,
                   false, nullptr, nullptr, {}, nullptr)
{
    // The icon ignores clicks so that presses and drags on it reach the row.
    icon.setInterceptsMouseClicks (false, false);

    nameLabel.setBorderSize ({ 0, 0, 0, 0 });
    nameLabel.setMinimumHorizontalScale (1.0f);
    // A single click opens the name editor, a double click does not, and losing focus keeps the
    // typed text.
    nameLabel.setEditable (true, false, false);
    // Mouse events on the label also reach this row, so dragging or right-clicking the name works
    // like doing so on the row.
    nameLabel.addMouseListener (this, false);
    nameLabel.setText (file.getFileNameWithoutExtension(), juce::dontSendNotification);
    nameLabel.onTextChange = [this] { rename(); };
    nameLabel.onEditorShow = [this] { prepareNameEditor(); };

    // White at 178 of 255 alpha, roughly 70% opaque.
    durationLabel.setColour (juce::Label::textColourId, juce::Colour ((juce::uint8) 255, 255, 255, (juce::uint8) 178));
    durationLabel.setJustificationType (juce::Justification::centredRight);
    durationLabel.setInterceptsMouseClicks (false, false);

    // Added hidden; mouseEnter shows it, but only for a finished row.
    addChildComponent (trashButton);
    // Registered so that hover stays tracked over the button; mouseDrag and mouseUp ignore events
    // whose source is the button.
    trashButton.addMouseListener (this, false);
    trashButton.onClick = [this] { confirmMoveToTrash(); };

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (durationLabel);
    addAndMakeVisible (icon);

    // A running row polls for its growing length, while a finished row shows the drag cursor that
    // matches mouseDrag.
    if (running)
    {
        startTimer (500);
    }
    else
    {
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        nameLabel.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }

    setDuration (entry.duration);
}

RecordingsListBox::RecordingComponent::~RecordingComponent()
{
    // Undoes the listener registrations made in the constructor.
    nameLabel.removeMouseListener (this);
    trashButton.removeMouseListener (this);
}

void RecordingsListBox::RecordingComponent::setDuration (float seconds)
{
    // The row and the label share one tooltip holding the full path and the same duration text the
    // label shows.
    const auto text = formatDuration (seconds, false);
    const auto tip = "*File*    _`" + file.getFullPathName() + "`_ (" + text + ")";
    setTooltip (tip);
    nameLabel.setTooltip (tip);
    durationLabel.setText (text, juce::dontSendNotification);
}

void RecordingsListBox::RecordingComponent::timerCallback()
{
    auto& recorder = editor.getRecorder();
    const auto rate = recorder.getPreparedSampleRate();
    // Duration is recorded samples divided by the prepared rate: 96000 samples at 48000 Hz gives 2
    // s. A rate of 0 yields 0 rather than dividing by zero.
    setDuration (rate > 0.0f ? (float) ((double) recorder.getRecordedSamples() / (double) rate) : 0.0f);
}

void RecordingsListBox::RecordingComponent::resized()
{
    // The row is inset 5 pixels top and bottom and 9 at the sides, and take clamps each piece to
    // what is left. At 340×30, the icon spans 9–22, the gap runs to 30, the trash spans 318–331,
    // the duration spans 270–315 and the name spans 30–267 with a height of 20.
    const auto h = std::max (getHeight() - 10, 0);
    auto left = 9;
    auto right = 9 + std::max (getWidth() - 18, 0);
    const auto take = [&] (int width) { return std::min (width, std::max (right - left, 0)); };

    const auto iconWidth = take (13);
    icon.setBounds (left, 5, iconWidth, h);
    left += iconWidth;
    left += take (8);

    const auto trashWidth = take (13);
    right -= trashWidth;
    trashButton.setBounds (right, 5, trashWidth, h);
    right -= take (3);

    const auto fontHeight = (int) nameLabel.getFont().getHeight();
    // The labels are one font-height tall, centred vertically in the inset area.
    const auto y = 5 + (h - fontHeight) / 2;
    const auto durationWidth = take (45);
    right -= durationWidth;
    durationLabel.setBounds (right, y, durationWidth, fontHeight);
    right -= take (3);
    nameLabel.setBounds (left, y, std::max (right - left, 0), fontHeight);
}

void RecordingsListBox::RecordingComponent::paint (juce::Graphics& g)
{
    auto& lookAndFeel = getLookAndFeelInstance();
    // Uses the look and feel's button background if one is set, otherwise the LookAndFeel_V4
    // default.
    const auto fill = lookAndFeel.isColourSpecified (juce::DrawableButton::backgroundColourId)
                          ? lookAndFeel.findColour (juce::DrawableButton::backgroundColourId)
                          : juce::LookAndFeel_V4().findColour (juce::DrawableButton::backgroundColourId);
    g.setColour (fill);
    g.fillRoundedRectangle (juce::Rectangle<int> (3, 3, std::max (getWidth() - 6, 0), std::max (getHeight() - 6, 0)).toFloat(),
                            4.0f);

    if (running)
    {
        // A running row never shows its trash button, so a red dot, sized by the button's smaller
        // side, is drawn in its place.
        const auto bounds = trashButton.getBounds().toFloat();
        const auto d = std::min (bounds.getWidth(), bounds.getHeight());
        g.setColour (juce::Colour ((juce::uint8) 255, 0, 0, (juce::uint8) 255));
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (bounds.getCentre()));
    }
}

void RecordingsListBox::RecordingComponent::mouseEnter (const juce::MouseEvent&)
{
    trashButton.setVisible (! running);
    repaint();
    resized();
}

void RecordingsListBox::RecordingComponent::mouseExit (const juce::MouseEvent&)
{
    // isMouseOver(true) includes children, so moving from the row onto its label or trash button
    // keeps the button shown.
    if (isMouseOver (true))
        return;
    trashButton.setVisible (false);
    repaint();
    resized();
}

void RecordingsListBox::RecordingComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Ignores drags that start on the trash button, clicks without movement and rows still
    // recording.
    if (e.eventComponent == &trashButton || ! e.mouseWasDraggedSinceMouseDown() || running)
        return;
    dragOut (file, *this);
}

void RecordingsListBox::RecordingComponent::mouseUp (const juce::MouseEvent& e)
{
    // Opens the menu only for a popup-menu click that was not a drag and did not land on the trash
    // button.
    if (e.eventComponent == &trashButton || ! e.mods.isPopupMenu() || e.mouseWasDraggedSinceMouseDown())
        return;
    showMenu();
}

void RecordingsListBox::RecordingComponent::showMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Show File");
    menu.addItem (2, "Rename");
    // The menu is asynchronous and the row may be deleted meanwhile by a list rebuild, so the
    // callback holds a SafePointer and does nothing once it is null.
    RecordEditor::desktop().showMenu (menu, this,
                                      [safe = juce::Component::SafePointer<RecordingComponent> (this)] (int result)
                                      {
                                          if (safe == nullptr)
                                              return;
                                          if (result == 1)
                                          {
                                              auto target = safe->file;
                                              // Climbs to the nearest existing ancestor so reveal
                                              // still opens something if the file was removed; the
                                              // loop stops at the root, whose parent is itself.
                                              while (! target.exists() && target.getParentDirectory() != target)
                                                  target = target.getParentDirectory();
                                              RecordEditor::desktop().reveal (target);
                                          }
                                          else if (result == 2)
                                          {
                                              // Item 2 only opens the editor; committing the text
                                              // then reaches rename through onTextChange.
                                              safe->nameLabel.showEditor();
                                          }
                                      });
}

void RecordingsListBox::RecordingComponent::prepareNameEditor()
{
    if (auto* textEditor = nameLabel.getCurrentTextEditor())
    {
        // Strips the editor's border and outlines so editing looks like the label.
        textEditor->setBorder ({ 0, 0, 0, 0 });
        textEditor->setIndents (0, 8);
        textEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        textEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    }
}

void RecordingsListBox::RecordingComponent::rename()
{
    const auto typed = nameLabel.getText();
    const auto oldName = file.getFileNameWithoutExtension();
    // An unchanged name does nothing, so committing without edits doesn't touch the disk.
    if (typed == oldName)
        return;

    // Restores the old text without notification, so rename is not triggered again, and shows the
    // warning.
    const auto fail = [this, oldName] (const juce::String& text)
    {
        nameLabel.setText (oldName, juce::dontSendNotification);
        RecordEditor::desktop().warn ("Renaming Failed", text, this);
    };

    if (! isAcceptableName (typed))
    {
        fail ("Couldn't change file name.");
        return;
    }

    // The extension is kept: typing "take 2" for "a.wav" targets "take 2.wav" in the same folder.
    const auto newName = typed + file.getFileExtension();
    const auto target = file.getSiblingFile (newName);
    if (target.getFullPathName().isNotEmpty() && target.exists())
    {
        fail ("File \"" + newName + "\" already exists.");
        return;
    }

    // The exclusive rename can still fail after the check above; the message then depends on
    // whether the target exists afterwards.
    if (! renameFileExclusively (file, target))
    {
        fail (target.exists() ? "File \"" + newName + "\" already exists." : juce::String ("Couldn't change file name."));
        return;
    }

    // Every recorder entry with the old path gets the new file, so the list and the recorder
    // agree. The comparison needs the old path, which is why file is changed only after the loop.
    for (auto& r : editor.getRecorder().getRecordings())
        if (r.file.getFullPathName() == file.getFullPathName())
            r.file = target;

    file = target;
    // After a rename the tooltip shows the path only, without the duration.
    nameLabel.setTooltip ("*File* _`" + target.getFullPathName() + "`_");
}

void RecordingsListBox::RecordingComponent::confirmMoveToTrash()
{
    RecordEditor::desktop().ask ("Remove Recording", "Do you want to move the recording to the trash?",
                                 { "Move to Trash", "Cancel" }, this,
                                 [safe = juce::Component::SafePointer<RecordingComponent> (this)] (int answer)
                                 {
                                     // Answer 0 is the first option, "Move to Trash".
                                     if (safe != nullptr && answer == 0)
                                         safe->moveToTrash();
                                 });
}

void RecordingsListBox::RecordingComponent::moveToTrash()
{
    const auto path = file.getFullPathName();
    // When the path is empty or the file is already gone, the trash step is skipped and only the
    // entry is dropped.
    const auto existed = path.isNotEmpty() && file.exists();
    // A failed trash counts as a failure only if the file is still on disk afterwards.
    if (existed && ! RecordEditor::desktop().moveToTrash (file) && file.exists())
    {
        // The file is still there: the row stays, so the user can try again or look for it.
        RecordEditor::desktop().warn ("Remove Recording", "Couldn't move the recording to the trash.", this);
        return;
    }

    auto& recorder = editor.getRecorder();
    auto& recordings = recorder.getRecordings();
    // Walks backwards so removals don't shift entries still to be checked, and drops every entry
    // with this path.
    for (int i = recordings.size(); --i >= 0;)
        if (recordings.getReference (i).file.getFullPathName() == path)
            recordings.remove (i);

    // The list rebuilds its rows, which may delete this one: nothing may touch it afterwards.
    recorder.sendRecordingsChanged();
}

} // namespace tep::common
