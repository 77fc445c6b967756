/*
 * Tests ParameterListener, which calls a per-parameter callback synchronously on each change, and
 * AsyncParameterListener, which defers calls to the message loop. The async listener keeps only
 * the newest value per parameter and calls in id order. Both call every callback with the current
 * value during construction. flush delivers pending calls at once so the queued delivery finds
 * nothing, and triggerUpdate queues the current value without a change. Neither listener calls
 * anything after it is destroyed.
 */
#include <gtest/gtest.h>

#include "model/ParameterListener.h"
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <memory>
#include <vector>

namespace tep
{
namespace
{

class ParameterListenerTest : public ::testing::Test
{
protected:
    juce::UndoManager undoManager;
    test::TestProcessor processor { &undoManager };

    std::vector<std::pair<juce::String, float>> calls;

    ParameterListener::Callbacks recordBoth()
    {
        // Callbacks are keyed by parameter id; each records the id and the plain value it
        // receives, so both order and values can be compared.
        return { { "gain", [this] (float v) { calls.push_back ({ "gain", v }); } },
                 { "mix", [this] (float v) { calls.push_back ({ "mix", v }); } } };
    }

    using Calls = std::vector<std::pair<juce::String, float>>;
};

TEST_F (ParameterListenerTest, ConstructionCallsWithCurrentValuesInIdOrder)
{
    processor.setPlain ("mix", 0.5f);
    ParameterListener listener (processor.document, recordBoth());
    // gain is at its default of 5 and mix at the value just set, and gain comes first in id order.
    EXPECT_EQ (calls, (Calls { { "gain", 5.0f }, { "mix", 0.5f } }));

    AsyncParameterListener async (processor.document, recordBoth());
    // The async listener also delivers the current values during construction, before returning:
    // two more calls.
    EXPECT_EQ (calls.size(), 4u);
}

TEST_F (ParameterListenerTest, SynchronousCallsInOwnRangeBeforeReturning)
{
    ParameterListener listener (processor.document, recordBoth());
    calls.clear();

    processor.setPlain ("gain", 2.5f);
    // The callback gets the plain value 2.5 in the parameter's own range.
    EXPECT_EQ (calls, (Calls { { "gain", 2.5f } }));
}

TEST_F (ParameterListenerTest, AsyncCoalescesToTheNewestValueInIdOrder)
{
    AsyncParameterListener listener (processor.document, recordBoth());
    calls.clear();

    processor.setPlain ("mix", 0.1f);
    processor.setPlain ("gain", 1.0f);
    processor.setPlain ("gain", 2.0f);
    processor.setPlain ("gain", 3.0f);
    EXPECT_TRUE (calls.empty());

    ASSERT_TRUE (test::deliverPendingMessages());
    // The three gain changes coalesce to the last one, 3.0, and gain is called before mix although
    // mix changed first.
    EXPECT_EQ (calls, (Calls { { "gain", 3.0f }, { "mix", 0.1f } }));
}

TEST_F (ParameterListenerTest, FlushDeliversNowAndOnlyOnce)
{
    AsyncParameterListener listener (processor.document, recordBoth());
    calls.clear();

    processor.setPlain ("mix", 0.0f);
    listener.flush();
    EXPECT_EQ (calls, (Calls { { "mix", 0.0f } }));

    ASSERT_TRUE (test::deliverPendingMessages());
    // The queued delivery finds nothing left after flush.
    EXPECT_EQ (calls.size(), 1u);
}

TEST_F (ParameterListenerTest, TriggerUpdateDeliversTheCurrentValueOnce)
{
    AsyncParameterListener listener (processor.document, recordBoth());
    calls.clear();

    listener.triggerUpdate ("gain");
    EXPECT_TRUE (calls.empty());
    ASSERT_TRUE (test::deliverPendingMessages());
    // gain was never changed, so the call carries its current value of 5.
    EXPECT_EQ (calls, (Calls { { "gain", 5.0f } }));
}

TEST_F (ParameterListenerTest, NothingIsCalledAfterDestruction)
{
    {
        ParameterListener listener (processor.document, recordBoth());
    }
    {
        AsyncParameterListener listener (processor.document, recordBoth());
        processor.setPlain ("gain", 7.0f);
        // A pending change and a triggered update are both dropped when the listener is destroyed.
        listener.triggerUpdate ("mix");
    }
    calls.clear();

    processor.setPlain ("gain", 8.0f);
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_TRUE (calls.empty());
}

} // namespace
} // namespace tep
