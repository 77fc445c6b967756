#include "app/SettingsComponent.h"

#include "app/ProcessorHolder.h"
#include "ui/CallOutBoxCallback.h"
#include "ui/LookAndFeel.h"

#include <algorithm>

namespace app
{

void SettingsComponent::show (ProcessorHolder& processorHolder, juce::Component& anchor)
{
    const auto [inputs, outputs] = channelLimits (processorHolder.getProcessor());
    auto panel = std::make_shared<SettingsComponent> (processorHolder, inputs, outputs);
    panel->setLookAndFeel (&tep::common::getLookAndFeelInstance());

    // Laid out at its width first: the selector's height depends on it.
    panel->setSize (width, 550);
    panel->setSize (width, panel->deviceSelector.getHeight() + itemHeight + itemHeight / 2);

    auto* topLevel = anchor.getTopLevelComponent();
    const auto target = topLevel->getLocalArea (&anchor, anchor.getLocalBounds());
    auto& box = tep::common::launchCallOutBox (std::move (panel), target, topLevel);
    box.setLookAndFeel (&tep::common::getLookAndFeelInstance());
}

std::pair<int, int> SettingsComponent::channelLimits (const juce::AudioProcessor& processor)
{
    // The processor's buses follow the device (the player gives it the device's active channels),
    // so their channel count now is no limit: a side set to no device, or to fewer channels, could
    // never be set back. A side with a bus offers the device's channels up to the maximum.
    const auto channels = [&processor] (bool isInput) { return processor.getBus (isInput, 0) != nullptr ? maximumChannels : 0; };
    return { channels (true), channels (false) };
}

SettingsComponent::SettingsComponent (ProcessorHolder& holder, int maximumInputChannels, int maximumOutputChannels)
    : processorHolder (holder),
      deviceSelector (holder.getDeviceManager(), 0, maximumInputChannels, 0, maximumOutputChannels, true, true, false, false),
      muteLabel ("Feedback Loop:", "Feedback Loop:"),
      muteButton ("Mute audio input")
{
    deviceSelector.setItemHeight (itemHeight);

    viewport.setScrollBarsShown (false, false, false, false);

    // The same value as the host's: the tick shows the muting, and a click mutes or unmutes the
    // device's inputs for the whole program.
    muteButton.setClickingTogglesState (true);
    muteButton.getToggleStateValue().referTo (processorHolder.getMuteValue());

    viewport.setViewedComponent (&deviceSelector, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (muteButton);
    addAndMakeVisible (muteLabel);
    muteLabel.attachToComponent (&muteButton, true);

    deviceSelector.addComponentListener (this);
    lookAndFeelChanged();
}

void SettingsComponent::lookAndFeelChanged()
{
    // The framework's MIDI input list writes "(No MIDI inputs available)" on its own ground, under
    // its viewport, which paints over it whenever that ground is opaque: a ground a shade short of
    // opaque keeps the viewport clear and the message in sight.
    const auto ground = getLookAndFeel().findColour (juce::ListBox::backgroundColourId);
    for (auto* child : deviceSelector.getChildren())
        if (auto* list = dynamic_cast<juce::ListBox*> (child))
            list->setColour (juce::ListBox::backgroundColourId, ground.withAlpha (std::min (ground.getAlpha(), (juce::uint8) 0xfe)));
}

SettingsComponent::~SettingsComponent()
{
    deviceSelector.removeComponentListener (this);
    setLookAndFeel (nullptr);
}

void SettingsComponent::resized()
{
    const juce::ScopedValueSetter<bool> resizing (isResizing, true);

    const auto w = getWidth();
    const auto h = getHeight();
    const auto i = itemHeight;

    muteButton.setBounds ((int) (w * 0.35), i / 2, (int) (w * 0.6), i);

    const auto top = std::min (h, i) + std::min (h - std::min (h, i), i / 2);
    viewport.setBounds (0, top, w, h - top);

    deviceSelector.setBounds (0, 0, std::max (w - viewport.getVerticalScrollBar().getWidth(), 0), viewport.getHeight());
}

void SettingsComponent::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (isResizing || ! wasResized || &component != &deviceSelector)
        return;

    setSize (getWidth(), itemHeight + itemHeight / 2 + deviceSelector.getHeight());
}

} // namespace app
