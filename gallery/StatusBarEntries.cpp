// The main window's status bar with a marked-up tooltip in its strip, and without a device (the
// strip says so while the mouse is away), the load meter at half load, and the notice shown at
// start-up while the input is muted.

#include "Gallery.h"
#include "NoDevices.h"

#include "app/MainContentComponent.h"
#include "app/Processor.h"
#include "app/ProcessorHolder.h"
#include "ui/LookAndFeel.h"

namespace tep::gallery
{
namespace
{

// The status bar on a device host of its own.
class StatusBar : public juce::Component
{
public:
    StatusBar()
        : holder (settings, commands,
                  std::make_unique<app::Processor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                    std::map<juce::Identifier, juce::var>(), nullptr),
                  std::make_unique<NoDevices>()),
          bar (static_cast<app::Processor&> (holder.getProcessor()).getGlobals().undoManager, holder)
    {
        addAndMakeVisible (bar);
    }

    void resized() override { bar.setBounds (getLocalBounds()); }

private:
    juce::PropertySet settings;
    juce::ApplicationCommandManager commands;
    app::ProcessorHolder holder;
    app::StatusBarComponent bar;
};

// A steady load of one half.
struct HalfLoad : common::LoadMeterProcessor::Meter
{
    int getXRunCount() override { return 0; }
    float getLoad() override { return 0.5f; }
};

class HalfLoadMeter : public juce::Component
{
public:
    HalfLoadMeter() : processor (std::make_unique<HalfLoad>()), meter (processor)
    {
        for (int i = 0; i < 4 * common::LoadMeterProcessor::averageLength; ++i)
            processor.update();
        addAndMakeVisible (meter);
    }

    void resized() override { meter.setBounds (getLocalBounds().withSizeKeepingCentre (13, 30)); }

private:
    common::LoadMeterProcessor processor;
    common::LoadMeterComponent meter;
};

class MuteNotice : public juce::Component
{
public:
    MuteNotice() : notification (muted)
    {
        muted = true;
        addAndMakeVisible (notification);
    }

    void resized() override { notification.setBounds (getLocalBounds()); }

private:
    juce::Value muted;
    app::MainContentComponent::MuteNotification notification;
};

const Entries entries {
    // The mouse rests on the show-wires button, whose tooltip carries a key hint.
    { "status-bar", { 1000, 40 }, [] (Scene&) { return std::make_unique<StatusBar>(); }, common::getMainLookAndFeel,
      juce::Point<int> (1000 - 395 + 13, 20) },
    { "status-bar-no-device", { 1000, 40 }, [] (Scene&) { return std::make_unique<StatusBar>(); }, common::getMainLookAndFeel },
    { "load-meter-half", { 23, 40 }, [] (Scene&) { return std::make_unique<HalfLoadMeter>(); }, common::getMainLookAndFeel },
    { "mute-notice", { 300, 90 }, [] (Scene&) { return std::make_unique<MuteNotice>(); } },
};

} // namespace
} // namespace tep::gallery
