#pragma once

#include "model/DynArray.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace tep
{

// Names and colours of a module's channels, handed to its editor.
class ChannelInfos
{
public:
    explicit ChannelInfos (int numChannels);
    virtual ~ChannelInfos() = default;

    virtual juce::Colour getColour (int channel) const;
    // "Channel 1" for channel 0.
    virtual juce::String getName (int channel) const;

    int getNumChannels() const noexcept { return numChannels; }

    // The colour of an item spread over the channels: the channels whose index modulo period (the
    // index itself when period is 0) equals the item's index modulo the channel count count fully,
    // the others with spread squared. The sum is darkened by a power law so that many channels do
    // not simply add up to white. Opaque; black without channels.
    juce::Colour blendedColour (int index, int period, float spread) const;

    // The colour of a channel: the hue walks the circle in bit-reversed order, so that neighbouring
    // channels differ strongly.
    static juce::Colour colourForChannel (int channel);

protected:
    int32_t numChannels;
    DynArray<juce::uint32> colours;
};

} // namespace tep
