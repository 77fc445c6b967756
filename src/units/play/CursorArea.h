#pragma once

#include "model/Notifier.h"
#include "model/ParameterListener.h"
#include "ui/Button.h"
#include "ui/Cursors.h"
#include "ui/GraduationComponent.h"
#include "ui/GraphicalListener.h"
#include "ui/Opaque.h"
#include "ui/ScopeWaveformComponent.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "units/play/PlayProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep
{
class ChannelInfos;
class FloatParameter;
} // namespace tep

namespace tep::play
{

// The player editor's field of playhead cursors: start across, pitch up, each with its play
// button beside it; under them a live view of the file around the play region (lined up with
// the start range −0.5..1.5 region lengths) and an axis of the pitch the playheads sound at the
// current "rate"; in the corners the quantize button and the "rate" slider. Message thread.
class CursorArea : public Opaque<juce::Component>,
                   public Processor::Listener,
                   private juce::ChangeListener
{
public:
    // The part of the file around the play region, its edges and one dot per sounding voice at
    // its position and pitch, in its playhead's colour.
    class Visualization : public juce::Component,
                          private Notifier::GraphicalListener
    {
    public:
        Visualization (CursorArea& area, Player& player, std::shared_ptr<Player::Source> source,
                       const ChannelInfos& channelInfos);
        ~Visualization() override;

        void resized() override;
        void paint (juce::Graphics&) override;

        // The play region and the window shown, in seconds of the file.
        juce::Range<float> getRegion() const noexcept { return { regionStart, regionEnd }; }
        juce::Range<float> getWindow() const noexcept { return { windowStart, windowEnd }; }
        GraduationComponent& getTimeAxis() noexcept { return timeAxis; }
        ScopeWaveformComponent& getWaveform() noexcept { return waveform; }
        AsyncParameterListener& getParameterListener() noexcept { return *listener; }

    private:
        void notifierCallback() override { repaint(); }
        void updateWindow();

        CursorArea& area;
        Player& player;
        std::shared_ptr<Player::Source> source;
        GraduationComponent timeAxis;
        ScopeWaveformComponent waveform;
        float regionStart = 0.0f, regionEnd = 0.0f;
        float windowStart = 0.0f, windowEnd = 0.0f;
        FloatParameter& position;
        FloatParameter& duration;
        FloatParameter& declick;
        const juce::NormalisableRange<float> pitchRange;
        std::unique_ptr<AsyncParameterListener> listener;
    };

    CursorArea (Processor& processor, const ChannelInfos& channelInfos);
    ~CursorArea() override;

    void resized() override;

    void sourceChanged (const std::shared_ptr<Player::Source>& source) override;
    void loadFailed (const juce::String& message) override;

    // Gives every shown playhead cursor its channel blend colour.
    void recolourCursors (float spread);
    // Every pitch moved to the nearest whole semitone as the playheads sound it at the current
    // rate, in one undo step; nothing moves at rate 0.
    void quantize();

    Cursors& getCursors() noexcept { return cursors; }
    GraduationComponent& getPitchAxis() noexcept { return pitchAxis; }
    Visualization* getVisualization() const noexcept { return visualization.get(); }
    Button& getQuantizeButton() noexcept { return quantizeButton; }
    Slider& getRateSlider() noexcept { return rateSlider; }
    AsyncParameterListener& getParameterListener() noexcept { return *listener; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void rateChanged (float rate);

    Processor& processor;
    const ChannelInfos& channelInfos;
    Cursors cursors;
    const juce::NormalisableRange<float> pitchRange;
    GraduationComponent pitchAxis;
    std::unique_ptr<Visualization> visualization;
    Transparent<Button> quantizeButton;
    Transparent<Slider> rateSlider;
    std::unique_ptr<AsyncParameterListener> listener;
};

} // namespace tep::play
