#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tep::test
{

// The component as it paints itself (and its children) into a transparent image of its size.
inline juce::Image paintComponent (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// A transparent image of the given size with whatever the function draws.
inline juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// The smallest rectangle holding every pixel whose alpha is above the threshold; empty when none.
inline juce::Rectangle<int> paintedBounds (const juce::Image& image, juce::uint8 threshold = 0,
                                           juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();

    juce::Rectangle<int> bounds;
    bool found = false;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > threshold)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = found ? bounds.getUnion (pixel) : pixel;
                found = true;
            }
    return bounds;
}

// Counts the pixels of the area for which the predicate holds.
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                        const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;
    return count;
}

} // namespace tep::test
