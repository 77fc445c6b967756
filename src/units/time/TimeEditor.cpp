/*
 * Draws and edits the time unit. CursorArea shows the taps as cursors over graduated scales,
 * band-pass lobes and echo trains, and Editor stacks the waveform strip, the cursor area and the
 * global sliders. CursorArea keeps two cursor layers, one with gain up and one with cutoff up. The
 * stored y_axis value picks which layer is visible and which one hosts the overlay controls. An
 * AsyncParameterListener reruns range and colour updates when spread, delay scale, transposition,
 * global gain or transport speed change. Those updates push new ranges into the scales and into
 * each of the 32 feedback visualizers.
 */
#include "units/time/TimeEditor.h"

#include "engine/ChannelInfos.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "model/Formatters.h"
#include "ui/CursorColours.h"
#include "ui/UnitCursors.h"
#include "ui/UnitEditorAxis.h"
#include "ui/UnitEditorLayout.h"
#include "units/ScaleLabels.h"
#include "units/UnitParameters.h"
#include "units/time/TimeDescription.h"
#include "units/time/TimeProcessor.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tep::time
{

namespace
{
// Below this container height the overlay controls go.
constexpr int overlayHeightNeeded = 226;

// Both layers put delay across. The gain layer passes gain as the second identifier array and
// cutoff as the third, and the cutoff layer swaps them. What those positions mean is decided by
// makeUnitCursors.
juce::OwnedArray<Cursor> makeLayer (Document& document, bool gainLayer)
{
    return gainLayer ? makeUnitCursors (document, "Tap", ids::delay, ids::gain, ids::cutoff, ids::active)
                     : makeUnitCursors (document, "Tap", ids::delay, ids::cutoff, ids::gain, ids::active);
}

// A circular arrow crossed out by a bar: the tape is wiped.
const juce::Drawable& clearIcon()
{
    // Parsed and built on the first call only. The static keeps the Drawable alive for the rest of
    // the program, so the button can keep a pointer to it.
    static const auto icon = [] {
        const auto xml = juce::parseXML (R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
  <path d="M19 12 A7 7 0 1 1 16.95 7.05" fill="none" stroke="#000000" stroke-width="2" stroke-linecap="round"/>
  <path d="M17.5 3 L17.5 7.6 L12.9 7.6" fill="none" stroke="#000000" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>
  <path d="M4 20 L20 4" fill="none" stroke="#000000" stroke-width="2.4" stroke-linecap="round"/>
</svg>)");
        return juce::Drawable::createFromSVG (*xml);
    }();
    return *icon;
}

// Takes the settings by value so that it can wrap unitEditorAxis' result inline and return the
// changed copy.
GraduationComponent::Settings labelledOnTick (GraduationComponent::Settings s)
{
    s.labelAtTickOrigin = true;
    return s;
}

} // namespace

//==============================================================================
CursorArea::Graduations::Graduations()
    : timeScale ([] {
          // The time scale draws ticks without labels. It starts hidden, and updateTimeRange shows
          // it only when a finite span exists.
          auto s = unitEditorAxis ({ 2, 5, 10 }, 0, true, false, 30.0f, 0.125f, 1, {});
          s.labels = false;
          s.labelPaddingX = 2.0f;
          return s;
      }()),
      // The cutoff and level scales share the left edge: only the bright one writes labels.
      cutoffScale (labelledOnTick (
          unitEditorAxis ({ 2, 12 }, 69, false, true, 40.0f, 0.125f, 1,
                          labelsWhileBright (cutoffScale, coveredCutoffLabels.labelsOutside (cutoffScale, pitchAxisFrequencyText))))),
      levelScale (labelledOnTick (unitEditorAxis (
          { 2, 6, 12 }, 0, false, true, 80.0f, 0.125f, 2,
          labelsWhileBright (levelScale, coveredLevelLabels.labelsOutside (levelScale, [] (float v) {
                                             return formatDecibels (true, v);
                                         })))))
{
    // Only the cutoff scale starts visible. The level scale's visibility follows the global-gain
    // callback, and the time scale's follows updateTimeRange.
    addChildComponent (timeScale);
    addAndMakeVisible (cutoffScale);
    addChildComponent (levelScale);
    // Clicks pass through to the cursors beneath. Buffering keeps the three scales as a cached
    // image between changes.
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void CursorArea::Graduations::resized()
{
    // All three scales cover the whole component. They overlap and are told apart by visibility
    // and alpha.
    for (auto* scale : { &timeScale, &cutoffScale, &levelScale })
        scale->setBounds (getLocalBounds());
}

//==============================================================================
CursorArea::CursorArea (Processor& processorToEdit, const ChannelInfos& channelInfosToUse)
    : processor (processorToEdit),
      channelInfos (channelInfosToUse),
      filterVisualizer (processor),
      yAxis (processor.document->getValueById (ids::yAxis.toString())),
      cutoffCursors (*processor.document, makeLayer (*processor.document, false), true, &channelInfos, unitSurfaceSettings),
      gainCursors (*processor.document, makeLayer (*processor.document, true), true, &channelInfos, unitSurfaceSettings),
      delayScaleSlider (Slider::horizontalSettings, *processor.document, ids::delayScale),
      transpositionSlider (Slider::verticalSettings, *processor.document, ids::transposition),
      clearButton ("Clear audio buffer", &clearIcon())
{
    // One visualizer per tap, with index i matching the ids index. They are made before the
    // listener, so every callback that loops over them finds all 32.
    for (int i = 0; i < numTaps; ++i)
        feedbackVisualizers.push_back (std::make_unique<FeedbackVisualizer> (processor, i));

    auto& document = *processor.document;
    listener = std::make_unique<AsyncParameterListener> (
        document,
        AsyncParameterListener::Callbacks {
            { ids::spread.toString(), [this] (float spread) { updateTapColours (spread); } },
            { ids::delayScale.toString(), [this] (float) { updateTimeRange(); } },
            { ids::transposition.toString(),
              [this] (float t) {
                  // Tap 0's cutoff range stands for every tap, shifted by the transposition. With
                  // the range 24 to 138 and t = 12, the scale and the echo trains get 36 to 150.
                  auto range = findFloatParameter (*processor.document, ids::cutoff[0]).getNormalisableRange();
                  range.start += t;
                  range.end += t;
                  graduations.cutoffScale.setRange (range);
                  for (auto& v : feedbackVisualizers)
                      v->cutoffRange = range;
              } },
            { ids::globalGain.toString(),
              [this] (float g) {
                  // Tap 0's gain range is shifted by the global gain. With the range -120 to 12
                  // and g = -6, it becomes -126 to 6.
                  auto range = findFloatParameter (*processor.document, ids::gain[0]).getNormalisableRange();
                  range.start += g;
                  range.end += g;
                  // Scales lower than this would label only silence.
                  const auto audible = range.end > -80.0f;
                  // With g = -100 the end is -88, so the level scale hides and keeps its old
                  // range. The visualizers still receive -220 to -88.
                  graduations.levelScale.setVisible (audible);
                  if (audible)
                      graduations.levelScale.setRange (range);
                  for (auto& v : feedbackVisualizers)
                      v->gainRange = range;
              } },
            { ids::transportSpeed.toString(), [this] (float) { updateTimeRange(); } },
        });

    // Order of adding sets the stacking: scales at the back, then the band-pass lobes, then the
    // echo trains, with the cursor layers in front.
    addAndMakeVisible (graduations);
    addAndMakeVisible (filterVisualizer);
    for (auto& v : feedbackVisualizers)
        addChildComponent (*v);
    addChildComponent (cutoffCursors);
    addChildComponent (gainCursors);

    yAxisChooser.setTooltip ("Parameter displayed on the Y axis");
    yAxisChooser.addItem ("Gain", 1);
    yAxisChooser.addItem ("Cutoff", 2);
    // The chooser's selected id shares the stored y_axis value. Picking an item writes 1 or 2 into
    // the document, and a change made elsewhere moves the chooser.
    yAxisChooser.getSelectedIdAsValue().referTo (yAxis);
    // Also listens to the chooser's nested children, so that mouseDown sees presses on any part of
    // it.
    yAxisChooser.addMouseListener (this, true);
    yAxis.addListener (this);
    clearButton.onClick = [this] { processor.clearBuffers(); };
    // Called once by hand so that the layers, controls and scale alphas match the stored choice
    // before any change arrives.
    valueChanged (yAxis);
    // When the gain layer broadcasts a change, every tap is recoloured from the current spread.
    gainCursors.addChangeListener (this);
}

// Detaches from every source that the constructor registered with.
CursorArea::~CursorArea()
{
    yAxisChooser.removeMouseListener (this);
    gainCursors.removeChangeListener (this);
    yAxis.removeListener (this);
    listener.reset();
}

// Worked example with the delay range 0 to 1.5: a scale of 2 and a speed of 0.5 make the shown
// range 0 to 1.5 × 2 / 0.5 = 6.
void CursorArea::updateTimeRange()
{
    auto& document = *processor.document;
    const auto s = plainValue (findFloatParameter (document, ids::delayScale));
    const auto ts = plainValue (findFloatParameter (document, ids::transportSpeed));
    // At a standstill (or a scale of nothing) no span is finite: no time to label, no echoes.
    const auto span = shownTimeSpan (s, ts);
    graduations.timeScale.setVisible (span.has_value());
    for (auto& v : feedbackVisualizers)
        v->setTimeShown (span.has_value());
    if (! span.has_value())
        return;

    auto range = findFloatParameter (document, ids::delay[0]).getNormalisableRange();
    // Only the end is scaled. The start of the delay range is 0, so scaling it would change
    // nothing.
    range.end *= s / ts;
    graduations.timeScale.setRange (range);
    for (auto& v : feedbackVisualizers)
    {
        v->delayRange = range;
        // Each echo train is redrawn with its new range.
        v->repaint();
    }
}

void CursorArea::updateTapColours (float spread)
{
    // recolourCursors picks each tap's colour from the channel infos and the spread. It then calls
    // back with the tap's index and colour, which is copied to the same tap in the cutoff layer,
    // its band-pass lobe (made partly transparent) and its echo train.
    tep::recolourCursors (gainCursors, channelInfos, spread, [this] (int i, juce::Colour colour) {
        auto* cursor = cutoffCursors[i];
        cursor->getSettings().colour = colour;
        cursor->getThumb().repaint();
        filterVisualizer.colours[(size_t) i] = colour.withAlpha ((juce::uint8) 0x66);
        feedbackVisualizers[(size_t) i]->setColour (colour);
        feedbackVisualizers[(size_t) i]->repaint();
    });
    // The lobes share one component, so it is repainted once after the loop rather than once per
    // tap.
    filterVisualizer.repaint();
}

// The broadcaster is always the gain layer, the only one registered.
void CursorArea::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateTapColours (plainValue (findFloatParameter (*processor.document, ids::spread)));
}

// Presses on the area itself and on the cursors' own components do not get here through the
// chooser listener. The first check skips the area itself, and without an undo manager nothing is
// recorded.
void CursorArea::mouseDown (const juce::MouseEvent& e)
{
    auto* undoManager = processor.document->undoManager;
    if (e.eventComponent == this || undoManager == nullptr)
        return;
    if (e.eventComponent == &yAxisChooser || yAxisChooser.isParentOf (e.eventComponent))
        undoManager->beginNewTransaction ("select Y axis");
}

void CursorArea::valueChanged (juce::Value&)
{
    // Values other than 1 or 2 hide both layers and dim both scales. The overlay controls then
    // stay in whichever layer last held them.
    const auto c = (int) yAxis.getValue();
    if (c == 1 || c == 2)
    {
        auto& layer = c == 1 ? gainCursors : cutoffCursors;
        // addAndMakeVisible reparents each control into the chosen layer, which moves it out of
        // the other layer.
        for (auto* control : std::initializer_list<juce::Component*> { &yAxisChooser, &delayScaleSlider,
                                                                       &transpositionSlider, &clearButton })
            layer.addAndMakeVisible (control);
        for (auto& v : feedbackVisualizers)
        {
            // Mode 1 when cutoff is up (c = 2), and mode 0 when gain is up.
            v->setCutoffMode (c != 1 ? 1 : 0);
            v->repaint();
        }
    }
    gainCursors.setVisible (c == 1);
    cutoffCursors.setVisible (c == 2);
    // The scale of the axis shown is drawn at full strength, and the other at 0.1 behind it.
    graduations.levelScale.setAlpha (c == 1 ? 1.0f : 0.1f);
    graduations.cutoffScale.setAlpha (c == 2 ? 1.0f : 0.1f);
}

void CursorArea::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Both layers fill the area, so switching layers does not move any tap.
    cutoffCursors.setBounds (0, 0, w, h);
    gainCursors.setBounds (0, 0, w, h);

    const auto inner = UnitEditorLayout::cursorValueArea (cutoffCursors);
    graduations.setBounds (inner);
    filterVisualizer.setBounds (inner);
    for (auto& v : feedbackVisualizers)
        v->setBounds (inner);

    // Worked example: with an inner width of 400, W = 380. The delay-scale slider is 370 - 150 =
    // 220 wide, centred at x0 + 10 + 80. With H = 300, the transposition slider is 265 - 65 = 200
    // tall, starting 50 below y0.
    if (UnitEditorLayout::containerAtLeast (*this, overlayHeightNeeded))
    {
        const auto x0 = inner.getX();
        const auto y0 = inner.getY();
        // W leaves 10 pixels on each side, which is why every x below starts at x0 + 10.
        const auto W = std::max (inner.getWidth() - 20, 0);
        const auto H = std::max (inner.getHeight(), 0);
        yAxisChooser.setBounds (x0 + 10, y0, 73, 25);
        const auto sw = std::max (std::min (W, 370) - 150, 0);
        delayScaleSlider.setBounds (x0 + 10 + (W - sw) / 2, y0, sw, 25);
        const auto th = std::max (std::min (H, 265) - 65, 0);
        transpositionSlider.setBounds (x0 + 10 + W - 25, y0 + (H - th) / 2, 25, th);
        // The clear button sits in the top-right corner, at most 25 pixels square, and shrinks
        // with a narrow or short area.
        const auto b = std::min (W, 25);
        clearButton.setBounds (x0 + 10 + W - b, y0, b, std::min (H, 25));
    }
    else
    {
        // Zero-sized bounds hide the controls without touching their visibility, which
        // valueChanged manages. The sliders collapse to the centre.
        yAxisChooser.setBounds (0, 0, 0, 0);
        delayScaleSlider.setBounds (w / 2, h / 2, 0, 0);
        transpositionSlider.setBounds (w / 2, h / 2, 0, 0);
        clearButton.setBounds (0, 0, 0, 0);
    }

    // The chooser stands over the top of the left-edge labels.
    const auto chooser = yAxisChooser.getBounds().translated (-inner.getX(), -inner.getY());
    // When the chooser is collapsed, its range is empty and no label row is covered.
    const std::vector<juce::Range<float>> covered { { (float) chooser.getY(), (float) chooser.getBottom() } };
    graduations.coveredCutoffLabels.set (graduations.cutoffScale, covered);
    graduations.coveredLevelLabels.set (graduations.levelScale, covered);
}

//==============================================================================
Editor::Editor (Processor& processor, const ChannelInfos& channelInfos)
    : waveformArea (processor, channelInfos),
      cursorArea (processor, channelInfos),
      mixSlider (37, *processor.document, ids::mix),
      spreadSlider (37, *processor.document, ids::spread),
      globalGainSlider (37, *processor.document, ids::globalGain),
      feedbackSlider (55, *processor.document, ids::feedback),
      rotateSlider (37, *processor.document, ids::rotate),
      resonanceSlider (51, *processor.document, ids::filterResonance),
      crossfadeSlider ("Repitch", "Fade", 51, LabelPosition::right, 30, *processor.document, ids::crossfadeTime),
      transportSlider (51, *processor.document, ids::transportSpeed)
{
    for (auto* c : std::initializer_list<juce::Component*> { &waveformArea, &cursorArea, &mixSlider, &spreadSlider,
                                                             &globalGainSlider, &feedbackSlider, &rotateSlider,
                                                             &crossfadeSlider, &transportSlider, &resonanceSlider })
        addAndMakeVisible (c);
}

Editor::~Editor() = default;

void Editor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Below 301 pixels of container the sliders go and the top part takes the whole height.
    const auto full = UnitEditorLayout::containerAtLeast (*this, 301);
    const auto b = full ? std::min (h, 90) : 0;
    const auto top = h - b;
    // Worked example: with h = 500, b = 90 and top = 410. U = 400, so the waveform takes 66 pixels
    // and the cursor area 334, leaving a 10-pixel gap above the sliders.
    const auto U = top - std::min (top, 10);
    waveformArea.setBounds (0, 0, w, U / 6);
    cursorArea.setBounds (0, U / 6, w, U - U / 6);

    if (! full)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &mixSlider, &spreadSlider, &globalGainSlider,
                                                                 &feedbackSlider, &rotateSlider, &crossfadeSlider,
                                                                 &transportSlider, &resonanceSlider })
            c->setBounds ({});
        return;
    }

    // A full-width row, a gap of up to 10 pixels, then three rows of two columns.
    const auto inner = UnitEditorLayout::sliderStripInner ({ 0, top, w, b });
    const auto W = inner.getWidth();
    const auto r1 = std::min (b, 20);
    // The feedback slider takes 71% of the width. With W = 300 it is 213 wide, the gap is 5, and
    // the rotate slider is 82 wide.
    const auto fw = std::min (W, W * 71 / 100);
    const auto g = std::min (W - fw, 5);
    feedbackSlider.setBounds (inner.getX(), top, fw, r1);
    rotateSlider.setBounds (inner.getX() + fw + g, top, W - fw - g, r1);

    // The two-column rows start under the first row, after a gap of up to 10 pixels that is
    // limited by what remains of b.
    const auto y = top + r1 + std::min (b - r1, 10);
    const auto rows = UnitEditorLayout::sliderColumns ({ 0, y, w, h - y }, UnitEditorLayout::ColumnGap::beforeMiddle);
    mixSlider.setBounds (rows[0].left);
    spreadSlider.setBounds (rows[1].left);
    globalGainSlider.setBounds (rows[2].left);
    resonanceSlider.setBounds (rows[0].right);
    transportSlider.setBounds (rows[1].right);
    // Never narrower than 0, so a transport inset wider than the cell leaves the crossfade slider
    // empty instead of giving it a negative width.
    crossfadeSlider.setBounds (rows[2].right.withWidth (std::max (rows[2].right.getWidth() - transportTrackInset(), 0)));
}

int Editor::transportTrackInset()
{
    // The crossfade track then ends where the transport track starts, above it.
    const auto& transport = transportSlider.getContent();
    const auto track = transport.getTrackLine();
    // A vertical track is measured at its end y, and a horizontal one at its start x. Half the
    // thumb is subtracted and the result is truncated to an int.
    const auto e = transport.getSettings().vertical != 0 ? track.getEndY() : track.getStartX();
    return (int) (e - transport.getThumbSize() / 2.0f);
}

std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos)
{
    return std::make_unique<Editor> (dynamic_cast<Processor&> (processor), channelInfos);
}

} // namespace tep::time
