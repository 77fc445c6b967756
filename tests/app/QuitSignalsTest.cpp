/*
 * Checks that QuitSignals replaces the handlers of the signals it lists while it lives, and that
 * it hands each signal to its action later, on the message thread, in the order raised. The
 * handlers are recorded first. SIGTERM is then raised on this thread and SIGINT and SIGHUP come
 * from other threads. The message loop is pumped until three arrive. After the watcher's scope
 * ends, each signal's handler must equal the recorded one again.
 */
#include <gtest/gtest.h>

#include "app/QuitSignals.h"
#include "support/MessageLoop.h"

#include <csignal>
#include <thread>
#include <vector>

namespace app
{
namespace
{

using Handler = void (*) (int);

// With a null new action, sigaction changes nothing and only fills current, so this reads the
// handler in place.
Handler currentHandler (int signalNumber)
{
    struct sigaction current {};
    ::sigaction (signalNumber, nullptr, &current);
    return current.sa_handler;
}

// Each signal, from this thread or another, reaches the action on the message thread; when the
// watcher goes, the handlers it replaced are back.
TEST (QuitSignals, DeliverEachSignalOnTheMessageThread)
{
    // Taken before the watcher exists, so restoration is compared with whatever the process had,
    // not with SIG_DFL.
    std::vector<Handler> before;
    for (const auto signalNumber : QuitSignals::signalNumbers)
        before.push_back (currentHandler (signalNumber));

    std::vector<int> received;
    bool allOnMessageThread = true;
    {
        // The action writes to locals captured by reference; the watcher lives in an inner scope,
        // so those locals outlive it.
        QuitSignals watcher ([&] (int signalNumber) {
            received.push_back (signalNumber);
            allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        });
        ASSERT_TRUE (watcher.isWatching());
        for (const auto signalNumber : QuitSignals::signalNumbers)
            ASSERT_NE (currentHandler (signalNumber), SIG_DFL) << "a signal here would end the test";

        ::raise (SIGTERM);
        // Checked right after raise with no message loop run, so any call to the action here would
        // have come from the signal handler itself.
        EXPECT_TRUE (received.empty()) << "the handler itself calls nothing";
        // Each thread is joined before the next starts, so the two kills happen in a fixed order,
        // which the expected vector relies on.
        std::thread ([] { ::kill (::getpid(), SIGINT); }).join();
        std::thread ([] { ::kill (::getpid(), SIGHUP); }).join();

        // The condition is at least three, so an extra delivery is still caught by the exact
        // comparison below.
        EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return received.size() >= 3; }));
        EXPECT_EQ (received, (std::vector<int> { SIGTERM, SIGINT, SIGHUP }));
        EXPECT_TRUE (allOnMessageThread);
    }

    // The index pairs before[i] with signalNumbers[i], because both were filled by walking
    // signalNumbers in the same order.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (currentHandler (QuitSignals::signalNumbers[i]), before[i]) << QuitSignals::signalNumbers[i];
}

} // namespace
} // namespace app
