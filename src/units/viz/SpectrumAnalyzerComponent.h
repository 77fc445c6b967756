#pragma once

#include "engine/ChannelInfos.h"
#include "model/ParameterListener.h"
#include "ui/Button.h"
#include "ui/ChannelSelectorComponent.h"
#include "ui/ComboBox.h"
#include "ui/DoubleSliderBase.h"
#include "ui/DoubleSliderParameterAttachment.h"
#include "ui/GraduationComponent.h"
#include "units/ScaleLabels.h"
#include "ui/MeasureHud.h"
#include "ui/Opaque.h"
#include "ui/Slider.h"
#include "ui/SpectrogramComponent.h"
#include "ui/SpectrumWaveformComponent.h"
#include "ui/Transparent.h"
#include "ui/WithLabel.h"
#include "ui/ZoomAndPanDragger.h"
#include "units/viz/SpectrumAnalyzerProcessor.h"
#include "units/viz/WheelToListenersOnly.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep
{

class Document;

namespace viz
{

// The viz unit's spectrum area: the display channels' spectrum curves with a measurement
// read-out, or a scrolling spectrogram, under a frequency axis (pitch, logarithmic in hertz), an
// amplitude axis (curves) or a time axis (spectrogram). Controls over the display choose the
// channels, the FFT size, the mode, the amplitude range, the smoothing and the release. Dragging
// pans and zooms the frequency window, a double click restores it, Alt-wheel narrows or widens
// the amplitude range and pans sideways; a scroll bar shows the window while the mouse is over
// the view. The analysis is the engine's; this view only shows it. Message thread only.
class SpectrumAnalyzerComponent : public Opaque<juce::Component>,
                                  public MultipleChannelSelectorComponent::Listener,
                                  public juce::ComponentListener,
                                  public juce::ScrollBar::Listener,
                                  public juce::ChangeListener
{
public:
    // The frequency, amplitude and time axes over the whole view, drawn into a cached image.
    class Graduations : public juce::Component
    {
    public:
        Graduations();
        void resized() override;

        // Where the controls at the right edge stand over the time labels (y in this component).
        CoveredLabelRows coveredTimeLabels;
        // The frequency labels' row along the bottom edge, which the level labels keep out of.
        CoveredLabelRows coveredAmplitudeLabels;
        GraduationComponent frequency;
        GraduationComponent amplitude;
        GraduationComponent time;
    };

    // The document, the engine and the display channels' infos (the sum first) must outlive the
    // view; the document must have globals.
    SpectrumAnalyzerComponent (Document& document, SpectrumAnalyzerProcessor& processor,
                               const ChannelInfos& channelInfosWithSum);
    ~SpectrumAnalyzerComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void resized() override;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void channelEnablementChanged (MultipleChannelSelectorComponent* source, int channel, bool enabled) override;
    void scrollBarMoved (juce::ScrollBar* scrollBar, double newRangeStart) override;
    // The engine changed its FFT size.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // The seconds of history the spectrogram shows: one row per analysis hop.
    float timeSpan() const;

    static constexpr int minimumPanelHeight = 251; // below it the controls are hidden
    static constexpr float wheelStep = 0.25f;
    // The spectrogram's levels never come closer than this, dB.
    static constexpr float minimumLevelGap = 0.01f;
    static const Button::Settings toggleSettings;

    SpectrumWaveformComponent spectrumView;
    WheelToListenersOnly<SpectrogramComponent> spectrogram;
    Document& document;
    SpectrumAnalyzerProcessor& processor;
    Transparent<MultipleChannelSelectorComponent> channelSelector;
    Transparent<ComboBox> fftSizeBox;
    Transparent<DoubleSliderBase> amplitudeSlider;
    std::unique_ptr<DoubleSliderParameterAttachment> amplitudeAttachment;
    Transparent<Button> spectrogramToggle;
    Transparent<WithLabel<Slider>> smoothingSlider;
    Transparent<WithLabel<Slider>> releaseSlider;
    Graduations graduations;
    WheelToListenersOnly<MeasureHud> hud;
    ZoomAndPanDragger dragger;
    Transparent<juce::ScrollBar> scrollBar;
    AsyncParameterListener listener;

private:
    void minimumChanged (float value);
    void maximumChanged (float value);
    void modeChanged (float value);
    void frequencyRangeChanged (float value);
    void frequencyOffsetChanged (float value);
    void frequencyWindowChanged();
    void timeAxisChanged();
};

} // namespace viz
} // namespace tep
