#include "engine/ChannelInfos.h"

#include <algorithm>

namespace tep
{

namespace
{
int reverseLow8Bits (int value) noexcept
{
    int result = 0;
    for (int bit = 0; bit < 8; ++bit)
        if ((value & (1 << bit)) != 0)
            result |= 1 << (7 - bit);
    return result;
}
} // namespace

juce::Colour ChannelInfos::colourForChannel (int channel)
{
    const auto hue = (float) ((reverseLow8Bits (channel) + 120) % 256) / 256.0f;
    return juce::Colour::fromHSV (hue, 0.7f, 1.0f, 1.0f).withBrightness (0.85f);
}

ChannelInfos::ChannelInfos (int numChannelsIn)
    : numChannels (std::max (numChannelsIn, 0)), colours (numChannels)
{
    for (int i = 0; i < numChannels; ++i)
        colours[i] = colourForChannel (i).getARGB();
}

juce::Colour ChannelInfos::getColour (int channel) const
{
    // Out of range only through a caller's mistake: answer with the rule rather than read past the end.
    if (channel < 0 || channel >= numChannels)
        return colourForChannel (channel);

    return juce::Colour (colours[channel]);
}

juce::String ChannelInfos::getName (int channel) const
{
    return "Channel " + juce::String (channel + 1);
}

} // namespace tep
