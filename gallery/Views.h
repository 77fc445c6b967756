#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tep::gallery
{

// A drawable shown as an icon button shows it: black parts in the button's text colour, the
// drawing centred and scaled to fit inside a margin.
class IconView : public juce::Component
{
public:
    explicit IconView (const juce::Drawable& drawable, float marginToKeep = 8.0f)
        : icon (drawable.createCopy()), margin (marginToKeep)
    {
    }

    void paint (juce::Graphics& g) override
    {
        icon->replaceColour (juce::Colours::black, findColour (juce::DrawableButton::textColourId));
        icon->drawWithin (g, getLocalBounds().toFloat().reduced (margin), juce::RectanglePlacement::centred, 1.0f);
    }

private:
    std::unique_ptr<juce::Drawable> icon;
    float margin;
};

// Paints whatever the function draws.
class PaintView : public juce::Component
{
public:
    explicit PaintView (std::function<void (juce::Component&, juce::Graphics&)> paintFunction)
        : draw (std::move (paintFunction))
    {
    }

    void paint (juce::Graphics& g) override { draw (*this, g); }

private:
    std::function<void (juce::Component&, juce::Graphics&)> draw;
};

} // namespace tep::gallery
