/*
 * Tests MinMaxRing, a multi-level store of min/max pairs where level k holds one pair per 2^k
 * samples, capacity >> k pairs long. Each level has an owned ring and a write position. Cursors
 * are non-owning views that readers use, updated only by snapshotCursors, and trigger records are
 * views fixed when recordTrigger runs. The tests check the level cadence against plain min/max
 * windows, against pushing sample by sample, and bit for bit against ReferenceRing. They also
 * cover clear, rewind, moving, trigger records and that the audio-side calls never allocate.
 */
#include <gtest/gtest.h>

#include "model/MinMaxRing.h"
#include "support/AllocationGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace tep
{
namespace
{

using Pair = MinMaxRing::Pair;

// Maps an absolute write position to a slot with a double modulo, so negative positions wrap too:
// -1 on an 8-pair level gives -1 % 8 = -1, then (-1 + 8) % 8 = 7.
Pair pairAt (const MinMaxRing::Level& level, int64_t position)
{
    const auto size = level.pairs.size();
    return level.pairs[(int) (((position % size) + size) % size)];
}

void expectPair (Pair actual, Pair expected, const char* what)
{
    EXPECT_EQ (actual.min, expected.min) << what;
    EXPECT_EQ (actual.max, expected.max) << what;
}

// Two sines of different frequency, so neighbouring samples rise and fall unevenly and min and max
// land on different samples in most windows.
std::vector<float> testSignal (int length)
{
    std::vector<float> signal ((size_t) length);
    for (int i = 0; i < length; ++i)
        signal[(size_t) i] = std::sin ((float) i * 0.37f) * 3.0f + std::sin ((float) i * 2.9f);
    return signal;
}

TEST (MinMaxRing, FreshRingIsZeroedWithCursorsViewingItsLevels)
{
    // Level sizes halve with each level and round down, as expectedSizes shows, with 12 for the
    // fourth level of 100.
    MinMaxRing ring (100, 4);

    ASSERT_EQ (ring.numLevels(), 4);
    EXPECT_EQ (ring.counter, 0u);
    EXPECT_EQ (ring.mask, 15u);

    const int expectedSizes[] = { 100, 50, 25, 12 };
    for (int i = 0; i < 4; ++i)
    {
        const auto& level = ring.levels[i];
        const auto& cursor = ring.cursors[i];

        EXPECT_TRUE (level.pairs.isOwned());
        EXPECT_EQ (level.pairs.size(), expectedSizes[i]);
        // Write positions start one before the first slot, so the first push lands on slot 0.
        EXPECT_EQ (level.writePosition, expectedSizes[i] - 1);
        for (const auto& pair : level.pairs)
            expectPair (pair, { 0.0f, 0.0f }, "fresh pair");

        // Cursors view the levels' own storage instead of copying it.
        EXPECT_FALSE (cursor.pairs.isOwned());
        EXPECT_EQ (cursor.pairs.data(), level.pairs.data());
        EXPECT_EQ (cursor.pairs.size(), level.pairs.size());
        EXPECT_EQ (cursor.writePosition, level.writePosition);
        EXPECT_EQ (cursor.readPosition, 0);
    }
}

TEST (MinMaxRing, MaskCoversOneBitPerLevel)
{
    struct Case { int capacity; int levels; uint32_t mask; };
    // The mask has one bit per level, (1 << levels) - 1: 3 levels give 7 and 14 levels give 16383.
    for (const auto c : { Case { 1, 1, 1u }, Case { 8, 3, 7u }, Case { 8192, 14, 16383u } })
        EXPECT_EQ (MinMaxRing (c.capacity, c.levels).mask, c.mask) << c.levels << " levels";
}

TEST (MinMaxRing, LevelsAfterAShortSequence)
{
    MinMaxRing ring (8, 3);
    const float samples[] = { 1.0f, 5.0f, -2.0f, 4.0f };
    // Capacity 8 with 3 levels gives rings of 8, 4 and 2 pairs, starting at positions 7, 3 and 1.
    ring.push (4, samples);

    const auto& level0 = ring.levels[0];
    const auto& level1 = ring.levels[1];
    const auto& level2 = ring.levels[2];

    // Four samples advance level 0 by four, level 1 by two (at counts 2 and 4) and level 2 by one
    // (at count 4).
    EXPECT_EQ (level0.writePosition, 7 + 4);
    expectPair (pairAt (level0, level0.writePosition), { 4.0f, 4.0f }, "level 0 newest");
    expectPair (pairAt (level0, level0.writePosition - 3), { 1.0f, 1.0f }, "level 0 oldest");

    EXPECT_EQ (level1.writePosition, 3 + 2);
    // Level 1 pairs cover samples 1 and 5, then -2 and 4; level 2 covers all four, giving -2 and
    // 5.
    expectPair (pairAt (level1, level1.writePosition - 1), { 1.0f, 5.0f }, "level 1 first");
    expectPair (pairAt (level1, level1.writePosition), { -2.0f, 4.0f }, "level 1 second");
    // Position 6 on a four-pair ring is slot 2, which the two writes at slots 0 and 1 never
    // reached.
    expectPair (pairAt (level1, level1.writePosition + 1), { 0.0f, 0.0f }, "level 1 unwritten");

    EXPECT_EQ (level2.writePosition, 1 + 1);
    expectPair (pairAt (level2, level2.writePosition), { -2.0f, 5.0f }, "level 2");
    expectPair (pairAt (level2, level2.writePosition - 1), { 0.0f, 0.0f }, "level 2 unwritten");
}

// Every level against min/max taken straight from the samples: level k gets a pair each time
// the counter reaches a multiple of 2^k, covering the last 2^k samples. Starting just below the
// counter's wrap shows the cadence survives it.
TEST (MinMaxRing, LevelsMatchMinMaxOfTheirWindows)
{
    struct Case { int capacity; int levels; uint32_t startCounter; };
    const Case cases[] = {
        { 64, 5, 0u },
        { 100, 4, 0u },             // sizes that are not powers of two
        { 64, 6, 0xFFFFFFC0u },     // wraps 64 samples in
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "capacity " << c.capacity << ", levels " << c.levels
                                         << ", start " << c.startCounter);

        MinMaxRing ring (c.capacity, c.levels);
        ring.counter = c.startCounter;

        const auto signal = testSignal (1000);
        // Uneven pieces, so pair boundaries fall inside and across pushes.
        for (size_t done = 0, piece = 1; done < signal.size(); piece = piece % 13 + 3)
        {
            const auto n = std::min (piece, signal.size() - done);
            ring.push ((int) n, signal.data() + done);
            done += n;
        }

        EXPECT_EQ (ring.counter, c.startCounter + (uint32_t) signal.size());

        for (int k = 0; k < c.levels; ++k)
        {
            const uint32_t span = 1u << k;
            std::vector<Pair> expected;
            for (size_t j = 0; j < signal.size(); ++j)
            {
                // A pair ends at sample j when the count after it is a multiple of span; span - 1
                // works as a mask because span is a power of two.
                if (((c.startCounter + (uint32_t) j + 1) & (span - 1)) != 0)
                    continue;

                const auto first = signal.begin() + (std::ptrdiff_t) (j + 1 - span);
                const auto last = signal.begin() + (std::ptrdiff_t) (j + 1);
                expected.push_back ({ *std::min_element (first, last), *std::max_element (first, last) });
            }

            const auto& level = ring.levels[k];
            const auto size = level.pairs.size();
            // Each pair written advances the position by one from its starting value of size - 1.
            ASSERT_EQ (level.writePosition, size - 1 + (int64_t) expected.size()) << "level " << k;

            // Only the newest size pairs survive on a level; older ones have been overwritten, so
            // only those are compared, newest first.
            const auto kept = std::min ((size_t) size, expected.size());
            for (size_t age = 0; age < kept; ++age)
            {
                const auto actual = pairAt (level, level.writePosition - (int64_t) age);
                const auto& want = expected[expected.size() - 1 - age];
                ASSERT_EQ (actual.min, want.min) << "level " << k << ", age " << age;
                ASSERT_EQ (actual.max, want.max) << "level " << k << ", age " << age;
            }
        }
    }
}

// A run pushed at once (level by level) leaves every level as the same samples pushed one at a
// time, also for runs longer than a level's ring (which go sample by sample) and across the
// counter's wrap.
TEST (MinMaxRing, ARunPushedAtOnceMatchesItsSamplesOneByOne)
{
    struct Case { int capacity; int levels; int run; uint32_t startCounter; };
    const Case cases[] = {
        { 100, 4, 64, 0u },
        { 100, 4, 7, 5u },
        { 64, 6, 33, 0xFFFFFFF0u },
        { 8, 3, 40, 3u },    // longer than every ring
        { 16, 5, 9, 0u },    // longer than the top levels' rings
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "capacity " << c.capacity << ", levels " << c.levels << ", run " << c.run);

        MinMaxRing byRuns (c.capacity, c.levels), bySamples (c.capacity, c.levels);
        byRuns.counter = bySamples.counter = c.startCounter;
        const auto signal = testSignal (c.run * 11);

        for (int r = 0; r < 11; ++r)
        {
            byRuns.push (c.run, signal.data() + r * c.run);
            for (int i = 0; i < c.run; ++i)
                bySamples.push (1, signal.data() + r * c.run + i);
        }

        EXPECT_EQ (byRuns.counter, bySamples.counter);
        for (int k = 0; k < c.levels; ++k)
        {
            const auto& a = byRuns.levels[k];
            const auto& b = bySamples.levels[k];
            ASSERT_EQ (a.writePosition, b.writePosition) << "level " << k;
            // writeIndex is the slot a position maps to, so it must agree as well as the position.
            ASSERT_EQ (a.writeIndex, b.writeIndex) << "level " << k;
            for (int i = 0; i < a.pairs.size(); ++i)
            {
                ASSERT_EQ (a.pairs[i].min, b.pairs[i].min) << "level " << k << ", pair " << i;
                ASSERT_EQ (a.pairs[i].max, b.pairs[i].max) << "level " << k << ", pair " << i;
            }
        }
    }
}

// The plain recipe, one sample at a time: level k takes a pair whenever bit k of the counter
// flips, from the two newest pairs of level k - 1 at that moment.
struct ReferenceRing
{
    std::vector<std::vector<Pair>> levels;
    std::vector<int> newest;
    uint32_t counter = 0;
    uint32_t mask = 0;

    ReferenceRing (int capacity, int numLevels, uint32_t startCounter)
        : counter (startCounter), mask ((uint32_t) ((1ull << numLevels) - 1))
    {
        for (int k = 0; k < numLevels; ++k)
        {
            levels.emplace_back ((size_t) (capacity >> k));
            newest.push_back ((capacity >> k) - 1);
        }
    }

    void store (size_t k, Pair pair)
    {
        newest[k] = (newest[k] + 1) % (int) levels[k].size();
        levels[k][(size_t) newest[k]] = pair;
    }

    // changed holds the counter bits that flip on this increment, limited to the level bits. Going
    // from 3 to 4 flips bits 0 to 2, so level 0 stores the sample and levels 1 and 2 each merge
    // two pairs. Flipped bits always start at bit 0 and run upward, so the loop stops at the first
    // bit that stays put.
    void push (float x)
    {
        const auto changed = ((counter + 1) ^ counter) & mask;
        ++counter;
        store (0, { x, x });
        for (size_t k = 1; (changed & (1u << k)) != 0; ++k)
        {
            const auto& below = levels[k - 1];
            const auto size = (int) below.size();
            // a is the newest pair of the level below and b the one before it.
            const auto a = below[(size_t) newest[k - 1]];
            const auto b = below[(size_t) ((newest[k - 1] + size - 1) % size)];
            // When a comparison is false, as with a NaN or with -0 against 0, the older pair b
            // supplies the value; the ring must make the same choice for the bitwise check to
            // pass.
            store (k, { a.min < b.min ? a.min : b.min, a.max < b.max ? b.max : a.max });
        }
    }

    void clear()
    {
        // Zeroes the pairs but keeps each newest index, so writing carries on in the same slot as
        // in MinMaxRing::clear.
        for (auto& level : levels)
            std::fill (level.begin(), level.end(), Pair {});
    }
};

// Compares bit patterns, so a NaN equals an identical NaN and -0 differs from 0, which float
// comparison would not show.
uint32_t bitsOf (float x)
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Pushes of any length, at any counter, leave every level as the plain recipe does, bit for bit
// (also where a sample is not a number), and a clear between pushes starts the levels from zero.
TEST (MinMaxRing, PushesMatchThePlainRecipe)
{
    // pieces repeat in order as push lengths; clearAfter is the index of the push after which both
    // rings are cleared, with -1 meaning never.
    struct Case { int capacity; int levels; uint32_t startCounter; std::vector<int> pieces; int clearAfter; };
    const Case cases[] = {
        { 16384, 14, 0u, { 64 }, -1 },                  // a scope fed in blocks
        { 480, 6, 0u, { 64 }, 40 },
        { 100, 4, 5u, { 1, 70, 3, 64, 65, 13 }, 7 },     // sizes that are not powers of two
        { 64, 6, 0xFFFFFFC3u, { 200, 7, 33 }, -1 },     // longer than the ring, across the wrap
        { 8, 3, 3u, { 40, 1, 2 }, 5 },                  // longer than every level
        { 16, 5, 9u, { 9, 64, 130 }, -1 },              // the top level holds one pair
        { 4096, 12, 0x7FFu, { 63, 65, 64, 1 }, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "capacity " << c.capacity << ", levels " << c.levels << ", start "
                                         << c.startCounter);

        MinMaxRing ring (c.capacity, c.levels);
        ring.counter = c.startCounter;
        ReferenceRing reference (c.capacity, c.levels, c.startCounter);

        auto signal = testSignal (4000);
        // A NaN, a negative infinity and a signed zero pair test that the ring picks the same bits
        // as the reference where ordering is undefined or ties.
        signal[77] = std::nanf ("");
        signal[78] = -std::numeric_limits<float>::infinity();
        signal[301] = -0.0f;
        signal[302] = 0.0f;

        size_t done = 0;
        for (int p = 0; done < signal.size(); ++p)
        {
            const auto n = std::min ((size_t) c.pieces[(size_t) p % c.pieces.size()], signal.size() - done);
            ring.push ((int) n, signal.data() + done);
            for (size_t i = 0; i < n; ++i)
                reference.push (signal[done + i]);
            done += n;

            if (p == c.clearAfter)
            {
                ring.clear();
                reference.clear();
            }
        }

        ASSERT_EQ (ring.counter, reference.counter);
        for (int k = 0; k < c.levels; ++k)
        {
            const auto& level = ring.levels[k];
            const auto& expected = reference.levels[(size_t) k];
            // writeIndex must match the reference's newest slot, not just the stored pairs.
            ASSERT_EQ (level.writeIndex, reference.newest[(size_t) k]) << "level " << k;
            for (int i = 0; i < level.pairs.size(); ++i)
            {
                ASSERT_EQ (bitsOf (level.pairs[i].min), bitsOf (expected[(size_t) i].min)) << "level " << k << ", pair " << i;
                ASSERT_EQ (bitsOf (level.pairs[i].max), bitsOf (expected[(size_t) i].max)) << "level " << k << ", pair " << i;
            }
        }
    }
}

TEST (MinMaxRing, PushBlockMatchesPushOf64)
{
    MinMaxRing byBlock (256, 8);
    MinMaxRing bySamples (256, 8);
    const auto signal = testSignal (64 * 5);

    for (int block = 0; block < 5; ++block)
    {
        // pushBlock always takes 64 samples and must leave the same state as a 64-sample push.
        byBlock.pushBlock (signal.data() + block * 64);
        bySamples.push (64, signal.data() + block * 64);
    }

    EXPECT_EQ (byBlock.counter, bySamples.counter);
    for (int k = 0; k < 8; ++k)
    {
        const auto& a = byBlock.levels[k];
        const auto& b = bySamples.levels[k];
        ASSERT_EQ (a.writePosition, b.writePosition) << "level " << k;
        for (int i = 0; i < a.pairs.size(); ++i)
        {
            ASSERT_EQ (a.pairs[i].min, b.pairs[i].min) << "level " << k << ", pair " << i;
            ASSERT_EQ (a.pairs[i].max, b.pairs[i].max) << "level " << k << ", pair " << i;
        }
    }
}

TEST (MinMaxRing, SnapshotCopiesWriteStateIntoCursors)
{
    MinMaxRing ring (64, 4);
    const auto signal = testSignal (64);
    ring.pushBlock (signal.data());

    // Readers see nothing new until a snapshot is taken.
    EXPECT_EQ (ring.cursors[0].writePosition, 63);
    ring.cursors[2].readPosition = 5;

    // A snapshot copies each level's write position and resets the read position, discarding the 5
    // set above.
    ring.snapshotCursors();

    for (int k = 0; k < 4; ++k)
    {
        const auto& cursor = ring.cursors[k];
        EXPECT_FALSE (cursor.pairs.isOwned());
        EXPECT_EQ (cursor.pairs.data(), ring.levels[k].pairs.data());
        EXPECT_EQ (cursor.pairs.size(), ring.levels[k].pairs.size());
        EXPECT_EQ (cursor.writePosition, ring.levels[k].writePosition);
        EXPECT_EQ (cursor.readPosition, 0);
    }
}

TEST (MinMaxRing, ClearZeroesEveryLevelAndKeepsPositions)
{
    MinMaxRing ring (64, 4);
    const auto signal = testSignal (201); // the pushes below read up to signal[200]
    ring.push (100, signal.data());
    ring.cursors[1].readPosition = 3;

    std::vector<int64_t> positions;
    for (const auto& level : ring.levels)
        positions.push_back (level.writePosition);
    const auto counter = ring.counter;

    // Clearing must not allocate, since it only overwrites existing storage.
    EXPECT_NO_ALLOCATION (ring.clear());

    for (int k = 0; k < ring.numLevels(); ++k)
    {
        for (const auto& pair : ring.levels[k].pairs)
            expectPair (pair, { 0.0f, 0.0f }, "cleared pair");
        EXPECT_EQ (ring.levels[k].writePosition, positions[(size_t) k]) << k;
    }
    EXPECT_EQ (ring.counter, counter);
    // clear leaves cursors alone, including read positions.
    EXPECT_EQ (ring.cursors[1].readPosition, 3) << "cursors are the publisher's business";

    // Writing goes on where it was.
    ring.push (1, signal.data());
    // The next sample goes into the slot after the old write position, now holding the first
    // sample.
    EXPECT_EQ (pairAt (ring.levels[0], positions[0] + 1).max, signal[0]);

    // A later clear finds whatever came since, across the end of every level.
    for (const auto count : { 30, 0, 63, 200 })
    {
        // Counts of 0 and 63 test an empty push and one just under the level-0 ring; 200 wraps
        // every level at least once.
        ring.push (count, signal.data() + 1);
        ring.clear();
        for (int k = 0; k < ring.numLevels(); ++k)
            for (const auto& pair : ring.levels[k].pairs)
                expectPair (pair, { 0.0f, 0.0f }, "cleared again");
    }
}

// A rewound ring stores what follows exactly as a new ring would, over any earlier history.
TEST (MinMaxRing, RewindMakesTheRingNewAgain)
{
    const auto signal = testSignal (300);
    for (const auto before : { 0, 37, 64, 200 })
    {
        SCOPED_TRACE (before);
        MinMaxRing ring (64, 4), fresh (64, 4);
        // Histories of 0, 37, 64 and 200 samples leave the ring in different states before
        // rewinding.
        ring.push (before, signal.data());
        EXPECT_NO_ALLOCATION (ring.rewind());
        // Rewinding resets the counter as well, so the cadence of later pairs matches a fresh
        // ring.
        EXPECT_EQ (ring.counter, 0u);

        ring.push (50, signal.data() + 100);
        fresh.push (50, signal.data() + 100);
        for (int k = 0; k < ring.numLevels(); ++k)
        {
            // Write positions also return to their starting values, not just the stored pairs.
            EXPECT_EQ (ring.levels[k].writePosition, fresh.levels[k].writePosition) << k;
            for (int i = 0; i < ring.levels[k].pairs.size(); ++i)
            {
                EXPECT_EQ (ring.levels[k].pairs[i].min, fresh.levels[k].pairs[i].min) << k << ", " << i;
                EXPECT_EQ (ring.levels[k].pairs[i].max, fresh.levels[k].pairs[i].max) << k << ", " << i;
            }
        }
    }
}

TEST (MinMaxRing, MovedRingKeepsCursorsOnItsStorage)
{
    MinMaxRing original (32, 3);
    const auto* storage = original.levels[1].pairs.data();

    // The heap storage moves with the ring, so cursors taken before still view valid memory.
    MinMaxRing moved (std::move (original));
    EXPECT_EQ (moved.levels[1].pairs.data(), storage);
    EXPECT_EQ (moved.cursors[1].pairs.data(), storage);
}

TEST (MinMaxRing, TriggerRecordsKeepEachLevelsStateAndItsShareOfThePosition)
{
    MinMaxRing ring (64, 4);
    // Before any trigger, records view nothing.
    for (const auto& record : ring.triggers)
        EXPECT_TRUE (record.pairs.empty()) << "no trigger yet";

    const auto signal = testSignal (64);
    ring.push (37, signal.data());

    // Positions in samples with 32 fractional bits; level k covers 2^k samples per pair, and
    // negative positions shift arithmetically.
    for (const int64_t position : { (int64_t) (42.75 * 4294967296.0), int64_t { -1 }, int64_t { -5 } << 32, int64_t { 3 } })
    {
        // A record marked as taken is reset by the next trigger.
        ring.triggers[1].taken = true;
        ring.recordTrigger (position);

        for (int k = 0; k < ring.numLevels(); ++k)
        {
            const auto& record = ring.triggers[k];
            const auto& level = ring.levels[k];
            EXPECT_FALSE (record.taken) << k;
            EXPECT_FALSE (record.pairs.isOwned()) << k;
            EXPECT_EQ (record.pairs.data(), level.pairs.data()) << k;
            EXPECT_EQ (record.pairs.size(), 64 >> k) << k;
            EXPECT_EQ (record.writePosition, level.writePosition) << k;
            // Each level's share of the position is the sample position shifted right by k, since
            // a level-k pair covers 2^k samples.
            EXPECT_EQ (record.position, position >> k) << "level " << k << ", position " << position;
        }
    }

    // Later pushes leave the record as the trigger found the ring.
    const auto recorded = ring.triggers[0].writePosition;
    ring.push (10, signal.data());
    EXPECT_EQ (ring.triggers[0].writePosition, recorded);
    EXPECT_EQ (ring.levels[0].writePosition, recorded + 10);
}

TEST (MinMaxRing, PushingAndSnapshottingNeverAllocate)
{
    // The largest configuration used here, so the guard checks every call a real-time caller makes
    // at full size.
    MinMaxRing ring (16384, 14);
    const auto signal = testSignal (64 * 4);

    EXPECT_NO_ALLOCATION (
        ring.push (100, signal.data());
        ring.pushBlock (signal.data() + 100);
        ring.push (1, signal.data() + 200);
        ring.snapshotCursors();
        ring.recordTrigger (12345));
}

} // namespace
} // namespace tep
