#pragma once

#include "ui/Button.h"

namespace tep
{

// A framed toggle in a colour of its own, as the channel selector shows its channels: the face is
// the colour at half brightness and, while on, a rectangle inset by 2 pixels in the colour itself.
// Clicking toggles it. Message thread only.
class ToggleColorButton : public Button
{
public:
    ToggleColorButton (const juce::String& name, juce::Colour colour);

    juce::Colour getChannelColour() const noexcept { return colour; }

    // The face behind the on-rectangle: each of red, green and blue halved (truncated), alpha kept.
    static juce::Colour faceColour (juce::Colour colour);

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const juce::Colour colour;
};

} // namespace tep
