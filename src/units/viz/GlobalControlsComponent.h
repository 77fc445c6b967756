#pragma once

#include "engine/AppKeyListener.h"
#include "engine/ChannelInfos.h"
#include "ui/Button.h"
#include "ui/ChannelSelectorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::viz
{

class Processor;

// The viz panel's global controls: the unit channels' enable selector ("channel_enabled_id") under
// a Pause button that freezes every display of the unit while the audio still passes. The space
// bar toggles the button as a click does. Message thread only.
class GlobalControlsComponent : public juce::Component,
                                public AppKeyListener
{
public:
    // The processor and the unit channels' infos (no sum) must outlive the controls; the unit's
    // document must have globals.
    GlobalControlsComponent (Processor& processor, const ChannelInfos& channelInfos);

    void resized() override;

    // Space alone toggles the pause; any other key is left to others.
    bool appKeyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool appKeyStateChanged (bool, juce::Component*) override { return false; }

    // Runs after every change of the button's state, from a click or the space bar.
    void pauseClicked();

    static const Button::Settings pauseSettings;
    // Between the button and the selector, pixels.
    static constexpr int gap = 5;

    Processor& processor;
    MultipleChannelSelectorComponent channelSelector;
    Button pauseButton;
    // Written by the panel's layout; 0 until then.
    int selectorHeight = 0;
};

} // namespace tep::viz
