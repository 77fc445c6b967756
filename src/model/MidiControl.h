#pragma once

#include "model/MappingTarget.h"
#include "model/Nocopy.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tep
{

// A MIDI controller, note or pitch wheel of one channel that a parameter can be mapped to. The
// MIDI control table owns one of each and sets channel and number when it builds them. When the
// parameter moves otherwise than from this control, the new value waits in pendingEcho until
// the audio thread sends it back to the controller.
class MidiControl : public MappingTarget,
                    public Nocopy
{
public:
    ~MidiControl() override;

    // Queues the echo unless the control's own input moved the parameter (hold still running).
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // Also queues the parameter's current value, so that a newly mapped controller is sent it.
    void attach (FloatParameter* newParameter) override;

    // The text stored in a parameter's "midi" property.
    virtual juce::String getKey() const = 0;
    // The text shown in the mappings window.
    virtual juce::String getDescription() const = 0;
    // The message that tells the controller the normalised value. Audio thread: never allocates.
    virtual juce::MidiMessage createMessage (float normalisedValue) const = 0;

    // The normalised value waiting to be sent, or noEcho. The audio thread takes it by exchange.
    std::atomic<float> pendingEcho { noEcho };
    // Whether the attached parameter is a switch; recorded when it attaches.
    std::atomic<bool> isBoolean { false };
    // 1 to 16.
    int channel = 1;
    // Controller or note number, 0 to 127; unused by the pitch wheel.
    int number = 0;

    static constexpr float noEcho = -1.0f;

protected:
    MidiControl() = default;

    void attached (FloatParameter& newParameter) override;
    void detached (FloatParameter& oldParameter) override;

    // The channel's status nibble: channels above 16 count as 16, below 1 as 1.
    int channelBits() const noexcept;
};

class CCMidiControl : public MidiControl
{
public:
    juce::String getKey() const override;
    juce::String getDescription() const override;
    juce::MidiMessage createMessage (float normalisedValue) const override;
};

class PitchMidiControl : public MidiControl
{
public:
    juce::String getKey() const override;
    juce::String getDescription() const override;
    // 14 bits, least significant 7 first: 8192 for a centred value.
    juce::MidiMessage createMessage (float normalisedValue) const override;
};

class NoteMidiControl : public MidiControl
{
public:
    juce::String getKey() const override;
    juce::String getDescription() const override;
    // A note-off with velocity 0 when the value is 0.
    juce::MidiMessage createMessage (float normalisedValue) const override;
};

} // namespace tep
