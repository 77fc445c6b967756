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

inline void MinMaxRing::pushSample (float x) noexcept
{
    const auto next = counter + 1;
    const auto changed = (next ^ counter) & mask;
    counter = next;

    // Moves a level on by one pair and returns where the new pair goes.
    const auto advance = [] (Level& level) noexcept -> Pair& {
        ++level.writePosition;
        if (++level.writeIndex == level.pairs.size())
            level.writeIndex = 0;
        return level.pairs[level.writeIndex];
    };

    auto* level = levels.data();
    storePair (advance (*level), { x, x });

    // Level k takes a pair every 2^k samples: exactly when bit k of the counter flips.
    for (uint32_t bit = 2; (changed & bit) != 0; bit <<= 1)
    {
        const auto& below = *level;
        const auto i = below.writeIndex;
        const auto a = below.pairs[i];
        const auto b = below.pairs[i == 0 ? below.pairs.size() - 1 : i - 1];

        ++level;
        storePair (advance (*level), { a.min < b.min ? a.min : b.min, a.max < b.max ? b.max : a.max });
    }
}

void MinMaxRing::push (int numSamples, const float* samples) noexcept
{
    if (numSamples <= 0)
        return;

    // Level by level, each level's pairs for the whole run at once, where every pair a level
    // combines is still in its ring when the level above reads it; else sample by sample.
    const auto start = (uint64_t) counter;
    const auto end = start + (uint64_t) numSamples;
    for (int k = 0; k + 1 < levels.size(); ++k)
        if ((end >> k) - (start >> k) + 1 > (uint64_t) levels[k].pairs.size())
        {
            for (int i = 0; i < numSamples; ++i)
                pushSample (samples[i]);
            return;
        }

    counter = (uint32_t) end;

    auto* level = levels.data();
    auto below = level->writeIndex; // the newest pair of the level below before the run
    {
        auto i = below;
        for (int n = 0; n < numSamples; ++n)
        {
            if (++i == level->pairs.size())
                i = 0;
            storePair (level->pairs[i], { samples[n], samples[n] });
        }
        level->writeIndex = i;
        level->writePosition += numSamples;
    }

    // Level k takes a pair at every multiple of 2^k the counter passes (modulo 2^32, a multiple
    // of each), from the two newest pairs of level k - 1 at that moment.
    for (int k = 1; k < levels.size(); ++k)
    {
        const auto& lower = level[0];
        auto& upper = level[1];
        ++level;

        const auto taken = (int) ((end >> k) - (start >> k));
        const auto previousWriteIndex = upper.writeIndex;
        if (taken > 0)
        {
            // Among the lower level's pairs of this run (the first at below + 1), the first that
            // falls on a multiple of 2^k.
            const auto firstLower = ((start >> (k - 1)) + 1) << (k - 1);
            const auto firstUpper = ((start >> k) + 1) << k;
            const auto offset = (int) ((firstUpper - firstLower) >> (k - 1));

            const auto lowerSize = lower.pairs.size();
            auto b = below + offset; // the older of the two, one before the newer
            if (b >= lowerSize)
                b -= lowerSize;
            auto i = upper.writeIndex;
            for (int j = 0; j < taken; ++j)
            {
                auto a = b + 1;
                if (a >= lowerSize)
                    a -= lowerSize;
                const auto pa = lower.pairs[a];
                const auto pb = lower.pairs[b];
                if (++i == upper.pairs.size())
                    i = 0;
                storePair (upper.pairs[i], { pa.min < pb.min ? pa.min : pb.min, pa.max < pb.max ? pb.max : pa.max });
                b = a + 1;
                if (b >= lowerSize)
                    b -= lowerSize;
            }
            upper.writeIndex = i;
            upper.writePosition += taken;
        }
        below = previousWriteIndex;
    }
}

void MinMaxRing::pushBlock (const float* samples) noexcept
{
    push (64, samples);
}

} // namespace tep
