#include <gtest/gtest.h>

#include "model/AutoGesture.h"
#include "support/MessageLoop.h"

#include <vector>

namespace tep
{

TEST (AutoGesture, ABurstOfChangesIsOneGestureThatEndsAPauseAfterTheLast)
{
    int begins = 0;
    int ends = 0;
    std::vector<float> applied;
    AutoGesture gesture ([&] { ++begins; }, [&] { ++ends; }, [&] (float v) { applied.push_back (v); });

    for (const auto v : { 0.1f, 0.2f, 0.3f })
    {
        gesture.setValue (v);
        test::runMessageLoop (200);
    }
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 0) << "each change restarts the pause";
    EXPECT_EQ (applied, (std::vector<float> { 0.1f, 0.2f, 0.3f }));

    gesture.setValue (0.4f);
    const auto lastChange = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return ends == 1; }, 3000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - lastChange, 490.0);
    EXPECT_EQ (begins, 1);
    EXPECT_FALSE (gesture.isGestureOpen());

    // The next change opens a new gesture; ending it early ends it once.
    gesture.setValue (0.5f);
    EXPECT_EQ (begins, 2);
    gesture.endGesture();
    gesture.endGesture();
    EXPECT_EQ (ends, 2);
    test::runMessageLoop (700);
    EXPECT_EQ (ends, 2);
}

} // namespace tep
