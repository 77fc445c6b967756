#pragma once

#include "model/Notifier.h"
#include "model/ParameterListener.h"
#include "ui/GraduationComponent.h"
#include "ui/GraphicalListener.h"
#include "ui/ScopeWaveformComponent.h"
#include "ui/Transparent.h"
#include "ui/ZoomAndPanDragger.h"
#include "units/play/OverviewGeometry.h"
#include "units/play/Player.h"
#include "units/play/PlayerSource.h"
#include "units/play/RegionSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep
{
class ChannelInfos;
class Cursors;
class FloatParameter;
} // namespace tep

namespace tep::play
{

class Processor;

// The player's file view: the loaded file's waveform, whole or zoomed, with its time axis, the
// play region and its controls, the playheads' envelopes and positions. Zoom and scroll live in
// the unit's "region_hrange" (seconds shown) and "region_hoffset" (seconds between the window's
// right edge and the file's end) DATA values; a drag zooms and pans, an Alt-drag draws a new
// region, Alt and the wheel scroll, a double-click shows the whole file. The view holds the
// source it shows, so that the source lives as long as the view. Message thread only.
class SampleOverviewContent : public juce::Component,
                              public juce::SettableTooltipClient,
                              private juce::Value::Listener,
                              private juce::ScrollBar::Listener
{
public:
    // Every active playhead's gain envelope over the segment it plays, filled and stroked in the
    // playhead's blended channel colour. Takes no clicks.
    class EnvelopesOverlay : public juce::Component,
                             private Notifier::GraphicalListener
    {
    public:
        EnvelopesOverlay (SampleOverviewContent& view, Player& player, FloatParameter& spread);
        void paint (juce::Graphics&) override;

    private:
        void notifierCallback() override { repaint(); }

        SampleOverviewContent& view;
        Player& player;
        FloatParameter& spread;
        AsyncParameterListener listener;
    };

    // Where each active playhead's voices are (a bar whose height follows the level) and its
    // markers (stopped position, idle position, or the playing voices) in its cursor's colour,
    // ringed when the cursor is selected. Takes no clicks.
    class Playheads : public juce::Component,
                      private Notifier::GraphicalListener,
                      private juce::ChangeListener
    {
    public:
        // Without cursors the markers take the label colour and are never ringed.
        Playheads (SampleOverviewContent& view, Player& player, Cursors* cursors);
        ~Playheads() override;
        void paint (juce::Graphics&) override;

    private:
        void notifierCallback() override { repaint(); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }

        SampleOverviewContent& view;
        Player& player;
        Cursors* cursors;
    };

    // The source must be of the processor's player; the cursors (may be null) are the editor's
    // and outlive the view.
    SampleOverviewContent (Processor& processor, std::shared_ptr<Player::Source> source, Cursors* cursors);
    ~SampleOverviewContent() override;

    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    // The window as the DATA values and the width give it now.
    OverviewWindow getWindow() const noexcept;
    float positionToX (int64_t position) const noexcept { return play::positionToX (getWindow(), position); }
    int64_t xToPosition (float x) const noexcept { return play::xToPosition (getWindow(), x); }

    int32_t getLength() const noexcept { return source->getNumFrames(); }
    float getDuration() const noexcept { return getWindow().duration(); }
    float getSampleRate() const noexcept;

    // The display copy of the region, in frames.
    float getRegionStart() const noexcept { return regionStart; }
    float getRegionEnd() const noexcept { return regionEnd; }
    // Moves one edge of the display copy; the other follows when it is passed.
    void setRegionStart (float frames) noexcept;
    void setRegionEnd (float frames) noexcept;
    // Writes the display copy into "region_position" and "region_duration" (each only when it
    // changes); nothing for an empty source.
    void writeRegion();
    // The display copy from the parameters, unless a trim handle holds it.
    void updateRegion();

    // Set while a trim handle is dragged: the handle owns the display copy.
    bool dragging = false;

    Processor& getProcessor() const noexcept { return processor; }
    FloatParameter& getPositionParameter() const noexcept { return positionParameter; }
    FloatParameter& getDurationParameter() const noexcept { return durationParameter; }
    const std::shared_ptr<Player::Source>& getSource() const noexcept { return source; }

    GraduationComponent& getTimeAxis() noexcept { return timeAxis; }
    ScopeWaveformComponent& getWaveform() noexcept { return waveform; }
    ZoomAndPanDragger& getZoomDragger() noexcept { return zoomDragger; }
    RegionSelector& getRegionSelector() noexcept { return regionSelector; }
    juce::ScrollBar& getScrollBar() noexcept { return scrollBar; }
    EnvelopesOverlay& getEnvelopes() noexcept { return envelopes; }
    Playheads& getPlayheads() noexcept { return playheads; }

    // The waveform's settings for a source's overview.
    static ScopeWaveformComponent::Settings waveformSettings (float fill, float dotSpacing);
    // A horizontal time axis labelled in seconds.
    static GraduationComponent::Settings timeAxisSettings();

private:
    void valueChanged (juce::Value&) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    // Zoom or scroll changed: the waveform, scroll bar, region and axis follow.
    void updateView();
    void layOutRegion();
    void updatePointer (juce::ModifierKeys modifiers);
    // Sets the region to [a, b] in positions, start first, writing after each edge.
    void setRegion (int64_t a, int64_t b);
    void endDrawing();

    Processor& processor;
    const std::shared_ptr<Player::Source> source;
    const ChannelInfos& sourceChannelInfos;
    Player& player;
    FloatParameter& positionParameter;
    FloatParameter& durationParameter;
    juce::Value span, offset;
    float regionStart = 0.0f, regionEnd = 0.0f;

    GraduationComponent timeAxis;
    ZoomAndPanDragger zoomDragger;
    ScopeWaveformComponent waveform;
    EnvelopesOverlay envelopes;
    Playheads playheads;
    RegionSelector regionSelector;
    Transparent<juce::ScrollBar> scrollBar { false };
    std::unique_ptr<AsyncParameterListener> regionListener;

    // The Alt-drag that draws a region: where it was anchored (x and position), the position
    // under the mouse-down, the edge's last position and x, and whether Shift was held at the
    // anchor.
    float gestureX = 0.0f, lastX = 0.0f;
    int64_t anchorPosition = 0, downPosition = 0, drawnPosition = 0;
    bool gestureShift = false;
    bool drawing = false;
};

} // namespace tep::play
