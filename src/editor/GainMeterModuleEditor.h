#pragma once

#include "engine/ChannelInfos.h"
#include "engine/GainMeterAudioProcessor.h"
#include "ui/Slider.h"
#include "ui/VUMetersComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::common
{

// The panel of a gain stage: a vertical bar-style slider on "gain" beside one level meter per
// input channel (two rows of meters when there are many). The meters' bars start where the
// slider's track starts. It gives itself its width: 10 pixels of slider and the meter columns, at
// most 1000; its height is the owner's. A stage without input channels shows an empty panel.
// Message thread; the stage's processor must outlive the panel.
class GainMeterModuleEditor : public juce::Component
{
public:
    GainMeterModuleEditor (GainMeterModuleProcessor& processor, const ChannelInfos& channelInfos);

    // The factory a ModuleEditorWrapper of a gain stage takes; the processor must be a stage's.
    static std::unique_ptr<juce::Component> create (ModuleProcessor& processor, const ChannelInfos& channelInfos);

    // The width of one meter column for n meters, and the number of columns.
    struct Columns
    {
        int count;
        int width;
    };
    static Columns columnsFor (int numMeters) noexcept;

    VUMetersComponent& getMeters() noexcept { return meters; }
    Slider& getSlider() noexcept { return slider; }

    void resized() override;

private:
    VUMetersComponent meters;
    Slider slider;
};

} // namespace tep::common
