#pragma once

#include "model/AtomicOptionalFloat.h"
#include "model/KeptPlainValue.h"
#include "model/Notifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tep
{

// Base of the program's parameters. It keeps two normalised values: the value, which setters,
// MIDI, snapshots and randomisation change, and the smoothed value, which only the audio
// thread's per-block advance writes and the units read. Smoothing runs only during a change
// gesture and for a hold time after it; otherwise the smoothed value follows the value at once.
// Changes made on the audio thread reach the parameter's listeners through its own notifier,
// polled at 30 Hz.
class SmoothedParameter : public juce::RangedAudioParameter,
                          public juce::AudioProcessorParameter::Listener,
                          public Notifier::PooledTimerListener<30>
{
public:
    ~SmoothedParameter() override;

    // A plain store of the normalised value.
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    // Tells the framework's listeners about values changed on the audio thread.
    void notifierCallback() override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    // Switches smoothing on at a gesture's start and starts the hold at its end.
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // The plain value a patch gives this parameter, before the parameter takes it: converting
    // the normalised value it becomes gives this value again, so that the patch is written as
    // it was read. A value outside the range, between its steps or not finite is not kept.
    // Message thread.
    void keepPlainValue (float plain);

    // Sets the time constants for a sample rate. Before processing starts.
    void prepare (float sampleRate);

    // Makes the next block take this normalised value as its smoothed value without gliding.
    void jumpTo (float normalisedValue) noexcept;
    // The jump the next block will take, if any. Any thread.
    std::optional<float> getPendingJump() const noexcept { return pendingJump.load(); }

    // Any thread, never blocks: the framework's listeners hear about the current value at the next
    // 30 Hz poll. For changes made to the value directly, off the message thread.
    void notifyValueChanged() noexcept { notifier.notify(); }

    // Any thread, never blocks: stores the normalised value and nothing else. MIDI input writes
    // through it, so that it neither counts as a user's change (which would end a running
    // snapshot morph) nor calls ramp listeners on the audio thread.
    void storeValue (float newValue) noexcept { value.store (newValue); }

    // Any thread, never blocks: the active smoothing takes the prepared per-block coefficient, or
    // stops (the smoothed value follows the value at once). For values set directly by MIDI.
    void startSmoothing() noexcept { currentCoefficient.store (coefficient.load()); }
    void stopSmoothing() noexcept { currentCoefficient.store (1.0f); }

    float getSmoothedValue() const noexcept { return smoothedValue.load(); }
    float getBlocksPerSecond() const noexcept { return blocksPerSecond; }
    float getSmoothingSeconds() const noexcept { return smoothingSeconds; }

    // Blocks of 64 samples.
    static constexpr int blockSize = 64;
    // Smoothing goes on for this many smoothing times after a gesture ends.
    static constexpr int holdSmoothingTimes = 16;

protected:
    SmoothedParameter (const juce::Identifier& id, const juce::String& name,
                       juce::NormalisableRange<float> range, float defaultValue, float smoothingSeconds);

    // One block of the two cascaded one-pole stages, after the hold countdown and a pending jump.
    void advanceSmoothing() noexcept;

    // Shared with the range's conversions (and its copies).
    const std::shared_ptr<KeptPlainValue> keptPlainValue = std::make_shared<KeptPlainValue>();
    // The given range, converting back to the kept plain value (see KeptPlainValue).
    const juce::NormalisableRange<float> range;
    const float defaultValue;
    const float normalisedDefault;
    const float smoothingSeconds;

    std::atomic<float> value;
    std::atomic<int32_t> smoothingBlocks { 1 };
    float blocksPerSecond = 0.0f;
    std::atomic<float> smoothedValue;
    std::atomic<float> coefficient { 1.0f };
    std::atomic<float> currentCoefficient { 1.0f };
    std::atomic<int32_t> holdBlocks { 0 };
    AtomicOptionalFloat pendingJump;

    // Audio thread only.
    float stage1;
    float stage2;

    // Raised whenever the audio thread changes the value.
    Notifier notifier;
};

} // namespace tep
