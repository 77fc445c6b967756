#include "ui/DoubleSliderParameterAttachment.h"

#include "model/ApproximatelyEqual.h"
#include "model/FloatParameter.h"

namespace tep
{
namespace
{
// Writes the thumb's value into the running gesture when it is more than rounding away from the
// parameter's.
void writeThumb (FloatParameter& parameter, juce::ParameterAttachment& attachment, double thumb)
{
    const auto value = (float) thumb;
    if (! approximatelyEqual (parameter.convertTo0to1 (value), parameter.getValue()))
        attachment.setValueAsPartOfGesture (value);
}
} // namespace

DoubleSliderParameterAttachment::DoubleSliderParameterAttachment (FloatParameter& minimum, FloatParameter& maximum,
                                                                  DoubleSliderBase& sliderToUse,
                                                                  juce::UndoManager& undoManager)
    : slider (sliderToUse),
      minimumParameter (minimum),
      maximumParameter (maximum),
      minimumAttachment (
          minimum, [this] (float v) { slider.setMinValue (v, juce::dontSendNotification, true); }, &undoManager),
      maximumAttachment (
          maximum, [this] (float v) { slider.setMaxValue (v, juce::dontSendNotification, true); }, &undoManager)
{
    const auto& lower = minimum.getNormalisableRange();
    const auto& upper = maximum.getNormalisableRange();
    slider.setRange (lower.start, upper.end, lower.interval);
    slider.setTextValueSuffix (minimum.getLabel());
    slider.addListener (this);

    minimumAttachment.sendInitialUpdate();
    maximumAttachment.sendInitialUpdate();
}

DoubleSliderParameterAttachment::~DoubleSliderParameterAttachment() = default;

void DoubleSliderParameterAttachment::sliderValueChanged (juce::Slider*)
{
    writeThumb (minimumParameter, minimumAttachment, slider.getMinValue());
    writeThumb (maximumParameter, maximumAttachment, slider.getMaxValue());
}

void DoubleSliderParameterAttachment::sliderDragStarted (juce::Slider*)
{
    // Values still on their way to the tree belong to the transaction before the drag. Each
    // attachment then begins a transaction before its gesture; the second adds none of its own,
    // as nothing was done in between: the drag is one undo step.
    minimumParameter.beginNewTransaction ({});
    minimumAttachment.beginGesture();
    maximumAttachment.beginGesture();
}

void DoubleSliderParameterAttachment::sliderDragEnded (juce::Slider*)
{
    // The slider reports a drag's moves asynchronously: the last may still be on its way, and
    // belongs inside the gesture.
    sliderValueChanged (&slider);
    minimumAttachment.endGesture();
    maximumAttachment.endGesture();
}

} // namespace tep
