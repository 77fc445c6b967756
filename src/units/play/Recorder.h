#pragma once

#include "engine/Buffers.h"
#include "model/DynArray.h"
#include "model/Float.h"
#include "model/LazyZeroAllocator.h"
#include "model/Notifier.h"
#include "model/OrderedListenerList.h"
#include "ui/ScopesProcessor.h"
#include "units/play/PlayerSource.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tep::play
{

// Records the play unit's input into a buffer of one minute while "record" is on. The recording
// is itself a Player::Source, viewing the buffer, which the player plays once recording stops;
// its overview grows on the message thread as the feeder pushes the new frames into it.
//
// The audio thread writes the frames at and after the recorded length and then publishes the
// new length; the message thread reads only frames below a length it has read. The recorder's
// own notifier, raised by the audio thread when a recording starts or stops, is polled 30 times a
// second: a start and a stop between two polls are seen as one stop.
//
// The buffer and the overview rings are sized for the whole minute at the engine's rate on every
// input channel, but they are lazily zeroed storage: untouched, they take no memory. The buffer's
// frames up to a second past the recorded length are made resident on the message thread (at
// construction, then as the feeder runs), so that the audio thread never waits for the kernel to
// map a page it records into.
class Recorder : public Notifier,
                 private Notifier::TimerListener
{
public:
    static constexpr double maximumSeconds = 60.0;
    static constexpr int pollHz = 30;
    static constexpr int feedIntervalMs = 33;
    static constexpr double readySeconds = 1.0;

    // The processor: told on the audio thread when a recording stops.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Audio thread; must not allocate, lock or wait. The recording's length is published.
        virtual void recordingFinished (const std::shared_ptr<Player::Source>& recording) noexcept = 0;
    };

    // Message thread.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // A recording runs: the overview grows, fedLength frames of it are filled (read it
        // atomically). Both live as long as the recorder.
        virtual void recordingStarted (ScopesProcessor& overview, std::atomic<int32_t>& fedLength) {}
        // A recording ended; the pointer keeps the recording alive for as long as it is held.
        virtual void recordingStopped (const std::shared_ptr<Player::Source>& recording) {}
    };

    // Pushes the frames recorded since its last run into the recording's overview, every 33 ms
    // while a recording runs. Message thread.
    class ScopesFeeder : public juce::Timer
    {
    public:
        ScopesFeeder (Recorder& recorder, const DynBuffer<Float>& buffer, ScopesProcessor& overview);
        ~ScopesFeeder() override;

        // At the first run for a recording the overview is emptied first. Also keeps the
        // recorder's frames ready ahead of the recording.
        void feed() noexcept;
        void timerCallback() override { feed(); }

        // The frames of the current recording already in the overview.
        std::atomic<int32_t> fedLength { 0 };

    private:
        Recorder& recorder;
        const DynBuffer<Float>& buffer;
        ScopesProcessor& overview;
        uint32_t fedRecording = 0; // the number of the recording fedLength counts
        DynArray<Float*> window;   // the buffer's channels from the first frame not fed
    };

    // Sizes the buffer (one channel per input channel, trunc(60 x rate) frames) and the
    // recording's overview, and makes the recording Source. The delegate outlives the recorder.
    // Message thread; std::bad_alloc when the storage cannot be had.
    Recorder (ProcessorSettings settings, Delegate& delegate);
    ~Recorder() override;

    Recorder (const Recorder&) = delete;
    Recorder& operator= (const Recorder&) = delete;

    // Audio thread, once per block while the processor's record ramp is above 0. With record on,
    // starts a recording if none runs and appends the block's input channels (up to the buffer's
    // end; later frames are dropped, the recording goes on). With record off, ends a running
    // recording: publishes its length, tells the delegate and raises the notifier. Samples that
    // are no finite numbers are recorded as silence. Never allocates, locks or waits.
    void recordInput (bool record, const IOBuffers<Float, 64>& block) noexcept;

    // Message thread. Adds the listener once, then tells it recordingStarted at once when a
    // recording runs (also when it was already there).
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Any thread.
    bool isRecording() const noexcept { return recording.load (std::memory_order_acquire); }
    // Frames recorded: of the running recording, else of the last one (0 before any).
    int32_t getRecordedLength() const noexcept { return writePosition.load (std::memory_order_acquire); }
    int32_t getCapacity() const noexcept { return capacity; }

    // The recorded frames: read only below getRecordedLength, and not while a new recording may
    // overwrite them. They live as long as the recorder or the recording Source, whichever goes last.
    const DynBuffer<Float>& getBuffer() const noexcept { return buffer; }
    const std::shared_ptr<Player::Source>& getRecordingSource() const noexcept { return recordingSource; }
    ScopesProcessor& getOverview() const noexcept { return *recordingSource->getOverview(); }
    std::atomic<int32_t>& getFedLength() noexcept { return feeder.fedLength; }
    const ProcessorSettings& getSettings() const noexcept { return settings; }

    // The frames a recorder keeps at the rate, and the levels of its overview rings.
    static int32_t capacityFor (float sampleRate);
    static int overviewLevelsFor (int32_t capacity) noexcept;

private:
    void notifierCallback() override;
    // Message thread: makes the frames below upTo resident on every channel.
    void makeReady (int64_t upTo) noexcept;

    Delegate& delegate;
    const ProcessorSettings settings;
    const int32_t capacity;
    const int32_t readyAhead;
    int32_t readyFrames = 0; // message thread
    OrderedListenerList<Listener> listeners;

    // The recorded samples, shared with the recording Source: a view that holds the recording
    // keeps them alive after the recorder has gone (a processor replaced while it shows it).
    struct Storage
    {
        DynArray<Float, LazyZeroAllocator<Float>> samples;
        DynArray<Float*> channels;
    };

    std::shared_ptr<Storage> storage;
    DynBuffer<Float> buffer; // a view of the storage

    std::atomic<int32_t> writePosition { 0 };
    std::atomic<bool> recording { false };
    // Counts the recordings started, so that the feeder knows a new one from the last.
    std::atomic<uint32_t> recordingNumber { 0 };

    std::shared_ptr<Player::Source> recordingSource;
    ScopesFeeder feeder;
};

} // namespace tep::play
