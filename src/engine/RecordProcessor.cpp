#include "engine/RecordProcessor.h"

#include "files/FileManager.h"

#include <algorithm>
#include <cstring>

namespace tep::common
{

const char* const RecordProcessor::folderErrorText = "The recording folder does not exist or is not writeable.";
const char* const RecordProcessor::startErrorText = "The recording could not be started.";

juce::String RecordProcessor::rateErrorText (int rate)
{
    return juce::translate ("Cannot record at a sample rate of %1 Hz.").replace ("%1", juce::String (rate));
}

juce::String RecordProcessor::lostFramesText (const Recording& recording, float rate)
{
    const auto lostSeconds = rate > 0.0f ? (double) recording.lostFrames / (double) rate : 0.0;
    return juce::translate ("The recording \"%1\" lacks %2 s (%3 samples per channel) that could not be written: the "
                            "disk was full or too slow. The file holds %4 s.")
        .replace ("%2", juce::String (lostSeconds, 3))
        .replace ("%3", juce::String (recording.lostFrames))
        .replace ("%4", juce::String ((double) recording.duration, 3))
        .replace ("%1", recording.file.getFullPathName()); // last: a path may hold "%"
}

namespace
{
constexpr int framesPerBlock = 64;
constexpr int bitsPerSample = 32;
// Unbuffered: the WAV writer counts a block as written when the stream takes it, so a buffer that
// the disk refuses later would leave a header claiming frames the file lacks. The FIFO already
// gathers the blocks: the thread writes a few times per poll, in one call per ring segment.
constexpr int fileBufferSize = 0;

// Stands in for channels a block lacks.
const Float silence[framesPerBlock] = {};

// The speaker layout of a recording. The framework's 7.0 and 7.1 sets name rear channels that its
// WAV writer cannot describe, so those two use the WAV speakers back and side instead (the usual
// 7.1 mask); the channels stay in the engine's order.
juce::AudioChannelSet wavChannelLayout (int numChannels)
{
    if (numChannels != 7 && numChannels != 8)
        return juce::AudioChannelSet::canonicalChannelSet (numChannels);

    using C = juce::AudioChannelSet;
    juce::AudioChannelSet layout;
    layout.addChannel (C::left);
    layout.addChannel (C::right);
    layout.addChannel (C::centre);
    if (numChannels == 8)
        layout.addChannel (C::LFE);
    layout.addChannel (C::leftSurround);
    layout.addChannel (C::rightSurround);
    layout.addChannel (C::leftSurroundSide);
    layout.addChannel (C::rightSurroundSide);
    return layout;
}
} // namespace

//==============================================================================
// The FIFO between the audio thread and the "Recorder" thread, and the file writer it feeds.
// The audio thread only copies into the FIFO: it never waits and never wakes the thread, which
// polls instead (the FIFO holds two seconds, far more than a poll interval).
class RecordProcessor::Writer : private juce::TimeSliceClient
{
public:
    Writer (std::unique_ptr<juce::AudioFormatWriter> fileWriterToUse, juce::TimeSliceThread& threadToUse, int numChannelsToUse,
            int capacity, std::atomic<int64_t>& lostFramesToUse)
        : thread (threadToUse),
          lost (lostFramesToUse),
          fileWriter (std::move (fileWriterToUse)),
          numChannels (numChannelsToUse),
          size (capacity + 1), // the FIFO keeps one slot free
          fifo (size),
          storage ((size_t) numChannels * (size_t) size, true),
          readPointers ((size_t) numChannels, true)
    {
        thread.addTimeSliceClient (this);
    }

    ~Writer() override { close(); }

    // Writes what is left in the FIFO and completes the file. Returns the frames per channel the
    // file holds: every frame that reached it before the first failure, if any.
    int64_t close()
    {
        if (fileWriter != nullptr)
        {
            thread.removeTimeSliceClient (this);
            while (drain() > 0)
            {
            }
            fileWriter.reset();
        }
        return written;
    }

    // Audio thread: all of the frames or none.
    bool write (const Float* const* channels, int numFrames) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (numFrames, start1, size1, start2, size2);

        if (size1 + size2 < numFrames)
            return false;

        for (int c = 0; c < numChannels; ++c)
        {
            auto* channel = storage + (size_t) c * (size_t) size;
            std::memcpy (channel + start1, channels[c], (size_t) size1 * sizeof (Float));
            if (size2 > 0)
                std::memcpy (channel + start2, channels[c] + size1, (size_t) size2 * sizeof (Float));
        }

        fifo.finishedWrite (size1 + size2);
        return true;
    }

private:
    int useTimeSlice() override
    {
        return drain() > 0 ? 0 : 10;
    }

    int drain()
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

        writeRange (start1, size1);
        writeRange (start2, size2);

        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    void writeRange (int start, int numFrames)
    {
        if (numFrames <= 0)
            return;

        for (int c = 0; c < numChannels; ++c)
            readPointers[c] = storage + (size_t) c * (size_t) size + (size_t) start;

        // A disk error loses these frames; the file keeps what was written before.
        if (fileWriter->writeFromFloatArrays (readPointers.get(), numChannels, numFrames))
            written += numFrames;
        else
            lost.fetch_add (numFrames);
    }

    juce::TimeSliceThread& thread;
    std::atomic<int64_t>& lost;
    std::unique_ptr<juce::AudioFormatWriter> fileWriter;
    const int numChannels;
    const int size;
    int64_t written = 0; // by the "Recorder" thread, then by close
    juce::AbstractFifo fifo;
    juce::HeapBlock<Float> storage;
    juce::HeapBlock<const Float*> readPointers;
};

//==============================================================================
RecordProcessor::RecordProcessor (FileManager& fileManagerToUse)
    : StaticAudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      document (*this, nullptr, "record", {}, {}),
      fileManager (fileManagerToUse)
{
}

RecordProcessor::~RecordProcessor()
{
    if (writer != nullptr)
        stopRecording();

    writerThread.stopThread (500);
    recordings.clear();
    clearRecordListeners();
}

//==============================================================================
void RecordProcessor::prepare (float newSampleRate)
{
    const auto channels = std::max (getTotalNumInputChannels(), 0);

    if (writer != nullptr && (newSampleRate != sampleRate || channels != numChannels))
        stopRecording();

    DynArray<const Float*> pointers (channels);

    {
        const juce::SpinLock::ScopedLockType lock (writeLock);
        sampleRate = newSampleRate;
        numChannels = channels;
        std::swap (channelPointers, pointers);
    }

    callListeners ([] (RecordListener& l) { l.recorderPrepared(); });
}

void RecordProcessor::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&)
{
    const juce::SpinLock::ScopedTryLockType lock (writeLock);
    if (! lock.isLocked() || writer == nullptr)
        return;

    const auto& inputs = buffers.inputs;
    for (int c = 0; c < channelPointers.size(); ++c)
        channelPointers[c] = c < inputs.numChannels ? inputs[c] : silence;

    writeHeld (channelPointers.data());
}

bool RecordProcessor::recordBlock (const Float* const* channels) noexcept
{
    const juce::SpinLock::ScopedTryLockType lock (writeLock);
    if (! lock.isLocked() || writer == nullptr)
        return false;

    return writeHeld (channels);
}

bool RecordProcessor::writeHeld (const Float* const* channels) noexcept
{
    // A full FIFO drops the whole block; it is counted as lost, not as recorded, so the recorded
    // count matches the file.
    if (! writer->write (channels, framesPerBlock))
    {
        lostFrames.fetch_add (framesPerBlock);
        return false;
    }

    recordedSamples.fetch_add (framesPerBlock);
    return true;
}

//==============================================================================
std::optional<juce::String> RecordProcessor::startRecording()
{
    if (writer != nullptr)
        return std::nullopt;

    const auto startFailure = std::optional<juce::String> (juce::translate (startErrorText));

    if (! writerThread.isThreadRunning() && ! writerThread.startThread())
        return startFailure;

    // The rate is checked before the file is made, so a refused start leaves no empty file.
    const auto fileRate = (int) (sampleRate + 0.5f);
    if (numChannels <= 0 || ! wavFormat.getPossibleBitDepths().contains (bitsPerSample))
        return startFailure;
    if (! wavFormat.getPossibleSampleRates().contains (fileRate))
        return rateErrorText (fileRate);

    const auto folder = fileManager.getRecordingDirectory();
    auto file = folder.getChildFile (makeRecordingFileName (*this));
    if (file.exists())
        file = file.getNonexistentSibling (false);

    auto stream = std::make_unique<juce::FileOutputStream> (file, fileBufferSize);
    if (! stream->openedOk())
        return juce::translate (folder.isDirectory() && folder.hasWriteAccess() ? startErrorText : folderErrorText);

    std::unique_ptr<juce::AudioFormatWriter> fileWriter (
        wavFormat.createWriterFor (stream.get(), (double) fileRate, wavChannelLayout (numChannels),
                                   bitsPerSample, {}, 0));
    if (fileWriter == nullptr)
    {
        stream.reset();
        file.deleteFile();
        return startFailure;
    }

    stream.release(); // now the file writer's

    const auto fifoFrames = (int) (sampleRate * 2.0f + 0.5f);
    auto newWriter = std::make_unique<Writer> (std::move (fileWriter), writerThread, numChannels, fifoFrames, lostFrames);

    {
        const juce::SpinLock::ScopedLockType lock (writeLock);
        writer = std::move (newWriter);
        recordedSamples = 0;
        lostFrames = 0;
    }

    recordings.add ({ file, 0.0f, true, true, 0 });
    return std::nullopt;
}

void RecordProcessor::stopRecording()
{
    if (writer == nullptr)
        return;

    std::unique_ptr<Writer> finished;
    {
        const juce::SpinLock::ScopedLockType lock (writeLock);
        finished = std::move (writer);
    }

    // Outside the lock: the audio thread finds no writer and does not wait for the file.
    const auto framesInFile = finished->close();
    finished.reset();

    if (! recordings.isEmpty())
    {
        // What the file holds: the blocks sent less those a full FIFO dropped or the disk refused.
        auto& last = recordings.getReference (recordings.size() - 1);
        last.duration = sampleRate > 0.0f ? (float) ((double) framesInFile / (double) sampleRate) : 0.0f;
        last.isRecording = false;
        last.lostFrames = lostFrames.load();

        if (last.lostFrames > 0)
        {
            const auto stopped = last;
            callListeners ([&stopped] (RecordListener& l) { l.recordingLostFrames (stopped); });
        }
    }

    sendRecordingsChanged();
}

//==============================================================================
template <typename Callback>
void RecordProcessor::callListeners (Callback&& callback)
{
    const juce::ScopedLock lock (listenerLock);
    recordListeners.call (std::forward<Callback> (callback));
}

void RecordProcessor::addRecordListener (RecordListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    recordListeners.add (listener);
}

void RecordProcessor::removeRecordListener (RecordListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    recordListeners.remove (listener);
}

void RecordProcessor::clearRecordListeners()
{
    const juce::ScopedLock lock (listenerLock);
    recordListeners.clear();
}

void RecordProcessor::sendRecordingsChanged()
{
    callListeners ([] (RecordListener& l) { l.recordingsChanged(); });
}

//==============================================================================
juce::String makeRecordingFileName (const juce::File& patchFile, juce::Time time)
{
    const auto base = patchFile == juce::File() ? juce::String ("recording") : patchFile.getFileNameWithoutExtension();
    const auto date = time.toString (true, true, false, true).trimEnd().replaceCharacter (':', '.');
    return base + " " + date + ".wav";
}

juce::String makeRecordingFileName (const RecordProcessor& recorder)
{
    return makeRecordingFileName (recorder.getFileManager().getCurrentFile(), juce::Time::getCurrentTime());
}

} // namespace tep::common
