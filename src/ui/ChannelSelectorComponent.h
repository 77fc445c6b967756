#pragma once

#include "ui/ToggleColorButton.h"
#include "ui/Viewport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tep
{

class ChannelInfos;

// A horizontal strip of square toggles, one per channel in its colour, bound to a value whose
// meaning the refinements decide. It scrolls sideways when too narrow, with a fade on the side
// where channels are hidden. A press toggles a channel, a drag paints the pressed channel's new
// state across the strip, Ctrl-click solos a channel. Message thread only.
class ChannelSelectorComponent : public juce::Component,
                                 public juce::Value::Listener
{
public:
    class ContentComponent;
    class CSViewport : public Viewport
    {
    };

    // The value's source is shared, not copied. numChannels must not be negative.
    ChannelSelectorComponent (const juce::Value& value, int numChannels, const ChannelInfos& infos);
    ~ChannelSelectorComponent() override;

    // A channel's toggle state changed with click notification (a press, a drag, a solo).
    virtual void channelToggled (int channel, bool isOn) = 0;

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

    int getNumChannels() const noexcept { return buttons.size(); }
    ToggleColorButton& getButton (int channel) { return *buttons[channel]; }
    ContentComponent& getContent() noexcept { return *content; }
    CSViewport& getViewport() noexcept { return viewport; }

    // Width of the fades over the hidden sides, pixels.
    static constexpr int fadeWidth = 5;

protected:
    juce::OwnedArray<ToggleColorButton> buttons;
    std::unique_ptr<ContentComponent> content;
    CSViewport viewport;
    juce::Value value;
};

// The buttons' parent: every mouse event of the strip lands here.
class ChannelSelectorComponent::ContentComponent : public juce::Component,
                                                   public juce::SettableTooltipClient
{
public:
    ContentComponent (ChannelSelectorComponent& owner, juce::OwnedArray<ToggleColorButton>& buttons);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    ToggleColorButton* findButton (juce::Point<int> position) const;

    ChannelSelectorComponent& owner;
    juce::OwnedArray<ToggleColorButton>& buttons;
    // The state a drag gives every button it crosses.
    bool dragState = false;
};

// One channel selected at a time; the value holds its index. A press on the selected channel
// keeps it selected.
class ExclusiveChannelSelectorComponent : public ChannelSelectorComponent
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selectedChannelChanged (ExclusiveChannelSelectorComponent* source, int channel) = 0;
    };

    // Each selection is an undo transaction "select <channel name>" of the undo manager, which
    // must outlive the selector.
    ExclusiveChannelSelectorComponent (const juce::Value& value, int numChannels, const ChannelInfos& infos,
                                       juce::UndoManager& undoManager);

    // Adds the listener once and tells it the current index at once. Listeners are not owned.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void channelToggled (int channel, bool isOn) override;
    void valueChanged (juce::Value&) override;

    int getSelectedChannel() const;

private:
    void showSelection();

    juce::UndoManager& undoManager;
    std::vector<Listener*> listeners;
};

// Any set of channels enabled; the value holds a 64-bit mask, channel i on bit i mod 64.
class MultipleChannelSelectorComponent : public ChannelSelectorComponent
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void channelEnablementChanged (MultipleChannelSelectorComponent* source, int channel, bool enabled) = 0;
    };

    // Each channel switched is an undo transaction "enable <name>" or "disable <name>" of the
    // undo manager, which must outlive the selector.
    MultipleChannelSelectorComponent (const juce::Value& value, int numChannels, const ChannelInfos& infos,
                                      juce::UndoManager& undoManager);

    // Adds the listener once and tells it every channel's state at once, in channel order.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void channelToggled (int channel, bool isOn) override;
    // Shows the mask and tells the listeners every channel's state, in channel order.
    void valueChanged (juce::Value&) override;

    juce::int64 getMask() const;

    static juce::int64 bitOf (int channel) noexcept { return (juce::int64) ((juce::uint64) 1 << (channel % 64)); }

private:
    juce::UndoManager& undoManager;
    std::vector<Listener*> listeners;
    // Set while the buttons follow the value: their changes are no user's.
    bool showingValue = false;
};

} // namespace tep
