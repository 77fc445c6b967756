#pragma once

#include "engine/ChannelInfos.h"

namespace tep::viz
{

// The viz unit's display channels: the sum first ("Sum", white), then the unit's channels with
// their own names and colours. Holds the unit's channel infos by reference; they must outlive it.
class ChannelInfosWithSum : public ChannelInfos
{
public:
    explicit ChannelInfosWithSum (const ChannelInfos& unitChannels);

    juce::Colour getColour (int channel) const override;
    juce::String getName (int channel) const override;

private:
    const ChannelInfos& unitChannels;
};

} // namespace tep::viz
