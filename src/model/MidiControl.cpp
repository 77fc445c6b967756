/*
 * Keeps a MIDI control and its parameter in step. A change that the control's own input did not
 * cause waits in pendingEcho, and each control kind turns a normalised value into its MIDI
 * message. Attaching or detaching also tells the parameter which control drives it, then calls the
 * parameter's listeners.
 */
#include "model/MidiControl.h"

#include "model/FloatParameter.h"

#include <cmath>

namespace tep
{

namespace
{
// The integer nearest to the single-precision product, ties to even (the default rounding mode,
// which the program never changes). Values beyond any MIDI range, and NaN, are kept away from the
// undefined float-to-int conversion.
int nearest (float product) noexcept
{
    // jlimit passes NaN through unchanged, so NaN is answered here before the clamp.
    if (std::isnan (product))
        return 0;

    return (int) std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, product));
}
} // namespace

MidiControl::~MidiControl()
{
    detach();
}

void MidiControl::parameterValueChanged (int, float newValue)
{
    // While hold is above 0, the change came from this control's input and is not sent back. A
    // later outside change overwrites a value not yet taken, so only the latest one is echoed.
    if (hold.load() <= 0)
        pendingEcho.store (newValue);
}

void MidiControl::parameterGestureChanged (int, bool)
{
}

void MidiControl::attach (FloatParameter* newParameter)
{
    MappingTarget::attach (newParameter);

    if (newParameter == nullptr)
        return;

    // Queued after MappingTarget::attach, so the new parameter's value is the first echo. For
    // example, a CC control mapped to a parameter at 0.5 sends 64, since 63.5 rounds to even.
    isBoolean.store (newParameter->isBoolean());
    pendingEcho.store (newParameter->getValue());
}

void MidiControl::attached (FloatParameter& newParameter)
{
    newParameter.setMidiControl (this);
    newParameter.callListeners();
}

void MidiControl::detached (FloatParameter& oldParameter)
{
    oldParameter.setMidiControl (nullptr);
    oldParameter.callListeners();
}

int MidiControl::channelBits() const noexcept
{
    // For example, channel 16 gives 15, which makes status 0xbf for a controller message.
    return juce::jlimit (1, 16, channel) - 1;
}

//==============================================================================
juce::String CCMidiControl::getKey() const
{
    return juce::String (channel) + "/cc:" + juce::String (number);
}

juce::String CCMidiControl::getDescription() const
{
    return "Ch: " + juce::String (channel) + " / CC: " + juce::String (number);
}

juce::MidiMessage CCMidiControl::createMessage (float v) const
{
    return juce::MidiMessage (0xb0 | channelBits(), number & 0x7f, nearest (v * 127.0f) & 0x7f, 0.0);
}

//==============================================================================
juce::String PitchMidiControl::getKey() const
{
    return juce::String (channel) + "/pitch";
}

juce::String PitchMidiControl::getDescription() const
{
    return "Ch: " + juce::String (channel) + " / Pitch wheel";
}

juce::MidiMessage PitchMidiControl::createMessage (float v) const
{
    // For example, 0.5 gives 8191.5, which rounds to even 8192: the data bytes are 0 and 64.
    const auto w = nearest (v * 16383.0f);
    return juce::MidiMessage (0xe0 | channelBits(), w & 0x7f, (w >> 7) & 0x7f, 0.0);
}

//==============================================================================
juce::String NoteMidiControl::getKey() const
{
    return juce::String (channel) + "/note:" + juce::String (number);
}

juce::String NoteMidiControl::getDescription() const
{
    return "Ch: " + juce::String (channel) + " / Note: " + juce::String (number);
}

juce::MidiMessage NoteMidiControl::createMessage (float v) const
{
    // Velocity is clamped to 0..127. A value such as 0.003 rounds to velocity 0 but still sends a
    // note-on.
    if (v > 0.0f)
        return juce::MidiMessage (0x90 | channelBits(), number & 0x7f, juce::jlimit (0, 127, nearest (v * 127.0f)), 0.0);

    return juce::MidiMessage (0x80 | channelBits(), number & 0x7f, 0, 0.0);
}

} // namespace tep
