#pragma once

#include "engine/RecordProcessor.h"
#include "ui/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep::common
{

class RecordEditor;

// The recordings made since the program started, newest first, one row per recording: a finished
// one can be renamed, dragged out as a file, revealed or moved to the Trash; a running one shows a
// red dot and its live duration. Lists exactly the recorder's entries. Message thread only.
class RecordingsListBox : public juce::ListBoxModel,
                          public juce::ListBox
{
public:
    class RecordingComponent;

    RecordingsListBox (RecordEditor& editor, juce::Array<RecordProcessor::Recording>& recordings,
                       std::unique_ptr<juce::Component> header);
    ~RecordingsListBox() override;

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    // The entry a row shows: the newest first.
    RecordProcessor::Recording* entryForRow (int row);

private:
    RecordEditor& editor;
    juce::Array<RecordProcessor::Recording>& recordings;
};

class RecordingsListBox::RecordingComponent : public juce::Component,
                                              public juce::SettableTooltipClient,
                                              public juce::Timer
{
public:
    RecordingComponent (RecordEditor& editor, const RecordProcessor::Recording& entry);
    ~RecordingComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    void setDuration (float seconds);
    // The name label's edit: renames the file and the recorder's entry.
    void rename();
    void prepareNameEditor();
    void confirmMoveToTrash();
    // After the confirmation: moves the file to the Trash and drops the entry when it went.
    void moveToTrash();
    void showMenu();

    const juce::File& getFile() const noexcept { return file; }
    bool isRunning() const noexcept { return running; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getDurationLabel() noexcept { return durationLabel; }
    tep::Button& getTrashButton() noexcept { return trashButton; }

    // Starts the drag of the file out of the program; tests replace it.
    static std::function<bool (const juce::File&, juce::Component&)> dragOut;

private:
    RecordEditor& editor;
    juce::File file;
    tep::Button icon;
    juce::Label nameLabel;
    juce::Label durationLabel;
    bool running;
    tep::Button trashButton;
};

} // namespace tep::common
