#include "app/DeviceWatch.h"

namespace app
{
namespace
{
bool plays (juce::AudioIODevice* device)
{
    return device != nullptr && device->isOpen() && device->isPlaying();
}

bool hasChannels (const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    return ! (setup.inputChannels.isZero() && setup.outputChannels.isZero());
}
} // namespace

DeviceWatch::DeviceWatch (juce::AudioDeviceManager& managerToWatch, std::function<void()> lostAction)
    : manager (managerToWatch), deviceLost (std::move (lostAction))
{
    startTimer (checkIntervalMs);
}

DeviceWatch::~DeviceWatch()
{
    stopTimer();
}

juce::String DeviceWatch::getAwaitedDeviceName() const
{
    if (! waiting)
        return {};

    return awaitedSetup.outputDeviceName.isNotEmpty() ? awaitedSetup.outputDeviceName : awaitedSetup.inputDeviceName;
}

juce::String DeviceWatch::storedChoice() const
{
    // The audio part of the stored choice; MIDI inputs come and go on their own.
    const auto xml = manager.createStateXml();
    if (xml == nullptr)
        return {};

    return xml->getStringAttribute ("deviceType") + "\n" + xml->getStringAttribute ("audioOutputDeviceName") + "\n"
           + xml->getStringAttribute ("audioInputDeviceName");
}

void DeviceWatch::check()
{
    auto* device = manager.getCurrentAudioDevice();

    if (waiting)
    {
        // A device the user opened, another type or another stored choice: the user has chosen.
        if (device != nullptr || manager.getCurrentAudioDeviceType() != awaitedType || storedChoice() != awaitedChoice)
            stopWaiting();
        else if ((juce::int32) (juce::Time::getMillisecondCounter() - nextRetry) >= 0)
            tryToReopen();
    }
    else if (device != nullptr && ! plays (device) && hasChannels (manager.getAudioDeviceSetup()))
    {
        deviceHasGone();
    }

    if (const auto nowRunning = plays (manager.getCurrentAudioDevice()); nowRunning != running)
    {
        running = nowRunning;
        sendChangeMessage();
    }
}

void DeviceWatch::deviceHasGone()
{
    awaitedSetup = manager.getAudioDeviceSetup();
    awaitedType = manager.getCurrentAudioDeviceType();
    awaitedChoice = storedChoice();
    waiting = awaitedSetup.outputDeviceName.isNotEmpty() || awaitedSetup.inputDeviceName.isNotEmpty();
    nextRetry = juce::Time::getMillisecondCounter() + (juce::uint32) retryIntervalMs;

    // The set-up stays the manager's own; only the dead device goes, with the figures it shows.
    manager.closeAudioDevice();

    if (deviceLost)
        deviceLost();

    sendChangeMessage();
}

void DeviceWatch::tryToReopen()
{
    nextRetry = juce::Time::getMillisecondCounter() + (juce::uint32) retryIntervalMs;

    juce::AudioIODeviceType* type = nullptr;
    for (auto* candidate : manager.getAvailableDeviceTypes())
        if (candidate->getTypeName() == awaitedType)
            type = candidate;

    if (type == nullptr)
        return;

    // Opened only once listed again: a device that is still away is not even tried, so that
    // neither the manager nor the device has an error to report.
    type->scanForDevices();
    const auto listed = [type] (const juce::String& name, bool isInput) {
        return name.isEmpty() || type->getDeviceNames (isInput).contains (name);
    };
    if (! listed (awaitedSetup.outputDeviceName, false) || ! listed (awaitedSetup.inputDeviceName, true))
        return;

    // Not as a new choice: the stored one is still the user's.
    const auto setup = awaitedSetup;
    if (manager.setAudioDeviceSetup (setup, false).isEmpty() && plays (manager.getCurrentAudioDevice()))
        stopWaiting();
}

void DeviceWatch::stopWaiting()
{
    waiting = false;
    awaitedType.clear();
    awaitedChoice.clear();
    sendChangeMessage();
}

} // namespace app
