#include <gtest/gtest.h>

#include "model/AutoGesture.h"
#include "support/GestureClock.h"
#include "support/MessageLoop.h"

#include <vector>

namespace tep
{

// The pause runs on a clock the test moves; the gesture's timer looks at it when it fires, so the
// test waits for those looks, not for time.
// The pause runs on a clock the test moves; the gesture's timer looks at it when it fires, so the
// test waits for those looks, not for time.
TEST (AutoGesture, ABurstOfChangesIsOneGestureThatEndsAPauseAfterTheLast)
{
    test::GestureClock clock;
    int begins = 0;
    int ends = 0;
    std::vector<float> applied;
    AutoGesture gesture ([&] { ++begins; }, [&] { ++ends; }, [&] (float v) { applied.push_back (v); });

    for (const auto v : { 0.1f, 0.2f, 0.3f })
    {
        gesture.setValue (v);
        clock.now += 200;
    }
    // 600 ms after the first change, 200 after the last.
    ASSERT_TRUE (clock.waitForTimer());
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 0) << "each change restarts the pause";
    EXPECT_EQ (applied, (std::vector<float> { 0.1f, 0.2f, 0.3f }));

    gesture.setValue (0.4f);
    clock.now += AutoGesture::pauseMilliseconds - 10;
    ASSERT_TRUE (clock.waitForTimer());
    EXPECT_EQ (ends, 0) << "ended before the pause after the last change";
    clock.now += 10;
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return ends == 1; }));
    EXPECT_EQ (begins, 1);
    EXPECT_FALSE (gesture.isGestureOpen());

    // The next change opens a new gesture; ending it early ends it once, and its timer is gone.
    gesture.setValue (0.5f);
    EXPECT_EQ (begins, 2);
    gesture.endGesture();
    gesture.endGesture();
    EXPECT_EQ (ends, 2);
    EXPECT_FALSE (gesture.isGestureOpen());
    clock.now += 10 * AutoGesture::pauseMilliseconds;
    ASSERT_TRUE (test::runTimersOnce (AutoGesture::pauseMilliseconds));
    EXPECT_EQ (ends, 2);
}

} // namespace tep
