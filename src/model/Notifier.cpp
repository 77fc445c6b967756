#include "model/Notifier.h"

#include <algorithm>
#include <chrono>

namespace tep
{

Notifier::~Notifier()
{
    for (auto* flag : flags)
        delete flag;
}

class Notifier::ScopedHold
{
public:
    explicit ScopedHold (Notifier& n) : notifier (n) { notifier.lock.enter(); }
    ~ScopedHold() { notifier.replayAndExit(); }

    ScopedHold (const ScopedHold&) = delete;
    ScopedHold& operator= (const ScopedHold&) = delete;

private:
    Notifier& notifier;
};

void Notifier::notify() noexcept
{
    pending.store (true);

    // The holder checks for pending raises after it lets go, so a busy lock loses nothing.
    if (lock.tryEnter())
        replayAndExit();
}

void Notifier::replayAndExit() noexcept
{
    for (;;)
    {
        if (pending.exchange (false))
            for (auto* flag : flags)
                flag->store (true, std::memory_order_release);

        lock.exit();

        // A raise that found the lock busy after the exchange above is this holder's to replay,
        // unless another holder took the lock and will see it on its own release.
        if (! pending.load() || ! lock.tryEnter())
            return;
    }
}

//==============================================================================
Notifier::ListenerBase::ListenerBase (std::initializer_list<Notifier*> notifiers)
{
    for (auto* notifier : notifiers)
        subscribe (*notifier, true);
}

Notifier::ListenerBase::~ListenerBase()
{
    unsubscribeAll();
}

void Notifier::ListenerBase::subscribe (Notifier& notifier, bool initiallySet)
{
    auto* flag = new Flag (initiallySet);

    const ScopedHold hold (notifier);
    entries.push_back ({ flag, &notifier });
    notifier.flags.push_back (flag);
}

bool Notifier::ListenerBase::poll() noexcept
{
    // Every flag is consumed, also after one was found set, so one poll answers all raises.
    bool any = false;
    for (const auto& entry : entries)
        any = entry.flag->exchange (false) || any;
    return any;
}

void Notifier::ListenerBase::unsubscribeAll()
{
    for (const auto& entry : entries)
    {
        auto& notifier = *entry.notifier;
        const ScopedHold hold (notifier);
        if (const auto it = std::find (notifier.flags.begin(), notifier.flags.end(), entry.flag);
            it != notifier.flags.end())
        {
            notifier.flags.erase (it);
            delete entry.flag;
        }
    }
    entries.clear();
    entries.shrink_to_fit();
}

//==============================================================================
Notifier::TimerListener::TimerListener (int hz, std::initializer_list<Notifier*> notifiers)
    : ListenerBase (notifiers)
{
    startTimer (periodMs (hz));
}

Notifier::TimerListener::~TimerListener()
{
    stopTimer();
}

void Notifier::TimerListener::timerCallback()
{
    if (poll())
        notifierCallback();
}

int Notifier::TimerListener::periodMs (int hz) noexcept
{
    if (hz <= 0)
        return 1;
    return std::max (1, 1000 / hz);
}

//==============================================================================
Notifier::GraphicalListener::GraphicalListener (juce::Component* component, int hz,
                                                std::initializer_list<Notifier*> notifiers)
    : ListenerBase (notifiers),
      lastPollMs (nowMs()),
      minimumIntervalMs (hz == 0 ? 0 : 1000 / hz),
      vblank (component, [this] { displayRefreshed (nowMs()); })
{
}

Notifier::GraphicalListener::~GraphicalListener()
{
    // No refresh may reach a half-destroyed listener.
    vblank = juce::VBlankAttachment();
}

int64_t Notifier::GraphicalListener::nowMs() noexcept
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (system_clock::now().time_since_epoch()).count();
}

void Notifier::GraphicalListener::displayRefreshed (int64_t now)
{
    // A clock set backwards counts as an elapsed interval; otherwise the display would stall
    // until the clock caught up again.
    if (now >= lastPollMs && now - lastPollMs < minimumIntervalMs)
        return;

    lastPollMs = now;
    if (poll())
        notifierCallback();
}

} // namespace tep
