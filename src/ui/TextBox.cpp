/*
 * Draws a fixed text centred in one font, with the component width following the text's width at
 * the current height.
 */
#include "ui/TextBox.h"

#include <cmath>

namespace tep
{

TextBox::TextBox (juce::String textToShow, const juce::Font& fontToUse)
    : text (std::move (textToShow)), font (fontToUse)
{
    // Clicks pass through to whatever lies behind.
    setInterceptsMouseClicks (false, false);
}

void TextBox::setHorizontalScale (float scale)
{
    font = font.withHorizontalScale (scale);
}

void TextBox::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (font);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}

void TextBox::resized()
{
    const auto height = getHeight();
    font = font.withHeight ((float) height);
    // The width is rounded up so that no glyph is clipped, and a height of zero or less gives
    // width 0.
    const auto width = height > 0 ? (int) std::ceil (font.getStringWidthFloat (text)) : 0;
    // Setting the same size again does not come back here.
    setBounds (getX(), getY(), width, height);
}

} // namespace tep
