/*
 * Paints a toggle button in one colour: the framed background in that colour at half brightness,
 * and, when on, the full colour inset by two pixels.
 */
#include "ui/ToggleColorButton.h"

#include <algorithm>

namespace tep
{

ToggleColorButton::ToggleColorButton (const juce::String& name, juce::Colour colourToUse)
    : Button (name, framedSettings, nullptr, nullptr, true, nullptr, nullptr, {}, nullptr), colour (colourToUse)
{
}

juce::Colour ToggleColorButton::faceColour (juce::Colour c)
{
    // Integer halving of red, green and blue keeps alpha: 255 becomes 127.
    const auto half = [] (juce::uint8 v) { return (juce::uint8) ((int) v / 2); };
    return juce::Colour (half (c.getRed()), half (c.getGreen()), half (c.getBlue()), c.getAlpha());
}

void ToggleColorButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground (g, *this, faceColour (colour), highlighted, down);

    if (getToggleState())
    {
        g.setColour (colour);
        // Clamped at 0, so a button under 4 pixels draws nothing rather than a negative rectangle.
        g.fillRect (2, 2, std::max (getWidth() - 4, 0), std::max (getHeight() - 4, 0));
    }
}

} // namespace tep
