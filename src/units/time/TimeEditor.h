#pragma once

#include "model/ParameterListener.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Cursors.h"
#include "ui/GraduationComponent.h"
#include "units/ScaleLabels.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "ui/WithLabel.h"
#include "units/time/TimeVisualizers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep
{
class ChannelInfos;
class ModuleProcessor;
} // namespace tep

namespace tep::time
{

// The taps as cursors: delay across, and up either the gain or the band-pass cutoff as "y_axis"
// chooses (1 gain, 2 cutoff); each choice has its own layer of cursors, and the chooser, the
// delay-scale and transposition sliders and the clear button live in the shown one. Behind them
// the scales, the taps' band-pass lobes and their echo trains. Message thread.
class CursorArea : public juce::Component,
                   private juce::Value::Listener,
                   private juce::ChangeListener
{
public:
    class Graduations : public juce::Component
    {
    public:
        Graduations();
        void resized() override;

        // Where the Y-axis chooser stands over the left-edge labels (y in this component).
        CoveredLabelRows coveredCutoffLabels, coveredLevelLabels;
        GraduationComponent timeScale, cutoffScale, levelScale;
    };

    CursorArea (Processor& processor, const ChannelInfos& channelInfos);
    ~CursorArea() override;

    void resized() override;

    // Gives every shown tap, in both layers and in its pictures, its channel blend colour.
    void updateTapColours (float spread);

    AsyncParameterListener& getParameterListener() noexcept { return *listener; }

    Processor& processor;
    const ChannelInfos& channelInfos;
    Graduations graduations;
    FilterVisualizer filterVisualizer;
    std::vector<std::unique_ptr<FeedbackVisualizer>> feedbackVisualizers;
    Transparent<ComboBox> yAxisChooser;
    juce::Value yAxis;
    Cursors cutoffCursors;
    Cursors gainCursors;
    Transparent<Slider> delayScaleSlider;
    Transparent<Slider> transpositionSlider;
    Transparent<Button> clearButton;

private:
    void valueChanged (juce::Value&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    // A press on the chooser opens an undo step of its own for the choice that follows.
    void mouseDown (const juce::MouseEvent&) override;
    // The time scale and the echo trains after a change of the delay scale or the speed.
    void updateTimeRange();

    std::unique_ptr<AsyncParameterListener> listener;
};

// The time unit's editor: the waveform strip over the cursor area, over a block of the global
// sliders when the unit's panel is tall enough.
class Editor : public juce::Component
{
public:
    Editor (Processor& processor, const ChannelInfos& channelInfos);
    ~Editor() override;

    void resized() override;

    WaveformArea waveformArea;
    CursorArea cursorArea;
    WithLabel<Slider> mixSlider, spreadSlider, globalGainSlider, feedbackSlider, rotateSlider, resonanceSlider;
    WithDoubleLabel<Slider> crossfadeSlider;
    WithLabel<Slider> transportSlider;

private:
    int transportTrackInset();
};


} // namespace tep::time
