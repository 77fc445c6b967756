/*
 * Checks ExchangeBuffer from both ends: a writer sets `current` and calls publish, and read
 * returns a handle to the newest published value that stays put while held. The first test steps
 * one thread through publishes and reads and checks the packed state word; the second races a
 * writer thread against a reading loop for torn or out-of-order values.
 */
#include <gtest/gtest.h>

#include "units/band/ExchangeBuffer.h"

#include <thread>

namespace tep
{

TEST (ExchangeBuffer, ReaderTakesTheLatestAndKeepsItsSlot)
{
    ExchangeBuffer<int> exchange;
    // Before any publish, read yields a default-constructed int.
    EXPECT_EQ (*exchange.read(), 0);

    exchange.current = 1;
    exchange.publish();
    EXPECT_EQ (exchange.state.load(), 4u) << "slot 0 filled, nothing busy, new data";
    exchange.current = 2;
    exchange.publish();
    EXPECT_EQ (*exchange.read(), 2) << "a second publish replaces one not yet taken";
    EXPECT_EQ (exchange.state.load(), 1u) << "the writer moves to the other slot";

    // No new data: the slot taken before, again.
    EXPECT_EQ (*exchange.read(), 2);

    {
        const auto held = exchange.read();
        // The writer never touches the slot being read.
        for (int v = 3; v <= 5; ++v)
        {
            exchange.current = v;
            exchange.publish();
        }
        EXPECT_EQ (*held, 2);
    }
    EXPECT_EQ (*exchange.read(), 5);
}

TEST (ExchangeBuffer, ReadersAlwaysSeeCompleteValues)
{
    struct Pair
    {
        int a = 0, b = 0;
    };
    ExchangeBuffer<Pair> exchange;
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        for (int v = 1; v <= 200000; ++v)
        {
            exchange.current = { v, -v };
            exchange.publish();
        }
        done = true;
    });

    int last = 0;
    bool consistent = true, ordered = true;
    // How many values this loop sees depends on thread timing, so only consistency and order are
    // checked inside it; the final value is checked after the join.
    while (! done.load())
    {
        const auto value = exchange.read();
        consistent = consistent && value->a == -value->b;
        ordered = ordered && value->a >= last;
        last = value->a;
    }
    writer.join();

    EXPECT_TRUE (consistent);
    EXPECT_TRUE (ordered);
    EXPECT_EQ (exchange.read()->a, 200000);
}

} // namespace tep
