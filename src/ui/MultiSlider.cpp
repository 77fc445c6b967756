/*
 * Stacks one slider for each parameter inside the front slider, which takes the last parameter.
 * The sliders behind are drawn as shaded thumbs only and get no mouse clicks. A slider group ties
 * all sliders together.
 */
#include "ui/MultiSlider.h"

#include "model/FloatParameter.h"
#include "ui/ModulationsIndicator.h"

#include <stdexcept>

namespace tep
{
namespace
{
const juce::Array<FloatParameter*>& requireParameters (const juce::Array<FloatParameter*>& parameters)
{
    // The list is checked in the member initialiser, before getLast is read, so an empty list or a
    // null entry throws before any slider is built.
    if (parameters.isEmpty() || parameters.contains (nullptr))
        throw std::invalid_argument ("a multi-slider needs at least one parameter");
    return parameters;
}

juce::Colour shaded (juce::Colour colour, float factor)
{
    const auto scale = [factor] (juce::uint8 c) { return (juce::uint8) juce::roundToInt ((float) c * factor); };
    // Each colour channel is scaled and rounded, and alpha is kept. Example: 180 × 0.5555556
    // rounds to 100.
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}
} // namespace

MultiSlider::MultiSlider (Document& document, const juce::Array<FloatParameter*>& parameters)
    : mainSlider (std::make_unique<Slider> (document, requireParameters (parameters).getLast()->paramID)),
      group (document),
      indicator (parameters, 0)
{
    const bool several = parameters.size() >= 2;
    if (several)
        mainSlider->disableModulationDisplay();
    addAndMakeVisible (*mainSlider);
    group.addSlider (*mainSlider);
    setName (mainSlider->getName());

    // The ring indicator is a child of the front slider and is sent to the back of it.
    mainSlider->addAndMakeVisible (indicator);
    indicator.toBack();

    for (int i = 0; i < parameters.size() - 1; ++i)
    {
        auto* other = otherSliders.add (std::make_unique<Slider> (document, parameters[i]->paramID));
        other->disableModulationDisplay();
        mainSlider->addAndMakeVisible (*other);
        other->toBack();
        other->setInterceptsMouseClicks (false, false);
        // The sliders behind have a transparent background, so only their thumbs show over the
        // front slider's track.
        other->setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        group.addSlider (*other);
    }
    shadeOtherThumbs();
}

MultiSlider::~MultiSlider() = default;

void MultiSlider::shadeOtherThumbs()
{
    const auto thumbColour = shaded (findColour (juce::Slider::thumbColourId), otherThumbShade);
    for (auto* other : otherSliders)
        other->setColour (juce::Slider::thumbColourId, thumbColour);
}

void MultiSlider::lookAndFeelChanged()
{
    shadeOtherThumbs();
}

void MultiSlider::parentHierarchyChanged()
{
    shadeOtherThumbs();
}

void MultiSlider::resized()
{
    mainSlider->setBounds (getLocalBounds());
    for (auto* other : otherSliders)
        other->setBounds (mainSlider->getLocalBounds());
    if (! otherSliders.isEmpty())
        indicator.setBounds (otherSliders.getLast()->getModulationsIndicator().getBounds());
}

} // namespace tep
