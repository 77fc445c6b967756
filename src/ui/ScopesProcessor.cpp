#include "ui/ScopesProcessor.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <thread>

namespace tep
{

namespace
{
// One try, as the writer takes the locks.
bool tryTake (std::atomic<int32_t>& lock) noexcept
{
    int32_t expected = 0;
    return lock.compare_exchange_strong (expected, 1, std::memory_order_acq_rel);
}

} // namespace

ScopesProcessor::Hold::Hold (std::atomic<int32_t>& lockToTake) noexcept : lock (lockToTake)
{
    while (! tryTake (lock))
        std::this_thread::yield();
}

ScopesProcessor::Hold::~Hold()
{
    lock.store (0, std::memory_order_release);
}

ScopesProcessor::ScopesProcessor (int numChannelsToKeep, int capacity, int numLevels, float rate)
    : rings (numChannelsToKeep, capacity, numLevels),
      sampleRate (rate)
{
}

// The notifier goes first (the views must be gone by then), then the rings with their storage.
ScopesProcessor::~ScopesProcessor() = default;

void ScopesProcessor::push (const DynBuffer<Float>& block) noexcept
{
    if (block.numChannels <= 0)
        return;

    jassert (block.numChannels >= rings.size());

    for (int c = 0; c < rings.size(); ++c)
        rings[c].push (block.numFrames, block[c]);

    if (block.numFrames < 1)
        return;

    publish();
}

void ScopesProcessor::publish() noexcept
{
    if (! tryTake (busy))
        return;

    for (auto& ring : rings)
        ring.snapshotCursors();

    // One try of the notifier's lock: a busy notifier drops this raise, and the views catch up
    // with the next push.
    notifier.notify();

    busy.store (0, std::memory_order_release);
}

bool ScopesProcessor::recordTrigger (int64_t position) noexcept
{
    if (! tryTake (busy))
        return false;

    for (auto& ring : rings)
        ring.recordTrigger (position);

    if (tryTake (readersBusy))
    {
        for (auto* flag : readers)
            flag->store (true, std::memory_order_release);

        readersBusy.store (0, std::memory_order_release);
    }

    busy.store (0, std::memory_order_release);
    return true;
}

void ScopesProcessor::addReader (std::atomic<bool>& flag)
{
    const Hold hold (readersBusy);
    if (std::find (readers.begin(), readers.end(), &flag) == readers.end())
        readers.push_back (&flag);
}

void ScopesProcessor::removeReader (std::atomic<bool>& flag)
{
    const Hold hold (readersBusy);
    std::erase (readers, &flag);
}

bool ScopesProcessor::clear (bool rewind) noexcept
{
    for (auto& ring : rings)
        if (rewind)
            ring.rewind();
        else
            ring.clear();

    if (! tryTake (busy))
        return false;

    for (auto& ring : rings)
        ring.snapshotCursors();

    notifier.notify();
    busy.store (0, std::memory_order_release);
    return true;
}

} // namespace tep
