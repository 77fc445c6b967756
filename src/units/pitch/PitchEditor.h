#pragma once

#include "engine/AppKeyListener.h"
#include "model/Notifier.h"
#include "model/ParameterListener.h"
#include "ui/Button.h"
#include "ui/Cursor.h"
#include "ui/Cursors.h"
#include "ui/GraduationComponent.h"
#include "units/ScaleLabels.h"
#include "ui/Opaque.h"
#include "ui/ScopeWaveformComponent.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "ui/WithLabel.h"
#include "units/pitch/PitchDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace tep
{
class ChannelInfos;
class ModuleProcessor;
} // namespace tep

namespace tep::pitch
{

class Processor;
class PitchShifter;

// The vertical scale of a shifter's waveform strip for its output gain: 4 / gain, capped for a
// silent shifter so that the strip never divides by zero.
float scopeAmplitude (float outputGain) noexcept;

// The pitch axis labelled in sounding transposition: the shifters' pitch range moved by
// 12 log2 |rate| (a rate of 0 counts as 1e-6, so the axis stays finite).
juce::NormalisableRange<float> soundingPitchRange (juce::NormalisableRange<float> range, float rate) noexcept;

// "+12 st", "0 st", "-6 st".
juce::String pitchAxisText (float semitones);

// Where a shifter's feedback echoes land: one dot per pass through the feedback loop.
struct TrailDot
{
    float x = 0.0f, y = 0.0f; // centre, pixels
    float radius = 0.0f;      // of the glow: half the window's width on the delay axis
    float alpha = 0.0f;       // 0 to 1
};

// The shifter's values as its readers last saw them, and the smoothed delay ratio.
struct TrailValues
{
    float feedback = 0.0f, pitch = 0.0f, rate = 1.0f, delay = 0.0f, delayRatio = 1.0f, window = 0.0f;
    float smoothedDelayRatio = 1.0f;
};

// The dots of the trail in a view of width x height whose delay axis starts leftMargin pixels in:
// pass k sits at k delays (scaled by the delay ratio) and k - 1 further transpositions, fading by
// the feedback. It stops at the first pass off the delay axis or off the view, once the fade is
// negligible, and after 511 passes at most.
std::vector<TrailDot> feedbackTrail (const TrailValues& values, const juce::NormalisableRange<float>& pitchRange,
                                     const juce::NormalisableRange<float>& delayRange, float width, float height,
                                     int leftMargin);

// A shifter's feedback trail over the cursor surface.
class FeedbackVisualizer : public juce::Component,
                           private Notifier::GraphicalListener,
                           private AsyncParameterListener
{
public:
    FeedbackVisualizer (Processor& processor, int index, int leftMargin);
    ~FeedbackVisualizer() override;

    void paint (juce::Graphics& g) override;

    // The dots paint would draw now.
    std::vector<TrailDot> currentTrail() const;

    juce::Colour colour { 0 };

private:
    void notifierCallback() override { repaint(); }

    Processor& processor;
    const int index;
    const int leftMargin;
    const PitchShifter& shifter;
    const juce::NormalisableRange<float> pitchRange, delayRange;

    JUCE_DECLARE_NON_COPYABLE (FeedbackVisualizer)
};

// The eight shifters as cursors (delay across, pitch up, gain as the halo) with their freeze
// satellites and feedback trails, and the overlay controls: quantize, freeze, clear, rate and
// delay ratio. Message thread.
class CursorArea : public Opaque<juce::Component>,
                   public Cursor::Listener,
                   private Notifier::GraphicalListener,
                   public AppKeyListener,
                   private juce::ChangeListener
{
public:
    class Graduations : public juce::Component
    {
    public:
        Graduations();
        void resized() override;
        void paint (juce::Graphics& g) override;

        // Where a control stands over the pitch labels (y in this component).
        CoveredLabelRows coveredPitchLabels;
        GraduationComponent pitchAxis, delayAxis;
    };

    CursorArea (Processor& processor, const ChannelInfos& channelInfos);
    ~CursorArea() override;

    void resized() override;

    void recolour (float spread);
    // Every shifter's pitch to the nearest sounding semitone, as one undo step.
    void quantize();
    // Asks every shifter to empty its buffers.
    void clearAll();

    // The space bar (no modifier) flips the freeze button as a click would.
    bool appKeyPressed (const juce::KeyPress& key, juce::Component*) override;
    bool appKeyStateChanged (bool, juce::Component*) override { return false; }

    Cursors& getCursors() noexcept { return cursors; }
    Graduations& getGraduations() noexcept { return graduations; }
    FeedbackVisualizer& getTrail (int i) noexcept { return *trails[(size_t) i]; }
    ScopeWaveformComponent& getScope (int i) noexcept { return *scopes[(size_t) i]; }
    Slider& getRateSlider() noexcept { return rateSlider; }
    Slider& getDelayRatioSlider() noexcept { return delayRatioSlider; }
    Button& getQuantizeButton() noexcept { return quantizeButton; }
    Button& getFreezeButton() noexcept { return freezeButton; }
    Button& getClearButton() noexcept { return clearButton; }
    AsyncParameterListener& getParameterListener() noexcept { return *parameterListener; }

    // Reads every shifter's output gain into its strip's vertical scale and redraws the strips;
    // also on the gains' notifiers.
    void updateScopeAmplitudes();
    // Each shown shifter's waveform strip: a band 70 % of the usable height centred on its
    // cursor's row; a hidden cursor hides its strip.
    void layoutScopes();
    // The vertical scale each shifter's waveform strip gets, from its output gain.
    std::array<float, numShifters> scopeAmplitudes {};

private:
    void notifierCallback() override { updateScopeAmplitudes(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void cursorMoved (Cursor&, float, float) override { layoutScopes(); }
    void cursorVisibilityChanged (Cursor&, bool) override { layoutScopes(); }

    Processor& processor;
    const ChannelInfos& channelInfos;
    const juce::NormalisableRange<float> pitchRange, delayRange;
    Graduations graduations;
    juce::Component scopeContainer;
    std::array<std::unique_ptr<ScopeWaveformComponent>, numShifters> scopes;
    std::array<std::unique_ptr<FeedbackVisualizer>, numShifters> trails;
    // Before the cursors, whose satellites refer to them.
    juce::DrawablePath satelliteOffIcon, satelliteOnIcon, snowflakeIcon, resumeIcon, clearIcon;
    Cursors cursors;
    Transparent<Slider> rateSlider;
    Transparent<Slider> delayRatioSlider;
    Transparent<Button> quantizeButton;
    Transparent<Button> freezeButton;
    Transparent<Button> clearButton;
    std::unique_ptr<AsyncParameterListener> parameterListener;
};

// The pitch unit's editor: the cursor area over a strip of the seven global sliders, shown when
// the unit's panel is tall enough.
class Editor : public juce::Component
{
public:
    Editor (Processor& processor, const ChannelInfos& channelInfos);
    ~Editor() override;

    void resized() override;

    CursorArea& getCursorArea() noexcept { return cursorArea; }

    CursorArea cursorArea;
    WithLabel<Slider> mix, spread, gain, feedback, window, detection, rotate;
};


} // namespace tep::pitch
