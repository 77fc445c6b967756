#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

// Cuts every device callback into pieces no longer than the device's buffer size, for drivers
// that deliver larger blocks than they announced. The wrapped callback sees one call per piece,
// with channel pointers advanced to the piece's first frame.
class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
{
public:
    explicit CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& callbackToWrap);

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    int getMaximumSize() const noexcept { return maximumSize; }

private:
    juce::AudioIODeviceCallback& callback;
    int maximumSize = 0;
    // Sized at device start, so the callback only re-points them.
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
};
