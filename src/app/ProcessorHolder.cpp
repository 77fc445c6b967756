#include "app/ProcessorHolder.h"

#include "engine/MainProcessor.h"
#include "engine/XmlText.h"

#include <algorithm>

namespace app
{

namespace
{

constexpr const char* audioSetupKey = "audioSetup";
constexpr const char* shouldMuteInputKey = "shouldMuteInput";

void zeroChannels (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (c), buffer.getNumSamples());
}

std::vector<std::unique_ptr<juce::AudioIODeviceType>> onlyType (std::unique_ptr<juce::AudioIODeviceType> type)
{
    std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
    if (type != nullptr)
        types.push_back (std::move (type));
    return types;
}

} // namespace

ProcessorHolder::ProcessorHolder (juce::PropertySet& settingsToUse,
                                  juce::ApplicationCommandManager& commandManagerToUse,
                                  std::unique_ptr<tep::common::RepackingAudioProcessor> processorToHold,
                                  std::unique_ptr<juce::AudioIODeviceType> onlyDeviceType)
    : ProcessorHolder (settingsToUse, commandManagerToUse, std::move (processorToHold), onlyType (std::move (onlyDeviceType)))
{
}

ProcessorHolder::ProcessorHolder (juce::PropertySet& settingsToUse,
                                  juce::ApplicationCommandManager& commandManagerToUse,
                                  std::unique_ptr<tep::common::RepackingAudioProcessor> processorToHold,
                                  std::vector<std::unique_ptr<juce::AudioIODeviceType>> deviceTypes)
    : settings (settingsToUse),
      commandManager (commandManagerToUse),
      processor (std::move (processorToHold)),
      loadMeter (std::make_unique<tep::common::MeterFromAudioDeviceManager> (deviceManager)),
      enforcer (*this),
      deviceWatch (deviceManager, [this] { deviceWentAway(); })
{
    jassert (processor != nullptr);

    // Muted until the device is known: it decides the default.
    muteValue.addListener (this);
    muteValue = true;
    muted.store (true, std::memory_order_relaxed);

    processor->disableNonMainBuses();
    reopenCurrentFile();

    // Added before the manager first lists them, so that its first list scans each type once. Left
    // to make the platform's types itself, the manager scans them as it makes them and then again
    // for that list, and a scan of JACK opens and closes a client of the server.
    const auto typesGiven = ! deviceTypes.empty();
    if (! typesGiven)
    {
        juce::OwnedArray<juce::AudioIODeviceType> platformTypes;
        deviceManager.createAudioDeviceTypes (platformTypes);
        for (auto* type : platformTypes)
            deviceTypes.emplace_back (type);
        platformTypes.clear (false);
    }
    for (auto& type : deviceTypes)
        deviceManager.addAudioDeviceType (std::move (type));

    // A stored setup that is missing, unreadable or no longer available leaves the default
    // device, or none at all when there is no hardware: either way the program runs on. The text
    // comes from the settings file, so it goes through the safe reader.
    const auto storedText = settings.getValue (audioSetupKey);
    auto storedSetup = tep::common::readXmlText (storedText.toRawUTF8(), storedText.getNumBytesAsUTF8());
    if (storedSetup != nullptr && storedSetup->getTagName().equalsIgnoreCase ("DEVICESETUP"))
        storedSetup->setTagName ("DEVICESETUP"); // the device manager compares the name exactly
    else
    {
        storedSetup = jackSetupIfServerRuns (deviceManager);
    }

    // Without a setup the manager opens the default device of the first type that lists one.
    deviceManager.initialise (2, 2, storedSetup.get(), true);

    // Muting by default where the input could feed the output back into itself.
    const auto hasInput = ! deviceManager.getAudioDeviceSetup().inputChannels.isZero();
    muteValue = settings.getBoolValue (shouldMuteInputKey, hasInput);
    muted.store ((bool) muteValue.getValue(), std::memory_order_relaxed);

    player.setProcessor (processor.get());
    startTimer (midiCheckIntervalMs);
    deviceManager.addAudioCallback (&enforcer);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    // Knows from now on whether a device runs; the status bar asks at once.
    deviceWatch.check();
}

std::unique_ptr<juce::XmlElement> ProcessorHolder::jackSetupIfServerRuns (juce::AudioDeviceManager& manager)
{
    // The framework's JACK type lists the server's clients, and nothing without a server.
    for (auto* type : manager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != "JACK")
            continue;

        const auto outputs = type->getDeviceNames (false);
        const auto inputs = type->getDeviceNames (true);
        if (outputs.isEmpty())
            return nullptr;

        auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        setup->setAttribute ("deviceType", type->getTypeName());
        setup->setAttribute ("audioOutputDeviceName", outputs[std::max (0, type->getDefaultDeviceIndex (false))]);
        if (! inputs.isEmpty())
            setup->setAttribute ("audioInputDeviceName", inputs[std::max (0, type->getDefaultDeviceIndex (true))]);
        return setup;
    }

    return nullptr;
}

void ProcessorHolder::deviceWentAway()
{
    // What was recorded stays: the file is completed now rather than left open without blocks.
    if (auto* mainProcessor = dynamic_cast<tep::common::MainProcessor*> (processor.get()))
        mainProcessor->getRecorder().stopRecording();
}

void ProcessorHolder::reopenCurrentFile()
{
    auto* mainProcessor = dynamic_cast<tep::common::MainProcessor*> (processor.get());
    if (mainProcessor == nullptr)
        return;

    auto& fileManager = mainProcessor->getFileManager();
    const auto path = settings.getValue (tep::common::FileManager::currentFileKey.toString());

    // A patch deleted or moved since the last run is no error: the program starts anew. The load
    // makes the file current itself once its patch is in; made current beforehand, a patch that
    // fails to load would stay the current file, and the next save would write over it.
    fileManager.setCurrentFile (juce::File());

    if (const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File(); file.existsAsFile())
        fileManager.loadStateFromFile (file);
}

ProcessorHolder::~ProcessorHolder()
{
    // The player goes before the device manager: it must not stay behind as a MIDI callback.
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&enforcer);

    stopTimer();
    player.setProcessor (nullptr);

    if (const auto setup = deviceManager.createStateXml())
        settings.setValue (audioSetupKey, setup.get());
    else
        settings.setValue (audioSetupKey, juce::var());

    settings.setValue (shouldMuteInputKey, (bool) muteValue.getValue());
    muteValue.removeListener (this);
}

void ProcessorHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                        int numInputChannels,
                                                        float* const* outputChannelData,
                                                        int numOutputChannels,
                                                        int numSamples,
                                                        const juce::AudioIODeviceCallbackContext& context)
{
    const juce::ScopedNoDenormals noDenormals;

    loadMeter.update();

    if (muted.load (std::memory_order_relaxed))
    {
        if (! silentInputCleared)
        {
            zeroChannels (silentInput);
            silentInputCleared = true;
        }

        // A piece longer than the silent buffer (only before any device start) gets no input
        // channels at all, which the player turns into silence as well.
        inputChannelData = silentInput.getArrayOfReadPointers();
        numInputChannels = numSamples <= silentInput.getNumSamples()
                               ? std::min (numInputChannels, silentInput.getNumChannels())
                               : 0;
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData,
                                             numOutputChannels, numSamples, context);
}

void ProcessorHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const auto numInputs = device->getActiveInputChannels().countNumberOfSetBits();
    const auto frames = device->getCurrentBufferSizeSamples();

    if (numInputs != silentInput.getNumChannels() || frames != silentInput.getNumSamples())
    {
        silentInput.setSize (numInputs, frames);
        silentInputCleared = false;
    }

    if (! silentInputCleared)
    {
        zeroChannels (silentInput);
        silentInputCleared = true;
    }

    sampleRate.store (device->getCurrentSampleRate(), std::memory_order_relaxed);
    bufferSize.store (frames, std::memory_order_relaxed);

    player.audioDeviceAboutToStart (device);

    // The player changes its output under its own lock, and only when it differs.
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void ProcessorHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();

    if (silentInput.getNumChannels() > 0 || silentInput.getNumSamples() > 0)
    {
        silentInput.setSize (0, 0);
        silentInputCleared = false;
    }
}

void ProcessorHolder::timerCallback()
{
    const auto available = juce::MidiInput::getAvailableDevices();
    if (available == knownMidiInputs)
        return;

    for (const auto& input : knownMidiInputs)
        if (! available.contains (input))
            deviceManager.setMidiInputDeviceEnabled (input.identifier, false);

    for (const auto& input : available)
        if (! knownMidiInputs.contains (input))
            deviceManager.setMidiInputDeviceEnabled (input.identifier, true);

    knownMidiInputs = available;
}

void ProcessorHolder::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (muteValue))
        muted.store ((bool) value.getValue(), std::memory_order_relaxed);
}

} // namespace app
