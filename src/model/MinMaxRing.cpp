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
            std::fill_n (level.pairs.begin() + start, run, Pair {});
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
    advance (*level) = { x, x };

    // Level k takes a pair every 2^k samples: exactly when bit k of the counter flips.
    for (uint32_t bit = 2; (changed & bit) != 0; bit <<= 1)
    {
        const auto& below = *level;
        const auto i = below.writeIndex;
        const auto a = below.pairs[i];
        const auto b = below.pairs[i == 0 ? below.pairs.size() - 1 : i - 1];

        ++level;
        advance (*level) = { a.min < b.min ? a.min : b.min, a.max < b.max ? b.max : a.max };
    }
}

void MinMaxRing::push (int numSamples, const float* samples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        pushSample (samples[i]);
}

void MinMaxRing::pushBlock (const float* samples) noexcept
{
    for (int i = 0; i < 64; ++i)
        pushSample (samples[i]);
}

} // namespace tep
