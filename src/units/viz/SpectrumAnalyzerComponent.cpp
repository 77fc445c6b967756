/*
 * Assembles the spectrum analyzer panel from a grid, a spectrum curve with its read-out, a
 * spectrogram and a set of controls, and keeps them in step with the document's parameters.
 * Parameter changes reach the private handlers through the listener; each handler stores the new
 * value into both displays' atomics and moves the graduations to match. The dragger, the scroll
 * bar, the wheel and a double click push values back into the document, so the same handlers then
 * run. The time axis is recomputed from the processor's settings and the spectrogram's height
 * whenever either changes.
 */
#include "units/viz/SpectrumAnalyzerComponent.h"

#include "engine/Globals.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "model/Formatters.h"
#include "model/PitchMath.h"
#include "resources/Resources.h"
#include "ui/ResponsiveDesign.h"
#include "units/viz/ViewParameters.h"
#include "units/viz/VizDescription.h"
#include "ui/ResponsiveDesign.h"
#include "units/viz/VizLayout.h"

#include <algorithm>

namespace tep::viz
{

namespace
{
// Inset of the controls' area from every edge, and also the height of the scroll bar strip.
constexpr int margin = 10;
constexpr float halfOpacity = 0.5f;
constexpr int labelWidth = 41;
constexpr float labelFontHeight = 12.0f;

// Shared axis setup: every axis shows labels down to level 2 at font height 10, and starts on a 0
// to 1 range until setRange replaces it.
GraduationComponent::Settings axisSettings (std::vector<int> divisors, int origin, bool horizontal, bool flip,
                                            float density, float thickness, bool labelAtOrigin,
                                            float paddingX, float paddingY, std::function<juce::String (float)> toText)
{
    GraduationComponent::Settings settings;
    settings.divisors = std::move (divisors);
    settings.origin = origin;
    settings.horizontal = horizontal;
    settings.flip = flip;
    settings.density = density;
    settings.tickLength = 1.0f;
    settings.tickLengthFactor = 1.0f;
    settings.tickThickness = thickness;
    settings.tickThicknessFactor = 0.5f;
    settings.labels = true;
    settings.labelAtTickOrigin = labelAtOrigin;
    settings.maxLabelLevel = 2;
    settings.fontHeight = 10.0f;
    settings.labelPaddingX = paddingX;
    settings.labelPaddingY = paddingY;
    settings.toText = std::move (toText);
    settings.range = juce::NormalisableRange<float> (0.0f, 1.0f);
    return settings;
}

// The size of a w x h control in the area, shrunk (keeping its proportion) only when it does not
// fit; nothing in an empty area.
juce::Point<int> shrunkInto (int w, int h, juce::Rectangle<int> area)
{
    // Example: an 80 x 25 box in a 200 x 100 area keeps its size; only a control larger than the
    // area in either direction goes through fitKeepingProportion.
    if (area.isEmpty())
        return {};
    if (w <= area.getWidth() && h <= area.getHeight())
        return { w, h };
    return fitKeepingProportion (w, h, area.getWidth(), area.getHeight());
}
} // namespace

const Button::Settings SpectrumAnalyzerComponent::toggleSettings { true, true, 0.0f, 7, 0.0f, 0.05f, 0.07f, 0 };

//==============================================================================
SpectrumAnalyzerComponent::Graduations::Graduations()
    : frequency (axisSettings ({ 2, 6, 12 }, 69, true, false, 50.0f, 0.125f, false, 10.0f, 2.0f,
                              [] (float pitch) { return formatFrequency (frequencyOfPitch (pitch), 0.0f); })),
      amplitude (axisSettings ({ 2, 6, 12 }, 0, false, true, 50.0f, 0.25f, true, 10.0f, 10.0f,
                               coveredAmplitudeLabels.labelsOutside (amplitude, [] (float decibels) {
                                   return formatDecibels (true, decibels);
                               }))),
      time (axisSettings ({ 2, 10 }, 0, false, false, 70.0f, 0.25f, false, 2.0f, 2.0f,
                          coveredTimeLabels.labelsOutside (time, [] (float seconds) { return formatTime (seconds, 0.0f); })))
{
    // The grid takes no clicks, so they fall through to this component; being buffered, it is
    // drawn again only when an axis changes.
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    // All three axes start hidden at half opacity; the frequency axis is always shown, and
    // modeChanged chooses between the level axis and the time axis.
    for (auto* axis : { &frequency, &amplitude, &time })
    {
        axis->setAlpha (halfOpacity);
        addChildComponent (*axis);
    }
    frequency.setVisible (true);
}

void SpectrumAnalyzerComponent::Graduations::resized()
{
    for (auto* axis : { &frequency, &amplitude, &time })
        axis->setBounds (getLocalBounds());

    // The two scales meet in the bottom-left corner: a level label there would lie on the first
    // frequency label.
    const auto& f = frequency.getSettings();
    const auto h = (float) getHeight();
    // Example: with font height 10 and vertical padding 2, the rows from h - 14 down to h are
    // covered; the floor of 0 handles panels shorter than that.
    coveredAmplitudeLabels.set (amplitude, { { std::max (h - (f.fontHeight + 2.0f * f.labelPaddingY), 0.0f), h } });
}

//==============================================================================
SpectrumAnalyzerComponent::SpectrumAnalyzerComponent (Document& documentToUse, SpectrumAnalyzerProcessor& engine,
                                                      const ChannelInfos& channelInfosWithSum)
    : spectrumView (engine, channelInfosWithSum),
      spectrogram (engine, channelInfosWithSum),
      document (documentToUse),
      processor (engine),
      channelSelector (documentValue (documentToUse, ids::fftEnabled), engine.numChannels(), channelInfosWithSum,
                       documentToUse.getGlobals().undoManager),
      fftSizeBox (documentToUse, ids::fftSize),
      spectrogramToggle (documentToUse, ids::spectrogramToggle, toggleSettings, Resources::spectrogramIcon()),
      smoothingSlider (LabelPosition::left, labelWidth, Slider::horizontalSettings, documentToUse, ids::spectrumSmoothness),
      releaseSlider (LabelPosition::left, labelWidth, Slider::horizontalSettings, documentToUse, ids::spectrumRelease),
      hud (spectrumView),
      dragger (*this, documentValue (documentToUse, ids::spectrumFrequencyRange),
               documentValue (documentToUse, ids::spectrumFrequencyOffset),
               floatParameter (documentToUse, ids::spectrumFrequencyOffset).getNormalisableRange().start,
               std::max (floatParameter (documentToUse, ids::spectrumFrequencyOffset).getNormalisableRange().start,
                         floatParameter (documentToUse, ids::spectrumFrequencyOffset).getNormalisableRange().end),
               1.0f, 1.0f),
      scrollBar (false),
      listener (documentToUse,
                { { ids::spectrumMinimum.toString(), [this] (float v) { minimumChanged (v); } },
                  { ids::spectrumMaximum.toString(), [this] (float v) { maximumChanged (v); } },
                  { ids::spectrogramToggle.toString(), [this] (float v) { modeChanged (v); } },
                  { ids::spectrumFrequencyRange.toString(), [this] (float v) { frequencyRangeChanged (v); } },
                  { ids::spectrumFrequencyOffset.toString(), [this] (float v) { frequencyOffsetChanged (v); } } })
{
    amplitudeSlider.setSliderStyle (juce::Slider::TwoValueVertical);
    amplitudeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    amplitudeSlider.setVelocityModeParameters (0.2, 0, 0.0, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    amplitudeSlider.setPopupDisplayEnabled (true, true, nullptr, 2000);
    // Binds the two thumbs of the slider to the minimum and maximum parameters, with edits going
    // through the globals' undo manager.
    amplitudeAttachment = std::make_unique<DoubleSliderParameterAttachment> (
        floatParameter (document, ids::spectrumMinimum), floatParameter (document, ids::spectrumMaximum),
        amplitudeSlider, documentToUse.getGlobals().undoManager);

    // Back to front; the displays and the read-out keep the visibility the mode gave them.
    addAndMakeVisible (graduations);
    addChildComponent (spectrogram);
    addChildComponent (spectrumView);
    addChildComponent (hud);
    for (auto* control : std::initializer_list<juce::Component*> { &fftSizeBox, &channelSelector, &amplitudeSlider,
                                                                   &spectrogramToggle, &smoothingSlider, &releaseSlider })
        addAndMakeVisible (control);
    // Hidden until the mouse enters; mouseEnter and mouseExit toggle it.
    addChildComponent (scrollBar);

    amplitudeSlider.setTooltip ("Amplitude range");
    // Names that fit their 41-pixel labels in rows of 15.
    for (auto* slider : { &smoothingSlider, &releaseSlider })
        slider->getLabel().setFont (juce::Font (labelFontHeight));
    // A placeholder range; timeAxisChanged at the end of the constructor replaces it.
    graduations.time.setRange ({ -1.0f, 0.0f });

    channelSelector.addListener (this);
    // Lets componentMovedOrResized see the spectrogram's resizes, since its height sets the time
    // span.
    spectrogram.addComponentListener (this);
    // The read-out lies over the spectrum curve, so it and the spectrogram are the surfaces that
    // take drags, and they forward enter, exit, double-click and wheel events to this component.
    for (auto* display : std::initializer_list<juce::Component*> { &hud, &spectrogram })
    {
        display->setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        display->addMouseListener (&dragger, false);
        display->addMouseListener (this, false);
    }

    // The same limits the dragger received, with the end raised to the start if it lies below it.
    const auto& offsetRange = floatParameter (document, ids::spectrumFrequencyOffset).getNormalisableRange();
    scrollBar.setAutoHide (false);
    scrollBar.setRangeLimits (offsetRange.start, std::max (offsetRange.start, offsetRange.end));
    scrollBar.addListener (this);
    scrollBar.addMouseListener (this, false);

    // Brings the frequency axis and the scroll bar thumb into line with the displays' current
    // window.
    frequencyWindowChanged();

    for (int c = 0; c < processor.numChannels(); ++c)
        spectrumView.addTrace ({ c, channelInfosWithSum.getColour (c), 1.0f, 0.7f, c == 0 ? 0.0f : 0.5f });

    processor.addChangeListener (this);
    timeAxisChanged();
}

// Every registration the constructor made is undone here, so no callback can reach a component
// that is being destroyed.
SpectrumAnalyzerComponent::~SpectrumAnalyzerComponent()
{
    processor.removeChangeListener (this);
    scrollBar.removeMouseListener (this);
    scrollBar.removeListener (this);
    for (auto* display : std::initializer_list<juce::Component*> { &hud, &spectrogram })
    {
        display->removeMouseListener (this);
        display->removeMouseListener (&dragger);
    }
    spectrogram.removeComponentListener (this);
    channelSelector.removeListener (this);
}

// Seconds shown by the spectrogram's rows, taking fftSize / overlap samples per row. Example: size
// 2048, overlap 4, 48000 Hz and a 300-row spectrogram give 2048 x 300 / 192000 = 3.2 s. A rate or
// overlap that is zero, negative or NaN gives 0.
float SpectrumAnalyzerComponent::timeSpan() const
{
    const auto denominator = processor.sampleRate * (float) processor.overlap;
    if (! (denominator > 0.0f))
        return 0.0f;
    return (float) processor.fftSize * (float) spectrogram.getHeight() / denominator;
}

// The level axis and the curve take the value as it is; the spectrogram keeps its minimum at least
// minimumLevelGap below its own maximum, falling back to maximum minus gap when the value reaches
// it.
void SpectrumAnalyzerComponent::minimumChanged (float value)
{
    graduations.amplitude.setRange ({ value, graduations.amplitude.getSettings().range.end });
    spectrumView.minDb.store (value);
    spectrumView.refreshPaths();
    const auto top = spectrogram.maxDb.load();
    spectrogram.minDb.store (top > value ? value : top - minimumLevelGap);
}

// Mirrors minimumChanged: a maximum at or below the spectrogram's minimum becomes minimum plus
// minimumLevelGap there.
void SpectrumAnalyzerComponent::maximumChanged (float value)
{
    graduations.amplitude.setRange ({ graduations.amplitude.getSettings().range.start, value });
    spectrumView.maxDb.store (value);
    spectrumView.refreshPaths();
    const auto bottom = spectrogram.minDb.load();
    spectrogram.maxDb.store (bottom < value ? value : bottom + minimumLevelGap);
}

void SpectrumAnalyzerComponent::modeChanged (float value)
{
    // On shows the spectrogram with its time axis; off shows the curve, its read-out and the level
    // axis.
    const auto on = value != 0.0f;
    spectrogram.setVisible (on);
    graduations.time.setVisible (on);
    hud.setVisible (! on);
    spectrumView.setVisible (! on);
    graduations.amplitude.setVisible (! on);
}

void SpectrumAnalyzerComponent::frequencyRangeChanged (float value)
{
    // Both displays take the span; only the curve's paths need a rebuild here, while the
    // spectrogram gets a repaint in frequencyWindowChanged.
    spectrumView.pitchSpan.store (value);
    spectrumView.refreshPaths();
    spectrogram.pitchSpan.store (value);
    frequencyWindowChanged();
}

void SpectrumAnalyzerComponent::frequencyOffsetChanged (float value)
{
    spectrumView.pitchMin.store (value);
    spectrumView.refreshPaths();
    spectrogram.pitchMin.store (value);
    frequencyWindowChanged();
}

void SpectrumAnalyzerComponent::frequencyWindowChanged()
{
    const auto o = spectrumView.pitchMin.load();
    const auto r = spectrumView.pitchSpan.load();
    // Only a positive span (not NaN) moves the frequency axis; otherwise it keeps its last range.
    if (o < o + r)
        graduations.frequency.setRange ({ o, o + r });
    // The scroll bar keeps its thumb inside its range; the display keeps the parameters' window.
    scrollBar.setCurrentRange ((double) o, (double) r, juce::dontSendNotification);
    spectrogram.repaint();
}

void SpectrumAnalyzerComponent::timeAxisChanged()
{
    // The right edge is now (0) and the left edge lies timeSpan() seconds back.
    graduations.time.setRange ({ -timeSpan(), 0.0f });
}

void SpectrumAnalyzerComponent::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Moves of the spectrogram, and every change to any other watched component, leave the axis
    // alone.
    if (&component == &spectrogram && wasResized)
        timeAxisChanged();
}

void SpectrumAnalyzerComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The processor broadcasts changes; the time span reads its rate, size and overlap, so it is
    // recomputed on every broadcast.
    timeAxisChanged();
}

void SpectrumAnalyzerComponent::channelEnablementChanged (MultipleChannelSelectorComponent*, int channel, bool enabled)
{
    // Channels outside the processor's range are ignored.
    if (channel < 0 || channel >= processor.numChannels())
        return;
    processor.channels[channel].enabled.store (enabled);
    hud.updateLayout();
    // The curve's paths are rebuilt only while it is shown.
    if (spectrumView.isVisible())
        spectrumView.refreshPaths();
}

void SpectrumAnalyzerComponent::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // The new offset returns through the listener to frequencyOffsetChanged, which sets the thumb
    // without notification, so the two do not loop.
    documentValue (document, ids::spectrumFrequencyOffset) = newRangeStart;
}

void SpectrumAnalyzerComponent::mouseEnter (const juce::MouseEvent&)
{
    scrollBar.setVisible (true);
}

void SpectrumAnalyzerComponent::mouseExit (const juce::MouseEvent&)
{
    scrollBar.setVisible (false);
}

void SpectrumAnalyzerComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    // Puts the frequency window back to its defaults; the values are passed to setNormalised as
    // they are.
    for (const auto* id : { &ids::spectrumFrequencyRange, &ids::spectrumFrequencyOffset })
    {
        auto& p = floatParameter (document, *id);
        setNormalised (p, p.getDefaultValue());
    }
}

void SpectrumAnalyzerComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // A wheel without Alt scrolls whatever contains this panel.
    if (! event.mods.isAltDown())
    {
        passWheelToParent (*this, event, wheel);
        return;
    }

    // Up narrows the amplitude range at both ends, down widens it.
    const auto f = wheel.isReversed ? wheelStep : -wheelStep;
    auto& minimum = floatParameter (document, ids::spectrumMinimum);
    auto& maximum = floatParameter (document, ids::spectrumMaximum);
    const auto newMinimum = juce::jlimit (0.0f, 1.0f, minimum.getValue() - wheel.deltaY * f);
    const auto newMaximum = juce::jlimit (0.0f, 1.0f, maximum.getValue() + wheel.deltaY * f);
    setNormalised (minimum, newMinimum);
    setNormalised (maximum, newMaximum);

    // Only sideways motion goes on to pan.
    if (wheel.deltaX == 0.0f)
        return;

    // Sideways pans by a quarter of the window per unit, kept inside the offset's range.
    auto& offset = floatParameter (document, ids::spectrumFrequencyOffset);
    auto& range = floatParameter (document, ids::spectrumFrequencyRange);
    const auto nr = range.getValue();
    // Example: a normalised range of 0.5 and deltaX 0.2 move the normalised offset by -0.25 x 0.5
    // x 0.2 = -0.025. The dragger receives plain, not normalised, values.
    const auto no = juce::jlimit (0.0f, 1.0f, offset.getValue() + wheel.deltaX * (-wheelStep * nr));
    dragger.setVisibleRange (offset.convertFrom0to1 (no), range.convertFrom0to1 (nr));
}

void SpectrumAnalyzerComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    for (auto* child : std::initializer_list<juce::Component*> { &graduations, &hud, &spectrumView })
        child->setBounds (0, 0, w, h);
    // Twice the rows, drawn at half height.
    spectrogram.setBounds (0, 0, w, 2 * h);
    spectrogram.setTransform (juce::AffineTransform::scale (1.0f, 0.5f));

    // A panel with no container height counts as tall; a short one gets an empty control area.
    const auto tall = ResponsiveDesign::containerHeight (*this).value_or (minimumPanelHeight) >= minimumPanelHeight;
    const auto area = tall ? juce::Rectangle<int> (margin, margin, std::max (w - 2 * margin, 0), std::max (h - 2 * margin, 0))
                           : juce::Rectangle<int>();

    // The strip from h - 20 to h - 10, the last margin-high band inside the control area; zero
    // height when the area is empty.
    scrollBar.setBounds (area.getX(), area.getHeight(), area.getWidth(), area.isEmpty() ? 0 : margin);

    // An area with no width or height hides every control by giving it empty bounds and leaves no
    // time labels covered.
    if (area.getWidth() < 1 || area.getHeight() == 0)
    {
        for (auto* control : std::initializer_list<juce::Component*> { &channelSelector, &amplitudeSlider, &fftSizeBox,
                                                                       &smoothingSlider, &releaseSlider, &spectrogramToggle })
            control->setBounds ({});
        graduations.coveredTimeLabels.set (graduations.time, {});
        return;
    }

    // The amplitude slider sits in the bottom-right corner below the top 60 pixels. Example: a
    // panel of height 251 gives an area 231 high and a slider area 171 high, so the slider keeps
    // its full 15 x 120.
    const juce::Rectangle<int> sliderArea (area.getX(), area.getY() + 60, area.getWidth(), std::max (area.getHeight(), 60) - 60);
    const auto slider = shrunkInto (15, 120, sliderArea);
    amplitudeSlider.setBounds (sliderArea.getRight() - slider.x, sliderArea.getBottom() - slider.y, slider.x, slider.y);

    const auto box = shrunkInto (80, 25, area);
    fftSizeBox.setBounds (area.getRight() - box.x, area.getY(), box.x, box.y);

    // The two sliders stay 110 x 15 in the rows at 30 and 45 pixels, whatever the area's size.
    smoothingSlider.setBounds (area.getRight() - 110, area.getY() + 30, 110, 15);
    releaseSlider.setBounds (area.getRight() - 110, area.getY() + 45, 110, 15);

    // The toggle goes left of the size chooser with a 5-pixel gap.
    const auto toggleArea = area.withWidth (area.getWidth() - std::min (area.getWidth(), box.x + 5));
    const auto toggle = shrunkInto (25, 25, toggleArea);
    spectrogramToggle.setBounds (toggleArea.getRight() - toggle.x, area.getY(), toggle.x, toggle.y);

    const auto toggleX = spectrogramToggle.getX();
    const auto x = std::min (toggleX - 5, area.getX());
    // Example: a toggle at x = 200 with a margin of 10 gives x = 10 and a width of min (185, 15
    // per channel).
    channelSelector.setBounds (x, area.getY(), std::clamp (toggleX - 5 - x, 0, 15 * channelSelector.getNumChannels()), 15);

    // The time labels run down the right edge, under the size chooser, the two sliders and the
    // amplitude slider.
    const auto rows = [] (const juce::Component& c) { return juce::Range<float> ((float) c.getY(), (float) c.getBottom()); };
    // Two covered bands: from the top of the size chooser to the bottom of the release slider, and
    // the amplitude slider's rows.
    graduations.coveredTimeLabels.set (graduations.time, { rows (fftSizeBox).getUnionWith (rows (releaseSlider)),
                                                           rows (amplitudeSlider) });
}

} // namespace tep::viz
