#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tep
{

class ChannelInfos;
class Cursors;

// Gives every shown cursor of the bank its place among the channels' colours: the k-th shown
// cursor of n gets the channel infos' blend colour for (k, n, spread) and its thumb repaints; also
// then calls `alsoColour` (when given) with the cursor's index and colour, for what the editor
// draws in the cursor's colour. Hidden cursors keep their colours. Message thread.
void recolourCursors (Cursors& cursors, const ChannelInfos& channelInfos, float spread,
                      const std::function<void (int index, juce::Colour colour)>& alsoColour = {});
// The same with a spread of each cursor's own, by its index.
void recolourCursors (Cursors& cursors, const ChannelInfos& channelInfos, const std::function<float (int index)>& spreadOf,
                      const std::function<void (int index, juce::Colour colour)>& alsoColour = {});

} // namespace tep
