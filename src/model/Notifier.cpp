#include "model/Notifier.h"

#include <algorithm>

namespace tep
{

Notifier::~Notifier()
{
    for (auto* flag : flags)
        delete flag;
}

void Notifier::notify() noexcept
{
    if (! lock.tryEnter())
        return;

    for (auto* flag : flags)
        flag->store (true, std::memory_order_release);

    lock.exit();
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

    const juce::SpinLock::ScopedLockType sl (notifier.lock);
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
        const juce::SpinLock::ScopedLockType sl (notifier.lock);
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

} // namespace tep
