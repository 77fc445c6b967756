/*
 * Tests a wrapper around an audio device callback. The wrapper forwards start and stop, and splits
 * each device block into pieces no longer than the buffer size the device reported at start. A
 * fake device answers the questions asked at start. A recording callback keeps the pointers,
 * length and context of every piece it receives, and a device block supplies real channel memory
 * so that pointer offsets can be checked. The tests cover forwarding, piece lengths for several
 * block sizes, the channels passed on when fewer arrive than were announced, and that the cutting
 * allocates nothing.
 */
#include <gtest/gtest.h>

#include "engine/CallbackMaxSizeEnforcer.h"
#include "support/AllocationGuard.h"

#include <vector>

namespace
{

// A device that is never opened: it only answers what a callback asks at start.
class FakeDevice : public juce::AudioIODevice
{
public:
    // Reports the given buffer size and marks the first numInputs and numOutputs channels active,
    // which is what a callback reads at start.
    FakeDevice (int bufferSizeToReport, int numInputs, int numOutputs)
        : AudioIODevice ("fake", "fake"), bufferSize (bufferSizeToReport)
    {
        // Sets bits 0 to numInputs − 1, one for each active channel.
        inputs.setRange (0, numInputs, true);
        outputs.setRange (0, numOutputs, true);
    }

    juce::StringArray getOutputChannelNames() override { return {}; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { bufferSize }; }
    int getDefaultBufferSize() override { return bufferSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    int bufferSize;
    juce::BigInteger inputs, outputs;
};

// Records every call it receives.
class RecordingCallback : public juce::AudioIODeviceCallback
{
public:
    // One forwarded call, with the channel pointers copied into vectors so they can be compared
    // after the call has returned.
    struct Piece
    {
        std::vector<const float*> inputs;
        std::vector<float*> outputs;
        int numSamples;
        // Address of the context, so a test can check that the caller's own object was passed
        // through.
        const juce::AudioIODeviceCallbackContext* context;
    };

    void audioDeviceIOCallbackWithContext (const float* const* in, int numIns, float* const* out, int numOuts,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override
    {
        // Copies exactly numIns and numOuts pointers, so a piece holds only the channels forwarded
        // with it.
        pieces.push_back ({ { in, in + numIns }, { out, out + numOuts }, numSamples, &context });
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { startedWith = device; }
    void audioDeviceStopped() override { ++stops; }

    std::vector<Piece> pieces;
    juce::AudioIODevice* startedWith = nullptr;
    int stops = 0;
};

// Device channels of 2000 frames each; the callback gets their pointers.
struct DeviceBlock
{
    // 2000 frames leave room for the longest case, which has 1537 frames.
    explicit DeviceBlock (int numInputs, int numOutputs)
        : inputStorage ((size_t) numInputs, std::vector<float> (2000)),
          outputStorage ((size_t) numOutputs, std::vector<float> (2000))
    {
        // The pointers are taken once all the storage has been built, so they stay valid as long
        // as the block exists.
        for (auto& channel : inputStorage)
            inputs.push_back (channel.data());
        for (auto& channel : outputStorage)
            outputs.push_back (channel.data());
    }

    std::vector<std::vector<float>> inputStorage, outputStorage;
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
};

TEST (CallbackMaxSizeEnforcer, StartAndStopReachTheWrappedCallback)
{
    RecordingCallback wrapped;
    CallbackMaxSizeEnforcer enforcer (wrapped);
    FakeDevice device (256, 1, 2);

    enforcer.audioDeviceAboutToStart (&device);
    EXPECT_EQ (wrapped.startedWith, &device);
    // Shows the buffer size was read from the device at start.
    EXPECT_EQ (enforcer.getMaximumSize(), 256);

    enforcer.audioDeviceStopped();
    EXPECT_EQ (wrapped.stops, 1);
}

TEST (CallbackMaxSizeEnforcer, CutsBlocksIntoPiecesOfAtMostTheBufferSize)
{
    struct Case { int numSamples; int bufferSize; std::vector<int> pieces; };
    // 1537 = 3 × 512 + 1 gives three full pieces and one of a single frame; 1000 gives 512 and
    // 488; zero and negative lengths forward nothing.
    const Case cases[] = {
        { 1024, 512, { 512, 512 } },
        { 1000, 512, { 512, 488 } },
        { 1537, 512, { 512, 512, 512, 1 } },
        { 512, 512, { 512 } },
        { 100, 512, { 100 } },
        { 0, 512, {} },
        { -4, 512, {} },
    };

    for (const auto& c : cases)
    {
        RecordingCallback wrapped;
        CallbackMaxSizeEnforcer enforcer (wrapped);
        FakeDevice device (c.bufferSize, 2, 3);
        enforcer.audioDeviceAboutToStart (&device);

        DeviceBlock block (2, 3);
        const juce::AudioIODeviceCallbackContext context;
        enforcer.audioDeviceIOCallbackWithContext (block.inputs.data(), 2, block.outputs.data(), 3, c.numSamples, context);

        ASSERT_EQ (wrapped.pieces.size(), c.pieces.size()) << c.numSamples << " frames";
        // Holds the frames forwarded so far; each piece's pointers must be the device's pointers
        // moved on by this amount.
        int offset = 0;
        for (size_t p = 0; p < c.pieces.size(); ++p)
        {
            const auto& piece = wrapped.pieces[p];
            EXPECT_EQ (piece.numSamples, c.pieces[p]) << c.numSamples << " frames, piece " << p;
            // Every piece gets the caller's own context object.
            EXPECT_EQ (piece.context, &context);
            ASSERT_EQ (piece.inputs.size(), 2u);
            ASSERT_EQ (piece.outputs.size(), 3u);
            for (size_t ch = 0; ch < 2; ++ch)
                EXPECT_EQ (piece.inputs[ch], block.inputs[ch] + offset) << "input " << ch << ", piece " << p;
            for (size_t ch = 0; ch < 3; ++ch)
                EXPECT_EQ (piece.outputs[ch], block.outputs[ch] + offset) << "output " << ch << ", piece " << p;
            offset += piece.numSamples;
        }
    }
}

TEST (CallbackMaxSizeEnforcer, NeverReadsPastTheChannelsTheDevicePasses)
{
    RecordingCallback wrapped;
    CallbackMaxSizeEnforcer enforcer (wrapped);
    DeviceBlock block (1, 1);
    const juce::AudioIODeviceCallbackContext context;

    // Before any start there is no size to cut by and no channel to pass: the block goes whole.
    enforcer.audioDeviceIOCallbackWithContext (block.inputs.data(), 1, block.outputs.data(), 1, 300, context);
    ASSERT_EQ (wrapped.pieces.size(), 1u);
    EXPECT_EQ (wrapped.pieces[0].numSamples, 300);
    EXPECT_TRUE (wrapped.pieces[0].inputs.empty());

    // Fewer channels than announced at start: only those passed are forwarded.
    FakeDevice device (128, 4, 4);
    enforcer.audioDeviceAboutToStart (&device);
    // Drops the piece from the earlier call, so the indices below count only this block.
    wrapped.pieces.clear();
    enforcer.audioDeviceIOCallbackWithContext (block.inputs.data(), 1, block.outputs.data(), 1, 256, context);
    // 256 frames at a size of 128 give two pieces, and the second one's pointers start 128 frames
    // in.
    ASSERT_EQ (wrapped.pieces.size(), 2u);
    EXPECT_EQ (wrapped.pieces[1].inputs, std::vector<const float*> { block.inputs[0] + 128 });
    EXPECT_EQ (wrapped.pieces[1].outputs, std::vector<float*> { block.outputs[0] + 128 });
}

TEST (CallbackMaxSizeEnforcer, CuttingNeverAllocates)
{
    // Only sums frames, because pushing into a vector as the recording callback does would
    // allocate and hide whether the enforcer allocates.
    struct NullCallback : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int n,
                                               const juce::AudioIODeviceCallbackContext&) override { frames += n; }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
        int frames = 0;
    } wrapped;

    CallbackMaxSizeEnforcer enforcer (wrapped);
    FakeDevice device (64, 2, 2);
    enforcer.audioDeviceAboutToStart (&device);
    DeviceBlock block (2, 2);
    const juce::AudioIODeviceCallbackContext context;

    // At a size of 64, 1000 frames give 16 pieces: 15 full ones and one of 40.
    EXPECT_NO_ALLOCATION (enforcer.audioDeviceIOCallbackWithContext (block.inputs.data(), 2, block.outputs.data(), 2, 1000, context));
    // The frames of all the pieces add back up to the whole block.
    EXPECT_EQ (wrapped.frames, 1000);
}

} // namespace
