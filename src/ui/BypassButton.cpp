#include "ui/BypassButton.h"

#include "resources/Resources.h"

namespace tep
{

BypassButton::BypassButton (Document& document)
    : Button (document, "bypass", actionSettings, Resources::powerIcon())
{
    colourChanged();
}

void BypassButton::colourChanged()
{
    // The look and feel's colours, swapped into the button's own; setting an unchanged colour
    // calls back no further, so this settles after one pass.
    auto& lookAndFeel = getLookAndFeel();
    const auto lookAndFeelColour = [&lookAndFeel] (int id) {
        return lookAndFeel.isColourSpecified (id) ? lookAndFeel.findColour (id) : juce::Colours::black;
    };
    const auto text = lookAndFeelColour (juce::DrawableButton::textColourId);
    const auto textOn = lookAndFeelColour (juce::DrawableButton::textColourOnId);
    setColour (juce::DrawableButton::textColourId, textOn);
    setColour (juce::DrawableButton::textColourOnId, text);
    Button::colourChanged();
}

void BypassButton::parentHierarchyChanged()
{
    Button::parentHierarchyChanged();
    colourChanged();
}

} // namespace tep
