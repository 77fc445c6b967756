/*
 * Splits each device block into pieces no longer than the device's current buffer size and
 * forwards them one by one to the wrapped callback. audioDeviceAboutToStart records that size and
 * sizes two pointer vectors before the wrapped callback starts. The IO callback then only
 * re-points those vectors at each piece's offset, so it never allocates. Stop is passed straight
 * through.
 */
#include "engine/CallbackMaxSizeEnforcer.h"

#include <algorithm>

CallbackMaxSizeEnforcer::CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& callbackToWrap)
    : callback (callbackToWrap)
{
}

void CallbackMaxSizeEnforcer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Example: with 256 here and a 600-sample block, the loop below forwards pieces at 0, 256 and
    // 512 of 256, 256 and 88 samples.
    maximumSize = device->getCurrentBufferSizeSamples();
    // One null slot per active channel; the IO callback overwrites these entries and never resizes
    // the vectors.
    inputs.assign ((size_t) device->getActiveInputChannels().countNumberOfSetBits(), nullptr);
    outputs.assign ((size_t) device->getActiveOutputChannels().countNumberOfSetBits(), nullptr);

    // Forwarded last, so the size and vectors are ready before the wrapped callback can be called
    // back.
    callback.audioDeviceAboutToStart (device);
}

void CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    callback.audioDeviceStopped();
}

void CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                                int numInputChannels,
                                                                float* const* outputChannelData,
                                                                int numOutputChannels,
                                                                int numSamples,
                                                                const juce::AudioIODeviceCallbackContext& context)
{
    // Never read past the channels the device passed, even if they disagree with its start.
    const auto numIns = std::min ((int) inputs.size(), std::max (numInputChannels, 0));
    const auto numOuts = std::min ((int) outputs.size(), std::max (numOutputChannels, 0));

    // A size of 0 (a callback before any device start) would never advance: pass the block whole.
    const auto pieceSize = maximumSize > 0 ? maximumSize : numSamples;

    for (int position = 0; position < numSamples; position += pieceSize)
    {
        // The last piece takes what remains, which can be shorter than pieceSize but never zero.
        const auto length = std::min (pieceSize, numSamples - position);

        // Each piece's pointers start position frames into the device's channels.
        for (int c = 0; c < numIns; ++c)
            inputs[(size_t) c] = inputChannelData[c] + position;

        for (int c = 0; c < numOuts; ++c)
            outputs[(size_t) c] = outputChannelData[c] + position;

        // Every piece gets the same context as the whole block.
        callback.audioDeviceIOCallbackWithContext (inputs.data(), numIns, outputs.data(), numOuts, length, context);
    }
}
