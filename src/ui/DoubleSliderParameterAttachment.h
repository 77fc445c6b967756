#pragma once

#include "ui/DoubleSliderBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tep
{

class FloatParameter;

// Binds the two thumbs of a double slider to a minimum and a maximum parameter. The slider takes
// the range from the start of the minimum's range to the end of the maximum's, and the minimum's
// unit. A thumb follows its parameter from any thread (later, on the message thread, from other
// threads) and pushes the other thumb along when it passes it, while the other parameter keeps
// its value until the next drag, which writes both from the thumbs. One drag is one undo step
// holding the changes of both. It does not remove itself from the slider's listeners: its owner
// destroys it before the slider. Message thread only.
class DoubleSliderParameterAttachment : public juce::Slider::Listener
{
public:
    DoubleSliderParameterAttachment (FloatParameter& minimum, FloatParameter& maximum, DoubleSliderBase& slider,
                                     juce::UndoManager& undoManager);
    ~DoubleSliderParameterAttachment() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

private:
    DoubleSliderBase& slider;
    FloatParameter& minimumParameter;
    FloatParameter& maximumParameter;
    juce::ParameterAttachment minimumAttachment;
    juce::ParameterAttachment maximumAttachment;
};

} // namespace tep
