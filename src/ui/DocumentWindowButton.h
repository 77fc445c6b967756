#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button of the main window's title bar (close, minimise, full screen): a glyph and no
// background. The glyph is grey until the mouse is over the button, then the button's colour; with
// Alt held over it, the alternate glyph (when there is one) shows instead, following the key
// without a mouse move. Message thread only.
class DocumentWindowButton : public juce::Button
{
public:
    // The shapes are in the unit square; the name is also the first tooltip.
    DocumentWindowButton (const juce::String& name, juce::Colour colour, juce::Path normalShape,
                          juce::Path toggledShape, juce::Path alternateShape);
    ~DocumentWindowButton() override;

    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The glyph's colour while the mouse is not over the button.
    static constexpr juce::uint32 idleColour = 0xff959595;

private:
    juce::Colour colour;
    juce::Path normalShape;
    juce::Path toggledShape;
    juce::Path alternateShape;
};
