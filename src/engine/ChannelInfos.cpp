/*
 * Gives every channel a colour by a fixed rule and blends those colours for items spread over
 * channels. The constructor caches each channel's ARGB value. getColour reads that cache, and
 * blendedColour weights each cached colour and sums the results with clamping.
 */
#include "engine/ChannelInfos.h"

#include <algorithm>
#include <cmath>

namespace tep
{

namespace
{
// Bits above the eighth are ignored. Example: 1 gives 128, and 3 gives 192.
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
    // Example: channel 0 gives (0 + 120) / 256 ≈ 0.469, and channel 1 gives (128 + 120) / 256 ≈
    // 0.969. Channels 256 apart share a hue.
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

juce::Colour ChannelInfos::blendedColour (int index, int period, float spread) const
{
    const auto n = numChannels;
    if (n < 1)
        return juce::Colours::black;

    const auto target = index % n;
    const auto weight = [&] (int channel) {
        const auto position = period != 0 ? channel % period : channel;
        return position == target ? 1.0f : spread * spread;
    };

    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += weight (i);

    // Exponent -(n-1)/(n+4): one channel keeps 255. For n = 4, period 0 and spread 0.5, the sum is
    // 1 + 3·0.25 = 1.75 and the scale is 255·1.75^-0.375 ≈ 207. A zero sum makes the scale
    // infinite.
    const auto scale = 255.0f * std::pow (sum, (float) (n - 1) / (float) (-5 - (n - 1)));

    int red = 0, green = 0, blue = 0;
    for (int i = 0; i < n; ++i)
    {
        // A zero weight contributes nothing (and must not meet an infinite scale).
        const auto w = weight (i) > 0.0f ? (int) (scale * weight (i)) : 0;
        const auto c = getColour (i);
        // Each weight is at most about 255, so c·w/256 stays below 256; running sums are clamped
        // at 255.
        red = std::min (255, red + (c.getRed() * w) / 256);
        green = std::min (255, green + (c.getGreen() * w) / 256);
        blue = std::min (255, blue + (c.getBlue() * w) / 256);
    }

    return juce::Colour ((juce::uint8) red, (juce::uint8) green, (juce::uint8) blue, (juce::uint8) 255);
}

} // namespace tep
