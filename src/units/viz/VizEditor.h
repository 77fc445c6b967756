#pragma once

#include "engine/ChannelInfos.h"
#include "ui/Opaque.h"
#include "ui/StretchableSeparator.h"
#include "ui/VUMetersComponent.h"
#include "units/viz/ChannelInfosWithSum.h"
#include "units/viz/CorrelationMeterComponent.h"
#include "units/viz/GlobalControlsComponent.h"
#include "units/viz/OscilloscopeComponent.h"
#include "units/viz/SpectrumAnalyzerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::viz
{

class Processor;

// The viz unit's panel: the meter column with the global controls and the spectrum view on top,
// the correlation meter and the oscilloscope below, split by three stretchable separators whose
// positions are kept in the unit's data (saved with the patch; a loaded patch moves them). The
// space bar pauses and resumes the displays. Message thread only.
class Editor : public Opaque<juce::Component>
{
public:
    // The level meters (the sum first, as a faint bar behind the others, with a decibel scale)
    // under the global controls, inset by a margin on the left.
    class ControlsAndMeters : public juce::Component
    {
    public:
        ControlsAndMeters (Processor& processor, const ChannelInfos& channelInfosWithSum,
                           const ChannelInfos& unitChannelInfos);
        void resized() override;

        VUMetersComponent meters;
        GlobalControlsComponent globalControls;
    };

    // The processor and the unit channels' infos must outlive the editor.
    Editor (Processor& processor, const ChannelInfos& channelInfos);
    ~Editor() override;

    void resized() override;

    // The meter column's default width for n meters: n meters of floor(min(35 sqrt n, 128) / n)
    // pixels and the margin.
    static int defaultMeterColumnWidth (int numMeters) noexcept;

    static constexpr int separatorThickness = 8;
    static constexpr int maximumMeterColumnWidth = 138;

    ChannelInfosWithSum channelInfosWithSum;
    OscilloscopeComponent oscilloscope;
    SpectrumAnalyzerComponent spectrum;
    CorrelationMeterComponent correlation;
    ControlsAndMeters controlsAndMeters;
    StretchableSeparator scopeSeparator;
    StretchableSeparator spectrumSeparator;
    StretchableSeparator mainSeparator;
};

} // namespace tep::viz
