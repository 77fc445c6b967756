/*
 * Tests RecordProcessor, which takes audio blocks and, through a FIFO and a "Recorder" thread,
 * writes them as 32-bit float WAV into the file manager's recording folder. Each test feeds the
 * exact signal from sampleAt, reads the file back with JUCE's WAV reader and compares every
 * sample. It also checks the recorder's counts: frames recorded, blocks skipped under a busy write
 * lock, and frames lost to a full FIFO or a refusing disk. A Counter listener records change,
 * prepare and lost-frame notifications. Other tests cover stopping on re-prepare, refused starts
 * with their messages, completion on destruction and file naming.
 */
#include <gtest/gtest.h>

#include "engine/RecordProcessor.h"
#include "files/FileTestSupport.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <type_traits>
#include <utility>
#include <sys/resource.h>

namespace tep::common
{
namespace
{

struct Counter : RecordProcessor::RecordListener
{
    int changes = 0;
    int prepares = 0;
    std::vector<RecordProcessor::Recording> lossy; // as told, in order
    void recordingsChanged() override { ++changes; }
    void recorderPrepared() override { ++prepares; }
    void recordingLostFrames (const RecordProcessor::Recording& r) override
    {
        // A lost-frame report must arrive only after its recording stopped.
        EXPECT_FALSE (r.isRecording);
        lossy.push_back (r);
    }
};

// The sample of a channel at a frame: distinct everywhere, exact in float.
float sampleAt (int channel, int frame)
{
    // (frame % 4096 - 2048) / 4096 is a multiple of 1/4096 in [-0.5, 0.5), plus 0.25 per channel,
    // repeating every 4096 frames; channel 1 at frame 0 gives -0.5 + 0.25 = -0.25. Being exact
    // lets comparisons use !=.
    return (float) ((frame % 4096) - 2048) / 4096.0f + (float) channel * 0.25f;
}

struct WavContent
{
    int numChannels = 0;
    double sampleRate = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    // Stays -1 when the file cannot be opened as WAV.
    juce::int64 length = -1;
    juce::AudioChannelSet layout;
    juce::AudioBuffer<float> samples;
};

WavContent readWav (const juce::File& file)
{
    WavContent content;
    juce::WavAudioFormat format;
    // The reader owns the stream, and a null reader returns the empty content with length -1.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return content;

    content.numChannels = (int) reader->numChannels;
    content.sampleRate = reader->sampleRate;
    content.bitsPerSample = (int) reader->bitsPerSample;
    content.isFloat = reader->usesFloatingPointData;
    content.length = reader->lengthInSamples;
    content.layout = reader->getChannelLayout();
    content.samples.setSize (content.numChannels, (int) content.length);
    // Reads every frame of every channel into the buffer sized just above.
    reader->read (&content.samples, 0, (int) content.length, 0, true, true);
    return content;
}

class RecordProcessorTest : public ::testing::Test, protected test::FileManagerHarness
{
protected:
    RecordProcessorTest()
    {
        // Recordings go to the temporary folder, set before the recorder is made.
        manager->setRecordingDirectory (folder.get());
        recorder = std::make_unique<RecordProcessor> (*manager);
        recorder->addRecordListener (&counter);
    }

    // The recorder goes first, while the counter it notifies and the manager it uses still exist.
    ~RecordProcessorTest() override { recorder.reset(); }

    void prepare (int numChannels, float rate)
    {
        // Same channel count in and out with 64-sample blocks, then prepare, as a parent would.
        recorder->setPlayConfigDetails (numChannels, numChannels, rate, 64);
        recorder->prepare (rate);
    }

    // Block `index` of the test signal in a 64-frame block of the given channel count.
    static void fill (IOBuffers<Float, 64>& block, int index)
    {
        for (int c = 0; c < block.inputs.numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                block.inputs[c][i] = sampleAt (c, index * 64 + i);
    }

    void expectSignal (const WavContent& wav, int numChannels, int numBlocks)
    {
        ASSERT_EQ (wav.numChannels, numChannels);
        // The file length in frames must equal blocks × 64.
        ASSERT_EQ (wav.length, (juce::int64) numBlocks * 64);
        for (int c = 0; c < numChannels; ++c)
            for (int frame = 0; frame < numBlocks * 64; ++frame)
                if (wav.samples.getSample (c, frame) != sampleAt (c, frame))
                    FAIL() << "channel " << c << " frame " << frame;
    }

    test::TemporaryFolder folder;
    Counter counter;
    std::unique_ptr<RecordProcessor> recorder;
    juce::MidiBuffer midi;
};

TEST_F (RecordProcessorTest, RecordsTheFedBlocksAsFloatWav)
{
    // Counts on both sides of eight, where the file stops naming speakers.
    for (const int numChannels : { 1, 2, 3, 7, 8, 10 })
    {
        SCOPED_TRACE (numChannels);
        // Reset so the change count covers this recording only.
        counter.changes = 0;
        prepare (numChannels, 48000.0f);
        // startRecording gives nullopt on success and an error message otherwise.
        ASSERT_EQ (recorder->startRecording(), std::nullopt);
        ASSERT_TRUE (recorder->isRecording());
        const auto file = recorder->getRecordings().getLast().file;
        EXPECT_TRUE (recorder->getRecordings().getLast().isRecording);
        EXPECT_TRUE (recorder->getRecordings().getLast().isNew);

        constexpr int numBlocks = 300;
        IOBuffers<Float, 64> block (numChannels, numChannels);
        for (int b = 0; b < numBlocks; ++b)
        {
            fill (block, b);
            // Recording from process must not allocate.
            EXPECT_NO_ALLOCATION (recorder->process (block, midi));
        }

        // The "Recorder" thread writes while the recording runs.
        const auto dataBytes = (juce::int64) numBlocks * 64 * numChannels * 4;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) test::defaultWaitMs;
        while (file.getSize() < dataBytes - 32768 && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);
        EXPECT_GE (file.getSize(), dataBytes - 32768);

        recorder->stopRecording();
        EXPECT_FALSE (recorder->isRecording());
        // One change is heard over this recording's start and stop.
        EXPECT_EQ (counter.changes, 1);

        const auto& recording = recorder->getRecordings().getLast();
        EXPECT_FALSE (recording.isRecording);
        EXPECT_EQ (recorder->getRecordedSamples(), numBlocks * 64);
        // 300 × 64 = 19200 frames at 48000 Hz is 0.4 s.
        EXPECT_FLOAT_EQ (recording.duration, (float) (numBlocks * 64) / 48000.0f);
        EXPECT_EQ (recording.lostFrames, 0);
        EXPECT_TRUE (counter.lossy.empty());

        const auto wav = readWav (file);
        EXPECT_EQ (wav.sampleRate, 48000.0);
        EXPECT_EQ (wav.bitsPerSample, 32);
        EXPECT_TRUE (wav.isFloat);
        // Up to eight channels the file names its speakers.
        EXPECT_EQ (wav.layout.size(), numChannels);
        // Eight channels or fewer get named speakers; more become a discrete layout.
        EXPECT_EQ (wav.layout.isDiscreteLayout(), numChannels > 8);
        expectSignal (wav, numChannels, numBlocks);
    }

    // Each pass through the loop adds one recording: six in all.
    EXPECT_EQ (recorder->getRecordings().size(), 6);
}

// Counted per channel in 64 bits: 32 would wrap after 12 hours at 48 kHz.
static_assert (std::is_same_v<decltype (std::declval<RecordProcessor>().getRecordedSamples()), int64_t>);
static_assert (std::is_same_v<decltype (std::declval<RecordProcessor>().getLostFrames()), int64_t>);

TEST_F (RecordProcessorTest, BlocksMeetingTheBusyWriteLockAreSkippedAndNotCounted)
{
    prepare (2, 44100.0f);
    ASSERT_EQ (recorder->startRecording(), std::nullopt);

    IOBuffers<Float, 64> block (2, 2);
    // recordBlock takes one pointer per prepared channel.
    const Float* channels[] = { block.inputs[0], block.inputs[1] };
    int written = 0;

    for (int b = 0; b < 12; ++b)
    {
        // Filled by the count of accepted blocks, so the file's signal runs on without gaps where
        // blocks were skipped.
        fill (block, written);
        // Every third block, b = 1, 4, 7 and 10, meets the busy lock: four of twelve are skipped
        // and eight written.
        const auto busy = b % 3 == 1;

        if (busy)
        {
            // While the test holds the recorder's write lock, recordBlock refuses the block and
            // process runs on, both without allocating.
            const juce::SpinLock::ScopedLockType lock (recorder->getWriteLock());
            bool accepted = true;
            EXPECT_NO_ALLOCATION (accepted = recorder->recordBlock (channels));
            EXPECT_FALSE (accepted);
            EXPECT_NO_ALLOCATION (recorder->process (block, midi));
        }
        else
        {
            bool accepted = false;
            EXPECT_NO_ALLOCATION (accepted = recorder->recordBlock (channels));
            EXPECT_TRUE (accepted);
            ++written;
        }

        // Skipped blocks add nothing to the recorded count.
        EXPECT_EQ (recorder->getRecordedSamples(), written * 64);
    }

    recorder->stopRecording();
    // The file holds exactly the accepted blocks, one after another.
    expectSignal (readWav (recorder->getRecordings().getLast().file), 2, written);

    // Idle: nothing is taken.
    EXPECT_FALSE (recorder->recordBlock (channels));
}

TEST_F (RecordProcessorTest, BlocksAFullFifoDropsAreCountedAsLostNotRecorded)
{
    // At 8000 Hz the FIFO holds 250 blocks: feeding faster than the thread writes fills it.
    prepare (1, 8000.0f);
    ASSERT_EQ (recorder->startRecording(), std::nullopt);

    IOBuffers<Float, 64> block (1, 1);
    const Float* channels[] = { block.inputs[0] };
    int accepted = 0, dropped = 0;

    // Stops at the first dropped block, or after 200000 blocks at most.
    for (int b = 0; b < 200000 && dropped == 0; ++b)
    {
        if (recorder->recordBlock (channels))
            ++accepted;
        else
            ++dropped;
    }

    // Once more, to see that the counting does not allocate either.
    bool taken = true;
    EXPECT_NO_ALLOCATION (taken = recorder->recordBlock (channels));
    accepted += taken ? 1 : 0;
    dropped += taken ? 0 : 1;

    // Each dropped block counts as 64 lost frames.
    EXPECT_EQ (recorder->getLostFrames(), dropped * 64);
    EXPECT_TRUE (counter.lossy.empty()) << "told when the recording stops";
    recorder->stopRecording();
    EXPECT_GT (dropped, 0);
    // Only accepted blocks count as recorded.
    EXPECT_EQ (recorder->getRecordedSamples(), accepted * 64);

    // The reported length is what the file holds; the loss is kept with the recording and told.
    const auto& recording = recorder->getRecordings().getLast();
    EXPECT_EQ (readWav (recording.file).length, (juce::int64) accepted * 64);
    EXPECT_FLOAT_EQ (recording.duration, (float) (accepted * 64) / 8000.0f);
    EXPECT_EQ (recording.lostFrames, dropped * 64);
    ASSERT_EQ (counter.lossy.size(), 1u);
    EXPECT_EQ (counter.lossy[0].file, recording.file);
    EXPECT_EQ (counter.lossy[0].lostFrames, dropped * 64);
    // Still one change for the whole recording.
    EXPECT_EQ (counter.changes, 1);

    // The next recording starts without loss.
    ASSERT_EQ (recorder->startRecording(), std::nullopt);
    // Starting a recording resets the lost count.
    EXPECT_EQ (recorder->getLostFrames(), 0);
    recorder->stopRecording();
    EXPECT_EQ (recorder->getRecordings().getLast().lostFrames, 0);
    EXPECT_EQ (counter.lossy.size(), 1u);
}

TEST_F (RecordProcessorTest, FramesTheDiskRefusesAreCountedAsLost)
{
    // Writes past 256 KiB fail from here on, as on a full disk.
    struct FileSizeLimit
    {
        // With SIGXFSZ ignored, a write beyond the soft file-size limit fails with an error
        // instead of ending the process; the limit drops to 256 KiB and the old one comes back on
        // destruction.
        FileSizeLimit()
        {
            ::signal (SIGXFSZ, SIG_IGN);
            ::getrlimit (RLIMIT_FSIZE, &previous);
            rlimit limited = previous;
            limited.rlim_cur = 256 * 1024;
            ::setrlimit (RLIMIT_FSIZE, &limited);
        }
        ~FileSizeLimit() { ::setrlimit (RLIMIT_FSIZE, &previous); }
        rlimit previous {};
    };

    prepare (2, 48000.0f);
    // Optional so the limit can be lifted right after stopping, before the file is read back.
    std::optional<FileSizeLimit> limit;
    limit.emplace();
    ASSERT_EQ (recorder->startRecording(), std::nullopt);

    // One second: 384 KiB of samples, more than the file may take.
    IOBuffers<Float, 64> block (2, 2);
    // 750 blocks × 64 = 48000 frames, one second at 48 kHz.
    for (int b = 0; b < 750; ++b)
    {
        fill (block, b);
        recorder->process (block, midi);
        // Short pauses give the writer thread time, so blocks reach the disk instead of filling
        // the FIFO.
        if (b % 50 == 0)
            juce::Thread::sleep (2);
    }

    recorder->stopRecording();
    limit.reset();

    const auto& recording = recorder->getRecordings().getLast();
    // Frames the disk refused still count as recorded: all 48000.
    EXPECT_EQ (recorder->getRecordedSamples(), 750 * 64);
    EXPECT_GT (recording.lostFrames, 0);
    EXPECT_EQ (recording.lostFrames, recorder->getLostFrames());
    ASSERT_EQ (counter.lossy.size(), 1u);
    EXPECT_EQ (counter.lossy[0].lostFrames, recording.lostFrames);
    EXPECT_EQ (counter.lossy[0].duration, recording.duration);

    // The shown length is what the file holds, every frame of it there, and with the loss it
    // makes up what was sent.
    const auto wav = readWav (recording.file);
    ASSERT_EQ (wav.numChannels, 2);
    EXPECT_GT (wav.length, 0);
    EXPECT_LT (wav.length, 750 * 64);
    // The duration is taken from the frames the file holds, not from those sent.
    EXPECT_EQ (recording.duration, (float) ((double) wav.length / 48000.0));
    EXPECT_EQ (wav.length + recording.lostFrames, 750 * 64);
    // A 44-byte header plus 2 channels × 4 bytes for each frame the header claims.
    EXPECT_GE (recording.file.getSize(), 44 + wav.length * 2 * 4); // the header and the frames it claims
    for (int c = 0; c < 2; ++c)
        for (int frame = 0; frame < (int) wav.length; ++frame)
            if (wav.samples.getSample (c, frame) != sampleAt (c, frame))
                FAIL() << "channel " << c << " frame " << frame;
}

TEST_F (RecordProcessorTest, PreparingWithAnotherRateOrChannelCountStopsTheRecording)
{
    struct Case
    {
        int numChannels;
        float rate;
        bool stops;
    };

    // The same configuration keeps recording; another rate or channel count stops it.
    for (const auto& c : { Case { 2, 48000.0f, false }, Case { 2, 44100.0f, true }, Case { 1, 48000.0f, true } })
    {
        SCOPED_TRACE (juce::String (c.numChannels) + " channels at " + juce::String (c.rate));
        prepare (2, 48000.0f);
        ASSERT_EQ (recorder->startRecording(), std::nullopt);
        IOBuffers<Float, 64> block (2, 2);
        fill (block, 0);
        recorder->process (block, midi);
        // One block is written, and the counts are reset so only the re-prepare is measured.
        counter.changes = counter.prepares = 0;

        prepare (c.numChannels, c.rate);

        // Every prepare is reported once, whether or not it stops the recording.
        EXPECT_EQ (counter.prepares, 1);
        EXPECT_EQ (recorder->isRecording(), ! c.stops);
        EXPECT_EQ (counter.changes, c.stops ? 1 : 0);
        EXPECT_EQ (recorder->getRecordings().getLast().isRecording, ! c.stops);
        EXPECT_EQ (recorder->getPreparedNumChannels(), c.numChannels);
        EXPECT_EQ (recorder->getPreparedSampleRate(), c.rate);

        if (c.stops)
        {
            // What was written up to then stays in the file, at the old rate.
            const auto wav = readWav (recorder->getRecordings().getLast().file);
            EXPECT_EQ (wav.sampleRate, 48000.0);
            expectSignal (wav, 2, 1);
            // One block of 64 frames at the old 48000 Hz.
            EXPECT_FLOAT_EQ (recorder->getRecordings().getLast().duration, 64.0f / 48000.0f);
        }
        else
        {
            recorder->stopRecording();
        }
    }
}

TEST_F (RecordProcessorTest, RefusedStartsLeaveTheRecorderIdleAndSayWhy)
{
    struct Case
    {
        const char* name;
        int numChannels;
        float rate;
        juce::File folder;
        juce::String error;
    };

    // No case may create any file: the folder keeps only "plain", and "missing" is never made.
    // Rates appear in the message without their fraction, so 7999.4 is shown as 7999.
    const std::vector<Case> cases {
        { "missing folder", 2, 48000.0f, folder.file ("missing"), "The recording folder does not exist or is not writeable." },
        { "folder is a file", 2, 48000.0f, folder.write ("plain", "x"), "The recording folder does not exist or is not writeable." },
        { "rate without WAV support", 2, 50000.0f, folder.get(), "Cannot record at a sample rate of 50000 Hz." },
        { "rate far below", 2, 7999.4f, folder.get(), "Cannot record at a sample rate of 7999 Hz." },
        { "not prepared", 2, 0.0f, folder.get(), "Cannot record at a sample rate of 0 Hz." },
        { "no channels", 0, 48000.0f, folder.get(), "The recording could not be started." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A rate of 0 stands for a recorder never prepared.
        prepare (c.numChannels, c.rate);
        manager->setRecordingDirectory (c.folder);

        EXPECT_EQ (recorder->startRecording(), std::optional<juce::String> (c.error));
        EXPECT_FALSE (recorder->isRecording());
        EXPECT_TRUE (recorder->getRecordings().isEmpty());
        // A refused start leaves no file behind.
        EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // only "plain"
    }

    // A rate a little off a standard one is written as that one.
    prepare (2, 44100.4f);
    manager->setRecordingDirectory (folder.get());
    ASSERT_EQ (recorder->startRecording(), std::nullopt);
    recorder->stopRecording();
    EXPECT_EQ (readWav (recorder->getRecordings().getLast().file).sampleRate, 44100.0);
}

TEST_F (RecordProcessorTest, DestroyingARunningRecorderCompletesTheFile)
{
    prepare (2, 48000.0f);
    ASSERT_EQ (recorder->startRecording(), std::nullopt);
    const auto file = recorder->getRecordings().getLast().file;

    IOBuffers<Float, 64> block (2, 2);
    for (int b = 0; b < 10; ++b)
    {
        fill (block, b);
        recorder->process (block, midi);
    }

    // Destroying the recorder mid-recording stops it, tells one change, and leaves all ten blocks
    // readable.
    recorder.reset();
    EXPECT_EQ (counter.changes, 1);
    expectSignal (readWav (file), 2, 10);
}

TEST (RecordingFileNameTest, PatchNameAndLocalTime)
{
    // juce::Time counts months from 0, so 2 is March and 11 December; the last argument means
    // local time.
    const juce::Time morning (2025, 2, 7, 9, 5, 41, 0, true);
    const juce::Time evening (2025, 11, 31, 23, 59, 0, 0, true);

    // The name is the patch file's stem, the day, short month and year, the hour without padding
    // and the minutes with two digits, then ".wav"; with no patch file the stem is "recording".
    // Inner dots and colons are kept.
    EXPECT_EQ (makeRecordingFileName (juce::File ("/songs/Drones.teptools"), morning), "Drones 7 Mar 2025 9.05.wav");
    EXPECT_EQ (makeRecordingFileName (juce::File(), morning), "recording 7 Mar 2025 9.05.wav");
    EXPECT_EQ (makeRecordingFileName (juce::File ("/songs/a.b.teptools"), evening), "a.b 31 Dec 2025 23.59.wav");
    EXPECT_EQ (makeRecordingFileName (juce::File ("/songs/x:y.teptools"), evening), "x:y 31 Dec 2025 23.59.wav");
}

TEST_F (RecordProcessorTest, RecordingsOfTheSameMinuteAreNumbered)
{
    prepare (1, 48000.0f);
    const auto patch = folder.file ("Drones.teptools");
    // Saving gives the patch the name "Drones", which the recordings' names start with.
    manager->saveStateToFile (patch);
    manager->setRecordingDirectory (folder.get());

    // Three starts within one minute (tried again when a minute boundary falls in between).
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // The expected name is taken before the starts; if the minute changes during them, the
        // attempt is tried again.
        const auto name = makeRecordingFileName (*recorder);
        // Cleared so the list holds only this attempt's three recordings.
        recorder->getRecordings().clear();

        for (int i = 0; i < 3; ++i)
        {
            ASSERT_EQ (recorder->startRecording(), std::nullopt);
            recorder->stopRecording();
        }

        if (makeRecordingFileName (*recorder) != name)
            continue;

        ASSERT_TRUE (name.startsWith ("Drones "));
        // Drops ".wav", leaving the stem the numbered names are built on.
        const auto stem = name.dropLastCharacters (4); // ends in the minutes' digits
        const auto& r = recorder->getRecordings();
        ASSERT_EQ (r.size(), 3);
        EXPECT_EQ (r[0].file, folder.file (name));
        // The second and third starts in one minute get "_2" and "_3" before the extension.
        EXPECT_EQ (r[1].file, folder.file (stem + "_2.wav"));
        EXPECT_EQ (r[2].file, folder.file (stem + "_3.wav"));
        return;
    }

    FAIL() << "no three starts within one minute";
}

} // namespace
} // namespace tep::common
