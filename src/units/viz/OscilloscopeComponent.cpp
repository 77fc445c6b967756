/*
 * Stacks an oscilloscope from back to front: a half-transparent grid, the autocorrelation overlay,
 * the waveform, the hud that takes the mouse, the threshold cursor and the controls. Every display
 * setting lives in document parameters: the listener pushes their values into the grid, waveform,
 * autocorrelation and scroll bar, while user gestures only write the parameters, whose changes
 * then come back through the listener. Times are drawn as negative ages, so an offset o and a
 * range r show the window from -(o + r) to -o. When the panel is shorter than minimumPanelHeight,
 * every control collapses.
 */
#include "units/viz/OscilloscopeComponent.h"

#include "engine/Globals.h"
#include "model/Document.h"
#include "model/Formatters.h"
#include "ui/ResponsiveDesign.h"
#include "ui/ScopesProcessor.h"
#include "units/viz/VizDescription.h"
#include "units/viz/ViewParameters.h"
#include "units/viz/VizLayout.h"

#include <algorithm>
#include <cmath>

namespace tep::viz
{

namespace
{
// Inset of the controls and the scroll bar in a tall panel; 0 otherwise.
constexpr int margin = 10;
constexpr float halfOpacity = 127.0f / 255.0f;

// One graduation of the grid: horizontal is the time axis, vertical the amplitude axis. The range
// given here is replaced through setRange by verticalRangeChanged and timeWindowChanged, both run
// from the constructor.
GraduationComponent::Settings gridSettings (bool horizontal)
{
    GraduationComponent::Settings settings;
    settings.divisors = { 2, 5, 10, 100 };
    settings.origin = 0;
    settings.horizontal = horizontal;
    settings.flip = ! horizontal; // amplitudes grow upwards
    settings.density = 50.0f;
    settings.tickLength = 1.0f;
    settings.tickLengthFactor = 1.0f;
    settings.tickThickness = 0.5f;
    settings.tickThicknessFactor = 0.5f;
    settings.labels = true;
    settings.maxLabelLevel = horizontal ? 2 : 3;
    settings.fontHeight = 10.0f;
    settings.labelPaddingX = 10.0f;
    settings.labelPaddingY = 2.0f;
    if (horizontal)
        settings.toText = [] (float seconds) { return formatTime (seconds, 0.0001f); };
    else
        settings.toText = [] (float value) { return juce::String (value); };
    settings.range = juce::NormalisableRange<float> (0.0f, 1.0f);
    return settings;
}

ScopeWaveformComponent::Settings waveformSettings()
{
    ScopeWaveformComponent::Settings settings;
    settings.shown = true;
    settings.refreshHz = 60;
    settings.lineOpacity = 0.7f;
    settings.fill = 0.5f;
    settings.dotOpacity = 0.7f;
    settings.lineThickness = 1.0f;
    settings.dotSpacing = 2.0f;
    settings.newestAtRight = true;
    settings.drawLines = true;
    settings.skew = 1.0f;
    settings.colour = juce::Colours::white;
    return settings;
}

} // namespace

//==============================================================================
OscilloscopeComponent::Graduations::Graduations()
    : amplitude ([this] {
          // Built in an immediately run lambda so the amplitude labels' formatter can be wrapped
          // by coveredAmplitudeLabels, which resized later tells which vertical span the trigger
          // controls cover.
          auto s = gridSettings (false);
          s.toText = coveredAmplitudeLabels.labelsOutside (amplitude, std::move (s.toText));
          return s;
      }()),
      time (gridSettings (true))
{
    // Takes no clicks, so they reach the hud; drawn through a cached image.
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    amplitude.setAlpha (halfOpacity);
    time.setAlpha (halfOpacity);
    addAndMakeVisible (amplitude);
    addAndMakeVisible (time);
}

void OscilloscopeComponent::Graduations::resized()
{
    amplitude.setBounds (getLocalBounds());
    time.setBounds (getLocalBounds());
}

//==============================================================================
OscilloscopeComponent::ThresholdCursor::ThresholdCursor (Document& document)
    : threshold (&floatParameter (document, ids::triggerThreshold)),
      verticalRange (&floatParameter (document, ids::scopeVerticalRange)),
      listener (document, { { ids::triggerThreshold.toString(), [this] (float) { updatePosition(); } },
                            { ids::scopeVerticalRange.toString(), [this] (float) { updatePosition(); } } })
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

// Maps the threshold t onto a view whose amplitude spans ±1/r: the middle is 0, and each pixel is
// worth 2 / (r h). E.g. h = 200, r = 1 and t = 0.5 give lineY = 50 and 0.01 per pixel; t = 0 puts
// the line at 100. Rerun by the listener on either parameter and by resized.
void OscilloscopeComponent::ThresholdCursor::updatePosition()
{
    const auto t = plainValue (*threshold);
    const auto r = plainValue (*verticalRange);
    const auto h = (float) getHeight();
    lineY = h * (0.5f - 0.5f * t * r);
    valuePerPixel = 2.0f / (r * h);
    repaint();
}

juce::String OscilloscopeComponent::ThresholdCursor::getTooltip()
{
    return "*" + threshold->getName (1024) + "*    " + threshold->getDescription() + "    (value: "
           + formatNumber (2, plainValue (*threshold), 0.0f) + ")";
}

// Only a band of under 2 pixels either side of the line is hit, so clicks elsewhere fall to the
// components beneath.
bool OscilloscopeComponent::ThresholdCursor::hitTest (int, int y)
{
    return std::abs (lineY - (float) y) < 2.0f;
}

void OscilloscopeComponent::ThresholdCursor::paint (juce::Graphics& g)
{
    const float dashes[] = { 1.0f, 2.0f };
    g.setColour (juce::Colour (128, 128, 128));
    g.drawDashedLine ({ 0.0f, lineY, (float) getWidth(), lineY }, dashes, 2, 1.0f);
}

void OscilloscopeComponent::ThresholdCursor::resized()
{
    updatePosition();
}

void OscilloscopeComponent::ThresholdCursor::mouseDown (const juce::MouseEvent&)
{
    dragStartValue = plainValue (*threshold);
}

void OscilloscopeComponent::ThresholdCursor::mouseDrag (const juce::MouseEvent& event)
{
    // Whole pixels; moving down lowers the threshold. With a start of 0.2 and 0.01 per pixel, 10
    // pixels down gives 0.1.
    const auto distance = std::nearbyint ((float) event.getDistanceFromDragStartY());
    setNormalised (*threshold, threshold->convertTo0to1 (dragStartValue - valuePerPixel * distance));
}

void OscilloscopeComponent::ThresholdCursor::mouseDoubleClick (const juce::MouseEvent&)
{
    // Back to 0, the middle line.
    setNormalised (*threshold, threshold->convertTo0to1 (0.0f));
}

//==============================================================================
OscilloscopeComponent::OscilloscopeComponent (ScopesProcessor& scopesToShow, ScopeTriggerProcessor& trigger,
                                              Document& documentToUse, const ChannelInfos& channelInfosWithSum)
    : document (documentToUse),
      scopes (scopesToShow),
      waveform (scopesToShow, channelInfosWithSum, waveformSettings()),
      autocorrelation (trigger),
      hudModel (waveform, autocorrelation),
      hud (hudModel),
      amplitudeSlider (Slider::verticalSettings, documentToUse, ids::scopeVerticalRange),
      triggerModeBox (documentToUse, ids::triggerSource),
      triggerFrequencySlider (Slider::horizontalSettings, documentToUse, ids::triggerFrequency),
      timeScrollBar (false),
      triggerChannelSelector (documentValue (documentToUse, ids::scopeTriggerChannel), scopesToShow.numChannels(),
                              channelInfosWithSum, documentToUse.getGlobals().undoManager),
      traceSelector (documentValue (documentToUse, ids::scopeEnabled), scopesToShow.numChannels(), channelInfosWithSum,
                     documentToUse.getGlobals().undoManager),
      thresholdCursor (documentToUse),
      dragger (*this, documentValue (documentToUse, ids::scopeHorizontalRange),
               documentValue (documentToUse, ids::scopeHorizontalOffset),
               floatParameter (documentToUse, ids::scopeHorizontalOffset).getNormalisableRange().start,
               floatParameter (documentToUse, ids::scopeHorizontalOffset).getNormalisableRange().end, 0.0003f, -1.0f),
      listener (documentToUse, { { ids::scopeVerticalRange.toString(), [this] (float v) { verticalRangeChanged (v); } },
                                 { ids::scopeHorizontalRange.toString(), [this] (float v) { horizontalRangeChanged (v); } },
                                 { ids::scopeHorizontalOffset.toString(), [this] (float v) { horizontalOffsetChanged (v); } },
                                 { ids::triggerSource.toString(), [this] (float v) { triggerSourceChanged (v); } } })
{
    // The sum as an outline only.
    if (! waveform.channelSettings.empty())
        waveform.channelSettings[0].fill = 0.0f;

    // Neither takes clicks, so the hud gets them; the hud feeds both the dragger, which is given
    // the horizontal range and offset values, and this component's mouse handlers.
    waveform.setInterceptsMouseClicks (false, false);
    autocorrelation.setInterceptsMouseClicks (false, false);
    hud.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    hud.addMouseListener (&dragger, false);
    hud.addMouseListener (this, false);

    const auto& offsetRange = floatParameter (document, ids::scopeHorizontalOffset).getNormalisableRange();
    timeScrollBar.setAutoHide (false);
    // Silently: the bar's listener writes the offset into the patch, which only a user's scroll may do.
    timeScrollBar.setRangeLimits (-offsetRange.end, -offsetRange.start, juce::dontSendNotification);
    // Placed once before the listener is added; later placements pass dontSendNotification too, so
    // only user scrolling reaches scrollBarMoved.
    timeWindowChanged();
    timeScrollBar.addListener (this);
    timeScrollBar.addMouseListener (this, false);

    // Added back to front; the threshold cursor sits above the hud so a click near its line
    // reaches it first. The children added hidden are shown by triggerSourceChanged and
    // mouseEnter.
    addAndMakeVisible (grid);
    addAndMakeVisible (autocorrelation);
    addAndMakeVisible (waveform);
    addAndMakeVisible (hud);
    addChildComponent (thresholdCursor);
    addAndMakeVisible (traceSelector);
    addAndMakeVisible (amplitudeSlider);
    addChildComponent (timeScrollBar);
    addAndMakeVisible (triggerModeBox);
    addChildComponent (triggerFrequencySlider);
    addAndMakeVisible (triggerChannelSelector);

    triggerChannelSelector.addListener (this);
    traceSelector.addListener (this);

    // The listener ran its callbacks before the controls were children; once more, in order.
    verticalRangeChanged (plainValue (floatParameter (document, ids::scopeVerticalRange)));
    horizontalRangeChanged (plainValue (floatParameter (document, ids::scopeHorizontalRange)));
    horizontalOffsetChanged (plainValue (floatParameter (document, ids::scopeHorizontalOffset)));
    triggerSourceChanged (plainValue (floatParameter (document, ids::triggerSource)));
}

OscilloscopeComponent::~OscilloscopeComponent()
{
    traceSelector.removeListener (this);
    triggerChannelSelector.removeListener (this);
    timeScrollBar.removeMouseListener (this);
    timeScrollBar.removeListener (this);
    hud.removeMouseListener (this);
    hud.removeMouseListener (&dragger);
}

FloatParameter& OscilloscopeComponent::parameter (const juce::Identifier& id) const
{
    return floatParameter (document, id);
}

void OscilloscopeComponent::forceRedraw()
{
    scopes.notifier.notify();
}

void OscilloscopeComponent::verticalRangeChanged (float value)
{
    // The parameter is a zoom: the view spans ±1/value, so 2 shows ±0.5, the same scale
    // ThresholdCursor uses.
    const auto k = 1.0f / value;
    grid.amplitude.setRange ({ -k, k });
    waveform.amplitudeRange = k;
    forceRedraw();
    autocorrelation.halfRange = k;
}

void OscilloscopeComponent::horizontalRangeChanged (float value)
{
    waveform.timeRange = value;
    forceRedraw();
    autocorrelation.timeRange = value;
    timeWindowChanged();
}

void OscilloscopeComponent::horizontalOffsetChanged (float value)
{
    waveform.timeOffset = value;
    forceRedraw();
    timeWindowChanged();
}

void OscilloscopeComponent::timeWindowChanged()
{
    const auto o = waveform.timeOffset;
    const auto r = waveform.timeRange;
    // True only when r > 0 survives rounding; otherwise the grid keeps its last range. With o =
    // 0.01 and r = 0.05 the grid spans -0.06 to -0.01, and the bar's range starts at -0.06 with
    // length 0.05, within the limits -end to -start set in the constructor.
    if (-(o + r) < -o)
        grid.time.setRange ({ -(o + r), -o });
    timeScrollBar.setCurrentRange (-(double) (o + r), (double) r, juce::dontSendNotification);
}

void OscilloscopeComponent::triggerSourceChanged (float value)
{
    // Negative values fall back to mode 0. The frequency slider and the channel selector share one
    // strip, and exactly one of them is visible for any mode.
    const auto mode = value >= 0.0f ? (uint32_t) value : 0u;
    const auto autocorrelationMode = mode == autocorrelationTrigger;
    autocorrelation.setVisible (autocorrelationMode);
    autocorrelation.enabled = autocorrelationMode;
    triggerFrequencySlider.setVisible (mode == frequencyTrigger);
    thresholdCursor.setVisible (mode == risingEdgeTrigger);
    triggerChannelSelector.setVisible (mode != frequencyTrigger);
    hud.updateLayout();
}

void OscilloscopeComponent::channelEnablementChanged (MultipleChannelSelectorComponent* source, int channel, bool enabled)
{
    // Only the trace selector counts here, with channels indexed as in waveform.channelSettings,
    // channel 0 being the sum; out-of-range indices are ignored.
    if (source != &traceSelector || channel < 0 || channel >= (int) waveform.channelSettings.size())
        return;
    waveform.channelSettings[(size_t) channel].shown = enabled;
    hud.updateLayout();
    waveform.rebuild();
    waveform.repaint();
}

void OscilloscopeComponent::selectedChannelChanged (ExclusiveChannelSelectorComponent*, int channel)
{
    // Stored with release ordering for whoever reads scopes.triggerChannel.
    scopes.triggerChannel.store (channel, std::memory_order_release);
}

void OscilloscopeComponent::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // The inverse of timeWindowChanged: offset = -(start + r), never below 0, so a start of -0.06
    // with r = 0.05 gives 0.01. The write returns through the listener to horizontalOffsetChanged,
    // which repositions the bar silently, so no loop forms.
    const auto range = plainValue (parameter (ids::scopeHorizontalRange));
    documentValue (document, ids::scopeHorizontalOffset) = std::max (-(newRangeStart + (double) range), 0.0);
}

void OscilloscopeComponent::mouseEnter (const juce::MouseEvent&)
{
    timeScrollBar.setVisible (true);
    timeScrollBar.setAutoHide (false);
}

void OscilloscopeComponent::mouseExit (const juce::MouseEvent&)
{
    timeScrollBar.setVisible (false);
}

// Double-clicks on the hud reset the horizontal range and offset to their defaults; the vertical
// range and the threshold stay.
void OscilloscopeComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    for (const auto* id : { &ids::scopeHorizontalRange, &ids::scopeHorizontalOffset })
    {
        auto& p = parameter (*id);
        setNormalised (p, p.getDefaultValue());
    }
}

void OscilloscopeComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! event.mods.isAltDown())
    {
        passWheelToParent (*this, event, wheel);
        return;
    }

    // With Alt held, deltaY, flipped for a reversed wheel, moves the vertical range's normalised
    // value by wheelStep per unit. deltaX adds deltaX × 0.01 × the plain range to the offset's
    // normalised value, so a range of 0.05 with deltaX 1 adds 0.0005. Both results are clamped to
    // 0 to 1.
    const auto step = wheel.isReversed ? -wheelStep : wheelStep;
    auto& amplitude = parameter (ids::scopeVerticalRange);
    setNormalised (amplitude, juce::jlimit (0.0f, 1.0f, amplitude.getValue() + step * wheel.deltaY));

    auto& offset = parameter (ids::scopeHorizontalOffset);
    const auto range = plainValue (parameter (ids::scopeHorizontalRange));
    setNormalised (offset, juce::jlimit (0.0f, 1.0f, offset.getValue() + wheel.deltaX * 0.01f * range));
}

void OscilloscopeComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    for (auto* child : std::initializer_list<juce::Component*> { &waveform, &autocorrelation, &hud, &grid, &thresholdCursor })
        child->setBounds (0, 0, w, h);

    // A container of unknown height counts as tall. When the panel is short, the margin and the
    // inner size are 0, so the scroll bar and every control get empty bounds and no amplitude
    // labels are covered.
    const auto tall = ResponsiveDesign::containerHeight (*this).value_or (minimumPanelHeight) >= minimumPanelHeight;
    const auto m = tall ? margin : 0;
    const auto iw = tall ? std::max (w - 2 * margin, 0) : 0;
    const auto ih = tall ? std::max (h - 2 * margin, 0) : 0;

    // Along the bottom margin: with h = 300 the bar spans y 280 to 290.
    timeScrollBar.setBounds (m, ih, iw, m);

    if (iw < 1 || ih == 0)
    {
        for (auto* control : std::initializer_list<juce::Component*> { &traceSelector, &amplitudeSlider, &triggerModeBox,
                                                                       &triggerFrequencySlider, &triggerChannelSelector })
            control->setBounds ({});
        grid.coveredAmplitudeLabels.set (grid.amplitude, {});
        return;
    }

    amplitudeSlider.setSize (20, 120);
    // a is the height from y = 25 down to the bottom margin. The slider keeps 20 × 120 when it
    // fits and is otherwise shrunk to fit with its proportions kept; when a < 1 only its size is
    // reset by the line above, and its position stays.
    const auto a = m + ih - 25;
    if (a >= 1)
    {
        auto size = juce::Point<int> (20, 120);
        if (20 > iw || a < 120)
            size = fitKeepingProportion (20, 120, iw, a);
        amplitudeSlider.setBounds (m, 25, size.x, size.y);
    }

    // The trigger mode box sits at the top right inside the margin, 125 × 25 or shrunk the same
    // way.
    auto box = juce::Point<int> (125, 25);
    if (125 > iw || 25 > ih)
        box = fitKeepingProportion (125, 25, iw, ih);
    triggerModeBox.setBounds (m + iw - box.x, m, box.x, box.y);

    const auto x = triggerModeBox.getX();
    // Left of the box with 5 pixels between, at most 15 pixels per channel. With w = 400 the box
    // starts at x 265, and three channels get x 10 and width 45.
    traceSelector.setBounds (std::min (x - 5, m), m, std::min (std::max (x - 5 - m, 0), 15 * traceSelector.getNumChannels()), 15);

    const auto below = triggerModeBox.getBounds();
    // A 15-pixel strip 5 pixels under the box, shared by the frequency slider and the channel
    // selector.
    const juce::Rectangle<int> underBox (below.getX(), below.getBottom() + 5, below.getWidth(), 15);
    triggerFrequencySlider.setBounds (underBox);
    triggerChannelSelector.setBounds (underBox);

    // The amplitude labels stand at the right edge, under the trigger controls.
    grid.coveredAmplitudeLabels.set (grid.amplitude, { { (float) below.getY(), (float) underBox.getBottom() } });
}

} // namespace tep::viz
