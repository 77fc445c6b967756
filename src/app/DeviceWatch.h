#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace app
{

// Watches the device manager's audio device for a stop that nobody asked for (the JACK server
// ended, the device failed) and brings the chosen device back once it is available again.
//
// Every checkIntervalMs it looks at the device: one that the manager still holds, with channels
// chosen, but that is no longer open or playing has gone. It is then closed (so that nothing
// shows its stale figures), the action given at construction runs, and every retryIntervalMs the
// device's type is scanned again and, when the device is listed, reopened with the set-up it had,
// without making that set-up the stored choice anew. Waiting ends when the device runs again, or
// when the user chooses otherwise (another device type, or a stored choice that differs). The
// manager reports nothing on failure and the retries write nothing. Listeners hear of each change
// of isDeviceRunning or isWaitingForDevice. Message thread only.
class DeviceWatch : public juce::ChangeBroadcaster,
                    private juce::Timer
{
public:
    // The manager outlives the watch. The action runs on the message thread, once per loss.
    DeviceWatch (juce::AudioDeviceManager& manager, std::function<void()> deviceLost);
    ~DeviceWatch() override;

    // Whether the manager has a device that is open and playing, as of the last look.
    bool isDeviceRunning() const noexcept { return running; }
    // Whether a device went away and is being waited for.
    bool isWaitingForDevice() const noexcept { return waiting; }
    // The name and type of the device waited for ("system", "JACK"); empty when none.
    juce::String getAwaitedDeviceName() const;
    juce::String getAwaitedDeviceType() const { return waiting ? awaitedType : juce::String(); }

    // Looks at the device now, as the timer does; tests call it to skip the wait.
    void check();

    static constexpr int checkIntervalMs = 500;
    static constexpr int retryIntervalMs = 3000;

private:
    void timerCallback() override { check(); }
    void deviceHasGone();
    void tryToReopen();
    void stopWaiting();
    juce::String storedChoice() const;

    juce::AudioDeviceManager& manager;
    std::function<void()> deviceLost;
    bool running = false;
    bool waiting = false;
    juce::AudioDeviceManager::AudioDeviceSetup awaitedSetup;
    juce::String awaitedType;
    // The manager's stored choice when the device went: a different one means the user chose.
    juce::String awaitedChoice;
    juce::uint32 nextRetry = 0;

    JUCE_DECLARE_NON_COPYABLE (DeviceWatch)
};

} // namespace app
