#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

namespace tep::test
{

// What a fake device offers.
struct FakeDeviceSetup
{
    int numInputs = 2;
    int numOutputs = 2;
    juce::Array<double> sampleRates { 48000.0 };
    juce::Array<int> bufferSizes { 256, 480, 512 };
    int defaultBufferSize = 512;
};

// A device that never runs on its own: the test calls its callback, as a driver thread would.
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const juce::String& name, const juce::String& typeName, FakeDeviceSetup setupToUse)
        : AudioIODevice (name, typeName), setup (std::move (setupToUse))
    {
    }

    ~FakeAudioDevice() override { close(); }

    static juce::StringArray channelNames (const char* prefix, int count)
    {
        juce::StringArray names;
        for (int c = 0; c < count; ++c)
            names.add (prefix + juce::String (c + 1));
        return names;
    }

    juce::StringArray getOutputChannelNames() override { return channelNames ("Out ", setup.numOutputs); }
    juce::StringArray getInputChannelNames() override { return channelNames ("In ", setup.numInputs); }
    juce::Array<double> getAvailableSampleRates() override { return setup.sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override { return setup.bufferSizes; }
    int getDefaultBufferSize() override { return setup.defaultBufferSize; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
    {
        activeInputs = ins;
        activeInputs.setRange (setup.numInputs, std::max (ins.getHighestBit() + 1 - setup.numInputs, 0), false);
        activeOutputs = outs;
        activeOutputs.setRange (setup.numOutputs, std::max (outs.getHighestBit() + 1 - setup.numOutputs, 0), false);
        sampleRate = setup.sampleRates.contains (rate) ? rate : setup.sampleRates.getFirst();
        bufferSize = size > 0 ? size : getDefaultBufferSize();
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback != nullptr && callback == nullptr)
        {
            newCallback->audioDeviceAboutToStart (this);
            callback = newCallback;
        }
    }

    void stop() override
    {
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
    int getXRunCount() const noexcept override { return xruns; }

    bool hasCallback() const noexcept { return callback != nullptr; }

    // What a JACK device does when its server ends: it stops (the callback hears
    // audioDeviceStopped on the calling thread) and is closed, while its manager still holds it.
    void goAway()
    {
        stop();
        opened = false;
    }

    // One driver callback of numSamples frames; nothing happens while the device is stopped.
    void run (const float* const* inputs, float* const* outputs, int numSamples)
    {
        static const juce::AudioIODeviceCallbackContext context {};
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (inputs, activeInputs.countNumberOfSetBits(), outputs,
                                                        activeOutputs.countNumberOfSetBits(), numSamples, context);
    }

    int xruns = 0;

private:
    const FakeDeviceSetup setup;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 48000.0;
    int bufferSize = 512;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

// Offers fake devices of the given names; the first is the default. A test may take them away
// (setAvailable): a scan then lists none and no device opens, as with a JACK server that ended.
class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    FakeAudioDeviceType (const juce::String& typeName, juce::StringArray deviceNamesToOffer, FakeDeviceSetup setupToUse,
                         bool separateInputsAndOutputs)
        : AudioIODeviceType (typeName),
          deviceNames (std::move (deviceNamesToOffer)),
          setup (std::move (setupToUse)),
          separate (separateInputsAndOutputs)
    {
    }

    void scanForDevices() override
    {
        listed = available.load();
        ++scans;
    }

    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        if (! listed || (wantInputNames ? setup.numInputs : setup.numOutputs) == 0)
            return {};
        return deviceNames;
    }

    // Any thread; the list follows at the next scan.
    void setAvailable (bool shouldBeAvailable) { available = shouldBeAvailable; }
    int getNumScans() const noexcept { return scans; }

    int getDefaultDeviceIndex (bool) const override { return 0; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr ? deviceNames.indexOf (device->getName()) : -1;
    }

    bool hasSeparateInputsAndOutputs() const override { return separate; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        const auto name = outputName.isNotEmpty() ? outputName : inputName;
        return available && deviceNames.contains (name) ? new FakeAudioDevice (name, getTypeName(), setup) : nullptr;
    }

private:
    const juce::StringArray deviceNames;
    const FakeDeviceSetup setup;
    const bool separate;
    std::atomic<bool> available { true };
    bool listed = true;
    int scans = 0;
};

// What stderr held, less the notes ALSA prints at each look for MIDI inputs on a machine without
// a sequencer device (the device host looks twice a second).
inline juce::String withoutMidiScanNotes (const std::string& said)
{
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (juce::String (said)))
        if (line.isNotEmpty() && ! line.startsWith ("ALSA lib seq_hw.c"))
            lines.add (line);
    return lines.joinIntoString ("\n");
}

} // namespace tep::test
