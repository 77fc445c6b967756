/*
 * Checks ScopesProcessor, which keeps one MinMaxRing per channel with several levels of min/max
 * pairs, and per level a cursor that readers use. A push appends to every level. Then, if it can
 * take the busy flag, it publishes: each cursor borrows its level's pairs at the current write
 * position with the read position rewound to 0, and the notifier is raised. When busy is already
 * held the samples still go in, but the cursors and the notifier wait for a later push. The tests
 * also cover clear, triggers recorded under the same flag, empty blocks and pushes that do not
 * allocate.
 */
#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "ui/ScopesProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tep
{
namespace
{

// The callback does nothing; tests see a notification only through poll.
class PolledListener : public Notifier::ListenerBase
{
public:
    explicit PolledListener (Notifier& notifier) { subscribe (notifier, false); }
    void notifierCallback() override {}
};

// Two channels of 64-pair rings with 3 levels, and a source of distinct samples per channel.
class ScopesProcessorTest : public ::testing::Test
{
protected:
    static constexpr int numChannels = 2;

    // 64 pairs at level 0; level 2 holds 16, a quarter of that.
    ScopesProcessor scopes { numChannels, 64, 3, 48000.0f };
    PolledListener listener { scopes.notifier };
    std::array<std::vector<float>, numChannels> samples;
    std::array<float*, numChannels> channels {};
    // Each sample is distinct, so newest can tell which one was written last.
    float next = 1.0f;

    // A block of n new samples: channel 0 counts up, channel 1 is its negation.
    DynBuffer<Float> makeBlock (int numFrames, int numChannelsInBlock = numChannels)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            // At least one element keeps the channel pointers non-null even for zero or negative
            // frame counts.
            samples[(size_t) c].assign ((size_t) std::max (numFrames, 1), 0.0f);
            channels[(size_t) c] = samples[(size_t) c].data();
        }
        for (int i = 0; i < numFrames; ++i)
        {
            samples[0][(size_t) i] = next;
            samples[1][(size_t) i] = -next;
            next += 1.0f;
        }
        // The block may claim fewer channels than were filled, down to none.
        return DynBuffer<Float> (channels.data(), numChannelsInBlock, numFrames);
    }

    static float newest (const MinMaxRing& ring)
    {
        const auto& level = ring.levels[0];
        // writePosition indexes the last pair written: the ring starts at 63, so after 10 samples
        // it is 73, and slot 73 % 64 = 9 holds sample 10.
        return level.pairs[(int) (level.writePosition % level.pairs.size())].max;
    }

    // Every cursor shows its level as it is now, rewound.
    void expectPublished (const char* what)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const auto& ring = scopes.rings[c];
            for (int k = 0; k < ring.numLevels(); ++k)
            {
                const auto& cursor = ring.cursors[k];
                const auto& level = ring.levels[k];
                // A published cursor borrows the level's storage rather than a copy, with the same
                // size and write position.
                EXPECT_EQ (cursor.writePosition, level.writePosition) << what << ", ring " << c << " level " << k;
                EXPECT_EQ (cursor.pairs.data(), level.pairs.data()) << what;
                EXPECT_EQ (cursor.pairs.size(), level.pairs.size()) << what;
                EXPECT_FALSE (cursor.pairs.isOwned()) << what;
                EXPECT_EQ (cursor.readPosition, 0) << what;
            }
        }
    }

    std::vector<int64_t> cursorPositions() const
    {
        // Positions of every cursor, ring by ring, for comparing before and after a call.
        std::vector<int64_t> positions;
        for (const auto& ring : scopes.rings)
            for (const auto& cursor : ring.cursors)
                positions.push_back (cursor.writePosition);
        return positions;
    }

    // A reader that has moved on, so that a publication shows by the rewind.
    void readEverything()
    {
        // 7 is a marker: a publication resets it to 0, so finding 7 afterwards proves none
        // happened.
        for (auto& ring : scopes.rings)
            for (auto& cursor : ring.cursors)
                cursor.readPosition = 7;
    }
};

TEST_F (ScopesProcessorTest, BuildsOneRingPerChannel)
{
    ASSERT_EQ (scopes.numChannels(), numChannels);
    for (const auto& ring : scopes.rings)
    {
        ASSERT_EQ (ring.numLevels(), 3);
        EXPECT_EQ (ring.levels[0].pairs.size(), 64);
        EXPECT_EQ (ring.levels[2].pairs.size(), 16);
    }
    // busy starts free.
    EXPECT_EQ (scopes.busy.load(), 0);
}

TEST_F (ScopesProcessorTest, EachPushAppendsPublishesAndRaises)
{
    readEverything();
    scopes.push (makeBlock (10));

    EXPECT_EQ (newest (scopes.rings[0]), 10.0f);
    EXPECT_EQ (newest (scopes.rings[1]), -10.0f);
    // Level 0 starts at 63 with a ring of 64, so 10 samples bring it to 73.
    EXPECT_EQ (scopes.rings[0].levels[0].writePosition, 63 + 10);
    expectPublished ("first push");
    EXPECT_TRUE (listener.poll());
    // A raised notification is reported by one poll only.
    EXPECT_FALSE (listener.poll());
    EXPECT_EQ (scopes.busy.load(), 0) << "released after publishing";

    // A reader polling between pushes sees the newer snapshot each time.
    readEverything();
    scopes.push (makeBlock (5));
    EXPECT_EQ (newest (scopes.rings[0]), 15.0f);
    expectPublished ("second push");
    EXPECT_TRUE (listener.poll());
}

TEST_F (ScopesProcessorTest, PushWhileBusyAppendsButPublishesNothing)
{
    scopes.push (makeBlock (4));
    ASSERT_TRUE (listener.poll());
    const auto published = cursorPositions();

    readEverything();
    scopes.busy.store (1); // a reader or another push is at the cursors
    scopes.push (makeBlock (6));

    EXPECT_EQ (newest (scopes.rings[0]), 10.0f) << "samples appended";
    EXPECT_EQ (newest (scopes.rings[1]), -10.0f);
    // The cursors still hold the positions recorded before the held push.
    EXPECT_EQ (cursorPositions(), published);
    EXPECT_EQ (scopes.rings[0].cursors[0].readPosition, 7) << "cursors untouched";
    EXPECT_FALSE (listener.poll()) << "nothing raised";
    // The push does not release a flag it did not take.
    EXPECT_EQ (scopes.busy.load(), 1) << "left to whoever took it";

    // The next push publishes both blocks.
    scopes.busy.store (0);
    scopes.push (makeBlock (1));
    // 63 + 4 + 6 + 1 = 74: the samples pushed while busy are published together with this block.
    EXPECT_EQ (scopes.rings[0].cursors[0].writePosition, 63 + 4 + 6 + 1);
    expectPublished ("after busy");
    EXPECT_TRUE (listener.poll());
}

TEST_F (ScopesProcessorTest, EmptyPushPublishesNothing)
{
    struct Case { const char* name; int frames; int channelsInBlock; int64_t appended; };
    const Case cases[] = {
        { "no channel", 8, 0, 0 },
        { "no sample", 0, numChannels, 0 },
        { "negative sample count", -3, numChannels, 0 },
    };

    for (const auto& c : cases)
    {
        const auto levelBefore = scopes.rings[0].levels[0].writePosition;
        const auto published = cursorPositions();
        readEverything();

        // Each case gives an empty block: no channel, no frames, or a negative frame count.
        scopes.push (makeBlock (c.frames, c.channelsInBlock));

        // appended is 0 in every case, so nothing may reach the rings.
        EXPECT_EQ (scopes.rings[0].levels[0].writePosition, levelBefore + c.appended) << c.name;
        EXPECT_EQ (cursorPositions(), published) << c.name;
        EXPECT_EQ (scopes.rings[0].cursors[0].readPosition, 7) << c.name;
        EXPECT_FALSE (listener.poll()) << c.name;
        EXPECT_EQ (scopes.busy.load(), 0) << c.name;
    }
}

TEST_F (ScopesProcessorTest, ClearZeroesTheRingsAndReArmsTheCursorsWhenFree)
{
    struct Case { const char* name; int32_t busy; bool reArmed; };
    for (const auto c : { Case { "free", 0, true }, Case { "busy", 1, false } })
    {
        // The cases run in turn, so the second starts from the rings the first one cleared.
        scopes.push (makeBlock (40));
        ASSERT_TRUE (listener.poll());
        scopes.push (makeBlock (3));
        scopes.busy.store (1); // the cursors lag behind the rings
        scopes.push (makeBlock (2));
        // Drains the notification raised by the 3-sample push; the 2-sample push raised none.
        listener.poll();
        const auto published = cursorPositions();
        readEverything();

        scopes.busy.store (c.busy);
        bool reArmed = false;
        // clear returns whether it re-armed the cursors, and must not allocate in either case.
        EXPECT_NO_ALLOCATION (reArmed = scopes.clear());
        EXPECT_EQ (reArmed, c.reArmed) << c.name;

        // Every pair is zeroed whether or not busy was free.
        for (const auto& ring : scopes.rings)
            for (const auto& level : ring.levels)
                for (const auto& pair : level.pairs)
                    ASSERT_TRUE (pair.min == 0.0f && pair.max == 0.0f) << c.name;

        if (c.reArmed)
        {
            expectPublished (c.name);
            // The re-armed cursors no longer match the lagging positions recorded before clear.
            EXPECT_NE (cursorPositions(), published) << c.name;
            EXPECT_TRUE (listener.poll()) << c.name;
            EXPECT_EQ (scopes.busy.load(), 0) << c.name;
        }
        else
        {
            EXPECT_EQ (cursorPositions(), published) << c.name;
            EXPECT_EQ (scopes.rings[0].cursors[0].readPosition, 7) << c.name;
            EXPECT_FALSE (listener.poll()) << c.name;
            EXPECT_EQ (scopes.busy.load(), 1) << c.name << ": left to whoever took it";
            scopes.busy.store (0);
        }
    }
}

TEST_F (ScopesProcessorTest, TriggersAreRecordedUnderTheSnapshotLockAndWakeTheReaders)
{
    EXPECT_EQ (scopes.triggerChannel.load(), 0) << "the sum";

    std::atomic<bool> reader1 { false }, reader2 { false }, gone { false };
    scopes.addReader (reader1);
    scopes.addReader (reader2);
    scopes.addReader (gone);
    // gone is removed again, so it must never be set.
    scopes.removeReader (gone);

    struct Case
    {
        const char* what;
        bool snapshotBusy, readersBusy;
        bool recorded, woken;
    };

    const Case cases[] = {
        { "both locks free", false, false, true, true },
        { "a reader at the snapshot: the trigger is dropped", true, false, false, false },
        { "the reader list busy: recorded, nobody woken", false, true, true, false },
    };

    // position starts at 1000 and grows by 2^32 per case, so it needs more than 32 bits.
    int64_t position = 1000;
    for (const auto& c : cases)
    {
        scopes.push (makeBlock (5));
        reader1 = reader2 = false;
        // snapshotBusy stands for a reader holding busy, and readersBusy for the reader list being
        // in use.
        scopes.busy.store (c.snapshotBusy ? 1 : 0);
        scopes.readersBusy.store (c.readersBusy ? 1 : 0);

        position += 4294967296;
        EXPECT_EQ (scopes.recordTrigger (position), c.recorded) << c.what;

        for (const auto& ring : scopes.rings)
            for (int k = 0; k < ring.numLevels(); ++k)
            {
                // Level k records position >> k; for 2^32 + 1000, level 2 holds 2^30 + 250.
                EXPECT_EQ (ring.triggers[k].position == position >> k, c.recorded) << c.what << ", level " << k;
                if (c.recorded)
                {
                    // A recorded trigger also stores the level's write position at the time it was
                    // taken.
                    EXPECT_EQ (ring.triggers[k].writePosition, ring.levels[k].writePosition) << c.what;
                }
            }

        EXPECT_EQ (reader1.load(), c.woken) << c.what;
        EXPECT_EQ (reader2.load(), c.woken) << c.what;
        EXPECT_FALSE (gone.load()) << c.what;
        // recordTrigger leaves either flag as it found it when another holder set it.
        EXPECT_EQ (scopes.busy.load(), c.snapshotBusy ? 1 : 0) << c.what << ": a lock taken by others stays theirs";
        EXPECT_EQ (scopes.readersBusy.load(), c.readersBusy ? 1 : 0) << c.what;
    }

    scopes.busy.store (0);
    scopes.readersBusy.store (0);
    // With both flags free again, the full path of recording and waking must not allocate.
    EXPECT_NO_ALLOCATION (scopes.recordTrigger (7));
    // Unregisters the local flags before they go out of scope.
    scopes.removeReader (reader1);
    scopes.removeReader (reader2);
}

TEST_F (ScopesProcessorTest, PushNeverAllocates)
{
    const auto block = makeBlock (200); // longer than the ring: wraps every level
    EXPECT_NO_ALLOCATION (scopes.push (block));
    // next starts at 1, so the 200th sample is 200.
    EXPECT_EQ (newest (scopes.rings[0]), 200.0f);
    EXPECT_TRUE (listener.poll());
}

} // namespace
} // namespace tep
