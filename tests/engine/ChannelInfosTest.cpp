#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"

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

    const ChannelInfos infos (300);
    EXPECT_EQ (infos.getNumChannels(), 300);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        const auto colour = infos.getColour (c.channel);
        // The colour is stored in 8 bits per component; adjacent hues are 1/256 apart.
        EXPECT_NEAR (colour.getHue(), (float) c.hue256 / 256.0f, 0.4f / 256.0f);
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
