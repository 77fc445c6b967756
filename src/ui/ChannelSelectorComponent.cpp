/*
 * Shows one coloured toggle button per channel in a strip inside a viewport without scroll bars,
 * all bound to a shared juce::Value. The content component handles the mouse for every button and
 * sets toggle states with notification; each change then runs the button's onClick and reaches the
 * subclass's channelToggled. The exclusive variant stores one channel index and the multiple
 * variant a bit mask. Both write the value in a newly named undo transaction. Both redraw the
 * buttons and tell their listeners from valueChanged, whatever changed the value; their
 * constructors call it to show the starting value.
 */
#include "ui/ChannelSelectorComponent.h"

#include "engine/ChannelInfos.h"

#include <algorithm>

namespace tep
{

ChannelSelectorComponent::ChannelSelectorComponent (const juce::Value& valueToUse, int numChannels,
                                                    const ChannelInfos& infos)
{
    jassert (numChannels >= 0);
    for (int i = 0; i < numChannels; ++i)
    {
        auto* button = buttons.add (new ToggleColorButton (infos.getName (i), infos.getColour (i)));
        button->setClickingTogglesState (true);
    }

    content = std::make_unique<ContentComponent> (*this, buttons);

    for (int i = 0; i < buttons.size(); ++i)
    {
        auto* button = buttons[i];
        button->setTooltip (button->getName() + "    |[click/drag toggle, Ctrl-click solo]|");
        // The buttons take no mouse events, so that one press on the content can drag across
        // several of them.
        button->setInterceptsMouseClicks (false, false);
        button->onClick = [this, i] { channelToggled (i, buttons[i]->getToggleState()); };
        content->addAndMakeVisible (button);
    }

    // The viewport does not own the content; the destructor detaches it first.
    viewport.setViewedComponent (content.get(), false);
    viewport.setScrollBarsShown (false, false, true, true);
    addAndMakeVisible (viewport);

    // The listener is added only after every button exists.
    value.referTo (valueToUse);
    value.addListener (this);
}

ChannelSelectorComponent::~ChannelSelectorComponent()
{
    value.removeListener (this);
    viewport.setViewedComponent (nullptr, false);
    for (auto* button : buttons)
        button->onClick = nullptr;
}

void ChannelSelectorComponent::resized()
{
    const auto h = getHeight();
    // Example: 8 channels at a height of 24 make a content 192 wide. Channel 3's cell starts at
    // 72, and its button sits at (73, 1), 22 x 22.
    content->setSize (buttons.size() * h, h);

    const auto side = std::max (h - 2, 0);
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (i * h + 1, 1, side, side);

    viewport.setBounds (getLocalBounds());
}

void ChannelSelectorComponent::paintOverChildren (juce::Graphics& g)
{
    // The fades are left out while a mouse button is down on the selector or its children; the
    // content's mouseDown and mouseUp repaint to hide and restore them.
    if (isMouseButtonDown (true))
        return;

    const auto background = findColour (juce::ResizableWindow::backgroundColourId);
    const auto clear = background.withAlpha (0.0f);
    const auto visible = viewport.getViewArea();
    const auto w = (float) getWidth();
    const auto fade = (float) fadeWidth;

    // The left fade appears once the view has scrolled at least a pixel, the right one while
    // content lies past the visible right edge. Each goes from the background colour to
    // transparent over fadeWidth pixels.
    if (visible.getX() >= 1)
    {
        g.setGradientFill (juce::ColourGradient (background, 0.0f, 0.0f, clear, fade, 0.0f, false));
        g.fillRect (0, 0, fadeWidth, getHeight());
    }

    if (visible.getRight() < content->getWidth())
    {
        g.setGradientFill (juce::ColourGradient (clear, w - fade, 0.0f, background, w, 0.0f, false));
        g.fillRect (getWidth() - fadeWidth, 0, fadeWidth, getHeight());
    }
}

//==============================================================================
ChannelSelectorComponent::ContentComponent::ContentComponent (ChannelSelectorComponent& ownerToUse,
                                                              juce::OwnedArray<ToggleColorButton>& buttonsToUse)
    : owner (ownerToUse), buttons (buttonsToUse)
{
}

ToggleColorButton* ChannelSelectorComponent::ContentComponent::findButton (juce::Point<int> position) const
{
    for (auto* button : buttons)
        if (button->getBounds().contains (position))
            return button;
    return nullptr;
}

void ChannelSelectorComponent::ContentComponent::mouseMove (const juce::MouseEvent& e)
{
    // The buttons take no mouse events, so the content shows the tooltip of the button under the
    // pointer as its own.
    if (auto* button = findButton (e.getPosition()))
        setTooltip (button->getTooltip());
}

void ChannelSelectorComponent::ContentComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    // The fades hide while a button is held.
    owner.repaint();

    auto* hit = findButton (e.position.roundToInt());
    if (hit == nullptr)
        return;

    // A drag then gives this state to every button it crosses; a button already in that state
    // sends no notification.
    dragState = ! hit->getToggleState();

    // Ctrl-click (Command on macOS) solos the pressed button, and a following drag switches more
    // buttons on.
    if (e.mods.isCommandDown())
    {
        dragState = true;
        for (auto* button : buttons)
            button->setToggleState (button == hit, juce::sendNotificationSync);
        return;
    }

    hit->setToggleState (dragState, juce::sendNotificationSync);
}

void ChannelSelectorComponent::ContentComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    if (auto* button = findButton (e.position.roundToInt()))
        button->setToggleState (dragState, juce::sendNotificationSync);
}

void ChannelSelectorComponent::ContentComponent::mouseUp (const juce::MouseEvent&)
{
    owner.repaint();
}

//==============================================================================
ExclusiveChannelSelectorComponent::ExclusiveChannelSelectorComponent (const juce::Value& valueToUse, int numChannels,
                                                                      const ChannelInfos& infos,
                                                                      juce::UndoManager& undoManagerToUse)
    : ChannelSelectorComponent (valueToUse, numChannels, infos), undoManager (undoManagerToUse)
{
    valueChanged (value);
}

int ExclusiveChannelSelectorComponent::getSelectedChannel() const
{
    return (int) value.getValue();
}

void ExclusiveChannelSelectorComponent::addListener (Listener* listener)
{
    // Null and repeated listeners are ignored; a new one hears the current selection at once.
    if (listener == nullptr)
        return;

    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);

    listener->selectedChannelChanged (this, getSelectedChannel());
}

void ExclusiveChannelSelectorComponent::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void ExclusiveChannelSelectorComponent::channelToggled (int channel, bool)
{
    // A press on the selected channel switches its button off, but the selection stays: show it.
    if (channel == getSelectedChannel())
    {
        showSelection();
        return;
    }

    // Example: with channel 2 selected, a press on channel 5 writes 5, and valueChanged then shows
    // only 5 as on. A drag moves the selection to each button it crosses.
    undoManager.beginNewTransaction ("select " + buttons[channel]->getButtonText());
    value.setValue ((juce::int64) channel);
}

void ExclusiveChannelSelectorComponent::showSelection()
{
    const auto index = getSelectedChannel();
    // dontSendNotification keeps these changes from running channelToggled again.
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == index, juce::dontSendNotification);
}

void ExclusiveChannelSelectorComponent::valueChanged (juce::Value&)
{
    showSelection();

    const auto index = getSelectedChannel();
    // A copy, so a listener may remove itself while being told.
    for (auto* listener : std::vector<Listener*> (listeners))
        listener->selectedChannelChanged (this, index);
}

//==============================================================================
MultipleChannelSelectorComponent::MultipleChannelSelectorComponent (const juce::Value& valueToUse, int numChannels,
                                                                    const ChannelInfos& infos,
                                                                    juce::UndoManager& undoManagerToUse)
    : ChannelSelectorComponent (valueToUse, numChannels, infos), undoManager (undoManagerToUse)
{
    valueChanged (value);
}

juce::int64 MultipleChannelSelectorComponent::getMask() const
{
    return (juce::int64) value.getValue();
}

void MultipleChannelSelectorComponent::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);

    // A new listener hears every channel's state at once, one call per button.
    for (int i = 0; i < buttons.size(); ++i)
        listener->channelEnablementChanged (this, i, buttons[i]->getToggleState());
}

void MultipleChannelSelectorComponent::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void MultipleChannelSelectorComponent::channelToggled (int channel, bool isOn)
{
    // The buttons following the value write nothing back: the value already holds their state,
    // and an undo or a patch load must not open transactions of their own.
    if (showingValue)
        return;

    undoManager.beginNewTransaction ((isOn ? "enable " : "disable ") + buttons[channel]->getButtonText());
    const auto mask = getMask();
    // OR with the channel's bit switches it on, and AND with its complement switches it off; the
    // other channels' bits stay as they were.
    const auto bit = bitOf (channel);
    value.setValue (isOn ? (mask | bit) : (mask & ~bit));
}

void MultipleChannelSelectorComponent::valueChanged (juce::Value&)
{
    const auto mask = getMask();
    for (int i = 0; i < buttons.size(); ++i)
    {
        const auto enabled = (mask & bitOf (i)) != 0;
        {
            // The guard makes the button's synchronous notification return early in
            // channelToggled.
            const juce::ScopedValueSetter<bool> showing (showingValue, true);
            buttons[i]->setToggleState (enabled, juce::sendNotificationSync);
        }
        // Every listener hears every channel on each value change, whether or not that channel
        // changed.
        for (auto* listener : std::vector<Listener*> (listeners))
            listener->channelEnablementChanged (this, i, enabled);
    }
}

} // namespace tep
