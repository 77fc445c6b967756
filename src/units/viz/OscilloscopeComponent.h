#pragma once

#include "engine/ChannelInfos.h"
#include "model/FloatParameter.h"
#include "model/ParameterListener.h"
#include "ui/ChannelSelectorComponent.h"
#include "ui/ComboBox.h"
#include "ui/GraduationComponent.h"
#include "units/ScaleLabels.h"
#include "ui/MeasureHud.h"
#include "ui/MeasureHudModelConcatenate.h"
#include "ui/Opaque.h"
#include "ui/ScopeWaveformComponent.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "ui/ZoomAndPanDragger.h"
#include "units/viz/AutocorrelationComponent.h"
#include "units/viz/WheelToListenersOnly.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

class Document;
class ScopesProcessor;

namespace viz
{

// The display channels' traces (the sum first, as an outline) over an amplitude and time grid,
// with a read-out that follows the mouse and, in the autocorrelation trigger mode, the
// autocorrelation curve. Time runs from right to left: the right edge is "scope_hoffset" seconds
// before the newest triggered instant, the left edge "scope_hrange" seconds earlier still; the
// view spans the sample values -1/v to 1/v for v = "scope_vrange". Its controls set the
// amplitude, the trigger mode and frequency, the trigger channel, the shown traces and the
// threshold; dragging zooms and pans the time window, a double click restores it, Alt-wheel
// changes the amplitude and the offset. Message thread only.
class OscilloscopeComponent : public Opaque<juce::Component>,
                              public MultipleChannelSelectorComponent::Listener,
                              public ExclusiveChannelSelectorComponent::Listener,
                              public juce::ScrollBar::Listener
{
public:
    // The grid: an amplitude and a time graduation, each over the whole area at half opacity.
    class Graduations : public juce::Component
    {
    public:
        Graduations();
        void resized() override;

        // Where the trigger controls stand over the amplitude labels (y in this component).
        CoveredLabelRows coveredAmplitudeLabels;
        GraduationComponent amplitude;
        GraduationComponent time;
    };

    // The rising-edge threshold as a dashed line; drag it to move the threshold, double-click it
    // to reset the threshold to 0. Takes the mouse only within 2 pixels of its line.
    class ThresholdCursor : public juce::Component,
                            public juce::TooltipClient
    {
    public:
        explicit ThresholdCursor (Document& document);

        // Follows the threshold, "scope_vrange" and the size.
        void updatePosition();

        juce::String getTooltip() override;
        bool hitTest (int x, int y) override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

        FloatParameter* threshold;
        FloatParameter* verticalRange;
        float dragStartValue = 0.0f;
        float lineY = 0.0f;         // pixels from the top
        float valuePerPixel = 0.0f; // of the threshold
        AsyncParameterListener listener;
    };

    // The feed, the trigger, the document and the display channels' infos (with the sum) must
    // outlive the view; the document must have globals.
    OscilloscopeComponent (ScopesProcessor& scopes, ScopeTriggerProcessor& trigger, Document& document,
                           const ChannelInfos& channelInfosWithSum);
    ~OscilloscopeComponent() override;

    void channelEnablementChanged (MultipleChannelSelectorComponent* source, int channel, bool enabled) override;
    void selectedChannelChanged (ExclusiveChannelSelectorComponent* source, int channel) override;
    void scrollBarMoved (juce::ScrollBar* scrollBar, double newRangeStart) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void resized() override;

    static constexpr int minimumPanelHeight = 251; // below it the controls are hidden
    static constexpr float wheelStep = 0.25f;

    Document& document;
    ScopesProcessor& scopes;
    ScopeWaveformComponent waveform;
    AutocorrelationComponent autocorrelation;
    MeasureHudModelConcatenate hudModel;
    WheelToListenersOnly<MeasureHud> hud;
    Graduations grid;
    Transparent<Slider> amplitudeSlider;
    Transparent<ComboBox> triggerModeBox;
    Transparent<Slider> triggerFrequencySlider;
    Transparent<juce::ScrollBar> timeScrollBar;
    Transparent<ExclusiveChannelSelectorComponent> triggerChannelSelector;
    Transparent<MultipleChannelSelectorComponent> traceSelector;
    ThresholdCursor thresholdCursor;
    ZoomAndPanDragger dragger;
    AsyncParameterListener listener;

private:
    void verticalRangeChanged (float value);
    void horizontalRangeChanged (float value);
    void horizontalOffsetChanged (float value);
    void triggerSourceChanged (float value);
    void timeWindowChanged();
    void forceRedraw();
    FloatParameter& parameter (const juce::Identifier& id) const;
};

} // namespace viz
} // namespace tep
