#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "model/Float.h"

namespace tep
{

// The samples of one channel for one block. A block's channels lie one after another as
// these, which is how a unit is handed one channel of an IOBuffers.
template <typename SampleType, int blockSize>
struct Buffer
{
    SampleType samples[blockSize];

    static constexpr int size() noexcept { return blockSize; }

    SampleType* data() noexcept { return samples; }
    const SampleType* data() const noexcept { return samples; }

    SampleType& operator[] (int index) noexcept { return samples[index]; }
    const SampleType& operator[] (int index) const noexcept { return samples[index]; }

    SampleType* begin() noexcept { return samples; }
    SampleType* end() noexcept { return samples + blockSize; }
    const SampleType* begin() const noexcept { return samples; }
    const SampleType* end() const noexcept { return samples + blockSize; }
};

// One block of blockSize frames of a processor's channels, as three channel sets over one storage:
// all channels, the first numInputs of them and the first numOutputs of them. A processor reads
// its inputs and writes its outputs in the same channels. Copies are views that own nothing, so
// a block can be handed on by value without copying or freeing samples.
template <typename SampleType, int blockSize>
struct IOBuffers
{
    struct Channels
    {
        bool ownsStorage = false;
        int32_t numChannels = 0;
        SampleType* samples = nullptr; // channel c starts at samples + blockSize * c

        SampleType* operator[] (int channel) const noexcept { return samples + (std::ptrdiff_t) blockSize * channel; }

        Buffer<SampleType, blockSize>& buffer (int channel) const noexcept
        {
            static_assert (sizeof (Buffer<SampleType, blockSize>) == sizeof (SampleType) * blockSize);
            return *reinterpret_cast<Buffer<SampleType, blockSize>*> ((*this)[channel]);
        }
    };

    Channels all, inputs, outputs;

    IOBuffers() = default;

    // Owning: zeroed storage for the larger of the two channel counts.
    IOBuffers (int numInputs, int numOutputs)
    {
        const auto numChannels = std::max ({ numInputs, numOutputs, 0 });
        auto* storage = numChannels > 0 ? allocate (numChannels) : nullptr;
        all = { storage != nullptr, numChannels, storage };
        inputs = { false, numInputs, storage };
        outputs = { false, numOutputs, storage };
    }

    // A view of blocks the caller keeps alive.
    static IOBuffers view (SampleType* storage, int numInputs, int numOutputs) noexcept
    {
        IOBuffers b;
        b.all = { false, std::max ({ numInputs, numOutputs, 0 }), storage };
        b.inputs = { false, numInputs, storage };
        b.outputs = { false, numOutputs, storage };
        return b;
    }

    IOBuffers (const IOBuffers& other) noexcept
        : all (viewOf (other.all)), inputs (viewOf (other.inputs)), outputs (viewOf (other.outputs))
    {
    }

    IOBuffers (IOBuffers&& other) noexcept
        : all (std::exchange (other.all, {})),
          inputs (std::exchange (other.inputs, {})),
          outputs (std::exchange (other.outputs, {}))
    {
    }

    IOBuffers& operator= (const IOBuffers& other) noexcept
    {
        if (this != &other)
        {
            release();
            all = viewOf (other.all);
            inputs = viewOf (other.inputs);
            outputs = viewOf (other.outputs);
        }
        return *this;
    }

    IOBuffers& operator= (IOBuffers&& other) noexcept
    {
        if (this != &other)
        {
            release();
            all = std::exchange (other.all, {});
            inputs = std::exchange (other.inputs, {});
            outputs = std::exchange (other.outputs, {});
        }
        return *this;
    }

    ~IOBuffers() { release(); }

private:
    static constexpr std::align_val_t alignment { 64 };

    static SampleType* allocate (int numChannels)
    {
        const auto count = (std::size_t) numChannels * (std::size_t) blockSize;
        auto* samples = static_cast<SampleType*> (::operator new (count * sizeof (SampleType), alignment));
        std::fill_n (samples, count, SampleType());
        return samples;
    }

    static Channels viewOf (const Channels& c) noexcept { return { false, c.numChannels, c.samples }; }

    void release() noexcept
    {
        for (auto* set : { &all, &inputs, &outputs })
        {
            if (set->ownsStorage)
                ::operator delete (set->samples, alignment);

            *set = {};
        }
    }
};

// A multichannel buffer of any length. An owning buffer holds its samples in one storage with the
// channels after each other; a view (null storage) points at channels someone else keeps and
// frees nothing. Copies are views.
template <typename SampleType>
struct DynBuffer
{
    int32_t numChannels = 0;
    int32_t numFrames = 0;
    SampleType* storage = nullptr;
    SampleType** channels = nullptr;

    DynBuffer() = default;

    // Owning, zeroed unless `cleared` is false: then the samples are indeterminate and the caller
    // writes every one, and a large buffer costs no time (or memory) until it is written.
    DynBuffer (int channelCount, int frameCount, bool cleared = true)
        : numChannels (std::max (channelCount, 0)), numFrames (std::max (frameCount, 0))
    {
        const auto count = std::max<std::size_t> ((std::size_t) numChannels * (std::size_t) numFrames, 1);
        // Held until both allocations succeeded: a failing second one must not leak the first.
        std::unique_ptr<SampleType[]> samples (cleared ? new SampleType[count]() : new SampleType[count]);
        channels = new SampleType*[std::max (numChannels, 1)];
        storage = samples.release();
        for (int c = 0; c < numChannels; ++c)
            channels[c] = storage + (std::ptrdiff_t) numFrames * c;
    }

    // A view of channels the caller keeps alive.
    DynBuffer (SampleType* const* channelPointers, int channelCount, int frameCount) noexcept
        : numChannels (channelCount), numFrames (frameCount), channels (const_cast<SampleType**> (channelPointers))
    {
    }

    DynBuffer (const DynBuffer& other) noexcept
        : numChannels (other.numChannels), numFrames (other.numFrames), channels (other.channels)
    {
    }

    DynBuffer (DynBuffer&& other) noexcept
        : numChannels (std::exchange (other.numChannels, 0)),
          numFrames (std::exchange (other.numFrames, 0)),
          storage (std::exchange (other.storage, nullptr)),
          channels (std::exchange (other.channels, nullptr))
    {
    }

    DynBuffer& operator= (const DynBuffer& other) noexcept
    {
        if (this != &other)
        {
            release();
            numChannels = other.numChannels;
            numFrames = other.numFrames;
            channels = other.channels;
        }
        return *this;
    }

    DynBuffer& operator= (DynBuffer&& other) noexcept
    {
        if (this != &other)
        {
            release();
            numChannels = std::exchange (other.numChannels, 0);
            numFrames = std::exchange (other.numFrames, 0);
            storage = std::exchange (other.storage, nullptr);
            channels = std::exchange (other.channels, nullptr);
        }
        return *this;
    }

    ~DynBuffer() { release(); }

    SampleType* operator[] (int channel) const noexcept { return channels[channel]; }

private:
    void release() noexcept
    {
        if (storage != nullptr)
        {
            delete[] storage;
            delete[] channels;
        }

        storage = nullptr;
        channels = nullptr;
        numChannels = 0;
        numFrames = 0;
    }
};

// A device-sized block of a processor's channels: all channels, the first numInputs of them and
// the first numOutputs of them, all views of the same channel pointers.
template <typename SampleType>
struct IODynBuffers
{
    DynBuffer<SampleType> all, inputs, outputs;

    IODynBuffers() = default;

    IODynBuffers (SampleType* const* channelPointers, int numInputs, int numOutputs, int numFrames) noexcept
        : all (channelPointers, std::max ({ numInputs, numOutputs, 0 }), numFrames),
          inputs (channelPointers, numInputs, numFrames),
          outputs (channelPointers, numOutputs, numFrames)
    {
    }
};

// What a processor is made for.
struct ProcessorSettings
{
    float sampleRate = 0.0f;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
};

} // namespace tep
