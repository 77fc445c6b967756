#pragma once

#include "engine/ChannelInfos.h"
#include "ui/FftSpectrums.h"
#include "ui/MeasureHudModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace tep
{

// One spectrum curve per trace, in dB over a pitch axis (pitch 0 at 8.175799 Hz, 12 per octave),
// with an optional area under it fading towards the bottom. The spectrum thread computes the
// per-column extents in render(); the message thread paints them after its 33 ms timer saw
// `needsRepaint`. It answers the measurement read-out: the frequency under the pointer and each
// channel's level there. Lock order: the processor's processingLock, this view's lock, a
// channel's lock.
class SpectrumWaveformComponent : public juce::Component,
                                  public MeasureHudModel,
                                  private juce::Timer
{
public:
    struct Trace
    {
        int32_t channel = 0;
        juce::Colour colour;
        float thickness = 1.0f; // the curve's least height, pixels
        float opacity = 0.7f;   // of the curve
        float fill = 0.0f;      // opacity factor of the area under the curve; 0 = none
    };

    // The curve of one trace as computed for a size: per pixel column its top and bottom y.
    struct TraceShape
    {
        struct Extent
        {
            float top = 0.0f;
            float bottom = 0.0f;
        };

        std::vector<Extent> columns;
        int width = 0;
        int height = 0;
        Trace trace;
    };

    // Registers with the processor (starting its thread when it is the first view). The
    // processor and the channel infos must outlive the view.
    SpectrumWaveformComponent (SpectrumsProcessor& processor, const ChannelInfos& channelInfos);
    ~SpectrumWaveformComponent() override;

    // Message thread: one more curve, drawn over the earlier ones.
    void addTrace (const Trace& trace);

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Spectrum thread (or resized): recomputes the shapes while the view is shown.
    void render();

    // Message thread: recomputes the shapes at once (while shown) and flags a repaint, after a
    // change of the levels, the pitch window or the enabled channels.
    void refreshPaths();

    int getNumItems() const override;
    bool isItemVisible (int item) const override;
    juce::Colour getItemColour (int item) const override;
    float getXValue (float x, float width) const override;
    std::optional<float> getItemValueAt (int item, float x, float width) const override;
    juce::String getXText (float frequency) const override;
    juce::String getItemText (int item, float value) const override;
    std::optional<float> getItemY (int item, float value, float height) const override;

    // Copies of the shapes, for tests and tools.
    std::vector<TraceShape> copyShapes() const;

    SpectrumsProcessor* processor;
    const ChannelInfos* channelInfos;
    bool pathMode = true;

    // Set by the owner, read once per pass.
    std::atomic<float> minDb { -100.0f };
    std::atomic<float> maxDb { 0.0f };
    std::atomic<float> pitchMin { 27.0f };   // left edge, semitones
    std::atomic<float> pitchSpan { 108.0f }; // width, semitones

    std::atomic<int> width { 0 };
    std::atomic<int> height { 0 };

    std::atomic<bool> needsRepaint { false };
    std::atomic<bool> active { false };

    static constexpr int timerMs = 33;

private:
    void timerCallback() override;

    SpectrumsProcessor::RendererLink<SpectrumWaveformComponent> link { *this };

    // Guards traceList and shapes.
    mutable juce::ReadWriteLock lock;
    std::vector<Trace> traceList;
    std::vector<TraceShape> shapes;
    int numShapes = 0;
};

} // namespace tep
