/*
 * Shows one loaded source as a zoomable waveform under a time axis, with the play region, each
 * active playhead's envelope, its voices and its markers drawn over it. The visible window lives
 * in two document values: span, the seconds shown, and offset, the seconds between the window's
 * right edge and the file's end. valueChanged runs updateView whenever either changes, and the
 * waveform, scroll bar, time axis and region layout follow from them. The region is kept in frames
 * by regionStart and regionEnd, read from the position and duration parameters by updateRegion and
 * written back by writeRegion. Alt-drags draw a new region as one undo step, Alt-wheel pans and a
 * double click shows the whole file.
 */
#include "units/play/SampleOverviewContent.h"

#include "engine/ChannelInfos.h"
#include "model/BoolParameter.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "model/Formatters.h"
#include "ui/Cursor.h"
#include "ui/Cursors.h"
#include "units/UnitParameters.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayProcessor.h"
#include "units/play/PlayerSource.h"
#include "units/play/Playhead.h"
#include "units/play/RegionMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tep::play
{

namespace
{
// The narrowest span the zoom dragger allows, in the same seconds as its range.
constexpr float minimumSpan = 0.001f;
// The share of the span that one unit of horizontal wheel moves the view; see mouseWheelMove.
constexpr float wheelStep = 0.4f;

// The positions of an active playhead's markers (at most two: one per voice).
struct Markers
{
    int64_t positions[2] {};
    int count = 0;
};
} // namespace

//==============================================================================
ScopeWaveformComponent::Settings SampleOverviewContent::waveformSettings (float fill, float dotSpacing)
{
    // Shown, 60 Hz, lines 0.7, the fill, squares 0.7, 1 px lines, newest at the right, lines
    // drawn, linear time, white.
    return { true, 60, 0.7f, fill, 0.7f, 1.0f, dotSpacing, true, true, 1.0f, juce::Colour (0xffffffff), {} };
}

GraduationComponent::Settings SampleOverviewContent::timeAxisSettings()
{
    GraduationComponent::Settings settings;
    settings.divisors = { 2, 5, 10 };
    settings.horizontal = true;
    settings.density = 50.0f;
    settings.tickLength = 0.1f;
    settings.tickLengthFactor = 0.5f;
    settings.tickThickness = 1.0f;
    settings.tickThicknessFactor = 0.5f;
    settings.startEdge = true;
    settings.endEdge = true;
    settings.labels = true;
    settings.maxLabelLevel = 1;
    settings.fontHeight = 10.0f;
    settings.labelPaddingX = 3.0f;
    settings.labelPaddingY = 14.0f;
    settings.toText = [] (float seconds) { return formatTime (seconds, 0.0001f); };
    // A placeholder range: updateView sets the visible seconds once the view has a span.
    settings.range = juce::NormalisableRange<float> (0.0f, 1.0f);
    return settings;
}

//==============================================================================
SampleOverviewContent::SampleOverviewContent (Processor& processorToUse, std::shared_ptr<Player::Source> sourceToShow,
                                              Cursors* cursors)
    : processor (processorToUse),
      source (std::move (sourceToShow)),
      sourceChannelInfos (source->getChannelInfos()),
      player (processorToUse.getPlayer()),
      positionParameter (findFloatParameter (processorToUse.getDocument(), ids::regionPosition)),
      durationParameter (findFloatParameter (processorToUse.getDocument(), ids::regionDuration)),
      span (processorToUse.getDocument().getValueById (ids::regionHrange.toString())),
      offset (processorToUse.getDocument().getValueById (ids::regionHoffset.toString())),
      timeAxis (timeAxisSettings()),
      zoomDragger (*this, span, offset, 0.0f, source->getNumFrames() > 0 ? (float) source->getNumFrames() / source->getSampleRate() : 0.0f,
                   minimumSpan, -1.0f),
      waveform (*source->getOverview(), sourceChannelInfos, waveformSettings (0.4f, 4.0f)),
      envelopes (*this, player, findFloatParameter (processorToUse.getDocument(), ids::spread)),
      playheads (*this, player, cursors),
      regionSelector (*this)
{
    // SampleOverview makes this view only for a source with an overview, which the waveform member
    // is built from; the dragger's range is the file's length in seconds, 0 for a source without
    // frames.
    jassert (source != nullptr && source->getOverview() != nullptr);

    // The dragger hears this component's mouse events; the overlays below take no clicks so
    // presses over them land here, while the region selector keeps its own.
    addMouseListener (&zoomDragger, false);
    timeAxis.setInterceptsMouseClicks (false, false);
    waveform.setInterceptsMouseClicks (false, false);
    envelopes.setInterceptsMouseClicks (false, false);
    playheads.setInterceptsMouseClicks (false, false);

    // A change of either region parameter re-reads the region through updateRegion.
    regionListener = std::make_unique<AsyncParameterListener> (
        processor.getDocument(), AsyncParameterListener::Callbacks {
                                     { ids::regionPosition.toString(), [this] (float) { updateRegion(); } },
                                     { ids::regionDuration.toString(), [this] (float) { updateRegion(); } } });

    // A file the patch names without a span shows whole; setting the span is no edit of the user's.
    const auto duration = getDuration();
    if ((double) span.getValue() == 0.0)
        processor.getDocument().setValueWithoutUndo (ids::regionHrange.toString(), (double) duration);

    waveform.timeRange = (float) (double) span.getValue();
    waveform.timeOffset = (float) (double) offset.getValue();
    updateRegion();

    // The bar runs from minus the duration to 0 so that offset 0 puts the window at the bar's
    // right end: with a span of 2 s the current range is -2 to 0.
    scrollBar.setRangeLimits (-(double) duration, -0.0, juce::dontSendNotification);
    scrollBar.setAutoHide (true);
    scrollBar.addListener (this);
    scrollBar.setVisible (false);

    // Both are cached as images; updateView rebuilds the waveform and repaints the axis when the
    // window moves.
    timeAxis.setBufferedToImage (true);
    waveform.setBufferedToImage (true);
    addAndMakeVisible (waveform);
    addAndMakeVisible (timeAxis);
    addAndMakeVisible (envelopes);
    addAndMakeVisible (playheads);
    addAndMakeVisible (regionSelector);
    // Hidden until the mouse enters the view.
    addChildComponent (scrollBar);

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setTooltip (TRANS ("Zoom & pan |[Alt-drag sets new region]|"));
    span.addListener (this);
    offset.addListener (this);
    updateView();
}

SampleOverviewContent::~SampleOverviewContent()
{
    // A drawing gesture cut short by deletion still closes its undo step.
    if (drawing)
        endDrawing();
    regionListener.reset();
    span.removeListener (this);
    offset.removeListener (this);
    scrollBar.removeListener (this);
    removeMouseListener (&zoomDragger);
}

float SampleOverviewContent::getSampleRate() const noexcept
{
    return processor.getSettings().sampleRate;
}

OverviewWindow SampleOverviewContent::getWindow() const noexcept
{
    OverviewWindow w;
    w.length = source->getNumFrames();
    w.sourceRate = source->getSampleRate();
    w.sampleRate = getSampleRate();
    w.span = (float) (double) span.getValue();
    w.offset = (float) (double) offset.getValue();
    w.width = (float) getWidth();
    return w;
}

void SampleOverviewContent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Envelopes lie below the region band; a frame lower than the band leaves them no height.
    const auto band = std::min (h, RegionSelector::bandHeight);
    timeAxis.setBounds (0, 0, w, h);
    waveform.setBounds (0, 0, w, h);
    envelopes.setBounds (0, band, w, h - band);
    regionSelector.setBounds (0, 0, w, h);
    playheads.setBounds (0, 0, w, h);
    // A 10-pixel scroll bar along the bottom edge, or the whole height in a lower frame.
    scrollBar.setBounds (0, h - std::min (h, 10), w, std::min (h, 10));
    layOutRegion();
}

//==============================================================================
void SampleOverviewContent::valueChanged (juce::Value&)
{
    updateView();
}

void SampleOverviewContent::updateView()
{
    const auto s = (float) (double) span.getValue();
    const auto o = (float) (double) offset.getValue();
    // Both zero means no window has been set yet; the view keeps what it shows.
    if (s == 0.0f && o == 0.0f)
        return;

    waveform.timeRange = s;
    waveform.timeOffset = o;
    waveform.rebuild();
    waveform.repaint();

    // The range's length works out to the span: for offset 2 and span 3 it starts at -5 and is 3
    // long, as max (-5, -2) + 5 is 3.
    scrollBar.setCurrentRange (-(double) (o + s), (double) (std::max (-(o + s), -o) + (o + s)), juce::dontSendNotification);

    // While dragging is set, the region in frames is left as it is and only laid out again.
    if (! dragging)
        updateRegion();
    layOutRegion();

    const auto duration = getDuration();
    // The axis counts from the file's start: with a duration of 10, offset 2 and span 3 it shows 5
    // to 8 seconds; a span of zero or less keeps the old range.
    const auto low = duration - (o + s), high = duration - o;
    if (high > low)
        timeAxis.setRange (juce::NormalisableRange<float> (low, high, 0.0f, 1.0f));
    timeAxis.repaint();
}

void SampleOverviewContent::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // Undoes updateView's mapping: a bar start of -5 with span 3 gives offset 2; a start that
    // would give a negative offset gives 0.
    offset.setValue (std::max (-((double) span.getValue() + newRangeStart), 0.0));
}

void SampleOverviewContent::layOutRegion()
{
    regionSelector.resized();
    regionSelector.repaint();
}

//==============================================================================
void SampleOverviewContent::updateRegion()
{
    if (dragging)
        return;

    // placeRegion turns the parameters into start and end as fractions of the length, scaled to
    // frames here.
    const auto region = placeRegion (plainValue (positionParameter), plainValue (durationParameter));
    const auto length = (double) getLength();
    regionStart = (float) (region.start * length);
    regionEnd = (float) (region.end * length);
    layOutRegion();
}

void SampleOverviewContent::setRegionStart (float frames) noexcept
{
    regionStart = frames;
    // Keeps start not after end: a start moved past the end pulls the end along.
    regionEnd = std::max (frames, regionEnd);
}

void SampleOverviewContent::setRegionEnd (float frames) noexcept
{
    // An end moved before the start pulls the start along.
    regionStart = std::min (regionStart, frames);
    regionEnd = frames;
}

void SampleOverviewContent::writeRegion()
{
    const auto length = (float) getLength();
    // An empty source has no region to write, and dividing by its length would give no number.
    if (length == 0.0f)
        return;

    // The parameters hold centre and width as fractions of the length: frames 200 to 400 of 1000
    // write position 0.3 and duration 0.2.
    writePlainValue (positionParameter, (regionStart + (regionEnd - regionStart) * 0.5f) / length);
    writePlainValue (durationParameter, (regionEnd - regionStart) / length);
}

void SampleOverviewContent::setRegion (int64_t a, int64_t b)
{
    // Start is set and written before end, each step keeping them in order: going from 100–200 to
    // 300–500 the region passes 300–300 first.
    setRegionStart ((float) a * framesPerPosition);
    writeRegion();
    setRegionEnd ((float) b * framesPerPosition);
    writeRegion();
    layOutRegion();
}

//==============================================================================
void SampleOverviewContent::mouseDown (const juce::MouseEvent& event)
{
    // The press fixes the region's still edge (downPosition) and the point the moving edge is
    // measured from.
    gestureX = lastX = event.position.x;
    downPosition = anchorPosition = drawnPosition = xToPosition (gestureX);
    gestureShift = event.mods.isShiftDown();
}

void SampleOverviewContent::mouseDrag (const juce::MouseEvent& event)
{
    // Without Alt, or in a frame with no width, the drag draws nothing here.
    if (! event.mods.isAltDown() || getWidth() <= 0)
        return;

    // The whole drawing is one undo step, as every other edit of the region.
    if (! drawing)
    {
        RegionSelector::beginEdit (*this, TRANS ("change play region"));
        drawing = true;
    }

    const auto shift = event.mods.isShiftDown();
    // k comes from the region selector at the Shift state's precision; positionsPerFrame turns its
    // frames into positions.
    const auto k = RegionSelector::framesPerPixel (*this, shift);
    const auto x = event.position.x;

    // A change of precision keeps the edge where the last event left it and scales the motion
    // from there on.
    if (shift != gestureShift)
    {
        anchorPosition = drawnPosition;
        gestureX = lastX;
        gestureShift = shift;
    }
    lastX = x;

    // For example, 100 pixels right of the gesture's start, with k 50 and one position per frame,
    // put the drawn edge 5000 positions past the anchor.
    drawnPosition = anchorPosition + (int64_t) ((double) k * positionsPerFrame * (double) (x - gestureX));
    // Whichever side of the press the drawn edge lies, setRegion gets the smaller position first.
    if (downPosition >= drawnPosition)
        setRegion (drawnPosition, downPosition);
    else
        setRegion (downPosition, drawnPosition);
}

void SampleOverviewContent::mouseUp (const juce::MouseEvent&)
{
    if (drawing)
        endDrawing();
}

void SampleOverviewContent::endDrawing()
{
    drawing = false;
    RegionSelector::endEdit (*this);
}

void SampleOverviewContent::mouseDoubleClick (const juce::MouseEvent&)
{
    // The whole file: its length in seconds as span, no offset.
    span.setValue ((double) source->getNumFrames() / (double) source->getSampleRate());
    offset.setValue (0.0);
}

void SampleOverviewContent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! event.mods.isAltDown())
    {
        // Without Alt the wheel gets the default handling, which hands it to the parent.
        juce::Component::mouseWheelMove (event, wheel);
        return;
    }

    const auto s = (float) (double) span.getValue();
    const auto moved = (float) (double) offset.getValue() + s * wheel.deltaX * wheelStep;
    // Pans by 0.4 of the span per wheel unit: span 2 s and deltaX 0.5 move 0.4 s; the offset is
    // kept between 0 and the duration less the span.
    offset.setValue ((double) (moved >= 0.0f ? std::min (getDuration() - s, moved) : 0.0f));
}

void SampleOverviewContent::updatePointer (juce::ModifierKeys modifiers)
{
    // Plain: hand, for zoom and pan; Alt: crosshair, for drawing a region; Alt with Shift: no
    // pointer, for drawing at the Shift precision.
    if (! modifiers.isAltDown())
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else if (! modifiers.isShiftDown())
        setMouseCursor (juce::MouseCursor::CrosshairCursor);
    else
        setMouseCursor (juce::MouseCursor::NoCursor);
}

void SampleOverviewContent::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    updatePointer (modifiers);
}

void SampleOverviewContent::mouseEnter (const juce::MouseEvent& event)
{
    updatePointer (event.mods);
    // Auto-hide is off while the pointer is over the view, so the bar stays even when the span
    // covers the whole file.
    scrollBar.setAutoHide (false);
    scrollBar.setVisible (true);
}

void SampleOverviewContent::mouseExit (const juce::MouseEvent&)
{
    // Moving onto a child (the scroll bar, a handle) is no exit from the view.
    if (! isMouseOver (true))
        scrollBar.setVisible (false);
}

//==============================================================================
SampleOverviewContent::EnvelopesOverlay::EnvelopesOverlay (SampleOverviewContent& viewToUse, Player& playerToUse,
                                                           FloatParameter& spreadToUse)
    : Notifier::GraphicalListener (this, 60, {}),
      view (viewToUse),
      player (playerToUse),
      spread (spreadToUse),
      listener (playerToUse.getDocument(), [this] {
          // Repaints when the region moves or any playhead's active value changes.
          AsyncParameterListener::Callbacks callbacks { { ids::regionPosition.toString(), [this] (float) { repaint(); } } };
          for (const auto& id : ids::active)
              callbacks[id.toString()] = [this] (float) { repaint(); };
          return callbacks;
      }())
{
    setInterceptsMouseClicks (false, false);
    // Spread is subscribed only when it is also a Notifier; otherwise its value is read at each
    // paint.
    if (auto* modulated = dynamic_cast<Notifier*> (&spread))
        subscribe (*modulated, true);
    for (int i = 0; i < Player::numPlayheads; ++i)
        subscribe (player.getPlayhead (i).getDisplayNotifier(), true);
}

void SampleOverviewContent::EnvelopesOverlay::paint (juce::Graphics& g)
{
    int drawn[Player::numPlayheads];
    int n = 0;
    for (int i = 0; i < Player::numPlayheads; ++i)
    {
        auto& active = player.getPlayhead (i).getActiveParameter();
        // Only playheads whose active value is above zero get an envelope; drawn holds their
        // indices in order.
        if (active.convertFrom0to1 (active.getValue()) > 0.0f)
            drawn[n++] = i;
    }
    if (n == 0)
        return;

    // The fill's alpha depends on how many envelopes overlap.
    const auto alpha = envelopeFillAlpha (n);
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto clip = g.getClipBounds().toFloat();
    const auto spreadValue = plainValue (spread);
    // Maps gain to y: gain 0 to the bottom edge h and gain 1 to y 1; with h 50, gain 0.5 lands at
    // 25.5.
    const auto toPixels = juce::AffineTransform (1.0f, 0.0f, 0.0f, 0.0f, 1.0f - h, h);

    for (int j = 0; j < n; ++j)
    {
        const auto snapshot = player.getPlayhead (drawn[j]).getDisplaySnapshot();
        const auto x0 = view.positionToX (snapshot.envelopeStart);
        const auto x1 = view.positionToX (snapshot.envelopeEnd);
        // Envelopes outside the area being repainted are skipped.
        if (x1 < clip.getX() || x0 > clip.getRight())
            continue;

        const auto envelope = EnvelopePixels::make (x0, x1, snapshot.length, snapshot.fadeIn, snapshot.fadeOut, snapshot.exponent);
        const auto xs = std::max (x0, 0.0f), xe = std::min (x1, w);
        // An envelope wholly left of 0 or right of the width has nothing on screen.
        if (xe < xs)
            continue;

        // One point per whole pixel, plus the fades' corners exactly.
        std::vector<float> xsToDraw;
        for (auto x = std::ceil (xs); x < xe; x += 1.0f)
            xsToDraw.push_back (x);
        // The clipped ends are added so the shape meets the visible edges exactly, not at the
        // nearest whole pixel.
        xsToDraw.push_back (xs);
        xsToDraw.push_back (xe);
        for (const auto corner : { x0 + envelope.fadeIn, x1 - envelope.fadeOut })
            if (corner > xs && corner < xe)
                xsToDraw.push_back (corner);
        std::sort (xsToDraw.begin(), xsToDraw.end());

        juce::Path area, curve;
        // The filled area is closed along the zero line from xs to xe.
        area.startNewSubPath (xs, 0.0f);
        for (const auto x : xsToDraw)
            area.lineTo (x, envelope.gainAt (x - x0));
        area.lineTo (xe, 0.0f);
        area.closeSubPath();

        const auto startsInside = x0 >= 0.0f;
        // An envelope that starts on screen gets its rising edge from the zero line; one cut at
        // the left edge starts at its gain there.
        curve.startNewSubPath (xs, startsInside ? 0.0f : envelope.gainAt (xs - x0));
        for (const auto x : xsToDraw)
            curve.lineTo (x, envelope.gainAt (x - x0));

        // j counts drawn envelopes, so colours are blended over the active playheads only, by the
        // spread.
        const auto colour = view.getSource()->getChannelInfos().blendedColour (j, n, spreadValue);
        // The fill fades from the envelope alpha at the top to clear at the bottom.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (alpha), 0.0f, 0.0f, colour.withAlpha ((juce::uint8) 0), 0.0f, h, false));
        g.fillPath (area, toPixels);
        g.setColour (colour.withAlpha ((juce::uint8) 0xbf));
        g.strokePath (curve, juce::PathStrokeType (1.0f), toPixels);
    }
}

//==============================================================================
SampleOverviewContent::Playheads::Playheads (SampleOverviewContent& viewToUse, Player& playerToUse, Cursors* cursorsToUse)
    : Notifier::GraphicalListener (this, 60, {}),
      view (viewToUse),
      player (playerToUse),
      cursors (cursorsToUse)
{
    setInterceptsMouseClicks (false, false);
    for (int i = 0; i < Player::numPlayheads; ++i)
        subscribe (player.getPlayhead (i).getDisplayNotifier(), true);
    // The cursors supply the markers' colours and the selection ring.
    if (cursors != nullptr)
        cursors->addChangeListener (this);
}

SampleOverviewContent::Playheads::~Playheads()
{
    if (cursors != nullptr)
        cursors->removeChangeListener (this);
}

void SampleOverviewContent::Playheads::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    const auto labelColour = findColour (juce::Label::textColourId);

    for (int i = 0; i < Player::numPlayheads; ++i)
    {
        auto& playhead = player.getPlayhead (i);
        auto& active = playhead.getActiveParameter();
        if (! (active.convertFrom0to1 (active.getValue()) > 0.0f))
            continue;

        Markers markers;
        g.setColour (labelColour);
        for (int v = 0; v < 2; ++v)
        {
            const auto& voice = playhead.getVoice (v);
            if (! voice.isPlaying())
                continue;
            const auto x = view.positionToX (voice.getShownPosition());
            // A voice's line grows with the square root of its level and is centred: level 0.64
            // gives a bar 40% of the height.
            const auto a = std::sqrt (std::max (voice.getLevel(), 0.0f)) * 0.5f;
            g.fillRect (juce::Rectangle<float> (x - 0.5f, (h - a * h) / 2.0f, 1.0f, a * h));
        }

        // One kind of marker per playhead, in this order: a pending reset's idle position, else
        // the stopped position, else one per playing voice, two at most.
        if (playhead.isResetPending())
            markers.positions[markers.count++] = playhead.getIdlePosition();
        else if (const auto snapshot = playhead.getDisplaySnapshot(); snapshot.hasStoppedPosition)
            markers.positions[markers.count++] = snapshot.stoppedPosition;
        else
            for (int v = 0; v < 2; ++v)
                if (playhead.getVoice (v).isPlaying())
                    markers.positions[markers.count++] = playhead.getVoice (v).getShownPosition();

        // Cursor i colours playhead i; without one the label colour is used.
        auto* cursor = cursors != nullptr && i < cursors->size() ? (*cursors)[i] : nullptr;
        const auto colour = cursor != nullptr ? cursor->getSettings().colour : labelColour;
        const auto selected = cursor != nullptr && cursors->getLassoSelection().isSelected (cursor);
        for (int m = 0; m < markers.count; ++m)
        {
            // Markers sit 9.5 pixels above the bottom; a selected cursor adds a white 10-pixel
            // ring around the 4-pixel dot.
            const juce::Point<float> centre (view.positionToX (markers.positions[m]), h - 9.5f);
            g.setColour (colour);
            g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (centre));
            if (selected)
            {
                g.setColour (juce::Colours::white);
                g.drawEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (centre), 0.25f);
            }
        }
    }
}

} // namespace tep::play
