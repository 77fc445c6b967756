#pragma once

#include "model/Notifier.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <initializer_list>

namespace tep
{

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
