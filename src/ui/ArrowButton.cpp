#include "ui/ArrowButton.h"

#include "resources/Resources.h"

namespace tep
{
namespace
{
// The address of a temporary that lives until the end of the base constructor's call.
const juce::Drawable* addressOf (const juce::Drawable& drawable)
{
    return &drawable;
}
} // namespace

juce::DrawablePath ArrowButton::makeChevron (int direction)
{
    juce::Path chevron;
    chevron.startNewSubPath (0.0f, 0.0f);
    chevron.lineTo (1.0f, 1.0f);
    chevron.lineTo (0.0f, 2.0f);
    if (direction == left)
        chevron.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi, 0.5f, 1.0f));

    return Resources::strokedIcon (chevron, 0.3f);
}

ArrowButton::ArrowButton (const juce::String& name, int direction)
    : Button (name, actionSettings, addressOf (makeChevron (direction)), nullptr, false, nullptr, nullptr, {}, nullptr)
{
}

} // namespace tep
