#include "ui/ScopesProcessor.h"

#include <juce_core/juce_core.h>

namespace tep
{

ScopesProcessor::ScopesProcessor (int numChannelsToKeep, int capacity, int numLevels)
    : rings (numChannelsToKeep, capacity, numLevels)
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

    int32_t expected = 0;
    if (! busy.compare_exchange_strong (expected, 1, std::memory_order_acq_rel))
        return;

    for (auto& ring : rings)
        ring.snapshotCursors();

    // One try of the notifier's lock: a busy notifier drops this raise, and the views catch up
    // with the next push.
    notifier.notify();

    busy.store (0, std::memory_order_release);
}

bool ScopesProcessor::clear() noexcept
{
    for (auto& ring : rings)
        ring.clear();

    int32_t expected = 0;
    if (! busy.compare_exchange_strong (expected, 1, std::memory_order_acq_rel))
        return false;

    for (auto& ring : rings)
        ring.snapshotCursors();

    notifier.notify();
    busy.store (0, std::memory_order_release);
    return true;
}

} // namespace tep
