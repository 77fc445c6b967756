#pragma once

#include "model/Notifier.h"
#include "model/ParameterListener.h"
#include "ui/GraduationComponent.h"
#include "ui/GraphicalListener.h"
#include "ui/Opaque.h"
#include "ui/ScopeWaveformComponent.h"
#include "units/time/TimeDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tep
{
class ChannelInfos;
}

namespace tep::time
{

class Processor;
class FilteredTap;

// The real-time span the time scales label: 1.5 delay scales of tape at the transport speed;
// nothing when the speed or the scale is too small (or not a number) to give a finite span.
std::optional<float> shownTimeSpan (float delayScale, float transportSpeed);

// A tap's bar on the waveform strip: ending at its delay (seconds of tape), as wide as its
// crossfade (at least 2 pixels), centred on the middle line and as tall as its level's place
// (0 .. 1) on the gain range; span is the seconds of tape across w.
juce::Rectangle<float> impulseBar (float delay, float level, float crossfade, float span, float w, float h);

struct EchoDot
{
    float x, y;
    juce::uint8 alpha;
};

// What one tap's echo train is drawn from: its period in real time, its level (dB), the feedback
// amount and its cutoff (pitch); cutoffMode 1 puts every dot at the cutoff's height, 0 at its level.
struct EchoTrain
{
    float period, level, feedback, cutoff;
    int cutoffMode;
};

// The dots of an echo train in a w x h picture of the ranges: one per pass through the feedback,
// fading as the level falls, at most 511, ending 10 dB above the bottom of the gain range or at
// the end of the delay range. Nothing for non-finite input.
std::vector<EchoDot> echoTrainDots (const EchoTrain& train, const juce::NormalisableRange<float>& delayRange,
                                    const juce::NormalisableRange<float>& gainRange,
                                    const juce::NormalisableRange<float>& cutoffRange, float w, float h);

// A tap's band-pass lobe against the left edge: centred at height (1 - position) h, half as tall
// as 0.25 h (1.1 - r) and reaching 0.25 w r, r being the resonance normalised to 0 .. 1.
struct Lobe
{
    float centre, halfHeight, reach;
    juce::Path path;
};
Lobe bandPassLobe (float position, float resonance, float w, float h);

// The taps over the strip's scope: a fading bar per running, active tap. Message thread.
class ImpulseResponseVisualizer : public juce::Component,
                                  public Notifier::GraphicalListener
{
public:
    ImpulseResponseVisualizer (Processor& processor, const ChannelInfos& channelInfos);

    void notifierCallback() override { repaint(); }
    void paint (juce::Graphics&) override;

    void setSpan (float seconds);
    float getSpan() const noexcept { return span; }

private:
    Processor& processor;
    const ChannelInfos& channelInfos;
    const juce::NormalisableRange<float> gainRange;
    float span = 1.5f;
};

// The waveform strip: the tape's scope, its time scale in real time and the taps' bars. Message
// thread.
class WaveformArea : public Opaque<juce::Component>
{
public:
    WaveformArea (Processor& processor, const ChannelInfos& channelInfos);
    ~WaveformArea() override;

    void resized() override;

    AsyncParameterListener& getParameterListener() noexcept { return *listener; }

    GraduationComponent timeScale;
    ScopeWaveformComponent scope;
    ImpulseResponseVisualizer impulseResponse;

private:
    void updateSpans();

    Processor& processor;
    std::unique_ptr<AsyncParameterListener> listener;
};

// One tap's echo train over the cursor area, in its colour. Shown while the tap is on and the
// time axis has a finite span. Message thread.
class FeedbackVisualizer : public juce::Component,
                           public Notifier::GraphicalListener
{
public:
    FeedbackVisualizer (Processor& processor, int tapIndex);
    ~FeedbackVisualizer() override;

    void notifierCallback() override { repaint(); }
    void paint (juce::Graphics&) override;

    // The dots the next paint draws, from what the tap published last.
    std::vector<EchoDot> currentDots() const;

    void setColour (juce::Colour c) { colour = c; }
    juce::Colour getColour() const noexcept { return colour; }
    void setCutoffMode (int flag) { cutoffMode = flag; }
    int getCutoffMode() const noexcept { return cutoffMode; }
    void setTimeShown (bool shown);
    juce::NormalisableRange<float> delayRange, gainRange, cutoffRange;

private:
    void updateVisibility();

    Processor& processor;
    FilteredTap& tap;
    juce::Colour colour { 0u };
    int cutoffMode = 0;
    bool active = false, timeShown = true;
    std::unique_ptr<AsyncParameterListener> listener;
};

// Every active tap's band-pass lobe, in the tap colours. Message thread.
class FilterVisualizer : public juce::Component,
                         public Notifier::GraphicalListener
{
public:
    explicit FilterVisualizer (Processor& processor);

    void notifierCallback() override { repaint(); }
    void paint (juce::Graphics&) override;

    // The lobe of the tap the next paint draws, when it has one.
    std::optional<Lobe> currentLobe (int tap) const;

    std::array<juce::Colour, numTaps> colours;

private:
    Processor& processor;
    const juce::NormalisableRange<float> cutoffRange, resonanceRange;
};

} // namespace tep::time
