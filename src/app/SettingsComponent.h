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

    // The most channels the selector offers on each side (inputs, outputs): maximumChannels where
    // the processor has a main bus, whatever its channel count now; none where it has no bus.
    static std::pair<int, int> channelLimits (const juce::AudioProcessor& processor);
    // The main processor takes any channel layout; a device opens at most this many per side.
    static constexpr int maximumChannels = 64;

    SettingsComponent (ProcessorHolder& processorHolder, int maximumInputChannels, int maximumOutputChannels);
    ~SettingsComponent() override;

    void resized() override;
    void lookAndFeelChanged() override;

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
