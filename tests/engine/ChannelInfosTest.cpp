/*
 * Tests the per-channel names and colours. A channel's name is its one-based number. Its colour
 * has a fixed saturation and brightness, and a hue chosen so that neighbouring channels land far
 * apart on the hue circle; the expected hues are written in 256ths. blendedColour is checked by
 * rebuilding its expected result from the single-channel colours.
 */
#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"

#include <algorithm>
#include <cmath>

namespace tep
{

TEST (ChannelInfos, NeighbouringChannelsGetDistantHues)
{
    struct Case
    {
        int channel;
        int hue256;
        const char* name;
    };
    // The hue walks the circle in bit-reversed order from 120/256.
    const Case cases[] = {
        { 0, 120, "Channel 1" }, { 1, 248, "Channel 2" }, { 2, 184, "Channel 3" },
        { 3, 56, "Channel 4" },  { 4, 152, "Channel 5" }, { 128, 121, "Channel 129" },
        { 255, 119, "Channel 256" }, { 256, 120, "Channel 257" },
    };

    // For example, channel 3 is 00000011, which reversed is 11000000 = 192, and 120 + 192 = 312
    // wraps to 56; channel 256 has the same low eight bits as channel 0, so the pattern repeats
    // every 256 channels.
    const ChannelInfos infos (300);
    EXPECT_EQ (infos.getNumChannels(), 300);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        const auto colour = infos.getColour (c.channel);
        // The colour is stored in 8 bits per component; adjacent hues are 1/256 apart.
        EXPECT_NEAR (colour.getHue(), (float) c.hue256 / 256.0f, 0.4f / 256.0f);
        // Saturation and brightness are the same for every channel; only the hue varies.
        EXPECT_NEAR (colour.getSaturation(), 0.7f, 0.01f);
        EXPECT_NEAR (colour.getBrightness(), 0.85f, 0.005f);
        EXPECT_EQ (colour.getAlpha(), 255);
        EXPECT_EQ (infos.getName (c.channel), c.name);
    }
}

TEST (ChannelInfos, OneChannel)
{
    const ChannelInfos infos (1);
    EXPECT_EQ (infos.getNumChannels(), 1);
    EXPECT_EQ (infos.getName (0), "Channel 1");
    EXPECT_NEAR (infos.getColour (0).getHue(), 120.0f / 256.0f, 0.4f / 256.0f);

    // Asking past the end answers with the same rule instead of reading outside the table.
    EXPECT_EQ (infos.getColour (2).getARGB(), ChannelInfos (4).getColour (2).getARGB());
}

} // namespace tep

namespace tep
{

TEST (ChannelInfos, BlendedColourOfOneChannelIsThatChannelScaledBy255Over256)
{
    const ChannelInfos infos (1);
    const auto c = infos.getColour (0);

    for (const float spread : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (spread);
        // With a single channel, item and spread do not matter: its colour comes back with each
        // component times 255/256, rounded down.
        const auto blended = infos.blendedColour (3, 2, spread);
        EXPECT_EQ (blended.getRed(), c.getRed() * 255 / 256);
        EXPECT_EQ (blended.getGreen(), c.getGreen() * 255 / 256);
        EXPECT_EQ (blended.getBlue(), c.getBlue() * 255 / 256);
        EXPECT_EQ (blended.getAlpha(), 255);
    }
}

TEST (ChannelInfos, BlendedColourWeighsTheMatchingChannels)
{
    // With no channels there is nothing to add, and the result is opaque black.
    EXPECT_EQ (ChannelInfos (0).blendedColour (0, 0, 1.0f), juce::Colour (0xff000000));

    const ChannelInfos infos (4);
    // Mirrors the scaling step: the weight is truncated to an integer, and each component is
    // multiplied by it, divided by 256 and capped at 255.
    const auto scaled = [] (juce::Colour c, float scale) {
        const auto w = (int) scale;
        return juce::Colour ((juce::uint8) std::min (255, c.getRed() * w / 256),
                             (juce::uint8) std::min (255, c.getGreen() * w / 256),
                             (juce::uint8) std::min (255, c.getBlue() * w / 256));
    };

    // Spread 0, period 2: item 1 lights channels 1 and 3, darkened by 2^(-3/8).
    const auto scale = 255.0f * std::pow (2.0f, -3.0f / 8.0f);
    const auto one = scaled (infos.getColour (1), scale);
    const auto three = scaled (infos.getColour (3), scale);
    // The two contributions add per component and are capped at 255.
    const auto expected = juce::Colour ((juce::uint8) std::min (255, one.getRed() + three.getRed()),
                                        (juce::uint8) std::min (255, one.getGreen() + three.getGreen()),
                                        (juce::uint8) std::min (255, one.getBlue() + three.getBlue()));
    EXPECT_EQ (infos.blendedColour (1, 2, 0.0f), expected);

    // Spread 0 and no matching channel (a negative index): black, not garbage.
    EXPECT_EQ (infos.blendedColour (-1, 0, 0.0f), juce::Colour (0xff000000));
}

} // namespace tep
