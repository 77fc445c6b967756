#include "engine/RepackingAudioProcessor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tep::common
{

namespace
{
// The MIDI offsets drift by every frame that passes without a message. Wrapping arithmetic keeps
// them exact relative to each other however long the device runs.
int wrappingAdd (int a, int b) noexcept { return (int) ((uint32_t) a + (uint32_t) b); }
int wrappingSub (int a, int b) noexcept { return (int) ((uint32_t) a - (uint32_t) b); }

void clearFrames (const DynBuffer<Float>& channels, int start, int numFrames) noexcept
{
    for (int c = 0; c < channels.numChannels; ++c)
        std::fill_n (channels[c] + start, numFrames, Float());
}
} // namespace

//==============================================================================
RepackingAudioProcessor::SampleRing::SampleRing (int length)
    : samples (std::max (length, 1)),
      position (samples.size() - 1)
{
}

void RepackingAudioProcessor::SampleRing::write (const Float* source, int numSamples) noexcept
{
    const int length = samples.size();
    numSamples = std::clamp (numSamples, 0, length);
    const int start = position + 1 == length ? 0 : position + 1;
    const int first = std::min (numSamples, length - start);

    if (source != nullptr)
    {
        std::copy_n (source, first, samples.data() + start);
        std::copy_n (source + first, numSamples - first, samples.data());
    }
    else
    {
        std::fill_n (samples.data() + start, first, Float());
        std::fill_n (samples.data(), numSamples - first, Float());
    }

    position = (position + numSamples) % length;
}

void RepackingAudioProcessor::SampleRing::read (Float* destination, int numSamples, int distance) const noexcept
{
    const int length = samples.size();
    numSamples = std::clamp (numSamples, 0, length);
    distance = std::clamp (distance, 0, length);

    // Index of the first sample to read, wrapped backwards past 0.
    int start = (position - distance - numSamples + 1) % length;
    if (start < 0)
        start += length;

    const int first = std::min (numSamples, length - start);
    std::copy_n (samples.data() + start, first, destination);
    std::copy_n (samples.data(), numSamples - first, destination + first);
}

//==============================================================================
RepackingAudioProcessor::MidiRing::MidiRing()
    : slots (capacity)
{
}

void RepackingAudioProcessor::MidiRing::push (const juce::MidiBuffer& events, int numFrames, Filter accept)
{
    for (const auto event : events)
    {
        if (event.samplePosition >= numFrames || event.numBytes <= 0)
            continue;

        if (accept != nullptr && ! accept (event.data, event.numBytes))
            continue;

        // Full: the newest waits nowhere. Unread messages keep their slots and their timing,
        // since the next delta is taken from the last message actually stored.
        if (pending >= capacity)
            continue;

        const int slot = (writeCounter + 1) & (capacity - 1);
        // Built on the stack and copied in: short messages stay inline, and the copy frees what a
        // longer message left in the slot.
        const juce::MidiMessage message (event.data, event.numBytes,
                                         (double) wrappingSub (event.samplePosition, producerOffset));
        slots[slot] = message;
        producerOffset = event.samplePosition;
        writeCounter = slot;
        ++pending;
    }

    producerOffset = wrappingSub (producerOffset, numFrames);
}

void RepackingAudioProcessor::MidiRing::pop (juce::MidiBuffer& destination, int numFrames, int positionOffset)
{
    while (pending >= 1)
    {
        const auto& message = slots[(writeCounter - pending + 1) & (capacity - 1)];
        const int t = wrappingAdd (consumerOffset, (int) message.getTimeStamp());

        if (t > numFrames)
            break;

        consumerOffset = t;
        --pending;
        destination.addEvent (message.getRawData(), message.getRawDataSize(), t - 1 + positionOffset);
    }

    consumerOffset = wrappingSub (consumerOffset, numFrames);
}

//==============================================================================
struct RepackingAudioProcessor::Repacker
{
    Repacker (int numInputs, int numOutputs, int blockSizeToUse)
        : block (numInputs, numOutputs),
          inputRings (numInputs, blockSizeToUse + 128),
          outputRings (numOutputs, 2 * blockSizeToUse + 64),
          latency (computeLatency (blockSizeToUse)),
          blockSize (blockSizeToUse),
          outputRingLength (2 * blockSizeToUse + 64)
    {
        // A buffer event is its position, its size and its bytes.
        constexpr auto bytesPerMessage = (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + 3;
        blockMidi.ensureSize ((size_t) (blockMidiCapacity * bytesPerMessage));
        deviceMidi.ensureSize ((size_t) (MidiRing::capacity * bytesPerMessage));
        deviceMidiStorage = deviceMidi.data.getRawDataPointer();
    }

    IOBuffers<Float, packedBlockSize> block;
    juce::MidiBuffer blockMidi;

    // Room for everything the output ring can hand one device callback, given to the device's MIDI
    // buffer in exchange for its own storage (see process). deviceMidiStorage tells that room
    // apart; it is only compared, never read through.
    juce::MidiBuffer deviceMidi;
    const juce::uint8* deviceMidiStorage = nullptr;
    DynArray<SampleRing> inputRings;
    int inputPending = 0;
    DynArray<SampleRing> outputRings;
    int outputPending = 0;
    MidiRing midiIn, midiOut;
    int latency;

    // Frames of silence still to give before the output starts. Starting exactly one latency late
    // puts the output on its final lag at once; starting as soon as one device block is ready
    // would, for block sizes such as 24 or 40, play a stretch early and then break off.
    int startupSilence = latency;

    int blockSize;
    int outputRingLength;
};

RepackingAudioProcessor::RepackingAudioProcessor (const BusesProperties& ioLayouts)
    : DynamicAudioProcessor (ioLayouts)
{
}

RepackingAudioProcessor::~RepackingAudioProcessor() = default;

int RepackingAudioProcessor::computeLatency (int blockSize) noexcept
{
    const int b = std::max (blockSize, 1);
    const int r = packedBlockSize % b;
    // Block sizes that drift against 64 in steps that do not divide them need one more block.
    const int e = (r != 0 && b % r != 0) ? 1 : 0;
    return ((packedBlockSize - 1) / b + e) * b;
}

bool RepackingAudioProcessor::isEngineMessage (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes != 3)
        return false;

    switch (data[0] & 0xF0)
    {
        case 0x80: // note off
        case 0x90: // note on
        case 0xB0: // control change
        case 0xE0: // pitch wheel
            return true;
        default:
            return false;
    }
}

void RepackingAudioProcessor::prepare (int blockSize, float sampleRate)
{
    auto fresh = std::make_unique<Repacker> (getTotalNumInputChannels(), getTotalNumOutputChannels(), std::max (blockSize, 1));
    const auto latency = fresh->latency;
    repacker = std::move (fresh);
    setLatencySamples (latency);
    preparePacked (sampleRate);
}

void RepackingAudioProcessor::process (IODynBuffers<Float> buffers, juce::MidiBuffer& midi)
{
    const int numFrames = std::max (buffers.all.numFrames, 0);

    if (repacker == nullptr)
    {
        clearFrames (buffers.outputs, 0, numFrames);
        midi.clear();
        return;
    }

    auto& r = *repacker;
    r.midiIn.push (midi, numFrames, isEngineMessage);
    midi.clear();

    // The device's buffer is the host's, sized by what has passed through it so far; the output
    // ring can hand it more (after a load every mapped control echoes at once), and growing it
    // here would allocate. So it swaps its storage for room enough, once per prepare: a swap only
    // exchanges pointers, and what it had goes with the repacker on the message thread.
    if (midi.data.getRawDataPointer() != r.deviceMidiStorage)
        midi.swapWith (r.deviceMidi);

    // The device host never hands more frames than the prepared block size; should it, the frames
    // go through in pieces the rings can hold rather than overrun them.
    jassert (numFrames <= r.blockSize);
    for (int start = 0; start < numFrames; start += r.blockSize)
        processPiece (r, buffers, start, std::min (r.blockSize, numFrames - start), midi);
}

void RepackingAudioProcessor::processPiece (Repacker& r, const IODynBuffers<Float>& buffers, int start, int numFrames,
                                            juce::MidiBuffer& midi)
{
    const int numInputRings = r.inputRings.size();
    for (int c = 0; c < numInputRings; ++c)
        r.inputRings[c].write (c < buffers.inputs.numChannels ? buffers.inputs[c] + start : nullptr, numFrames);

    r.inputPending += numFrames;

    while (r.inputPending >= packedBlockSize)
    {
        r.blockMidi.clear();
        r.midiIn.pop (r.blockMidi, packedBlockSize);
        r.inputPending -= packedBlockSize;

        for (int c = 0; c < numInputRings; ++c)
            r.inputRings[c].read (r.block.inputs[c], packedBlockSize, r.inputPending);

        processPacked (r.block, r.blockMidi);

        for (int c = 0; c < r.outputRings.size(); ++c)
            r.outputRings[c].write (r.block.outputs[c], packedBlockSize);

        r.outputPending = std::min (r.outputPending + packedBlockSize, r.outputRingLength);
        r.midiOut.push (r.blockMidi, packedBlockSize);
    }

    if (r.startupSilence > 0)
    {
        r.startupSilence = std::max (r.startupSilence - numFrames, 0);
        clearFrames (buffers.outputs, start, numFrames);
    }
    else if (r.outputPending >= numFrames)
    {
        r.outputPending -= numFrames;

        for (int c = 0; c < buffers.outputs.numChannels; ++c)
        {
            if (c < r.outputRings.size())
                r.outputRings[c].read (buffers.outputs[c] + start, numFrames, r.outputPending);
            else
                std::fill_n (buffers.outputs[c] + start, numFrames, Float());
        }
    }
    else
    {
        clearFrames (buffers.outputs, start, numFrames);
    }

    r.midiOut.pop (midi, numFrames, start);
}

} // namespace tep::common
