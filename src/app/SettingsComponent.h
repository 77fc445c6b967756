#pragma once

#include "ui/Viewport.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <utility>

namespace app
{

class ProcessorHolder;

// The audio and MIDI settings: the framework's device selector on the device host's device
// manager (device type, device, channels, rate, buffer size, MIDI inputs and output), with the
// input muting above it. Every choice acts at once; the panel stores nothing. Its height follows
// the selector's as options come and go. Shown in a call-out box. Message thread only.
class SettingsComponent : public juce::Component,
                          private juce::ComponentListener
{
public:
    // Opens the panel in a call-out box pointing at the anchor, 500 pixels wide.
    static void show (ProcessorHolder& processorHolder, juce::Component& anchor);

    // The selector offers at most as many channels as the processor's main buses have (inputs,
    // outputs); a processor without a bus on a side offers none there.
    static std::pair<int, int> channelLimits (const juce::AudioProcessor& processor);

    SettingsComponent (ProcessorHolder& processorHolder, int maximumInputChannels, int maximumOutputChannels);
    ~SettingsComponent() override;

    void resized() override;

    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return deviceSelector; }
    juce::ToggleButton& getMuteButton() noexcept { return muteButton; }

    static constexpr int width = 500;
    // The selector's row height; the toggle takes one row after half a row of margin.
    static constexpr int itemHeight = 24;

private:
    // The selector sits inside the viewport, not among the panel's own children: its changes of
    // height reach the panel through this.
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    ProcessorHolder& processorHolder;
    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label muteLabel;
    juce::ToggleButton muteButton;
    Viewport viewport;
    bool isResizing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};

} // namespace app
