/*
 * Tests the play unit's garbage collector and its recorder. The collector queues objects released
 * on another thread in a fixed ring and frees them at a sweep on the message thread. The recorder
 * copies input blocks into a preallocated buffer. It tells its delegate when a recording finishes
 * and tells listeners about starts and stops as its poll sees them. RecorderHarness plays the
 * processor's part: it feeds ramp-valued blocks and acts as both delegate and listener, logging
 * what it hears.
 */
#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "units/play/GarbageCollector.h"
#include "units/play/PlayerSource.h"
#include "units/play/Recorder.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tep
{
namespace
{

//==============================================================================
// A released object that notes the thread it is freed on.
struct Noted
{
    // Holds a reference, so the vector must outlive every Noted.
    explicit Noted (std::vector<std::thread::id>& freedOn) : threads (freedOn) {}
    // Notes the destroying thread, so tests can tell where the freeing happened.
    ~Noted() { threads.push_back (std::this_thread::get_id()); }
    std::vector<std::thread::id>& threads;
};

using Collector = play::GarbageCollector<Noted, 16>;

TEST (GarbageCollector, WhatTheAudioThreadReleasesIsFreedAtTheNextSweepOnTheMessageThread)
{
    const auto messageThread = std::this_thread::get_id();
    std::vector<std::thread::id> freedOn;
    Collector collector;

    // Fifteen releases within a second, on another thread.
    std::vector<std::shared_ptr<Noted>> held;
    for (int i = 0; i < 15; ++i)
        held.push_back (std::make_shared<Noted> (freedOn));
    // Retires from a thread other than the message thread, and checks that retiring never
    // allocates.
    std::thread audio ([&] {
        for (auto& object : held)
            EXPECT_NO_ALLOCATION (EXPECT_TRUE (collector.retire (object)));
    });
    audio.join();
    // The queue holds the last references, so nothing is freed before a sweep.
    EXPECT_TRUE (freedOn.empty());
    EXPECT_EQ (collector.getNumQueued(), 15);
    // With 15 queued the ring counts as full, because one slot stays empty to tell full from
    // empty.
    EXPECT_FALSE (collector.hasRoom()) << "one slot tells full from empty";

    // The sixteenth waits with its holder; nothing is lost.
    auto sixteenth = std::make_shared<Noted> (freedOn);
    // A failed retire leaves the pointer with its caller, which keeps the object alive.
    EXPECT_FALSE (collector.retire (sixteenth));
    EXPECT_NE (sixteenth, nullptr);

    // The sweep runs from the message loop, so the test pumps it until all 15 objects are freed.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return freedOn.size() == 15; }));
    EXPECT_EQ (std::count (freedOn.begin(), freedOn.end(), messageThread), 15);
    // After the sweep there is room again, and a successful retire empties the caller's pointer.
    EXPECT_TRUE (collector.retire (sixteenth));
    EXPECT_EQ (sixteenth, nullptr);

    // A last reference dropped on the message thread goes at once.
    auto direct = std::make_shared<Noted> (freedOn);
    // The sixteenth object is still queued, so this immediate destruction makes the sixteenth
    // entry.
    direct.reset();
    EXPECT_EQ (freedOn.size(), 16u);
}

TEST (GarbageCollector, ItsDestructorFreesWhatIsQueuedAndEmptyPointersTakeNoSlot)
{
    std::vector<std::thread::id> freedOn;
    {
        Collector collector;
        std::shared_ptr<Noted> none;
        // Retiring an empty pointer reports success but takes no slot.
        for (int i = 0; i < 40; ++i)
            EXPECT_TRUE (collector.retire (none));
        EXPECT_EQ (collector.getNumQueued(), 0);

        auto object = std::make_shared<Noted> (freedOn);
        // This object is queued and never swept; leaving the scope destroys the collector, which
        // frees it.
        ASSERT_TRUE (collector.retire (object));
    }
    EXPECT_EQ (freedOn.size(), 1u);
}

//==============================================================================
// A recorder on its own, with the processor's part played by the test.
class RecorderHarness : public play::Recorder::Delegate,
                        public play::Recorder::Listener
{
public:
    // The same channel count is passed twice in the recorder's settings, and the block gets that
    // many inputs and outputs.
    explicit RecorderHarness (float sampleRate, int numChannels = 2)
        : recorder ({ sampleRate, numChannels, numChannels }, *this), block (numChannels, numChannels)
    {
        recorder.addListener (this);
        // Reserving space keeps recordingFinished from allocating for up to 16 recordings.
        finished.reserve (16); // noted on the audio thread
    }

    ~RecorderHarness() override { recorder.removeListener (this); }

    // Blocks whose frame k (counted over the whole run) holds k / 1e6 on channel 0 and its
    // negative on channel 1.
    void record (bool on, int numBlocks)
    {
        // Each block is 64 frames long.
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < block.inputs.numChannels; ++c)
                for (int i = 0; i < 64; ++i)
                    block.inputs[c][i] = (c == 0 ? 1.0f : -1.0f) * (float) (frame + i) * 1.0e-6f;
            // Frames are counted over the whole run, including blocks fed with recording off.
            frame += 64;
            recorder.recordInput (on, block);
        }
    }

    // Receives the finished recording as the delegate and keeps only its length.
    void recordingFinished (const std::shared_ptr<play::Player::Source>& recording) noexcept override
    {
        finished.push_back (recording->getNumFrames());
    }

    // Listener callbacks are logged as strings, so the test can compare their order.
    void recordingStarted (ScopesProcessor&, std::atomic<int32_t>&) override { events.add ("started"); }
    void recordingStopped (const std::shared_ptr<play::Player::Source>& recording) override
    {
        events.add ("stopped " + juce::String (recording->getNumFrames()));
    }

    play::Recorder recorder;
    IOBuffers<Float, 64> block;
    int64_t frame = 0;
    std::vector<int32_t> finished;
    juce::StringArray events;
};

TEST (Recorder, AMinuteFillsTheBufferAndLaterInputIsDropped)
{
    struct Case
    {
        int blocks;      // recorded blocks
        int32_t expected; // frames kept
    };

    // 8 kHz: 480000 frames, 7500 blocks.
    for (const auto& c : { Case { 10, 640 }, Case { 7500, 480000 }, Case { 7600, 480000 } })
    {
        SCOPED_TRACE (c.blocks);
        RecorderHarness h (8000.0f);
        ASSERT_EQ (h.recorder.getCapacity(), 480000);
        h.record (true, c.blocks);
        // Filling the buffer keeps the recording running.
        EXPECT_TRUE (h.recorder.isRecording()) << "a full buffer keeps the recording on";
        EXPECT_EQ (h.recorder.getRecordedLength(), c.expected);
        // The delegate is told only when the recording stops.
        EXPECT_TRUE (h.finished.empty());

        // One block with recording off ends it; the length stays at the expected value, so that
        // block is not kept.
        h.record (false, 1);
        EXPECT_FALSE (h.recorder.isRecording());
        EXPECT_EQ (h.finished, std::vector<int32_t> { c.expected });
        const auto& recording = *h.recorder.getRecordingSource();
        ASSERT_EQ (recording.getNumFrames(), c.expected);
        // These indices cover both sides of the first block boundary, the middle and the last
        // frame. The values match k because each harness starts at frame 0.
        for (const auto k : { 0, 1, 63, 64, c.expected / 2, c.expected - 1 })
        {
            EXPECT_FLOAT_EQ (recording.getChannel (0)[k], (float) k * 1.0e-6f) << k;
            EXPECT_FLOAT_EQ (recording.getChannel (1)[k], -(float) k * 1.0e-6f) << k;
        }
    }
}

TEST (Recorder, ListenersHearStartsAndStopsAsThePollSeesThem)
{
    RecorderHarness h (48000.0f);
    // The poll period in milliseconds, taken from the recorder's poll rate.
    const auto pollMs = Notifier::TimerListener::periodMs (play::Recorder::pollHz);
    ASSERT_TRUE (test::runTimersOnce (pollMs));
    EXPECT_TRUE (h.events.isEmpty()) << "nothing recorded yet";

    // Shorter than one poll: only the stop.
    h.record (true, 3);
    h.record (false, 1);
    // The test waits for the stop, then runs one more poll to show that no late "started" follows.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return ! h.events.isEmpty(); }));
    ASSERT_TRUE (test::runTimersOnce (pollMs));
    EXPECT_EQ (h.events, juce::StringArray { "stopped 192" });

    // A longer one: started, then stopped; the overview holds every frame recorded.
    h.events.clear();
    // Two blocks, then the test waits for the poll to report the start.
    h.record (true, 2);
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return h.events.size() == 1; }));
    EXPECT_EQ (h.events[0], "started");

    // A listener added during a recording is told at once.
    struct Late : play::Recorder::Listener
    {
        int starts = 0;
        void recordingStarted (ScopesProcessor&, std::atomic<int32_t>&) override { ++starts; }
    } late;
    // The test expects each add during a recording to replay the start, while the listener is kept
    // only once.
    h.recorder.addListener (&late);
    h.recorder.addListener (&late);
    EXPECT_EQ (late.starts, 2) << "replayed to a listener already there, which is kept once";

    h.record (true, 1000);
    h.record (false, 1);
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return h.events.size() == 2; }));
    // 2 + 1000 = 1002 blocks, or 64128 frames.
    EXPECT_EQ (h.events[1], "stopped " + juce::String (1002 * 64));
    // The fed length counts every frame of the recording.
    EXPECT_EQ (h.recorder.getFedLength().load(), 1002 * 64);
    h.recorder.removeListener (&late);
    EXPECT_EQ (late.starts, 2);
}

TEST (Recorder, RecordingNeverAllocatesAndTheSourceLengthIsPublishedWhole)
{
    // Sixteen channels, to check that a wide recording also needs no allocation.
    RecorderHarness h (48000.0f, 16);
    EXPECT_NO_ALLOCATION (h.record (true, 500));
    EXPECT_NO_ALLOCATION (h.record (false, 1));
    // 500 × 64 = 32000 frames.
    EXPECT_EQ (h.recorder.getRecordingSource()->getNumFrames(), 500 * 64);

    // A second recording starts at frame 0 again; the finished length is published only at the stop.
    EXPECT_NO_ALLOCATION (h.record (true, 10));
    // The recorded length restarts at 10 × 64 = 640, while the source still reports the previous
    // recording's 32000 frames.
    EXPECT_EQ (h.recorder.getRecordedLength(), 640);
    EXPECT_EQ (h.recorder.getRecordingSource()->getNumFrames(), 500 * 64);
    h.record (false, 1);
    EXPECT_EQ (h.recorder.getRecordingSource()->getNumFrames(), 640);
}

TEST (Recorder, ARecordingHeldByAViewOutlivesItsRecorder)
{
    // A shared_ptr held here keeps the recording alive after the harness and its recorder are
    // gone.
    std::shared_ptr<play::Player::Source> kept;
    {
        RecorderHarness h (48000.0f);
        h.record (true, 100);
        h.record (false, 1);
        kept = h.recorder.getRecordingSource();
    }
    ASSERT_EQ (kept->getNumFrames(), 6400);
    // The last frame, 6399, holds the ramp value 6399e-6.
    EXPECT_FLOAT_EQ (kept->getChannel (0)[6399], 6399.0e-6f);
    EXPECT_FLOAT_EQ (kept->getChannel (1)[6399], -6399.0e-6f);
}

} // namespace
} // namespace tep
