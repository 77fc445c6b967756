/*
 * Paints the logo drawing from the resources across the whole bounds. Because it is buffered to an
 * image, it is redrawn only when the component itself changes.
 */
#include "ui/LogoComponent.h"

#include "resources/Resources.h"

namespace tep
{

LogoComponent::LogoComponent() : juce::Button ({}), logo (&Resources::logo())
{
    setBufferedToImage (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void LogoComponent::paintButton (juce::Graphics& g, bool, bool)
{
    logo->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::xLeft, 1.0f);
}

} // namespace tep
