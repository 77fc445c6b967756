#pragma once

#include "model/Notifier.h"
#include "ui/GraduationComponent.h"
#include "ui/GraphicalListener.h"
#include "ui/ScopeWaveformComponent.h"
#include "units/play/Player.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace tep
{
class ChannelInfos;
class ScopesProcessor;
} // namespace tep

namespace tep::play
{

class Processor;

// The player's recording as it grows: the whole recording so far, its time axis ending at the
// recorded duration. Message thread only.
class SampleRecordOverview : public juce::Component,
                             private Notifier::GraphicalListener
{
public:
    // The overview and the fed length are the recorder's (fedLength: frames already in the
    // overview). The view holds the recording, whose overview it draws.
    SampleRecordOverview (Processor& processor, const ChannelInfos& channelInfos, ScopesProcessor& overview,
                          std::atomic<int32_t>& fedLength);
    ~SampleRecordOverview() override;

    void resized() override;

    // Follows the fed length: the waveform's span and the axis become the recorded duration.
    void refresh();

    ScopeWaveformComponent& getWaveform() noexcept { return waveform; }
    GraduationComponent& getTimeAxis() noexcept { return timeAxis; }

private:
    void notifierCallback() override { refresh(); }

    Processor& processor;
    std::shared_ptr<Player::Source> recording;
    std::atomic<int32_t>& fedLength;
    ScopeWaveformComponent waveform;
    GraduationComponent timeAxis;
};

} // namespace tep::play
