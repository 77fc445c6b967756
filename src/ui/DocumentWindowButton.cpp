/*
 * Draws a title-bar button as one coloured glyph scaled into a square, picking the glyph from the
 * Alt key and the toggle state, and repaints whenever the modifier keys change.
 */
#include "ui/DocumentWindowButton.h"

DocumentWindowButton::DocumentWindowButton (const juce::String& name, juce::Colour colourToUse, juce::Path normal,
                                            juce::Path toggled, juce::Path alternate)
    : juce::Button (name),
      colour (colourToUse),
      normalShape (std::move (normal)),
      toggledShape (std::move (toggled)),
      alternateShape (std::move (alternate))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (name);
}

DocumentWindowButton::~DocumentWindowButton() = default;

void DocumentWindowButton::modifierKeysChanged (const juce::ModifierKeys&)
{
    // The Alt glyph appears or goes as the key changes, without waiting for a mouse move.
    repaint();
}

void DocumentWindowButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Idle grey unless highlighted. Highlighted, it is full colour while enabled and not pressed,
    // otherwise the colour at alpha 0x99.
    const auto glyphColour = ! shouldDrawButtonAsHighlighted ? juce::Colour (idleColour)
                             : (isEnabled() && ! shouldDrawButtonAsDown) ? colour
                                                                          : colour.withAlpha ((juce::uint8) 0x99);

    const auto alternate = juce::ModifierKeys::getCurrentModifiers().isAltDown() && isMouseOver (true)
                           && ! alternateShape.isEmpty();
    // Alt over the button wins over the toggle state, and an empty alternate path falls back to
    // the toggled or normal one.
    const auto& shape = alternate ? alternateShape : getToggleState() ? toggledShape : normalShape;

    // The glyph fills the middle 0.4 of the square of the button's height, centred across.
    const auto h = (float) getHeight();
    // For h 30 and width 50 the side is 12, y is 9 and x is (20 / 2) + 9 = 19.
    const auto side = std::max (h - 0.6f * h, 0.0f);
    const auto x = (float) ((getWidth() - getHeight()) / 2) + 0.3f * h;
    const auto y = 0.3f * h;

    g.setColour (glyphColour);
    g.fillPath (shape, shape.getTransformToScaleToFit (x, y, side, side, true));
}
