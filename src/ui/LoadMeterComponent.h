#pragma once

#include "engine/LoadMeterProcessor.h"
#include "model/Notifier.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::common
{

// The narrow meter of the audio callback's load: a faint bar for the maximum and a solid one for
// the average, both red once the device has reported an underrun since the last reset. Its
// tooltip gives the three figures, or a notice in their place (no audio device runs); a click asks
// the audio thread to reset them. It only reads
// the meter's atomics and is told of new values through its notifier, 10 times a second at most.
class LoadMeterComponent : public juce::Component,
                           public juce::TooltipClient,
                           public Notifier::GraphicalListener
{
public:
    // The meter outlives the component.
    explicit LoadMeterComponent (LoadMeterProcessor& meter);
    ~LoadMeterComponent() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override { return notice.isNotEmpty() ? notice : tooltipText; }
    // The tooltip markup shown in place of the figures; empty: the figures.
    void setNotice (const juce::String& text) { notice = text; }
    void notifierCallback() override { repaint(); }

    // The tooltip for the figures, in the tooltip markup.
    static juce::String describe (float averageLoad, float maximumLoad, int underruns);

    static constexpr int refreshHz = 10;

private:
    LoadMeterProcessor& meter;
    juce::String tooltipText;
    juce::String notice;
};

} // namespace tep::common
