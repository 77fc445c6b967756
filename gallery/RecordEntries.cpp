// The recorder's panel, idle and while recording with new recordings, and its list of recordings.

#include "Gallery.h"
#include "Scene.h"

#include "editor/RecordEditor.h"
#include "editor/RecordingsListBox.h"

namespace tep::gallery
{
namespace
{

// The scene's recorder, recording into a folder of its own that goes with the view; the
// recordings it lists are put back as they were.
class RecorderView : public juce::Component
{
public:
    // stopped: finished new recordings to list first; running: whether one runs (1.5 s long).
    RecorderView (Scene& scene, int stopped, bool running, bool showList)
        : recorder (scene.getProcessor().getRecorder()),
          fileManager (recorder.getFileManager()),
          previousFolder (fileManager.getRecordingDirectory()),
          previousRecordings (recorder.getRecordings())
    {
        // The temporary folder is made and set as the recording directory before anything is
        // recorded, so the listed files and the new recording both land in it.
        folder.createDirectory();
        fileManager.setRecordingDirectory (folder);
        recorder.getRecordings().clear();

        for (int i = 0; i < stopped; ++i)
        {
            // Names end in a two-digit number from i + 5, so three files give 05, 06 and 07. Each
            // file holds four characters, which is just enough for it to exist on disk.
            const auto file = folder.getChildFile ("Drones 7 Mar 2025 9." + juce::String (i + 5).paddedLeft ('0', 2) + ".wav");
            file.replaceWithText ("RIFF");
            // The second field grows by 17 per file: 42, 59, 76.
            recorder.getRecordings().add ({ file, 42.0f + (float) i * 17.0f, false, true, 0 });
        }

        editor = std::make_unique<common::RecordEditor> (recorder);

        if (running)
        {
            editor->startRecording();
            // A 64-frame block with the recorder's prepared channel count, passed to process again
            // and again. blocks = rate × 1.5 / 64, so 48 kHz gives 1125 blocks, which is 1.5 s.
            IOBuffers<Float, 64> block (recorder.getPreparedNumChannels(), recorder.getPreparedNumChannels());
            juce::MidiBuffer midi;
            const auto blocks = (int) (recorder.getPreparedSampleRate() * 1.5f / 64.0f);
            for (int b = 0; b < blocks; ++b)
                recorder.process (block, midi);
            // The editor is told only after the blocks are processed, so it picks up the recording
            // made so far.
            editor->recordingsChanged();
        }

        if (showList)
        {
            list = std::make_unique<common::RecordingsListBox> (
                *editor, recorder.getRecordings(), std::make_unique<common::RecordEditor::Header> (*editor, fileManager));
            addAndMakeVisible (*list);
        }
        else
        {
            addAndMakeVisible (*editor);
        }
    }

    ~RecorderView() override
    {
        // The list goes first because it was built on the editor. Recording stops before the
        // editor goes. Then the old recordings and directory are put back, and the folder is
        // deleted with every file in it.
        list.reset();
        recorder.stopRecording();
        editor.reset();
        recorder.getRecordings() = previousRecordings;
        fileManager.setRecordingDirectory (previousFolder);
        folder.deleteRecursively();
    }

    void resized() override
    {
        if (list != nullptr)
            list->setBounds (getLocalBounds());
        else
            editor->setBounds (getLocalBounds());
    }

private:
    common::RecordProcessor& recorder;
    common::FileManager& fileManager;
    const juce::File previousFolder;
    const juce::Array<common::RecordProcessor::Recording> previousRecordings;
    // A fresh Uuid in the name gives each view its own folder, so views built one after another
    // don't share files.
    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("tep-gallery-recordings-" + juce::Uuid().toString()) };
    std::unique_ptr<common::RecordEditor> editor;
    std::unique_ptr<common::RecordingsListBox> list;
};

const Entries entries {
    { "record-editor-idle", { 60, 105 }, [] (Scene& s) { return std::make_unique<RecorderView> (s, 0, false, false); } },
    { "record-editor-recording", { 60, 105 }, [] (Scene& s) { return std::make_unique<RecorderView> (s, 3, true, false); } },
    { "recordings-list", { 340, 340 }, [] (Scene& s) { return std::make_unique<RecorderView> (s, 2, true, true); } },
};

} // namespace
} // namespace tep::gallery
