#pragma once

#include "model/AutoGesture.h"
#include "ui/Slider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace tep
{

struct Globals;

// The attachment of every editor slider on a parameter. Gestures are named undo transactions
// ("move <long name> slider") of the globals' undo manager; wheel steps fall into one automatic
// gesture that closes 500 ms after the last step; an elastic drag lets the audio thread move the
// value towards the pointer at the speed of the global morph time; randomising moves the value
// by the global random amount. Values that reach the document's tree on its timer are flushed
// first whenever a new transaction opens, so that they stay in the one they belong to. Message
// thread only; the parameter and the globals must outlive it.
class Slider::FloatParameterAttachment : public Slider::Attachment
{
public:
    // The setter is the slider's value callback; it hears of every change of the parameter (at
    // once from the message thread, later from other threads), always as a plain value.
    FloatParameterAttachment (FloatParameter& parameter, std::function<void (float)> setter, Globals& globals);
    ~FloatParameterAttachment() override;

    void sendInitialUpdate() override;
    // Ends a running wheel gesture, makes the next block take the value without smoothing, and
    // sets it as one gesture in a new transaction, only when it differs from the current value.
    void setValueAsCompleteGesture (float plainValue) override;
    // Inside the running gesture; values within float rounding of the current one are ignored.
    void setValue (float plainValue) override;
    // The approach rate is 1 / (blocks per second x morph time + 1): a morph time of 0 reaches
    // the target on the next block.
    void setElasticTarget (float normalisedTarget) override;
    // One step of the automatic gesture.
    void setValueFromWheel (float plainValue) override;
    // Ends a running wheel gesture first, then opens "move <long name> slider".
    void beginGesture() override;
    // Also stops an elastic glide where it is.
    void endGesture() override;
    bool randomize() override;

    bool isAutoGestureRunning() const noexcept { return autoGesture.isGestureOpen(); }

private:
    void flushPendingValues();
    void closeAutoGesture();

    FloatParameter& parameter;
    juce::ParameterAttachment attachment;
    const std::function<void()> nameTransaction;
    AutoGesture autoGesture;
    Globals& globals;
};

} // namespace tep
