#pragma once

#include "engine/RecordProcessor.h"
#include "files/FileManager.h"
#include "ui/Button.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tep::common
{

class RecordingsListBox;

// The recorder's panel: a record button that starts and stops a recording and shows its running
// time and a minute ring, and a list button with a badge of the new recordings that opens the list
// of recordings in a call-out box. Message thread only.
class RecordEditor : public juce::AudioProcessorEditor,
                     public RecordProcessor::RecordListener
{
public:
    class RecordButton;
    class FilesButton;
    class Header;

    // What the panel and its list ask of the desktop, all replaceable so that tests need none.
    struct Desktop
    {
        // An asynchronous warning with a single "OK" button, attached to the component.
        std::function<void (const juce::String& title, const juce::String& text, juce::Component* attachedTo)> warn;
        // An asynchronous question; the answer is the index of the button (-1 when dismissed).
        std::function<void (const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
                            juce::Component* attachedTo, std::function<void (int)> answer)>
            ask;
        // An asynchronous menu over the component; the result is the chosen item id (0: none).
        std::function<void (const juce::PopupMenu& menu, juce::Component* target, std::function<void (int)> chosen)>
            showMenu;
        // An asynchronous folder chooser; an empty file when cancelled.
        std::function<void (const juce::String& title, const juce::File& start, std::function<void (const juce::File&)>)>
            chooseFolder;
        std::function<bool (const juce::File&)> moveToTrash;
        std::function<bool (const juce::File&)> reveal;
    };

    // The functions in use; the defaults use the framework's boxes and menus, GIO and xdg-open.
    static Desktop& desktop();
    static Desktop makeDefaultDesktop();

    explicit RecordEditor (RecordProcessor& recorder);
    ~RecordEditor() override;

    void resized() override;

    void recordingsChanged() override;
    void recorderPrepared() override;
    // Warns ("Recording error") on the message thread: the stop may come from a preparation.
    void recordingLostFrames (const RecordProcessor::Recording& recording) override;

    // The record button's click: stops a running recording, else starts one.
    void startRecording();
    // The list button's click.
    void showRecordedFiles();
    void showRecordingDirectoryChooser();

    RecordProcessor& getRecorder() const noexcept { return recorder; }
    int getNewRecordingCount() const noexcept { return newRecordingCount; }
    RecordButton& getRecordButton() noexcept { return *recordButton; }
    FilesButton& getFilesButton() noexcept { return *filesButton; }
    const std::shared_ptr<RecordingsListBox>& getList() const noexcept { return list; }

    // The disc colours.
    static const juce::Colour recordColour;
    static const juce::Colour recordingColour;
    static const juce::Colour ringColour;

private:
    void refresh();

    RecordProcessor& recorder;
    std::unique_ptr<RecordButton> recordButton;
    std::shared_ptr<RecordingsListBox> list;
    std::unique_ptr<FilesButton> filesButton;
    int newRecordingCount = 0;
};

class RecordEditor::RecordButton : public juce::Button,
                                   public juce::Timer
{
public:
    explicit RecordButton (RecordProcessor& recorder);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void timerCallback() override { repaint(); }
    juce::String getTooltip() override;

    // The ring's arc for a running time, in radians clockwise from 12 o'clock: start and end.
    static std::pair<float, float> ringAngles (double seconds);

private:
    RecordProcessor& recorder;
};

class RecordEditor::FilesButton : public tep::Button
{
public:
    explicit FilesButton (RecordEditor& editor);

    void paintOverChildren (juce::Graphics&) override;

    // Where the badge goes for the count in a button of the given size.
    static juce::Rectangle<float> badgeBounds (int count, juce::Rectangle<int> buttonBounds);

private:
    RecordEditor& editor;
};

// The list's header: one column "Recordings" and the folder button, which chooses the recording
// folder on a click and offers "Open Folder" on a right click.
class RecordEditor::Header : public juce::TableHeaderComponent,
                             public FileManager::Listener
{
public:
    Header (RecordEditor& editor, FileManager& fileManager);
    ~Header() override;

    void resized() override;
    void recordingDirectoryChanged (const juce::File& newFolder) override;

    void openFolderMenu();
    tep::Button& getFolderButton() noexcept { return folderButton; }

private:
    FileManager& fileManager;
    tep::Button folderButton;
};

} // namespace tep::common
