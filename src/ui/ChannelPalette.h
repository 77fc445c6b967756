#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

// A read-only grid of coloured dots, one per channel, each with the channel's name as tooltip.
// Laid out, it takes the size of the fewest lines of cells that fit its area along the longer
// side (rows when wider than high, columns otherwise), or no size when not even one line fits.
// Message thread only.
class ChannelPalette : public juce::Component
{
public:
    class Dot : public juce::Component,
                public juce::SettableTooltipClient
    {
    public:
        Dot (juce::Colour colour, const juce::String& tooltip);

        void paint (juce::Graphics&) override;

        juce::Colour getColour() const noexcept { return colour; }

    private:
        const juce::Colour colour;
    };

    // The side of one cell, pixels.
    explicit ChannelPalette (int dotSize);
    ~ChannelPalette() override;

    // Adds a dot as a visible child, after the others.
    Dot& addDot (juce::Colour colour, const juce::String& tooltip);

    int getNumDots() const noexcept { return dots.size(); }
    Dot& getDot (int index) { return *dots[index]; }

    // Lays the dots out in the current area and resizes the palette to the grid, keeping its
    // top-left corner.
    void resized() override;

private:
    const int dotSize;
    juce::OwnedArray<Dot> dots;
    bool layingOut = false;
};

} // namespace tep
