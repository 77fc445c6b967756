/*
 * Draws the play region over the file view and turns drags on its two trim handles and its beam
 * into new values of the region's position and duration. The selector reads the region from the
 * view, in frames, and maps it to pixels through positionsPerFrame and positionToX. The trim
 * handles edit the view's display copy of the region and write it back with writeRegion. The beam
 * reads and writes the two parameters' plain values directly. Each drag opens an edit with
 * beginEdit at mouse-down and closes it with endEdit at mouse-up, or in the destructor if it is
 * still open, and re-anchors when Shift changes so that switching precision never makes the region
 * jump.
 */
#include "units/play/RegionSelector.h"

#include "model/Document.h"
#include "model/FloatParameter.h"
#include "model/Formatters.h"
#include "units/UnitParameters.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayProcessor.h"
#include "units/play/SampleOverviewContent.h"

#include <algorithm>
#include <cmath>

namespace tep::play
{

namespace
{
// The Shift factor applied to frames per pixel: a twentieth of the normal drag speed.
constexpr float precision = 0.05f;
constexpr int handleWidth = 4;

// Handles and the beam move as the region changes, so a position local to them would shift under a
// still pointer; top-level coordinates stay put for the whole drag.
juce::Point<float> topLevelPosition (const juce::Component& component, const juce::MouseEvent& event)
{
    return event.getEventRelativeTo (component.getTopLevelComponent()).position;
}
} // namespace

//==============================================================================
RegionSelector::RegionSelector (SampleOverviewContent& viewToUse)
    : view (viewToUse),
      beginHandle (viewToUse.getProcessor(), viewToUse, 0),
      endHandle (viewToUse.getProcessor(), viewToUse, 1),
      beam (viewToUse.getProcessor(), viewToUse)
{
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (beginHandle);
    addAndMakeVisible (endHandle);
    addAndMakeVisible (beam);
}

float RegionSelector::framesPerPixel (const SampleOverviewContent& view, bool shift) noexcept
{
    const auto w = view.getWindow();
    // For example, with a span of 2, a rate of 48000 and a width of 960 this gives 100 frames per
    // pixel, or 5 with Shift. A view of zero width gives 0, so a drag leaves the region where it
    // is rather than dividing by zero.
    const auto k = w.width > 0.0f ? w.span * w.sampleRate / w.width : 0.0f;
    return shift ? k * precision : k;
}

void RegionSelector::beginEdit (SampleOverviewContent& view, const juce::String& undoName)
{
    auto& document = view.getProcessor().getDocument();
    // Values still on their way to the tree belong to the step before this one.
    document.flushParameterValues();
    // Without an undo manager no transaction opens, but the change gestures still begin.
    if (document.undoManager != nullptr)
        document.undoManager->beginNewTransaction (undoName);
    view.getPositionParameter().beginChangeGesture();
    view.getDurationParameter().beginChangeGesture();
}

void RegionSelector::endEdit (SampleOverviewContent& view)
{
    view.getPositionParameter().endChangeGesture();
    view.getDurationParameter().endChangeGesture();
    // The drag's last values reach the tree while this edit's transaction is still the open one.
    view.getProcessor().getDocument().flushParameterValues();
}

void RegionSelector::resized()
{
    // The edges in frames become the view's fixed-point positions, which positionToX turns into
    // pixels.
    const auto x0 = view.positionToX ((int64_t) ((double) view.getRegionStart() * positionsPerFrame));
    const auto x1 = view.positionToX ((int64_t) ((double) view.getRegionEnd() * positionsPerFrame));
    const auto h = getHeight();
    // The band is bandHeight pixels high, or the selector's whole height when that is smaller.
    beam.setBounds ((int) x0, 0, (int) (x1 - x0), std::min (h, bandHeight));
    // The begin handle starts at the floor of x0 and extends right. The end handle ends at ceil(x1
    // + 0.5) and extends left, so both handles lie inside the region. For example, x1 = 100.2 puts
    // the end handle at 97..101.
    beginHandle.setBounds ((int) std::floor (x0), 0, handleWidth, h - bandHeight);
    endHandle.setBounds ((int) std::ceil (x1 + 0.5f) - handleWidth, 0, handleWidth, h - bandHeight);
}

void RegionSelector::paint (juce::Graphics& g)
{
    const auto x0 = view.positionToX ((int64_t) ((double) view.getRegionStart() * positionsPerFrame));
    const auto x1 = view.positionToX ((int64_t) ((double) view.getRegionEnd() * positionsPerFrame));
    const auto h = (float) getHeight();
    const auto track = findColour (juce::Slider::trackColourId);

    g.setColour (track.withAlpha ((juce::uint8) 0x66));
    // The max keeps the band from taking a negative width when the edges cross.
    g.fillRect (juce::Rectangle<float> (x0, 0.0f, std::max (x1 - x0, 0.0f), (float) bandHeight));

    g.setColour (track);
    juce::Path line;
    // A single line two pixels wide at x = 0 is drawn at each edge by translation.
    line.addLineSegment ({ 0.0f, 0.0f, 0.0f, h }, 2.0f);
    for (const auto x : { x0, x1 })
        g.fillPath (line, juce::AffineTransform::translation (x, 0.0f));

    const auto sr = view.getSampleRate();
    const auto font = g.getCurrentFont().withHeight (11.0f);
    // Frames divided by the sample rate give the seconds that are shown.
    const auto startText = formatDuration (view.getRegionStart() / sr, true);
    const auto endText = formatDuration (view.getRegionEnd() / sr, true);
    // The region's only numbers: the boxes take the texts' width rather than cut them.
    const auto textWidth = std::ceil (std::max (font.getStringWidthFloat (startText), font.getStringWidthFloat (endText)));
    const auto labels = placeRegionLabels (x0, x1, (float) getWidth(), textWidth);
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (font);
    g.drawText (startText, labels.startBox, labels.startJustification, true);
    g.drawText (endText, labels.endBox, labels.endJustification, true);
}

//==============================================================================
RegionSelector::TrimHandle::TrimHandle (Processor& processorToUse, SampleOverviewContent& viewToUse, int whichEdge)
    : processor (processorToUse),
      view (viewToUse),
      which (whichEdge)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setTooltip ((which == 0 ? TRANS ("Begin") : TRANS ("End")) + TRANS (" of region  |[Shift precision]|"));
}

RegionSelector::TrimHandle::~TrimHandle()
{
    // A view rebuilt in the middle of a drag leaves no gesture open.
    if (editing)
    {
        // Releases the view's drag flag exactly as mouseUp would.
        view.dragging = false;
        endEdit (view);
    }
}

float RegionSelector::TrimHandle::edge() const noexcept
{
    return which == 0 ? view.getRegionStart() : view.getRegionEnd();
}

void RegionSelector::TrimHandle::setEdge (float frames) noexcept
{
    if (which == 0)
        view.setRegionStart (frames);
    else
        view.setRegionEnd (frames);
}

void RegionSelector::TrimHandle::mouseDown (const juce::MouseEvent& event)
{
    view.dragging = true;
    // The drag is measured from this anchor, not from the previous event, so rounding does not add
    // up over many moves.
    anchorPosition = (int64_t) ((double) edge() * positionsPerFrame);
    anchorX = lastX = topLevelPosition (*this, event).x;
    anchorShift = event.mods.isShiftDown();
    beginEdit (view, TRANS ("change play region"));
    editing = true;
}

void RegionSelector::TrimHandle::mouseDrag (const juce::MouseEvent& event)
{
    const auto length = view.getLength();
    if (length <= 0)
        return;

    // The pointer can keep moving past the screen's edge while the edge follows it.
    event.source.enableUnboundedMouseMovement (true);
    const auto shift = event.mods.isShiftDown();
    const auto k = framesPerPixel (view, shift);
    const auto x = topLevelPosition (*this, event).x;

    // A change of precision keeps the edge where the last event left it.
    if (shift != anchorShift)
    {
        anchorPosition = (int64_t) ((double) edge() * positionsPerFrame);
        anchorX = lastX;
        anchorShift = shift;
    }
    lastX = x;

    // Pixels moved times frames per pixel give the shift in positions. For example, at 100 frames
    // per pixel a pointer 3 px right of the anchor moves the edge 300 frames, or 15 frames with
    // Shift.
    const auto moved = anchorPosition + (int64_t) ((double) k * positionsPerFrame * (double) (x - anchorX));
    // The last frame, length - 1, in positions. Clamping keeps the edge between frame 0 and that
    // frame.
    const auto limit = (int64_t) (length - 1) * (int64_t) positionsPerFrame;
    setEdge ((float) std::clamp (moved, int64_t { 0 }, limit) * framesPerPosition);
    // After the view's copy is written out, the selector is laid out and repainted at once for the
    // new edge.
    view.writeRegion();
    view.getRegionSelector().resized();
    view.getRegionSelector().repaint();
}

void RegionSelector::TrimHandle::mouseUp (const juce::MouseEvent&)
{
    view.dragging = false;
    // Only an edit that mouseDown opened is closed, so a stray mouse-up ends no gesture.
    if (std::exchange (editing, false))
        endEdit (view);
    view.updateRegion();
}

void RegionSelector::TrimHandle::mouseDoubleClick (const juce::MouseEvent&)
{
    if (which == 0)
        view.setRegionStart (0.0f);
    else
        view.setRegionEnd ((float) view.getLength());
    view.writeRegion();
    // A double-click opens no gesture or transaction of its own; the flush pushes the new value to
    // the tree at once.
    view.getProcessor().getDocument().flushParameterValues();
    view.updateRegion();
}

//==============================================================================
RegionSelector::Beam::Beam (Processor& processorToUse, SampleOverviewContent& viewToUse)
    : processor (processorToUse),
      view (viewToUse),
      positionParameter (findModulatableParameter (processorToUse.getDocument(), ids::regionPosition)),
      durationParameter (findModulatableParameter (processorToUse.getDocument(), ids::regionDuration))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (TRANS ("Move or resize region  |[Shift precision]|"));
    // The cast picks the ModulatedParameter::Listener base; the destructor removes the listener
    // again.
    positionParameter.addListener (static_cast<ModulatedParameter::Listener*> (this));
    durationParameter.addListener (static_cast<ModulatedParameter::Listener*> (this));
}

RegionSelector::Beam::~Beam()
{
    if (editing)
        endEdit (view);
    positionParameter.removeListener (static_cast<ModulatedParameter::Listener*> (this));
    durationParameter.removeListener (static_cast<ModulatedParameter::Listener*> (this));
}

void RegionSelector::Beam::modulationsChanged()
{
    // The whole selector paints the region, so the whole selector repaints.
    if (auto* selector = getParentComponent())
        selector->repaint();
}

void RegionSelector::Beam::anchor (juce::Point<float> pointer, bool shift)
{
    startPosition = plainValue (positionParameter);
    startDuration = plainValue (durationParameter);
    anchorPoint = lastPointer = pointer;
    anchorShift = shift;
}

void RegionSelector::Beam::mouseDown (const juce::MouseEvent& event)
{
    beginEdit (view, TRANS ("drag play region"));
    editing = true;
    anchor (topLevelPosition (*this, event), event.mods.isShiftDown());
}

void RegionSelector::Beam::mouseDrag (const juce::MouseEvent& event)
{
    const auto length = (float) view.getLength();
    if (length == 0.0f)
        return;

    event.source.enableUnboundedMouseMovement (true);
    const auto shift = event.mods.isShiftDown();
    const auto k = framesPerPixel (view, shift);
    const auto p = topLevelPosition (*this, event);
    if (shift != anchorShift)
        anchor (lastPointer, shift);
    lastPointer = p;

    // The pointer's movement in pixels becomes a fraction of the file. For example, at 100 frames
    // per pixel and a length of 48000, a move 96 px right adds 0.2.
    auto position = startPosition + (p.x - anchorPoint.x) * k / length;

    // Stuck at the file's edge, the beam moves back as soon as the pointer turns.
    const auto half = plainValue (durationParameter) / 2.0f;
    if (position < half || position > 1.0f - half)
    {
        // For example, with a duration of 0.4 the half is 0.2, so a computed position of 0.1
        // becomes 0.2. Resetting the start and the anchor to the pointer means the first step back
        // moves the beam at once.
        position = position < half ? half : 1.0f - half;
        startPosition = position;
        anchorPoint.x = p.x;
    }

    // Screen y grows downward, so moving up lengthens the region. For example, 48 px up at 100
    // frames per pixel over 48000 frames adds 0.1. The result is held to 0..1.
    const auto duration = std::clamp (startDuration - (p.y - anchorPoint.y) * k / length, 0.0f, 1.0f);

    // A region longer than fits around the centre pushes the centre away from the nearer end.
    if (std::min (2.0f - 2.0f * position, 2.0f * position) < duration)
    {
        const auto newHalf = duration / 2.0f;
        if (position - newHalf < 0.0f)
            position = newHalf;
        else if (position + newHalf > 1.0f)
            position = 1.0f - newHalf;
        startPosition = position;
        anchorPoint.x = p.x;
    }

    writePlainValue (positionParameter, position);
    writePlainValue (durationParameter, duration);
}

void RegionSelector::Beam::mouseUp (const juce::MouseEvent&)
{
    // Closes the edit only if this beam opened one, as the trim handle does.
    if (std::exchange (editing, false))
        endEdit (view);
}

void RegionSelector::Beam::mouseDoubleClick (const juce::MouseEvent&)
{
    view.setRegionStart (0.0f);
    view.writeRegion();
    view.setRegionEnd ((float) view.getLength());
    view.writeRegion();
    view.getProcessor().getDocument().flushParameterValues();
}

} // namespace tep::play
