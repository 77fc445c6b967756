#include "units/play/Recorder.h"

#include "model/FiniteGuard.h"
#include "units/play/PlayerSource.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace tep::play
{

int32_t Recorder::capacityFor (float sampleRate)
{
    const auto frames = std::floor ((double) sampleRate * maximumSeconds);
    if (! (frames < (double) std::numeric_limits<int32_t>::max()))
        throw std::bad_alloc();

    // At least a block, so that even an absurd rate records something.
    return std::max ((int32_t) frames, (int32_t) 64);
}

int Recorder::overviewLevelsFor (int32_t capacity) noexcept
{
    return std::clamp ((int) std::ceil (std::log2 ((double) capacity) - 1.0), 1, 31);
}

namespace
{
// One block of numChannels x capacity samples and its channel pointers.
template <typename Storage>
std::shared_ptr<Storage> makeStorage (int numChannels, int32_t capacity)
{
    const auto total = (int64_t) numChannels * capacity;
    if (total > std::numeric_limits<int>::max())
        throw std::bad_alloc();

    // A minute on every channel: only what is recorded takes memory.
    const ScopedTouching lazy (false);

    auto storage = std::make_shared<Storage>();
    storage->samples = decltype (storage->samples) ((int) total);
    storage->channels = DynArray<Float*> (numChannels);
    for (int c = 0; c < numChannels; ++c)
        storage->channels[c] = storage->samples.data() + (std::ptrdiff_t) capacity * c;
    return storage;
}

// The recording's overview, as lazy as its samples: the feeder writes it as the recording grows.
std::unique_ptr<ScopesProcessor> makeOverview (int numChannels, int32_t capacity, float sampleRate)
{
    const ScopedTouching lazy (false);
    return std::make_unique<ScopesProcessor> (numChannels, capacity, Recorder::overviewLevelsFor (capacity), sampleRate);
}
} // namespace

Recorder::Recorder (ProcessorSettings settingsToUse, Delegate& delegateToUse)
    : Notifier::TimerListener (pollHz, { static_cast<Notifier*> (this) }),
      delegate (delegateToUse),
      settings (settingsToUse),
      capacity (capacityFor (settingsToUse.sampleRate)),
      readyAhead ((int32_t) std::clamp (std::ceil ((double) settingsToUse.sampleRate * readySeconds), 64.0, (double) capacity)),
      storage (makeStorage<Storage> (std::max (settingsToUse.numInputs, 0), capacity)),
      buffer (storage->channels.data(), storage->channels.size(), capacity),
      recordingSource (new Player::Source (settings, DynBuffer<Float> (buffer), makeOverview (buffer.numChannels, capacity,
                                                                                              settingsToUse.sampleRate)),
                       [keep = storage] (Player::Source* source) { delete source; }),
      feeder (*this, buffer, *recordingSource->getOverview())
{
    // Nothing recorded yet.
    recordingSource->setNumFrames (0);
    makeReady (readyAhead);
}

void Recorder::makeReady (int64_t upTo) noexcept
{
    const auto end = (int32_t) std::min (upTo, (int64_t) capacity);
    if (end <= readyFrames)
        return;

    for (int c = 0; c < buffer.numChannels; ++c)
        touchPages (buffer[c] + readyFrames, (size_t) (end - readyFrames) * sizeof (Float));
    readyFrames = end;
}

// The feeder stops first, then the recording (which the player may still hold: it views the
// buffer, which goes last).
Recorder::~Recorder() = default;

void Recorder::recordInput (bool record, const IOBuffers<Float, 64>& block) noexcept
{
    if (record)
    {
        if (! recording.exchange (true, std::memory_order_acq_rel))
        {
            writePosition.store (0, std::memory_order_release);
            recordingNumber.fetch_add (1, std::memory_order_release);
            notify();
        }

        const auto position = writePosition.load (std::memory_order_relaxed);
        const auto n = std::min (capacity - position, 64);
        if (n <= 0)
            return;

        const auto numRecorded = std::min (buffer.numChannels, block.inputs.numChannels);
        for (int c = 0; c < numRecorded; ++c)
            copyFinite (block.inputs[c], buffer[c] + position, n);
        for (int c = numRecorded; c < buffer.numChannels; ++c)
            std::fill_n (buffer[c] + position, n, 0.0f);

        writePosition.store (position + n, std::memory_order_release);
    }
    else if (recording.load (std::memory_order_relaxed))
    {
        recording.store (false, std::memory_order_release);
        recordingSource->setNumFrames (writePosition.load (std::memory_order_relaxed));
        delegate.recordingFinished (recordingSource);
        notify();
    }
}

void Recorder::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    listeners.add (listener);
    if (isRecording())
        listener->recordingStarted (getOverview(), feeder.fedLength);
}

void Recorder::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void Recorder::notifierCallback()
{
    if (isRecording())
    {
        feeder.startTimer (feedIntervalMs);
        feeder.feed();
        listeners.call ([this] (Listener& l) { l.recordingStarted (getOverview(), feeder.fedLength); });
    }
    else if (getRecordedLength() != 0)
    {
        feeder.stopTimer();
        feeder.feed();
        // A copy: a listener may start another recording's road while the list is called.
        const auto recording = recordingSource;
        listeners.call ([&recording] (Listener& l) { l.recordingStopped (recording); });
    }
}

//==============================================================================
Recorder::ScopesFeeder::ScopesFeeder (Recorder& recorderToUse, const DynBuffer<Float>& bufferToUse,
                                      ScopesProcessor& overviewToUse)
    : recorder (recorderToUse), buffer (bufferToUse), overview (overviewToUse), window (bufferToUse.numChannels)
{
}

Recorder::ScopesFeeder::~ScopesFeeder()
{
    stopTimer();
}

void Recorder::ScopesFeeder::feed() noexcept
{
    // The length must belong to the recording whose number is read: when a new recording began
    // in between, the next run feeds it.
    const auto number = recorder.recordingNumber.load (std::memory_order_acquire);
    const auto length = recorder.writePosition.load (std::memory_order_acquire);
    recorder.makeReady ((int64_t) length + recorder.readyAhead);
    if (recorder.recordingNumber.load (std::memory_order_acquire) != number)
        return;

    auto fed = fedLength.load (std::memory_order_relaxed);
    if (number != fedRecording)
    {
        fedRecording = number;
        fed = 0;
        // A new recording's frames map onto the overview as a loaded file's do.
        overview.clear (true);
    }

    fedLength.store (length, std::memory_order_release);
    if (length <= fed)
        return;

    for (int c = 0; c < buffer.numChannels; ++c)
        window[c] = buffer[c] + fed;
    overview.push (DynBuffer<Float> (window.data(), window.size(), length - fed));
}

} // namespace tep::play
