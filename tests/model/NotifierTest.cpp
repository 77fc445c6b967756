/*
 * Exercises Notifier, whose notify raises a flag for each subscribed listener that a later poll
 * consumes, and the ways a listener gets polled: by hand, by its own timer, by a timer shared by
 * every pooled listener of the same rate, or by a component's display refresh. The tests check
 * that raises between polls coalesce into one callback and that destroyed listeners unsubscribe.
 * They also check that notify does not allocate, is seen from another thread and is not lost while
 * another thread subscribes. Further tests check how each listener derives its poll period. Timer
 * and refresh tests drive the message loop through the support helpers.
 */
#include <gtest/gtest.h>

#include "model/Notifier.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace tep
{
namespace
{

// Polled by hand, so the tests decide when a poll happens.
class ManualListener : public Notifier::ListenerBase
{
public:
    // Notifiers given here start raised for this listener, so its first poll calls back once;
    // subscribe's second argument makes that choice for later subscriptions.
    explicit ManualListener (std::initializer_list<Notifier*> notifiers = {})
        : ListenerBase (notifiers) {}

    void notifierCallback() override { ++callbacks; }

    // What a receiver does on each tick.
    void tick()
    {
        // poll consumes every raised flag of this listener at once and reports whether any was
        // set, so a tick gives at most one callback however many notifiers were raised.
        if (poll())
            notifierCallback();
    }

    int callbacks = 0;
};

class CountingTimerListener : public Notifier::TimerListener
{
public:
    using TimerListener::TimerListener;
    void notifierCallback() override { ++callbacks; }
    int callbacks = 0;
};

// The rate picks the pool: listeners with the same hz share one timer, so a rate no other test
// uses gives a test a pool of its own.
template <int hz>
class CountingPooledListener : public Notifier::PooledTimerListener<hz>
{
public:
    using Notifier::PooledTimerListener<hz>::PooledTimerListener;

    void notifierCallback() override
    {
        ++callbacks;
        if (onCallback)
            onCallback();
    }

    int callbacks = 0;
    // Runs after the count, so a test can make a callback destroy listeners, its own one included.
    std::function<void()> onCallback;
};

using PooledListener = CountingPooledListener<30>;

// Re-exports displayRefreshed so tests feed refresh timestamps by hand instead of waiting for a
// real display.
class ProbeGraphicalListener : public Notifier::GraphicalListener
{
public:
    using GraphicalListener::GraphicalListener;
    using GraphicalListener::displayRefreshed;
    void notifierCallback() override { ++callbacks; }
    int callbacks = 0;
};

} // namespace

TEST (Notifier, ListenerInListIsCalledOnceWithoutRaiseLaterSubscriptionChooses)
{
    Notifier a, b;
    ManualListener listener { &a };
    // false leaves b unraised, so the only pending flag is a's from the constructor list, and the
    // second tick finds nothing.
    listener.subscribe (b, false);

    listener.tick();
    EXPECT_EQ (listener.callbacks, 1);
    listener.tick();
    EXPECT_EQ (listener.callbacks, 1);

    ManualListener setLater;
    // true raises at subscription, so the first tick calls back although nothing called notify.
    setLater.subscribe (a, true);
    setLater.tick();
    EXPECT_EQ (setLater.callbacks, 1);
}

TEST (Notifier, RaisesBetweenPollsCoalesceIntoOneCallbackPerListener)
{
    Notifier a, b;
    ManualListener first { &a }, second { &a, &b };
    // These ticks consume the flags raised at construction, so both listeners start at one
    // callback with nothing pending.
    first.tick();
    second.tick();

    // Ten raises of a and one of b: first sees only a, second sees both, yet each gets a single
    // callback from its next poll.
    for (int i = 0; i < 10; ++i)
        a.notify();
    b.notify();

    first.tick();
    second.tick();
    EXPECT_EQ (first.callbacks, 2);
    EXPECT_EQ (second.callbacks, 2) << "two raised notifiers give one callback";

    // The poll consumed every flag, also the second one.
    first.tick();
    second.tick();
    EXPECT_EQ (first.callbacks, 2);
    EXPECT_EQ (second.callbacks, 2);
}

TEST (Notifier, DestroyedListenerLeavesItsNotifierAndOthersStillHearIt)
{
    Notifier notifier;
    ManualListener staying { &notifier };
    staying.tick();
    {
        // Two entries for the same notifier, both removed on destruction.
        ManualListener leaving { &notifier };
        leaving.subscribe (notifier, false);
    }
    notifier.notify();
    staying.tick();
    // Two is the construction raise plus this notify; the leaving listener's two entries must both
    // have gone, or notify would touch a destroyed listener.
    EXPECT_EQ (staying.callbacks, 2);
}

TEST (Notifier, RaiseIsLockFreeAndVisibleFromAnotherThread)
{
    Notifier notifier;
    ManualListener listener { &notifier };
    listener.tick();

    // Checks that notify allocates nothing.
    EXPECT_NO_ALLOCATION (notifier.notify());
    listener.tick();
    EXPECT_EQ (listener.callbacks, 2);

    // The raise comes from a thread that has ended before the poll, so the flag must be visible
    // across threads.
    std::thread ([&] { notifier.notify(); }).join();
    listener.tick();
    EXPECT_EQ (listener.callbacks, 3);
}

TEST (Notifier, NoRaiseIsLostWhileAnotherListenerSubscribesAndUnsubscribes)
{
    // Subscriptions hold the notifier's lock on their thread. A raise that meets the held lock
    // reaches every listener once the lock is let go; the raising thread never waits for it.
    Notifier notifier;
    ManualListener staying { &notifier };
    staying.tick();

    std::atomic<bool> churning { true };
    std::atomic<int> churns { 0 };
    std::thread churner ([&]
    {
        while (churning.load())
        {
            // Each pass builds a listener, subscribes it twice and destroys it, so the notifier's
            // subscriber list keeps changing on this thread.
            ManualListener passing;
            passing.subscribe (notifier, false);
            passing.subscribe (notifier, true);
            ++churns;
        }
    });

    // Waits for the churn to start so that the raises overlap subscriptions.
    while (churns.load() == 0)
        std::this_thread::yield();

    // Each raise must show within a generous time (the subscribing thread may be descheduled
    // while it holds the lock); a lost one never does (until the next raise, which the loop
    // holds back).
    const auto arrives = [&staying] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
        // poll rather than tick: only whether the raise arrived matters here, not the callback
        // count.
        while (! staying.poll())
            if (std::chrono::steady_clock::now() > deadline)
                return false;
        return true;
    };

    int lost = 0, raises = 0;
    // Stops at the first lost raise, so the message reports how many raises passed before it.
    for (; raises < 100000 && lost == 0; ++raises)
    {
        notifier.notify();
        if (! arrives())
            ++lost;
    }

    churning = false;
    churner.join();

    EXPECT_EQ (lost, 0) << "of " << raises << " raises, during " << churns.load() << " subscriptions";
    // Checked again after the churn, while no other thread is touching the subscriber list.
    EXPECT_NO_ALLOCATION (notifier.notify());
}

TEST (NotifierTimerListener, PeriodIsThousandOverHzAtLeastOneMillisecond)
{
    struct Case { int hz; int periodMs; };
    // The period is 1000 / hz rounded down and at least 1 ms: 30 gives 33.3 → 33, 60 gives 16, 999
    // gives 1, and 2000 gives 0, which is raised to 1; zero or negative hz also give 1.
    const Case cases[] = { { 0, 1 }, { -3, 1 }, { 1, 1000 }, { 30, 33 }, { 60, 16 }, { 999, 1 }, { 1000, 1 }, { 2000, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (Notifier::TimerListener::periodMs (c.hz), c.periodMs) << "hz " << c.hz;

    Notifier notifier;
    // The constructor takes the rate and then the notifiers; the running timer uses the same
    // clamped period.
    CountingTimerListener zero { 0, { &notifier } }, fast { 2000, { &notifier } };
    EXPECT_EQ (zero.getTimerInterval(), 1);
    EXPECT_EQ (fast.getTimerInterval(), 1);
}

TEST (NotifierTimerListener, PollsOnItsTimer)
{
    Notifier notifier;
    CountingTimerListener listener { 100, { &notifier } };
    // This first callback comes from the raise made at construction, delivered by the timer.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return listener.callbacks == 1; }));

    for (int i = 0; i < 10; ++i)
        notifier.notify();
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return listener.callbacks == 2; }));
    // Polls after it find nothing left.
    ASSERT_TRUE (test::runTimersOnce (Notifier::TimerListener::periodMs (100)));
    ASSERT_TRUE (test::runTimersOnce (Notifier::TimerListener::periodMs (100)));
    // Ten raises gave exactly one callback, and the later timer periods added none.
    EXPECT_EQ (listener.callbacks, 2);
}

TEST (NotifierPooledTimerListener, SharedTimerRunsAt33MsAndIsRemadeAfterTheLastListener)
{
    using SharedTimer = Notifier::PooledTimerListener<30>::SharedTimer;
    Notifier notifier;

    auto first = std::make_unique<PooledListener> (std::initializer_list<Notifier*> { &notifier });
    auto second = std::make_unique<PooledListener> (std::initializer_list<Notifier*> { &notifier });
    // Held only as a weak_ptr so that the test does not keep the shared timer alive itself.
    std::weak_ptr<SharedTimer> firstTimer = SharedTimer::acquire();
    ASSERT_FALSE (firstTimer.expired());
    EXPECT_TRUE (firstTimer.lock()->isTimerRunning());
    // 33 ms is the clamped period for 30 hz.
    EXPECT_EQ (firstTimer.lock()->getTimerInterval(), 33);

    first.reset();
    EXPECT_FALSE (firstTimer.expired()) << "shared while a listener is left";
    second.reset();
    EXPECT_TRUE (firstTimer.expired()) << "destroyed with the last listener";

    // Once the last listener is gone, a new listener gets a newly made timer, running at the same
    // interval.
    PooledListener third { &notifier };
    const auto secondTimer = SharedTimer::acquire();
    EXPECT_TRUE (secondTimer->isTimerRunning());
    EXPECT_EQ (secondTimer->getTimerInterval(), 33);
}

TEST (NotifierPooledTimerListener, OnlyStartedListenersAreCalledOncePerTick)
{
    Notifier notifier;
    // Pooled listeners are polled only after startPolling; idle's flag from construction waits
    // meanwhile.
    PooledListener started { &notifier }, idle { &notifier };
    started.startPolling();

    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return started.callbacks == 1; }));
    for (int i = 0; i < 10; ++i)
        notifier.notify();
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return started.callbacks == 2; }));
    // Polls after it find nothing left.
    ASSERT_TRUE (test::runTimersOnce (PooledListener::periodMs));
    ASSERT_TRUE (test::runTimersOnce (PooledListener::periodMs));
    EXPECT_EQ (started.callbacks, 2);
    EXPECT_EQ (idle.callbacks, 0);

    // The idle listener kept its flags: they arrive with its first poll.
    idle.startPolling();
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return idle.callbacks == 1; }));

    // stopPolling takes started out of the ticks, so its count stays at 2 while the notifier is
    // raised again.
    started.stopPolling();
    notifier.notify();
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return idle.callbacks == 2; }));
    EXPECT_EQ (started.callbacks, 2);
}

TEST (NotifierPooledTimerListener, CallbackMayDestroyOtherListenersOrTheLastOne)
{
    // A pool of its own, so that this test holds its last listener.
    using Listener = CountingPooledListener<50>;
    Notifier notifier;

    auto victim = std::make_unique<Listener> (std::initializer_list<Notifier*> { &notifier });
    auto killer = std::make_unique<Listener> (std::initializer_list<Notifier*> { &notifier });
    auto survivor = std::make_unique<Listener> (std::initializer_list<Notifier*> { &notifier });
    // The killer destroys the victim inside its own callback, so the tick must skip the destroyed
    // listener without touching it.
    killer->onCallback = [&] { victim.reset(); };
    // The victim is polled after the killer in each tick.
    killer->startPolling();
    victim->startPolling();
    survivor->startPolling();

    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return survivor->callbacks == 1; }));
    // The survivor still got its callback, so the tick went on past the removed listener.
    EXPECT_EQ (victim, nullptr);

    // The last listener of the pool destroys itself, and with it the shared timer, in its callback.
    killer.reset();
    // The 50 hz pool's timer is held weakly, so its expiry shows when the survivor's destruction
    // releases it.
    std::weak_ptr<Listener::SharedTimer> timer = Listener::SharedTimer::acquire();
    bool selfDestroyed = false;
    survivor->onCallback = [&] { selfDestroyed = true; survivor.reset(); };
    notifier.notify();
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return selfDestroyed; }));
    EXPECT_TRUE (timer.expired());
}

TEST (NotifierGraphicalListener, PollsNoSoonerThanTheMinimumInterval)
{
    Notifier notifier;
    juce::Component component;
    ProbeGraphicalListener listener { &component, 30, { &notifier } };

    const auto t = Notifier::GraphicalListener::nowMs() + 10000;
    // This refresh polls at once and consumes the raise made at construction.
    listener.displayRefreshed (t);
    EXPECT_EQ (listener.callbacks, 1);

    notifier.notify();
    // At 30 hz the minimum interval is 33 ms, so t + 32 is too soon and t + 33 polls.
    listener.displayRefreshed (t + 32);
    EXPECT_EQ (listener.callbacks, 1) << "too soon: the flag stays set";
    listener.displayRefreshed (t + 33);
    EXPECT_EQ (listener.callbacks, 2);

    // The interval counts from the last poll, not from the last refresh.
    notifier.notify();
    // The last poll was at t + 33, so the next may come at t + 66; refreshes at t + 60 and t + 65
    // leave the flag set.
    listener.displayRefreshed (t + 60);
    listener.displayRefreshed (t + 65);
    EXPECT_EQ (listener.callbacks, 2);
    listener.displayRefreshed (t + 66);
    EXPECT_EQ (listener.callbacks, 3);

    // A clock set backwards does not stall the display.
    notifier.notify();
    // A time earlier than the last poll does not count as too soon, so the raise is delivered
    // immediately.
    listener.displayRefreshed (t - 5000);
    EXPECT_EQ (listener.callbacks, 4);
}

TEST (NotifierGraphicalListener, ZeroHzPollsAtEveryRefresh)
{
    Notifier notifier;
    juce::Component component;
    // A rate of 0 sets no minimum interval, so repeated refreshes at the same timestamp each poll.
    ProbeGraphicalListener listener { &component, 0, { &notifier } };

    const auto t = Notifier::GraphicalListener::nowMs();
    for (int i = 0; i < 3; ++i)
    {
        notifier.notify();
        listener.displayRefreshed (t);
    }
    EXPECT_EQ (listener.callbacks, 3);
}

TEST (NotifierGraphicalListener, FollowsTheRefreshOfAShownWindow)
{
    // The test puts a real window on the desktop, which needs a display; without DISPLAY set it is
    // skipped.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    Notifier notifier;
    juce::Component window;
    window.setBounds (0, 0, 100, 100);
    ProbeGraphicalListener listener { &window, 60, { &notifier } };
    window.addToDesktop (0);
    window.setVisible (true);

    // Both callbacks come only from refreshes driven by the shown window.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return listener.callbacks == 1; }));
    notifier.notify();
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return listener.callbacks == 2; }));
    window.removeFromDesktop();
}

} // namespace tep
