/*
 * Owns the dots as child components. On each resize it picks a grid of square cells of the given
 * side and places the dots in row-major order, each inset 2 pixels in its cell. It then shrinks
 * the palette to the grid, or hides every dot and takes no size.
 */
#include "ui/ChannelPalette.h"

#include <algorithm>

namespace tep
{

ChannelPalette::Dot::Dot (juce::Colour colourToUse, const juce::String& tooltip) : colour (colourToUse)
{
    setTooltip (tooltip);
}

void ChannelPalette::Dot::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillEllipse (0.0f, 0.0f, (float) getWidth(), (float) getHeight());
}

ChannelPalette::ChannelPalette (int dotSizeToUse) : dotSize (dotSizeToUse)
{
}

ChannelPalette::~ChannelPalette()
{
    // Last first, as they were stacked.
    for (int i = dots.size(); --i >= 0;)
        dots.remove (i);
}

ChannelPalette::Dot& ChannelPalette::addDot (juce::Colour colour, const juce::String& tooltip)
{
    auto* dot = dots.add (new Dot (colour, tooltip));
    addAndMakeVisible (dot);
    return *dot;
}

void ChannelPalette::resized()
{
    // Taking the grid's size calls back here; the grid is laid out already.
    if (layingOut)
        return;
    const juce::ScopedValueSetter<bool> guard (layingOut, true);

    const auto c = dotSize;
    const auto w = getWidth();
    const auto h = getHeight();
    const auto shorter = std::min (w, h);
    const auto longer = std::max (w, h);
    const auto n = dots.size();

    // The fewest lines along the shorter side whose cells fit along the longer one.
    int lines = 0, perLine = 0;
    // Example: cells of 20, an area of 100 x 40 and 7 dots. One line would need 140 > 100; two
    // lines of 4 need 80, so the grid is 2 rows of 4. A side of zero or less leaves lines at 0.
    if (c > 0)
        for (int k = 1; k * c <= shorter; ++k)
        {
            const auto q = (n + k - 1) / k;
            if (q * c <= longer)
            {
                lines = k;
                perLine = q;
                break;
            }
        }

    if (lines == 0)
    {
        for (auto* dot : dots)
            dot->setVisible (false);
        setSize (0, 0);
        return;
    }

    const auto wide = w >= h;
    const auto columns = wide ? perLine : lines;
    for (int i = 0; i < n; ++i)
    {
        auto* dot = dots[i];
        // In that example dot 5 lands in cell (20, 20), is placed at (22, 22) sized 16 x 16, and
        // the palette becomes 80 x 40.
        const auto x = (i % columns) * c;
        const auto y = (i / columns) * c;
        // Cells under 4 pixels give empty dots rather than negative sizes.
        dot->setBounds (x + 2, y + 2, std::max (c - 4, 0), std::max (c - 4, 0));
        dot->setVisible (true);
    }

    if (wide)
        setSize (perLine * c, lines * c);
    else
        setSize (lines * c, perLine * c);
}

} // namespace tep
