/*
 * Lays out the channel selector along the bottom and the Pause button above it, and routes the
 * button's toggle, whether from a click or the space bar, to the processor's pause or resume.
 */
#include "units/viz/GlobalControlsComponent.h"

#include "engine/Globals.h"
#include "model/Document.h"
#include "resources/Resources.h"
#include "units/viz/ViewParameters.h"
#include "units/viz/VizDescription.h"
#include "units/viz/VizProcessor.h"

#include <algorithm>

namespace tep::viz
{

const Button::Settings GlobalControlsComponent::pauseSettings { true, false, 3.0f, 10, 0.1f, 0.15f, 0.2f, 0 };

GlobalControlsComponent::GlobalControlsComponent (Processor& processorToUse, const ChannelInfos& channelInfos)
    : processor (processorToUse),
      channelSelector (documentValue (processorToUse.document, ids::channelEnabled), processorToUse.channelCount,
                       channelInfos, processorToUse.document.getGlobals().undoManager),
      pauseButton ("Pause", pauseSettings, &Resources::pauseIcon(), &Resources::playTriangleIcon(), true, nullptr,
                   nullptr, nullptr, nullptr)
{
    pauseButton.setTooltip ("Toggle pause    |[space bar]|");
    pauseButton.onClick = [this] { pauseClicked(); };
    addAndMakeVisible (channelSelector);
    addAndMakeVisible (pauseButton);
}

// The toggle state is already the new one here: on means paused.
void GlobalControlsComponent::pauseClicked()
{
    // Resuming lets the spectrum wait for a whole frame of fresh samples.
    if (pauseButton.getToggleState())
        processor.pause();
    else
        processor.resume();
}

// The selector takes selectorHeight, clipped to the height, at the bottom; the button fills the
// rest less the gap, never negative. With h = 100 and selectorHeight = 30 the selector spans y 70
// to 100 and the button is 65 pixels tall; with h = 20 the button gets 0.
void GlobalControlsComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto t = std::min (h, selectorHeight);
    channelSelector.setBounds (0, h - t, w, t);
    pauseButton.setBounds (0, 0, w, (h - t) - std::min (h - t, gap));
}

bool GlobalControlsComponent::appKeyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != ' ' || key.getModifiers().isAnyModifierKeyDown())
        return false;
    // A synchronous notification, so that pauseClicked runs as it does for a click.
    pauseButton.setToggleState (! pauseButton.getToggleState(), juce::sendNotificationSync);
    return true;
}

} // namespace tep::viz
