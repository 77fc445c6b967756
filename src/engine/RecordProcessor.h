#pragma once

#include "engine/AudioProcessor.h"
#include "model/Document.h"
#include "model/DynArray.h"
#include "model/OrderedListenerList.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace tep::common
{

class FileManager;

// Records the main output to 32-bit float WAV files. The audio thread hands each 64-frame block
// to a lock-free FIFO that the "Recorder" thread drains into the file. Keeps the list of the
// recordings made since the program started.
class RecordProcessor : public StaticAudioProcessor
{
public:
    struct Recording
    {
        juce::File file;
        float duration = 0.0f; // seconds the file holds; 0 while the recording runs
        bool isRecording = false;
        bool isNew = false; // until the user next looks at the recordings
        int64_t lostFrames = 0; // frames per channel missing from the file; set when it stops
    };

    class RecordListener
    {
    public:
        virtual ~RecordListener() = default;

        // The recordings or their state changed.
        virtual void recordingsChanged() {}
        // prepare ran; the prepared channel count may have changed.
        virtual void recorderPrepared() {}
        // The recording that just stopped misses frames: the FIFO was full or the disk failed.
        // Called before recordingsChanged.
        virtual void recordingLostFrames (const Recording& recording) {}
    };

    explicit RecordProcessor (FileManager& fileManager);
    ~RecordProcessor() override;

    const juce::String getName() const override { return "Record"; }
    // The side bar builds the record panel (editor/RecordEditor).
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    Document& getDocument() override { return document; }

    // Message thread (or the preparing thread, with the audio stopped). The parent sets the play
    // configuration first; a recording running at another rate or channel count is stopped.
    void prepare (float sampleRate) override;

    // Audio thread: records the block's input channels.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&) override;

    // Audio thread: records one block of 64 frames, one pointer per prepared channel. Never
    // waits: a block that meets the message thread installing or removing the writer is skipped.
    // Returns whether the block went into the recording; only such blocks are counted, so the
    // reported length never exceeds what reaches the file.
    bool recordBlock (const Float* const* channels) noexcept;

    // Message thread. Starts a recording in the file manager's recording folder; returns the
    // text to show when that is impossible (folderErrorText, the rate text, startErrorText).
    // Does nothing while a recording runs.
    std::optional<juce::String> startRecording();
    // Message thread. Finalises the file and notifies the listeners; nothing when idle.
    void stopRecording();
    bool isRecording() const noexcept { return writer != nullptr; }

    // Message thread.
    juce::Array<Recording>& getRecordings() noexcept { return recordings; }
    const juce::Array<Recording>& getRecordings() const noexcept { return recordings; }

    // Frames per channel recorded since the running (or last) recording began. Any thread.
    int64_t getRecordedSamples() const noexcept { return recordedSamples.load(); }
    // Frames per channel of the running (or last) recording that did not reach the file: blocks a
    // full FIFO dropped, frames the disk refused. Any thread.
    int64_t getLostFrames() const noexcept { return lostFrames.load(); }
    float getPreparedSampleRate() const noexcept { return sampleRate; }
    int getPreparedNumChannels() const noexcept { return numChannels; }
    FileManager& getFileManager() const noexcept { return fileManager; }

    // Held by the message thread while it swaps the writer; the audio thread only tries it.
    juce::SpinLock& getWriteLock() noexcept { return writeLock; }

    void addRecordListener (RecordListener* listener);
    void removeRecordListener (RecordListener* listener);
    void clearRecordListeners();
    void sendRecordingsChanged();

    static const char* const folderErrorText;
    static const char* const startErrorText;
    // "Cannot record at a sample rate of %1 Hz." for a rate the WAV files cannot have.
    static juce::String rateErrorText (int sampleRate);
    // What the user is told about a recording that lost frames, made at that rate: the file,
    // what it lacks and what it holds.
    static juce::String lostFramesText (const Recording& recording, float sampleRate);

private:
    class Writer;

    bool writeHeld (const Float* const* channels) noexcept;

    template <typename Callback>
    void callListeners (Callback&& callback);

    Document document;
    FileManager& fileManager;
    juce::CriticalSection listenerLock;
    OrderedListenerList<RecordListener> recordListeners;
    juce::TimeSliceThread writerThread { "Recorder" };
    juce::WavAudioFormat wavFormat;
    std::unique_ptr<Writer> writer;
    juce::SpinLock writeLock;
    DynArray<const Float*> channelPointers;
    std::atomic<int64_t> recordedSamples { 0 };
    std::atomic<int64_t> lostFrames { 0 };
    float sampleRate = 0.0f;
    int numChannels = 0;
    juce::Array<Recording> recordings;
};

// The name of a new recording (without folder): the patch file's name without its extension
// ("recording" without a patch file), then the local date and time, as in
// "Drones 7 Mar 2025 9.05.wav".
juce::String makeRecordingFileName (const RecordProcessor& recorder);
juce::String makeRecordingFileName (const juce::File& patchFile, juce::Time time);

} // namespace tep::common
