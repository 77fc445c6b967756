/*
 * Maps a modulation source id to a display colour, so that each source keeps the same colour
 * wherever it is drawn.
 */
#include "ui/ModulationColour.h"

#include <algorithm>
#include <array>

namespace tep
{

juce::Colour modulationColour (int sourceId)
{
    static const std::array<juce::Colour, 16> palette {
        juce::Colour (0xffff0000),
        juce::Colour (0xffffff00).darker (0.2f),
        juce::Colour (0xff0000ff).brighter (0.3f),
        juce::Colour (0xffffa500),
        juce::Colour (0xff008000),
        juce::Colour (0xffee82ee),
        juce::Colour (0xff008080),
        juce::Colour (0xffff00ff),
        juce::Colour (0xffff4500),
        juce::Colour (0xff9acd32),
        juce::Colour (0xff8a2be2),
        juce::Colour (0xffffd700),
        juce::Colour (0xffffc0cb),
        juce::Colour (0xffd2691e),
        juce::Colour (0xfffa8072),
        juce::Colour (0xffe6e6fa),
    };

    // Ids are never negative; a negative one would index outside the palette.
    const auto id = std::max (sourceId, 0);
    // For id 17 this takes entry 1 and turns its hue by 17 * 0.00625 = 0.10625 of a turn. Entry 1
    // at id 1 is turned by 0.00625.
    return palette[(size_t) (id % 16)].withRotatedHue ((float) id * 0.00625f);
}

} // namespace tep
