/*
 * Prepends a sum channel to another unit's channels: channel 0 is the white "Sum", and channel n
 * answers with the wrapped infos' channel n - 1.
 */
#include "units/viz/ChannelInfosWithSum.h"

namespace tep::viz
{

ChannelInfosWithSum::ChannelInfosWithSum (const ChannelInfos& unitChannelsToShow)
    : ChannelInfos (unitChannelsToShow.getNumChannels() + 1), unitChannels (unitChannelsToShow)
{
}

juce::Colour ChannelInfosWithSum::getColour (int channel) const
{
    return channel == 0 ? juce::Colours::white : unitChannels.getColour (channel - 1);
}

juce::String ChannelInfosWithSum::getName (int channel) const
{
    return channel == 0 ? juce::String ("Sum") : unitChannels.getName (channel - 1);
}

} // namespace tep::viz
