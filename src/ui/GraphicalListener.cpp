#include "ui/GraphicalListener.h"

#include <chrono>

namespace tep
{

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
