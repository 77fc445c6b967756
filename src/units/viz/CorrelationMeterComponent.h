#pragma once

#include "engine/ChannelInfos.h"
#include "model/ParameterListener.h"
#include "ui/GraduationComponent.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "units/viz/CorrelationMeterProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tep
{

class Document;

namespace viz
{

// How the unit's channels relate: each channel has a coloured square (its source) on a circle,
// and every published correlation frame draws each channel as a white disc pulled towards the
// sources of the channels it correlates with (pushed away from those in antiphase), sized and
// faded by its level, into a trail image whose older content fades by 5 % per frame. The sources
// can be dragged anywhere inside the view; "vector_scope_zoom_id" scales their circle and the
// grid and puts them back on it. The sum channel is not shown. Message thread only.
class CorrelationMeterComponent : public juce::Component,
                                  private juce::Timer
{
public:
    // A channel's square; the user drags it within its parent.
    class Source : public juce::Component,
                   public juce::SettableTooltipClient
    {
    public:
        Source (juce::Colour colour, const juce::String& name);

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        // The centre, with the bounds' sizes halved as integers.
        juce::Point<int> getCentre() const noexcept;

        const juce::Colour colour;

    private:
        juce::ComponentDragger dragger;
        juce::ComponentBoundsConstrainer constrainer;
    };

    // The grid (two graduations across the whole area) and the sources above it; buffered.
    class SourcesComponent : public juce::Component
    {
    public:
        explicit SourcesComponent (const ChannelInfos& channelInfos);
        void resized() override;

        GraduationComponent horizontalGrid;
        GraduationComponent verticalGrid;
        std::vector<std::unique_ptr<Source>> sources;
    };

    // One channel's disc in view pixels: where it is drawn and its level L (0 to 1), which gives
    // both its opacity and, squared, its diameter in units of 20 pixels.
    struct Disc
    {
        juce::Point<float> centre;
        float level = 0.0f;
    };

    // The correlation data and the channel infos (the unit's, without the sum) must outlive the
    // view; the document gives "vector_scope_zoom_id" and must have globals.
    CorrelationMeterComponent (CorrelationMeterProcessor& correlation, Document& document,
                               const ChannelInfos& channelInfos);
    ~CorrelationMeterComponent() override;

    // Channel i's disc for the published values and the sources' centres (one per channel): the
    // own centre plus the correlation-weighted mean of the offsets to every source,
    // S / W with S = sum c(i, j) (centre_j - centre_i) and W = sum |c(i, j)|, c(i, i) = 1.
    static Disc computeDisc (const CorrelationMeterProcessor& correlation,
                             const std::vector<juce::Point<int>>& centres, int channel) noexcept;

    // L for a linear RMS level: (dB + 96) / 108 within 0 and 1; 0 below 1.9073486e-6.
    static float levelFor (float rms) noexcept;

    // Takes the correlation's new-data flag; when it was raised draws one frame into the trail
    // image and repaints, returning true. What the 33 ms timer does.
    bool update();

    // Puts the sources back on the circle of radius zoom x half the shorter side.
    void placeSources();

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

    static constexpr int timerMs = 33;
    static constexpr int sourceSize = 12;
    static constexpr int minimumPanelHeight = 226; // below it the zoom slider is hidden

    CorrelationMeterProcessor& correlation;
    SourcesComponent sourcesComponent;
    float zoomInverse = 1.0f;
    float zoom = 1.0f;
    AsyncParameterListener listener;
    // At twice the view's resolution.
    juce::Image trail;
    Transparent<Slider> zoomSlider;

private:
    void timerCallback() override;
    void zoomChanged (float value);
    void drawFrame();
};

} // namespace viz
} // namespace tep
