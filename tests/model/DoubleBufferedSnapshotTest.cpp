#include <gtest/gtest.h>

#include "model/DoubleBufferedSnapshot.h"
#include "support/AllocationGuard.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace tep
{
namespace
{

// Every field holds the same count: a copy mixing two publications shows it.
struct Counted
{
    int64_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0;

    static Counted of (int64_t k) { return { k, k, k, k, k, k, k, k }; }
    bool consistent() const { return a == b && a == c && a == d && a == e && a == f && a == g && a == h; }
};

TEST (DoubleBufferedSnapshot, ReadersSeeTheLatestPublication)
{
    DoubleBufferedSnapshot<Counted> snapshot;
    EXPECT_EQ (snapshot.read().a, 0) << "the initial value before any publication";

    struct Step
    {
        int publish; // 0: none
        int64_t read;
    };

    // Reads without a new publication read the last one again.
    const Step steps[] = { { 1, 1 }, { 0, 1 }, { 2, 2 }, { 3, 3 }, { 0, 3 }, { 0, 3 }, { 4, 4 } };
    for (const auto& step : steps)
    {
        if (step.publish != 0)
            EXPECT_NO_ALLOCATION (snapshot.publish (Counted::of (step.publish)));
        EXPECT_EQ (snapshot.read().a, step.read);
    }

    // Several publications between two reads: the last one wins.
    for (int k = 5; k < 9; ++k)
        snapshot.publish (Counted::of (k));
    EXPECT_EQ (snapshot.read().a, 8);
}

TEST (DoubleBufferedSnapshot, AReaderNeverSeesATornCopyWhileThePublisherRuns)
{
    DoubleBufferedSnapshot<Counted> snapshot;
    std::atomic<bool> done { false };
    std::atomic<int64_t> published { 0 };

    std::thread publisher ([&] {
        for (int64_t k = 1; ! done.load(); ++k)
        {
            snapshot.publish (Counted::of (k));
            published.store (k);
        }
    });

    // Two readers, as two views may read the same playhead: for at least 300 ms, and on a busy
    // machine until there were enough reads and publications to mean something.
    std::atomic<int> torn { 0 }, backwards { 0 }, reads { 0 };
    const auto start = std::chrono::steady_clock::now();
    const auto goOn = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (now - start > std::chrono::seconds (30))
            return false;
        return now - start < std::chrono::milliseconds (300) || reads.load() <= 1000 || published.load() <= 1000;
    };
    const auto reader = [&] {
        int64_t last = 0;
        while (goOn())
        {
            const auto copy = snapshot.read();
            torn += copy.consistent() ? 0 : 1;
            backwards += copy.a < last ? 1 : 0;
            last = copy.a;
            ++reads;
        }
    };

    std::thread second (reader);
    reader();
    second.join();
    done = true;
    publisher.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (backwards.load(), 0);
    EXPECT_GT (reads.load(), 1000);
    EXPECT_GT (published.load(), 1000);
}

} // namespace
} // namespace tep
