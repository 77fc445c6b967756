/*
 * Checks that OrderedListenerList calls its listeners in the order they were added, rejects a
 * duplicate, and keeps calling correctly when the listener being called changes the list. That
 * listener may remove itself, the next or an earlier listener, add a new one, clear the list or
 * delete it. Each case runs one call with b's action, then, if the list still exists, a second
 * call without it to show what the action left.
 */
#include <gtest/gtest.h>

#include "model/OrderedListenerList.h"

#include <functional>
#include <memory>
#include <string>

namespace tep
{
namespace
{

struct Recorder
{
    std::string name;
    // One log is shared by all recorders, so the order of calls reads as a string such as "abc".
    std::string& log;
    std::function<void()> onCall;

    void called()
    {
        log += name;
        if (onCall)
            onCall();
    }
};

TEST (OrderedListenerList, CallsInOrderWhileListenersComeAndGoAndSurvivesItsOwnDeletion)
{
    using List = OrderedListenerList<Recorder>;
    struct Recorders
    {
        Recorder &a, &b, &c, &d;
    };
    struct Case
    {
        const char* name;
        // What b does when it is called.
        std::function<void (std::unique_ptr<List>&, Recorders&)> action;
        std::string expected;
        // A later call, without the action.
        std::string after;
    };
    const Case cases[] {
        { "nothing", [] (auto&, auto&) {}, "abc", "abc" },
        { "removes itself", [] (auto& list, auto& r) { list->remove (&r.b); }, "abc", "ac" },
        { "removes the next", [] (auto& list, auto& r) { list->remove (&r.c); }, "ab", "ab" },
        { "removes the one before", [] (auto& list, auto& r) { list->remove (&r.a); }, "abc", "bc" },
        { "adds one", [] (auto& list, auto& r) { list->add (&r.d); }, "abcd", "abcd" },
        { "clears", [] (auto& list, auto&) { list->clear(); }, "ab", "" },
        { "deletes the list", [] (auto& list, auto&) { list.reset(); }, "ab", "" },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        std::string log;
        auto list = std::make_unique<List>();
        Recorder a { "a", log, {} }, b { "b", log, {} }, c { "c", log, {} }, d { "d", log, {} };
        Recorders all { a, b, c, d };
        b.onCall = [&] { test.action (list, all); };
        for (auto* r : { &a, &b, &c })
            EXPECT_TRUE (list->add (r));
        // Adding a listener that is already present returns false and leaves a single entry.
        EXPECT_FALSE (list->add (&a));

        list->call ([] (Recorder& r) { r.called(); });
        EXPECT_EQ (log, test.expected);

        // A later call sees what the first left.
        if (list != nullptr)
        {
            log.clear();
            b.onCall = nullptr;
            list->call ([] (Recorder& r) { r.called(); });
            EXPECT_EQ (log, test.after);
        }
    }
}

} // namespace
} // namespace tep
