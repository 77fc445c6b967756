#include <gtest/gtest.h>

#include "engine/RepackingAudioProcessor.h"
#include "support/AllocationGuard.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tep
{
namespace
{

// Copies input channel (c mod I) to output channel c and adds c × 1000 as a channel marker,
// records every MIDI message it receives (block, position, bytes) and optionally emits MIDI.
class BlockRecorder : public common::RepackingAudioProcessor
{
public:
    enum class MidiOut
    {
        none,        // the block sends nothing
        passThrough, // the received messages leave again
        stamp        // one pitch wheel per block whose value is the frame it is sent at
    };

    struct Received
    {
        int block;
        int position;
        int size;
        juce::uint8 bytes[3];
    };

    BlockRecorder (int numInputs, int numOutputs)
        : RepackingAudioProcessor (BusesProperties()
                                       .withInput ("in", juce::AudioChannelSet::discreteChannels (numInputs))
                                       .withOutput ("out", juce::AudioChannelSet::discreteChannels (numOutputs)))
    {
        received.reserve (1 << 15);
    }

    Document& getDocument() override { std::abort(); }
    const juce::String getName() const override { return "BlockRecorder"; }
    void releaseResources() override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void preparePacked (float sampleRate) override
    {
        preparedRate = sampleRate;
        blocks = 0;
        received.clear();
    }

    void processPacked (IOBuffers<Float, 64> block, juce::MidiBuffer& midi) override
    {
        for (const auto event : midi)
        {
            if (received.size() == received.capacity())
                break;
            Received r { blocks, event.samplePosition, event.numBytes, {} };
            std::copy_n (event.data, std::min (event.numBytes, 3), r.bytes);
            received.push_back (r);
        }

        // In place: the highest channels first, so that no input is read after it was overwritten.
        const int numInputs = block.inputs.numChannels;
        for (int c = block.outputs.numChannels - 1; c >= 0; --c)
            for (int i = 0; i < 64; ++i)
                block.outputs[c][i] = (numInputs > 0 ? block.inputs[c % numInputs][i] : 0.0f) + 1000.0f * (float) c;

        if (midiOut == MidiOut::none)
            midi.clear();

        if (midiOut == MidiOut::stamp)
        {
            midi.clear();
            const int position = (blocks * 13) % 64;
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (blocks * 64 + position) & 16383), position);
        }

        if (blocks == 0)
            for (int i = 0; i < outputFlood; ++i)
                midi.addEvent (juce::MidiMessage::controllerEvent (1 + (i >> 14), i & 127, (i >> 7) & 127), (i * 64) / outputFlood);

        ++blocks;
    }

    float preparedRate = 0.0f;
    int blocks = 0;
    std::vector<Received> received;
    MidiOut midiOut = MidiOut::none;
    int outputFlood = 0;
};

// A message whose 14 bits carry a number: pitch wheel on channel 1.
juce::MidiMessage numbered (int number) { return juce::MidiMessage::pitchWheel (1, number); }
int numberOf (const juce::uint8* bytes) { return bytes[1] + 128 * bytes[2]; }

// Drives a processor as the device would: callbacks of blockSize frames, input samples from a
// function of (channel, frame), MIDI added per callback; collects the output and the outgoing MIDI
// at absolute device frames.
struct Device
{
    std::vector<std::vector<float>> output;
    std::vector<std::pair<int, juce::MidiMessage>> midiOut; // absolute frame, message

    Device (BlockRecorder& processor, int blockSize, int numCallbacks, const std::function<float (int, int)>& input,
            const std::function<void (int start, int numFrames, juce::MidiBuffer&)>& addMidi = {})
    {
        processor.prepareToPlay (48000.0, blockSize);
        const int numInputs = processor.getTotalNumInputChannels();
        const int numOutputs = processor.getTotalNumOutputChannels();
        juce::AudioBuffer<float> buffer (std::max (numInputs, numOutputs), blockSize);
        juce::MidiBuffer midi;
        output.assign ((size_t) numOutputs, {});

        for (int k = 0; k < numCallbacks; ++k)
        {
            const int start = k * blockSize;
            buffer.clear();
            for (int c = 0; c < numInputs; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, input (c, start + i));

            midi.clear();
            if (addMidi)
                addMidi (start, blockSize, midi);

            processor.processBlock (buffer, midi);

            for (int c = 0; c < numOutputs; ++c)
                output[(size_t) c].insert (output[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
            for (const auto event : midi)
                midiOut.emplace_back (start + event.samplePosition, event.getMessage());
        }
    }
};

TEST (RepackingAudioProcessor, LatencyByBlockSize)
{
    const std::vector<std::pair<int, int>> cases { { 64, 0 }, { 128, 0 }, { 32, 32 }, { 48, 48 }, { 40, 80 }, { 100, 100 }, { 65, 65 } };
    for (const auto& [blockSize, latency] : cases)
    {
        EXPECT_EQ (common::RepackingAudioProcessor::computeLatency (blockSize), latency) << "B = " << blockSize;

        BlockRecorder processor (1, 1);
        processor.prepareToPlay (44100.0, blockSize);
        EXPECT_EQ (processor.getLatencySamples(), latency) << "B = " << blockSize;
        EXPECT_EQ (processor.preparedRate, 44100.0f);
    }
}

// After a prepare the device hears silence for exactly the reported latency; from then on the
// output is the input delayed by that many frames. Block sizes 24 and 40 are the ones that would
// otherwise play a stretch early and then break off.
TEST (RepackingAudioProcessor, OutputIsTheInputDelayedByTheLatency)
{
    for (const int blockSize : { 64, 128, 32, 48, 40, 24, 100, 65, 1, 7, 17, 96, 250 })
    {
        SCOPED_TRACE ("B = " + std::to_string (blockSize));
        BlockRecorder processor (2, 2);
        const int numCallbacks = 4000 / blockSize + 8;
        // Never zero, different per channel and frame.
        const Device device (processor, blockSize, numCallbacks, [] (int c, int d) { return (float) (d + 1) + 0.5f * (float) c; });
        const int latency = processor.getLatencySamples();
        const int numFrames = numCallbacks * blockSize;

        for (int c = 0; c < 2; ++c)
        {
            const auto& out = device.output[(size_t) c];
            for (int d = 0; d < numFrames; ++d)
            {
                const float expected = d < latency ? 0.0f : (float) (d - latency + 1) + 0.5f * (float) c + 1000.0f * (float) c;
                ASSERT_EQ (out[(size_t) d], expected) << "channel " << c << " frame " << d;
            }
        }
    }
}

// B = 40 needs an extra block of latency: two silent callbacks, and after them none.
TEST (RepackingAudioProcessor, OutputNeverFallsSilentAfterSettling)
{
    BlockRecorder processor (1, 1);
    const int blockSize = 40;
    const Device device (processor, blockSize, 500, [] (int, int) { return 0.25f; });
    ASSERT_EQ (processor.getLatencySamples(), 80);

    const auto& out = device.output[0];
    for (int k = 0; k < 500; ++k)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (out[(size_t) (k * blockSize + i)], k < 2 ? 0.0f : 0.25f) << "callback " << k << " frame " << i;
}

// A message at device frame f reaches the block that holds f, at f's offset in that block, for
// any device block size; events at or beyond the end of their device block are dropped.
TEST (RepackingAudioProcessor, InputMidiKeepsItsFrame)
{
    for (const int blockSize : { 32, 40, 64, 65, 100, 128, 7 })
    {
        SCOPED_TRACE ("B = " + std::to_string (blockSize));
        BlockRecorder processor (1, 1);
        std::vector<int> sent;
        const Device device (processor, blockSize, 6000 / blockSize, [] (int, int) { return 0.0f; },
                             [&] (int start, int n, juce::MidiBuffer& midi)
                             {
                                 for (int d = start; d < start + n; ++d)
                                 {
                                     if (d % 37 == 0 || d % 53 == 1)
                                     {
                                         midi.addEvent (numbered (d), d - start);
                                         sent.push_back (d);
                                     }
                                 }
                                 midi.addEvent (numbered (9999), n); // beyond the block: dropped
                                 midi.addEvent (numbered (9999), n + 5);
                             });

        // Every message sent before the last complete block was taken arrives, in order.
        std::vector<int> expected;
        for (const int d : sent)
            if (d < processor.blocks * 64)
                expected.push_back (d);

        std::vector<int> arrived;
        for (const auto& r : processor.received)
        {
            const int number = numberOf (r.bytes);
            EXPECT_EQ (r.block * 64 + r.position, number) << "message for frame " << number;
            arrived.push_back (number);
        }
        EXPECT_EQ (arrived, expected);
    }

    // The case from the other direction: a note on at frame 100 of a 128-frame callback.
    BlockRecorder processor (1, 1);
    processor.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> buffer (1, 128);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100);
    processor.processBlock (buffer, midi);
    ASSERT_EQ (processor.received.size(), 1u);
    EXPECT_EQ (processor.received[0].block, 1);
    EXPECT_EQ (processor.received[0].position, 36);
}

// Output messages are timed against the device's frames from the start: a message a block sends
// at its position q leaves at device frame 64·k + q, not delayed by the repacking. Messages
// passed through come out at the frame they came in.
TEST (RepackingAudioProcessor, OutputMidiKeepsItsFrame)
{
    for (const int blockSize : { 32, 40, 64, 65, 100, 128, 7 })
    {
        SCOPED_TRACE ("B = " + std::to_string (blockSize));
        {
            BlockRecorder processor (1, 1);
            processor.midiOut = BlockRecorder::MidiOut::stamp;
            const Device device (processor, blockSize, 6000 / blockSize, [] (int, int) { return 0.0f; });

            ASSERT_EQ ((int) device.midiOut.size(), processor.blocks);
            for (const auto& [frame, message] : device.midiOut)
                EXPECT_EQ (frame, message.getPitchWheelValue());
        }
        {
            BlockRecorder processor (1, 1);
            processor.midiOut = BlockRecorder::MidiOut::passThrough;
            std::vector<int> sent;
            const Device device (processor, blockSize, 6000 / blockSize, [] (int, int) { return 0.0f; },
                                 [&] (int start, int n, juce::MidiBuffer& midi)
                                 {
                                     for (int d = start; d < start + n; ++d)
                                         if (d % 41 == 3)
                                         {
                                             midi.addEvent (numbered (d), d - start);
                                             sent.push_back (d);
                                         }
                                 });

            // All but those still waiting for their block come out, each at its own frame.
            std::vector<int> expected, frames;
            for (const int d : sent)
                if (d < processor.blocks * 64)
                    expected.push_back (d);
            for (const auto& [frame, message] : device.midiOut)
            {
                EXPECT_EQ (frame, message.getPitchWheelValue());
                frames.push_back (frame);
            }
            EXPECT_EQ (frames, expected);
        }
    }
}

// Only note on/off, control change and pitch wheel reach the engine; everything else (system
// exclusive above all, which would be copied to the heap) is dropped on entry, without allocating.
TEST (RepackingAudioProcessor, InputKeepsOnlyEngineMessages)
{
    BlockRecorder processor (1, 1);
    processor.prepareToPlay (48000.0, 64);

    const juce::uint8 sysex[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0xF7 };
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    midi.addEvent (juce::MidiMessage (sysex, (int) sizeof (sysex)), 0);
    midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90), 1);
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 10), 2);
    midi.addEvent (juce::MidiMessage::noteOff (3, 61, (juce::uint8) 0), 3);
    midi.addEvent (juce::MidiMessage::programChange (1, 5), 4);
    midi.addEvent (juce::MidiMessage::controllerEvent (4, 7, 100), 5);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 20), 6);
    midi.addEvent (juce::MidiMessage::pitchWheel (16, 8192), 7);
    midi.addEvent (juce::MidiMessage::midiClock(), 8);
    midi.addEvent (juce::MidiMessage::songPositionPointer (12), 9);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0), 10);

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    EXPECT_NO_ALLOCATION (processor.processBlock (buffer, midi));

    std::vector<std::pair<int, int>> arrived; // position, status
    for (const auto& r : processor.received)
        arrived.emplace_back (r.position, r.bytes[0]);
    const std::vector<std::pair<int, int>> expected { { 1, 0x91 }, { 3, 0x82 }, { 5, 0xB3 }, { 7, 0xEF }, { 10, 0x90 } };
    EXPECT_EQ (arrived, expected);
}

// More messages than the ring holds: the first 16384 stay intact and in order, the newest are
// dropped, and the ring takes messages again once it was read.
TEST (RepackingAudioProcessor, MidiFloodDropsTheNewest)
{
    constexpr int capacity = common::RepackingAudioProcessor::MidiRing::capacity;
    ASSERT_EQ (capacity, 16384);

    // The input ring: with B = 32 the first callback completes no block, so nothing is read yet.
    {
        BlockRecorder processor (1, 1);
        processor.prepareToPlay (48000.0, 32);
        juce::AudioBuffer<float> buffer (1, 32);
        juce::MidiBuffer midi;

        const int flood = capacity + 300;
        for (int i = 0; i < flood; ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + (i >> 14), i & 127, (i >> 7) & 127), (i * 32) / flood);
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.received.size(), 0u);

        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (16, 1, 1), 0); // still full: dropped
        processor.processBlock (buffer, midi);
        ASSERT_EQ (processor.received.size(), (size_t) capacity);
        for (int i = 0; i < capacity; ++i)
        {
            const auto& r = processor.received[(size_t) i];
            const int number = (r.bytes[0] & 15) * 16384 + r.bytes[1] + 128 * r.bytes[2];
            ASSERT_EQ (number, i);
            ASSERT_EQ (r.block, 0);
            ASSERT_EQ (r.position, (i * 32) / flood);
        }

        midi.clear();
        midi.addEvent (numbered (77), 10); // frame 74: block 1, position 10
        processor.processBlock (buffer, midi);
        processor.processBlock (buffer, midi = {});
        ASSERT_EQ (processor.received.size(), (size_t) capacity + 1);
        EXPECT_EQ (numberOf (processor.received.back().bytes), 77);
        EXPECT_EQ (processor.received.back().block, 1);
        EXPECT_EQ (processor.received.back().position, 10);
    }

    // The output ring has the same cap.
    {
        BlockRecorder processor (1, 1);
        processor.outputFlood = capacity + 300;
        processor.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (1, 64);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        ASSERT_EQ (midi.getNumEvents(), capacity);
        int i = 0;
        for (const auto event : midi)
        {
            const int number = (event.data[0] & 15) * 16384 + event.data[1] + 128 * event.data[2];
            ASSERT_EQ (number, i++);
        }
    }
}

// The device's MIDI buffer belongs to the host, which never sizes it for what the engine sends: a
// block that sends as much as the output ring holds (every mapped control echoing after a load)
// must not grow it on the audio thread, whatever it held before, and again after a new prepare.
TEST (RepackingAudioProcessor, OutgoingMidiNeverGrowsTheDevicesBuffer)
{
    constexpr int capacity = common::RepackingAudioProcessor::MidiRing::capacity;

    struct Case
    {
        const char* what;
        size_t reservedBefore;
        int incoming;
    };
    const std::vector<Case> cases {
        { "an empty buffer", 0, 0 },
        { "a buffer that held a few messages", 64, 3 },
        { "a buffer grown by an earlier burst", 4096, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BlockRecorder processor (1, 1);
        juce::AudioBuffer<float> buffer (1, 64);
        juce::MidiBuffer midi;
        midi.ensureSize (c.reservedBefore);

        for (int prepare = 0; prepare < 2; ++prepare)
        {
            processor.prepareToPlay (48000.0, 64);
            processor.outputFlood = capacity;

            for (int k = 0; k < 3; ++k)
            {
                buffer.clear();
                midi.clear();
                for (int i = 0; i < c.incoming; ++i)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, i & 127), i % 64);

                EXPECT_NO_ALLOCATION (processor.processBlock (buffer, midi));
                ASSERT_EQ (midi.getNumEvents(), k == 0 ? capacity : 0) << "prepare " << prepare << ", callback " << k;
            }
            EXPECT_EQ (processor.received.size(), (size_t) (3 * c.incoming));
        }
    }
}

// The device path allocates nothing after prepare, for odd block sizes and 1 to 16 channels; each
// prepare with new channel counts starts from silence with rings of the new size.
TEST (RepackingAudioProcessor, DevicePathDoesNotAllocate)
{
    BlockRecorder processor (2, 2);
    processor.midiOut = BlockRecorder::MidiOut::passThrough;
    const juce::uint8 sysex[] = { 0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0x00, 0x00, 0xF7 };

    int blockSizeIndex = 0;
    for (int channels = 1; channels <= 16; ++channels)
    {
        const int blockSize = std::array { 1, 7, 33, 65, 127, 255, 511 }[(size_t) (blockSizeIndex++ % 7)];
        const int numInputs = channels;
        const int numOutputs = 17 - channels;
        SCOPED_TRACE ("B = " + std::to_string (blockSize) + ", " + std::to_string (numInputs) + " in, "
                      + std::to_string (numOutputs) + " out");

        processor.setPlayConfigDetails (numInputs, numOutputs, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        ASSERT_EQ (processor.getTotalNumInputChannels(), numInputs);
        ASSERT_EQ (processor.getTotalNumOutputChannels(), numOutputs);
        const int latency = processor.getLatencySamples();

        juce::AudioBuffer<float> buffer (std::max (numInputs, numOutputs), blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);

        const int numCallbacks = 2000 / blockSize + 4;
        for (int k = 0; k < numCallbacks; ++k)
        {
            const int start = k * blockSize;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, c < numInputs ? (float) (start + i + 1) : -1.0f);

            EXPECT_NO_ALLOCATION ({
                midi.clear();
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, k & 127), 0);
                midi.addEvent (sysex, (int) sizeof (sysex), blockSize / 2);
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), blockSize - 1);
                processor.processBlock (buffer, midi);
            });

            if (k == 0)
            {
                for (int c = 0; c < numOutputs; ++c)
                    ASSERT_EQ (buffer.getMagnitude (c, 0, blockSize), 0.0f) << "a fresh start is silent, channel " << c;
            }

            // Settled: each output channel carries its input channel and its marker.
            if (start >= latency)
            {
                for (int c = 0; c < numOutputs; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_EQ (buffer.getSample (c, i), (float) (start + i - latency + 1) + 1000.0f * (float) c)
                            << "callback " << k << " channel " << c << " frame " << i;
            }
        }

        for (const auto& r : processor.received)
            ASSERT_NE (r.bytes[0], 0xF0);
    }
}

TEST (RepackingAudioProcessor, BeforePrepareTheOutputIsSilent)
{
    BlockRecorder processor (1, 2);
    juce::AudioBuffer<float> buffer (2, 64);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);

    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (processor.blocks, 0);
}

} // namespace
} // namespace tep
