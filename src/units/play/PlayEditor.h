#pragma once

#include "engine/AppKeyListener.h"
#include "model/ParameterListener.h"
#include "ui/Button.h"
#include "ui/FileBrowser.h"
#include "ui/RoundedOverlay.h"
#include "ui/Slider.h"
#include "ui/WithLabel.h"
#include "units/play/CursorArea.h"
#include "units/play/PlayProcessor.h"
#include "units/play/RecordButton.h"
#include "units/play/SampleOverview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tep
{
class ChannelInfos;
class ModuleProcessor;
} // namespace tep

namespace tep::play
{

// The player unit's editor: a row of transport, file and record controls, the sample overview
// joined to the cursor area of the playheads, and the sliders of the region, the envelope and
// the mix. Audio files dropped on it load; the space bar switches global play. Message thread.
class Editor : public juce::Component,
               public juce::FileDragAndDropTarget,
               public AppKeyListener,
               public Processor::Listener
{
public:
    // Two dashed lines from the region's edges in the overview to the same edges in the cursor
    // area's live view; hidden while recording.
    class Joiner : public juce::Component,
                   private juce::Value::Listener
    {
    public:
        Joiner (Document& document, SampleOverview& overview, CursorArea& cursorArea);
        ~Joiner() override;

        void paint (juce::Graphics&) override;
        AsyncParameterListener& getParameterListener() noexcept { return *listener; }

    private:
        void valueChanged (juce::Value&) override { repaint(); }

        SampleOverview& overview;
        CursorArea& cursorArea;
        juce::Value offset, range;
        std::unique_ptr<AsyncParameterListener> listener;
    };

    // The choosers and message boxes, replaceable so that tests give the answers.
    struct Dialogs
    {
        // Asks for a file to open (save false) or a file to save to; the answer is the chosen file
        // or an empty one when cancelled.
        std::function<void (bool save, const juce::File& start, const juce::String& wildcard,
                            std::function<void (const juce::File&)> answer)>
            chooseFile;
        std::function<void (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)> showMessage;
    };

    Editor (Processor& processor, const ChannelInfos& channelInfos);
    ~Editor() override;

    void resized() override;

    bool appKeyPressed (const juce::KeyPress& key, juce::Component*) override;
    bool appKeyStateChanged (bool, juce::Component*) override { return false; }

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void loadStarted (const juce::File& file, const FileInfo& info) override;
    void loadFailed (const juce::String& message) override;
    void sourceChanged (const std::shared_ptr<Player::Source>& source) override;
    void fileRelocated (const juce::File& requested, const juce::File& resolved) override;

    Processor& processor;
    CursorArea cursorArea;
    SampleOverview overview;
    Joiner joiner;
    RecordButton recordButton;
    Button transportButton, loopButton, stopButton, openButton, saveButton;
    FileBrowser fileBrowser;
    float sourceDuration = 0.0f;
    WithLabel<Slider> regionPosition, regionDuration;
    juce::Label durationLabel;
    WithLabel<Slider> envelopeFade, envelopeDeclick, envelopeSlant, envelopeEasing, mix, spread, globalGain;
    RoundedOverlay dropHighlight;
    bool dragging = false;
    Dialogs dialogs;

    // The open and save buttons' actions. A chooser starts at the unit's file when it exists, else
    // in the first folder that exists of: the last one chosen in, the patch's folder, the music
    // folder, the home folder.
    void chooseFileToLoad();
    void chooseFileToSave();
    // The folder of the audio file last chosen in a player's chooser this run (none at first).
    static juce::File& lastChosenFolder();
    // Writes the recording as a 32-bit float WAV of the input channels at the engine rate, through
    // a temporary file beside the target moved into place when complete. Refused (false) while
    // "record" is on; on any failure the old file stays. Message thread.
    bool saveRecording (const juce::File& file);

private:
    juce::String wildcard() const;
    bool matches (const juce::String& path) const;
    void stopAll();
    juce::File startingLocation() const;
    // The region's duration (0..1 of the source) as the label's time text; the row is laid out
    // again when the text needs another width.
    void showDuration (float regionDuration);
    // The duration label's width in the slider row, pixels.
    int durationLabelWidth() const;
    static constexpr int minimumDurationWidth = 50;
    // Enabled while the source is a finished recording and "record" is off.
    void updateSaveButton();
    bool savingRecording = false;

    FloatParameter& recordParameter;
    std::unique_ptr<AsyncParameterListener> durationListener;
    std::unique_ptr<juce::FileChooser> chooser;
};


} // namespace tep::play
