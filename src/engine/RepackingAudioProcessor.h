#pragma once

#include "engine/AudioProcessor.h"
#include "model/DynArray.h"

#include <memory>

namespace tep::common
{

// Sits between the audio device, which delivers blocks of whatever size it likes, and the engine,
// which works in blocks of exactly 64 frames. Input frames and MIDI messages are collected in
// rings, processPacked runs once for every complete 64-frame block, and the processed frames are
// handed back to the device from output rings. After a prepare the device gets silence for
// getLatencySamples() frames; from then on the output is the input delayed by exactly that much.
class RepackingAudioProcessor : public DynamicAudioProcessor
{
public:
    static constexpr int packedBlockSize = 64;

    // One channel's frames in a fixed circle of samples, written and read in stream order.
    class SampleRing
    {
    public:
        // `length` zeroed samples.
        explicit SampleRing (int length);

        int getLength() const noexcept { return samples.size(); }

        // Appends numSamples (at most the length) after the newest; a null source appends zeros.
        void write (const Float* source, int numSamples) noexcept;

        // Copies out, oldest first, the numSamples that end `distance` samples before the newest.
        void read (Float* destination, int numSamples, int distance) const noexcept;

    private:
        DynArray<Float> samples;
        int position; // index of the newest sample
    };

    // MIDI messages waiting to be moved from one block grid to another. Each slot holds a message
    // and, in its time stamp, the frame distance to the message written before it, so a message
    // keeps its place in the stream whatever sizes the chunks pushed and the windows popped have.
    // At most `capacity` messages wait: a message that finds the ring full is dropped, so unread
    // messages are never overwritten.
    class MidiRing
    {
    public:
        static constexpr int capacity = 16384;

        // Decides from a message's bytes whether it may enter the ring.
        using Filter = bool (*) (const juce::uint8* data, int numBytes) noexcept;

        MidiRing();

        // Appends the events of a chunk of numFrames frames, in order; events at numFrames or later,
        // events the filter refuses and events that find the ring full are dropped.
        void push (const juce::MidiBuffer& events, int numFrames, Filter accept = nullptr);

        // Moves into `destination` the messages that fall in the next window of numFrames frames,
        // at their position in the window plus positionOffset.
        void pop (juce::MidiBuffer& destination, int numFrames, int positionOffset = 0);

        int getPending() const noexcept { return pending; }

    private:
        DynArray<juce::MidiMessage> slots;
        int writeCounter = capacity - 1; // slot written last
        int pending = 0;
        int producerOffset = 0; // last message written, relative to the start of the next chunk
        int consumerOffset = 1; // one past the last message read, relative to the next window
    };

    // The block's MIDI buffer holds this many messages of up to three bytes without growing: all
    // the input ring can hand one block, or one echo from each of the 4112 MIDI controls.
    static constexpr int blockMidiCapacity = MidiRing::capacity;

    // The delay in frames between a device stream of blocks of blockSize frames and its output.
    static int computeLatency (int blockSize) noexcept;

    // Note on, note off, control change and pitch wheel: all the MIDI input the engine uses. Every
    // other message is dropped before it enters the input ring; system exclusive in particular
    // would be copied to the heap on the audio thread.
    static bool isEngineMessage (const juce::uint8* data, int numBytes) noexcept;

    explicit RepackingAudioProcessor (const BusesProperties& ioLayouts);
    ~RepackingAudioProcessor() override;

    // Replaces the rings with fresh, silent ones for the current channel counts; reports the
    // latency and then calls preparePacked. Runs while the device does not call process.
    void prepare (int blockSize, float sampleRate) override;

    // Audio thread. Takes the device block's input and MIDI, processes every complete block and
    // leaves the output frames and outgoing MIDI of this device block in buffers and midi. Only
    // copies: all storage was made by prepare. The first call after a prepare gives midi room for
    // every message the output ring holds, in exchange for its own storage (no allocation), so a
    // host that keeps its buffer never sees it grow. Outgoing messages may carry positions before
    // the start of the device block (sent at once), since they are not delayed by the repacking.
    void process (IODynBuffers<Float> buffers, juce::MidiBuffer& midi) override;

    virtual void preparePacked (float sampleRate) = 0;

    // Works in place on one 64-frame block: reads the input channels and writes the output
    // channels; the messages left in blockMidi are what the block sends.
    virtual void processPacked (IOBuffers<Float, 64> block, juce::MidiBuffer& blockMidi) = 0;

private:
    struct Repacker;

    void processPiece (Repacker& r, const IODynBuffers<Float>& buffers, int start, int numFrames, juce::MidiBuffer& midi);

    std::unique_ptr<Repacker> repacker;
};

} // namespace tep::common
