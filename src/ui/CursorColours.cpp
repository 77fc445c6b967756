/*
 * The single-spread form passes a function returning that spread to the per-index form, which
 * colours the visible cursors in bank order.
 */
#include "ui/CursorColours.h"

#include "engine/ChannelInfos.h"
#include "ui/Cursors.h"

namespace tep
{

void recolourCursors (Cursors& cursors, const ChannelInfos& channelInfos, float spread,
                      const std::function<void (int, juce::Colour)>& alsoColour)
{
    recolourCursors (cursors, channelInfos, [spread] (int) { return spread; }, alsoColour);
}

void recolourCursors (Cursors& cursors, const ChannelInfos& channelInfos, const std::function<float (int)>& spreadOf,
                      const std::function<void (int, juce::Colour)>& alsoColour)
{
    const auto n = countVisibleCursors (cursors.data(), cursors.size());
    int k = 0;
    for (int i = 0; i < cursors.size(); ++i)
    {
        auto* cursor = cursors[i];
        if (! cursor->isVisible())
            continue;

        // k numbers the visible cursors only, while spreadOf and alsoColour get the bank index:
        // with cursors 0 and 2 visible, cursor 2 gets k 1 of n 2.
        const auto colour = channelInfos.blendedColour (k++, n, spreadOf (i));
        cursor->getSettings().colour = colour;
        cursor->getThumb().repaint();
        if (alsoColour)
            alsoColour (i, colour);
    }
}

} // namespace tep
