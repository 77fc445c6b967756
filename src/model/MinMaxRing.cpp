#include "model/MinMaxRing.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace tep
{

MinMaxRing::MinMaxRing (int capacity, int numLevelsToKeep)
    : levels (numLevelsToKeep)
{
    jassert (numLevelsToKeep >= 1 && numLevelsToKeep <= 31);
    jassert (capacity >= (1 << (numLevelsToKeep - 1)));

    for (int i = 0; i < numLevelsToKeep; ++i)
    {
        auto& level = levels[i];
        level.pairs = Pairs (capacity >> i);
        level.writePosition = level.pairs.size() - 1;
        level.clearedPosition = level.writePosition;
        level.writeIndex = level.pairs.size() - 1;
    }

    counter = 0;
    mask = (uint32_t) ((1ull << numLevelsToKeep) - 1);

    cursors = DynArray<Cursor> (numLevelsToKeep);
    snapshotCursors();

    triggers = DynArray<TriggerRecord> (numLevelsToKeep);
}

void MinMaxRing::snapshotCursors() noexcept
{
    for (int i = 0; i < levels.size(); ++i)
    {
        const auto& level = levels[i];
        auto& cursor = cursors[i];
        cursor.pairs = level.pairs.view();
        cursor.writePosition = level.writePosition;
        cursor.readPosition = 0;
    }
}

void MinMaxRing::recordTrigger (int64_t position) noexcept
{
    for (int i = 0; i < levels.size(); ++i)
    {
        const auto& level = levels[i];
        auto& record = triggers[i];
        record.taken = false;
        record.pairs = level.pairs.view();
        record.writePosition = level.writePosition;
        record.position = position >> i;
    }
}

void MinMaxRing::clear() noexcept
{
    for (auto& level : levels)
    {
        // The pairs after clearedPosition up to writePosition, wrapping round the level's end.
        const auto size = (int64_t) level.pairs.size();
        const auto written = std::min (level.writePosition - level.clearedPosition, size);
        auto start = (level.writePosition - written + 1) % size;
        for (auto remaining = written; remaining > 0;)
        {
            const auto run = std::min (remaining, size - start);
            for (auto i = start; i < start + run; ++i)
                storePair (level.pairs[(int) i], {});
            remaining -= run;
            start = 0;
        }
        level.clearedPosition = level.writePosition;
        level.newest = {};
    }
}

void MinMaxRing::rewind() noexcept
{
    clear();
    for (auto& level : levels)
    {
        level.writePosition = level.clearedPosition = level.pairs.size() - 1;
        level.writeIndex = level.pairs.size() - 1;
    }
    counter = 0;
}

namespace
{
// Samples taken in one go: every level's new pairs of such a run fit in a small local table.
constexpr int runLength = 64;

// One level's pairs of a run as two columns (min, max): index 0 holds the level's newest pair
// from before the run, then come the run's new pairs. The columns let the compiler combine
// neighbouring pairs several at a time.
struct RunPairs
{
    alignas (64) float min[runLength + 2];
    alignas (64) float max[runLength + 2];
};

// Appends count pairs (the columns' first count entries) to the level's ring, in as many straight
// stretches as its end cuts them into, one whole-pair store each.
void appendPairs (MinMaxRing::Level& level, const float* mins, const float* maxs, int count) noexcept
{
    const auto size = level.pairs.size();
    auto i = level.writeIndex + 1 == size ? 0 : level.writeIndex + 1;
    for (int n = 0; n < count;)
    {
        const auto stretch = std::min (count - n, size - i);
        auto* pairs = level.pairs.data() + i;
        for (int j = 0; j < stretch; ++j)
            MinMaxRing::storePair (pairs[j], { mins[n + j], maxs[n + j] });
        n += stretch;
        i += stretch;
        if (i == size)
            i = 0;
    }
    level.writeIndex = (i == 0 ? size : i) - 1;
    level.writePosition += count;
    level.newest = { mins[count - 1], maxs[count - 1] };
}

// Asks for the cache lines of the count pairs after the level's newest, for writing.
void prefetchPairs (const MinMaxRing::Level& level, int count) noexcept
{
    const auto size = level.pairs.size();
    const auto* data = level.pairs.data();
    // A pair in every line: the first, every eighth after it, and the last.
    for (int n = 1;; n = std::min (n + 8, count))
    {
        auto i = level.writeIndex + n;
        while (i >= size)
            i -= size;
        __builtin_prefetch (data + i, 1, 3);
        if (n == count)
            break;
    }
}
} // namespace

void MinMaxRing::push (int numSamples, const float* samples) noexcept
{
    for (int done = 0; done < numSamples; done += runLength)
        pushRun (std::min (runLength, numSamples - done), samples + done);
}

void MinMaxRing::pushRun (int numSamples, const float* samples) noexcept
{
    // Level k takes a pair at every multiple of 2^k the counter passes (modulo 2^32, a multiple
    // of each), from the two newest pairs of level k - 1 at that moment. Each level's pairs are
    // made in the local table from the level below's, then stored: the levels never read back
    // from their rings but the one newest pair from before the run.
    const auto start = (uint64_t) counter;
    const auto end = start + (uint64_t) numSamples;
    counter = (uint32_t) end;

    // Each level stores into its own far part of memory, whose lines the rest of the audio work
    // has evicted since the last run: asked for all at once first, they arrive side by side
    // instead of each holding up the stores one miss after another.
    for (int k = 0; k < levels.size(); ++k)
    {
        const auto taken = (int) ((end >> k) - (start >> k));
        if (taken == 0)
            break;
        prefetchPairs (levels[k], taken);
    }

    RunPairs tables[2];
    auto* lower = &tables[0];
    auto* upper = &tables[1];

    {
        auto& level = levels[0];
        lower->min[0] = level.newest.min;
        lower->max[0] = level.newest.max;
        for (int n = 0; n < numSamples; ++n)
        {
            lower->min[n + 1] = samples[n];
            lower->max[n + 1] = samples[n];
        }
        appendPairs (level, samples, samples, numSamples);
    }

    for (int k = 1; k < levels.size(); ++k)
    {
        // None here means none above either: their multiples are multiples of 2^k too.
        const auto taken = (int) ((end >> k) - (start >> k));
        if (taken == 0)
            break;

        // The lower level's first new pair (index 1) falls on the first multiple of 2^(k - 1)
        // after the start; the first pair taken here combines the one at offset + 1 with the one
        // before it, where offset is 1 when that multiple is not one of 2^k, else 0.
        const auto firstLower = ((start >> (k - 1)) + 1) << (k - 1);
        const auto firstUpper = ((start >> k) + 1) << k;
        const auto offset = (int) ((firstUpper - firstLower) >> (k - 1));
        const auto* olderMin = lower->min + offset;
        const auto* olderMax = lower->max + offset;

        auto& level = levels[k];
        upper->min[0] = level.newest.min;
        upper->max[0] = level.newest.max;
        for (int j = 0; j < taken; ++j)
        {
            const auto bMin = olderMin[2 * j], aMin = olderMin[2 * j + 1];
            const auto bMax = olderMax[2 * j], aMax = olderMax[2 * j + 1];
            upper->min[j + 1] = aMin < bMin ? aMin : bMin;
            upper->max[j + 1] = aMax < bMax ? bMax : aMax;
        }
        appendPairs (level, upper->min + 1, upper->max + 1, taken);
        std::swap (lower, upper);
    }
}

void MinMaxRing::pushBlock (const float* samples) noexcept
{
    push (64, samples);
}

} // namespace tep
