#pragma once

#include "app/DeviceWatch.h"
#include "engine/CallbackMaxSizeEnforcer.h"
#include "engine/LoadMeterProcessor.h"
#include "engine/RepackingAudioProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>
#include <vector>

namespace app
{

// Connects the processor to the audio and MIDI hardware. It owns the processor, the device
// manager and the processor player, measures the callback's load and mutes the input on request.
// It is the device manager's audio callback, behind an enforcer that cuts device blocks into
// pieces no longer than the device's buffer size.
class ProcessorHolder : public juce::AudioIODeviceCallback,
                        public juce::Timer,
                        public juce::Value::Listener
{
public:
    // Keeps both references, which outlive it. In this order: mutes the input, disables every bus
    // but the main ones, reopens the patch named by "currentFile" when the processor is the main
    // processor and the file exists (else the current file becomes empty), opens the device stored
    // under "audioSetup" (else the default device) for 2 inputs and 2 outputs, takes the muting
    // from "shouldMuteInput" and starts playing the processor. Without a usable device it runs
    // without one. With nothing stored and a JACK server running, JACK's default device is
    // opened (the platform lists ALSA first). When a device type is given, the device manager
    // offers that type only, in place of the platform's (ALSA, JACK).
    ProcessorHolder (juce::PropertySet& settings,
                     juce::ApplicationCommandManager& commandManager,
                     std::unique_ptr<tep::common::RepackingAudioProcessor> processor,
                     std::unique_ptr<juce::AudioIODeviceType> onlyDeviceType = nullptr);
    // As above, with the given device types, in this order, in place of the platform's (none
    // given: the platform's).
    ProcessorHolder (juce::PropertySet& settings,
                     juce::ApplicationCommandManager& commandManager,
                     std::unique_ptr<tep::common::RepackingAudioProcessor> processor,
                     std::vector<std::unique_ptr<juce::AudioIODeviceType>> deviceTypes);

    // Stops the audio and stores "audioSetup" and "shouldMuteInput".
    ~ProcessorHolder() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    void timerCallback() override;
    void valueChanged (juce::Value& value) override;

    tep::common::RepackingAudioProcessor& getProcessor() noexcept { return *processor; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    tep::common::LoadMeterProcessor& getLoadMeter() noexcept { return loadMeter; }
    // Whether a device runs; a device that went away (the JACK server ended) is reopened by it
    // when it returns, and a recording running when it went is completed.
    DeviceWatch& getDeviceWatch() noexcept { return deviceWatch; }
    // Its MIDI collector is where MIDI input devices deliver.
    juce::AudioProcessorPlayer& getPlayer() noexcept { return player; }

    // A bool: true while the device's inputs are replaced by silence.
    juce::Value& getMuteValue() noexcept { return muteValue; }

    juce::PropertySet& getSettings() noexcept { return settings; }
    // The window's command manager, which the toolbar's command buttons use.
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }

    // Of the running device, as of its last start (0 before any).
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    int getBufferSize() const noexcept { return bufferSize.load (std::memory_order_relaxed); }

    static constexpr int midiCheckIntervalMs = 500;

    // The set-up that opens JACK's default device when a JACK server runs (its scanned type
    // lists a device); nothing otherwise. Message thread.
    static std::unique_ptr<juce::XmlElement> jackSetupIfServerRuns (juce::AudioDeviceManager& manager);

private:
    void reopenCurrentFile();
    // The device went away without being asked to: a running recording is completed.
    void deviceWentAway();

    juce::PropertySet& settings;
    juce::ApplicationCommandManager& commandManager;
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> bufferSize { 0 };
    std::unique_ptr<tep::common::RepackingAudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    tep::common::LoadMeterProcessor loadMeter;
    juce::AudioProcessorPlayer player;
    juce::Value muteValue;
    std::atomic<bool> muted { false };
    // Stands in for the device's inputs while muted. Shaped at device start, never in a callback.
    juce::AudioBuffer<float> silentInput;
    bool silentInputCleared = false;
    juce::Array<juce::MidiDeviceInfo> knownMidiInputs;
    CallbackMaxSizeEnforcer enforcer;
    // Last: it looks at the device manager until the holder goes.
    DeviceWatch deviceWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorHolder)
};

} // namespace app
