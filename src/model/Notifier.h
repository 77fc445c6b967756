#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tep
{

// A change signal that any thread, the audio thread above all, raises without waiting or
// allocating. Only the fact of a change travels: receivers poll their flags on the message
// thread and re-read whatever state they need. A Notifier must outlive its listeners.
class Notifier
{
public:
    class ListenerBase;
    class TimerListener;
    template <int hz>
    class PooledTimerListener;
    class GraphicalListener;

    Notifier() = default;
    ~Notifier();

    // Sets the flag of every subscriber; any thread, never waits nor allocates. When the lock is
    // busy (a subscription changing, or another raise) the raise is left pending, and whoever
    // holds the lock sets the flags for it before letting go.
    void notify() noexcept;

    Notifier (const Notifier&) = delete;
    Notifier& operator= (const Notifier&) = delete;

private:
    using Flag = std::atomic<bool>;

    // Holds the lock for a change of the subscriptions; the pending raises are replayed on release.
    class ScopedHold;

    // With the lock held: sets every flag when a raise is pending, lets go, and takes the lock
    // again for a raise that came meanwhile, unless someone else holds it (who then replays it).
    void replayAndExit() noexcept;

    // Owned: a flag removed from here is deleted, the rest go with the Notifier.
    std::vector<Flag*> flags;
    juce::SpinLock lock;
    std::atomic<bool> pending { false };
};

// A receiver of one or more Notifiers. Message thread only (or before it is shared).
class Notifier::ListenerBase
{
public:
    virtual ~ListenerBase();

    // Called on the message thread at most once per poll, however many raises came before.
    virtual void notifierCallback() = 0;

    // Adds a subscription whose flag starts as given.
    void subscribe (Notifier& notifier, bool initiallySet);

    // Consumes every flag; true when at least one was set.
    bool poll() noexcept;

    bool hasSubscriptions() const noexcept { return ! entries.empty(); }

    ListenerBase (const ListenerBase&) = delete;
    ListenerBase& operator= (const ListenerBase&) = delete;

protected:
    ListenerBase() = default;

    // Subscribes to each Notifier in order with the flag set, so the first poll calls back
    // once even when nothing was raised.
    explicit ListenerBase (std::initializer_list<Notifier*> notifiers);

    // Drops every subscription now. For owners whose Notifier is destroyed before this base.
    void unsubscribeAll();

private:
    struct Entry
    {
        Flag* flag;
        Notifier* notifier;
    };

    std::vector<Entry> entries;
};

// Polls on a timer of its own.
class Notifier::TimerListener : public Notifier::ListenerBase,
                                public juce::Timer
{
public:
    TimerListener (int hz, std::initializer_list<Notifier*> notifiers);
    ~TimerListener() override;

    void timerCallback() override;

    // 1000 / hz milliseconds, at least 1; hz 0 (or below) also gives 1.
    static int periodMs (int hz) noexcept;
};

// Polls on one timer shared by every listener of the same rate in the process. Idle until
// startPolling; raises made meanwhile stay set and are delivered by the first poll.
template <int hz>
class Notifier::PooledTimerListener : public Notifier::ListenerBase
{
    static_assert (hz > 0 && hz <= 1000);

public:
    class SharedTimer;

    explicit PooledTimerListener (std::initializer_list<Notifier*> notifiers);
    ~PooledTimerListener() override;

    void startPolling();
    void stopPolling();

    static constexpr int periodMs = 1000 / hz;

private:
    std::shared_ptr<SharedTimer> sharedTimer;
};

template <int hz>
class Notifier::PooledTimerListener<hz>::SharedTimer : public juce::Timer,
                                                       public std::enable_shared_from_this<SharedTimer>
{
public:
    ~SharedTimer() override { stopTimer(); }

    // The timer of the current pool, made when none is alive.
    static std::shared_ptr<SharedTimer> acquire()
    {
        const juce::SpinLock::ScopedLockType sl (currentLock());
        auto timer = current().lock();
        if (timer == nullptr)
        {
            timer = std::make_shared<SharedTimer>();
            current() = timer;
        }
        return timer;
    }

    void add (PooledTimerListener* listener)
    {
        const juce::ScopedLock sl (lock);
        listeners.push_back (listener);
    }

    void remove (PooledTimerListener* listener)
    {
        const juce::ScopedLock sl (lock);
        std::erase (listeners, listener);
    }

    void timerCallback() override
    {
        // A callback may destroy the last listener and with it this timer: stay alive until the
        // walk is done.
        const auto keepAlive = this->shared_from_this();
        const juce::ScopedLock sl (lock);

        // Callbacks may start or stop polling: walk by index and re-read the size, so that a
        // removed listener is never called. One that shifted past the index is polled next tick.
        for (size_t i = 0; i < listeners.size(); ++i)
        {
            auto* listener = listeners[i];
            if (listener->hasSubscriptions() && listener->poll())
                listener->notifierCallback();
        }
    }

private:
    static std::weak_ptr<SharedTimer>& current()
    {
        static std::weak_ptr<SharedTimer> timer;
        return timer;
    }

    static juce::SpinLock& currentLock()
    {
        static juce::SpinLock spinLock;
        return spinLock;
    }

    juce::CriticalSection lock;
    std::vector<PooledTimerListener*> listeners;
};

template <int hz>
Notifier::PooledTimerListener<hz>::PooledTimerListener (std::initializer_list<Notifier*> notifiers)
    : ListenerBase (notifiers),
      sharedTimer (SharedTimer::acquire())
{
    sharedTimer->startTimer (periodMs);
}

template <int hz>
Notifier::PooledTimerListener<hz>::~PooledTimerListener()
{
    stopPolling();
    sharedTimer.reset();
}

template <int hz>
void Notifier::PooledTimerListener<hz>::startPolling()
{
    sharedTimer->add (this);
}

template <int hz>
void Notifier::PooledTimerListener<hz>::stopPolling()
{
    sharedTimer->remove (this);
}

// Polls at the display refresh of a component's window, at most hz times a second (every
// refresh when hz is 0). Only refreshes while the component is in a shown window.
class Notifier::GraphicalListener : public Notifier::ListenerBase
{
public:
    GraphicalListener (juce::Component* component, int hz, std::initializer_list<Notifier*> notifiers);
    ~GraphicalListener() override;

    // Wall clock in milliseconds since the epoch.
    static int64_t nowMs() noexcept;

protected:
    // One display refresh at the given time: polls when the minimum interval has passed,
    // otherwise leaves every flag as it is.
    void displayRefreshed (int64_t now);

private:
    int64_t lastPollMs;
    int64_t minimumIntervalMs;
    juce::VBlankAttachment vblank;
};

} // namespace tep
