/*
 * Tests the sample-buffer types that the engine hands to processors. IOBuffers owns one zeroed
 * block of fixed-length channels and exposes it as the sets all, inputs and outputs, of which only
 * all owns storage. Copies and assignments of it are views, and a move hands the ownership over.
 * DynBuffer is the variable-length form, with a storage pointer and a channel table, and its
 * copies point at the same channels. The two processor bases take a block or the device's
 * AudioBuffer and pass their process override a view, and allocation guards check that none of
 * this allocates.
 */
#include <gtest/gtest.h>

#include "engine/AudioProcessor.h"
#include "support/AllocationGuard.h"

#include <malloc.h>

namespace tep
{
namespace
{

TEST (IOBuffers, OwningBlockSharesOneZeroedStorage)
{
    // Two inputs and three outputs: all holds three channels, the larger count, and inputs and
    // outputs both start at the same samples, so input and output channels overlap in place.
    IOBuffers<Float, 64> block (2, 3);
    EXPECT_TRUE (block.all.ownsStorage);
    EXPECT_FALSE (block.inputs.ownsStorage);
    EXPECT_FALSE (block.outputs.ownsStorage);
    EXPECT_EQ (block.all.numChannels, 3);
    EXPECT_EQ (block.inputs.numChannels, 2);
    EXPECT_EQ (block.outputs.numChannels, 3);
    EXPECT_EQ (block.inputs.samples, block.all.samples);
    EXPECT_EQ (block.outputs.samples, block.all.samples);
    // Channels lie back to back in 64-sample strides, so channel 2 starts 2 × 64 = 128 samples in.
    EXPECT_EQ (block.all[2], block.all.samples + 128);
    EXPECT_EQ (block.outputs.buffer (2).data(), block.all[2]);
    // 3 channels of 64 samples, every sample zero after construction.
    for (int i = 0; i < 3 * 64; ++i)
        EXPECT_EQ (block.all.samples[i], 0.0f);
}

// Handing a block on copies it as a view: no set owns anything, nothing is allocated, and
// destroying the copy leaves the owner's samples alone.
TEST (IOBuffers, CopiesAreViews)
{
    IOBuffers<Float, 64> block (2, 2);
    // Marks the last sample of channel 1 so that later checks can see it survives the copy's
    // destruction and the move.
    block.all[1][63] = 0.5f;

    // The copy construction, the assignment and the writes in this block must all happen without
    // an allocation.
    EXPECT_NO_ALLOCATION ({
        IOBuffers<Float, 64> copy (block);
        EXPECT_FALSE (copy.all.ownsStorage || copy.inputs.ownsStorage || copy.outputs.ownsStorage);
        EXPECT_EQ (copy.all.samples, block.all.samples);
        copy.outputs[0][0] = 0.25f;

        IOBuffers<Float, 64> assigned;
        assigned = block;
        EXPECT_FALSE (assigned.all.ownsStorage);
    });
    // The write through the copy's outputs reached the owner, because outputs shares the samples
    // of all.
    EXPECT_EQ (block.all[0][0], 0.25f);
    EXPECT_EQ (block.all[1][63], 0.5f);
    EXPECT_TRUE (block.all.ownsStorage);

    // Moving hands the storage over.
    IOBuffers<Float, 64> moved (std::move (block));
    EXPECT_TRUE (moved.all.ownsStorage);
    // The moved-from block no longer owns its storage, so destroying it frees nothing.
    EXPECT_FALSE (block.all.ownsStorage);
    EXPECT_EQ (moved.all[1][63], 0.5f);
}

TEST (IOBuffers, StaticProcessorGetsAViewWithoutAllocating)
{
    // A minimal processor in which only process is used; getDocument aborts because nothing here
    // may call it.
    struct Processor : StaticAudioProcessor
    {
        Processor() : StaticAudioProcessor (BusesProperties()) {}
        Document& getDocument() override { std::abort(); }
        const juce::String getName() const override { return {}; }
        void releaseResources() override {}
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        void prepare (float) override {}
        void process (IOBuffers<Float, 64> b, juce::MidiBuffer&) override
        {
            // Records whether any set it was handed owns storage; it starts out true, so a process
            // that never ran fails the check.
            owned = b.all.ownsStorage || b.inputs.ownsStorage || b.outputs.ownsStorage;
            b.outputs[0][0] = 1.0f;
        }
        bool owned = true;
    } processor;

    IOBuffers<Float, 64> block (1, 1);
    juce::MidiBuffer midi;
    // process takes IOBuffers by value, so its argument is a copy of block, and it must be a view.
    EXPECT_NO_ALLOCATION (processor.process (block, midi));
    EXPECT_FALSE (processor.owned);
    // The write made in process reached the caller's block, which happens only if the argument
    // shares its samples.
    EXPECT_EQ (block.all[0][0], 1.0f);
}

TEST (DynBuffer, OwningBufferAndViews)
{
    // Three channels of 100 frames, zeroed.
    DynBuffer<Float> buffer (3, 100);
    ASSERT_NE (buffer.storage, nullptr);
    // Channel 2 begins 2 × 100 = 200 samples into the storage.
    EXPECT_EQ (buffer[2], buffer.storage + 200);
    EXPECT_EQ (buffer[1][99], 0.0f);
    buffer[1][99] = 2.0f;

    EXPECT_NO_ALLOCATION ({
        DynBuffer<Float> copy (buffer);
        EXPECT_EQ (copy.storage, nullptr);
        EXPECT_EQ (copy.channels, buffer.channels);
        EXPECT_EQ (copy.numFrames, 100);
    });
    EXPECT_EQ (buffer[1][99], 2.0f);
}

TEST (DynBuffer, ChannelTableThatCannotBeHadLeavesNoSamplesBehind)
{
    // Skipped where the sanitizer replaces malloc, since the limit and mallinfo2 only see the
    // plain allocator.
    if (! test::allocationsAreCounted)
        GTEST_SKIP() << "the sanitizer's allocator cannot be limited";

    // 2000 channels of one sample: 8000 bytes of samples fit under the limit, the 16000-byte
    // channel table does not. Each failed attempt used to keep the samples.
    constexpr int attempts = 500;
    // uordblks is the number of bytes malloc has handed out and not yet freed, so a leak shows up
    // as growth.
    const auto before = mallinfo2().uordblks;
    {
        // Scoped so that the limit is lifted before the second reading.
        test::AllocationLimit limit (12000);
        // Every construction must throw bad_alloc and give back the samples it already had.
        for (int i = 0; i < attempts; ++i)
            EXPECT_THROW (DynBuffer<Float> (2000, 1), std::bad_alloc);
    }
    const auto after = mallinfo2().uordblks;

    // 500 lost sample blocks would be about 4 MB.
    EXPECT_LT (after, before + 1024 * 1024);
}

// The device block is handed on as views of the framework's channel pointers.
TEST (DynamicAudioProcessor, WrapsTheDeviceBlock)
{
    struct Processor : DynamicAudioProcessor
    {
        // Two input and three output channels, hence the expected counts of 3, 2 and 3 below.
        Processor()
            : DynamicAudioProcessor (BusesProperties()
                                         .withInput ("in", juce::AudioChannelSet::discreteChannels (2))
                                         .withOutput ("out", juce::AudioChannelSet::discreteChannels (3)))
        {
        }
        Document& getDocument() override { std::abort(); }
        const juce::String getName() const override { return {}; }
        void releaseResources() override {}
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        // Keeps what prepareToPlay passes on: the block size, and the rate narrowed to float.
        void prepare (int size, float rate) override { preparedSize = size; preparedRate = rate; }
        void process (IODynBuffers<Float> b, juce::MidiBuffer&) override
        {
            counts = { b.all.numChannels, b.inputs.numChannels, b.outputs.numChannels };
            frames = b.all.numFrames;
            channels = b.outputs.channels;
            owned = b.all.storage != nullptr || b.inputs.storage != nullptr || b.outputs.storage != nullptr;
        }
        // Counts bypassed calls, which shows that processBlockBypassed reaches this override and
        // not process.
        void processBypassed (IODynBuffers<Float>, juce::MidiBuffer&) override { ++bypassed; }

        int preparedSize = 0, frames = 0, bypassed = 0;
        float preparedRate = 0.0f;
        std::array<int, 3> counts {};
        Float** channels = nullptr;
        bool owned = true;
    } processor;

    processor.prepareToPlay (48000.0, 480);
    EXPECT_EQ (processor.preparedSize, 480);
    EXPECT_EQ (processor.preparedRate, 48000.0f);

    juce::AudioBuffer<float> buffer (3, 480);
    buffer.clear();
    juce::MidiBuffer midi;
    EXPECT_NO_ALLOCATION (processor.processBlock (buffer, midi));
    EXPECT_EQ (processor.counts, (std::array<int, 3> { 3, 2, 3 }));
    EXPECT_EQ (processor.frames, 480);
    // The outputs' channel table is the AudioBuffer's own pointer array, not a copy of it.
    EXPECT_EQ (processor.channels, buffer.getArrayOfWritePointers());
    EXPECT_FALSE (processor.owned);
    EXPECT_FALSE (buffer.hasBeenCleared());

    processor.processBlockBypassed (buffer, midi);
    EXPECT_EQ (processor.bypassed, 1);
}

} // namespace
} // namespace tep
