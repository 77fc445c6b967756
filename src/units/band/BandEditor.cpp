/*
 * Builds the band unit's editor: a cursor area that shows one of two cursor layers over a response
 * visualiser and three stacked axes, above a strip of global sliders. CursorArea keeps the axes'
 * ranges in step with the transposition and the global gain through an asynchronous parameter
 * listener. It recolours the cursors from the spread and switches layers and axis brightness
 * whenever y_axis changes. The combo box and the transposition slider move into whichever layer is
 * shown. resized tells both vertical axes which label rows those controls and the frequency labels
 * cover.
 */
#include "units/band/BandEditor.h"

#include "engine/ChannelInfos.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "model/Formatters.h"
#include "ui/CursorColours.h"
#include "ui/UnitCursors.h"
#include "ui/UnitEditorAxis.h"
#include "ui/UnitEditorLayout.h"
#include "units/band/BandDescription.h"

#include <algorithm>
#include <cmath>

namespace tep::band
{

namespace
{
// Below this container height the overlay controls go.
constexpr int overlayHeightNeeded = 226;

// The two layers differ only in whether gain or width is passed before the other. y_axis decides
// which layer is shown.
juce::OwnedArray<Cursor> makeLayer (Document& document, bool gainLayer)
{
    return gainLayer ? makeUnitCursors (document, "Band", ids::pitch, ids::gain, ids::width, ids::active)
                     : makeUnitCursors (document, "Band", ids::pitch, ids::width, ids::gain, ids::active);
}

const juce::NormalisableRange<float>& rangeOf (Document& document, const juce::Identifier& id)
{
    return document.getParameter (id.toString())->getNormalisableRange();
}

// 255 less the nearest integer to alpha x 255, told to the component only when it changes.
void setTransparency (juce::Component& component, float alpha)
{
    // The comparison is made on the 0..255 scale, so alphas that round to the same step cause no
    // setAlpha call: 0.2 and 0.201 both give 204.
    const auto transparency = 255 - juce::roundToInt (alpha * 255.0f);
    if (255 - juce::roundToInt (component.getAlpha() * 255.0f) != transparency)
        component.setAlpha (alpha);
}
} // namespace

//==============================================================================
CursorArea::Graduations::Graduations()
    // The width and gain axes share the right edge: only the bright one writes labels.
    : widthAxis (unitEditorAxis ({ 1, 5, 10 }, 0, false, true, 60.0f, 0.125f, 1,
                                labelsWhileBright (widthAxis, coveredWidthLabels.labelsOutside (widthAxis, widthText)))),
      pitchAxis (unitEditorAxis ({ 6, 12, 24 }, 69, true, false, 20.0f, 0.125f, 1,
                               pitchAxisFrequencyText)),
      gainAxis (unitEditorAxis ({ 2, 6, 12 }, 0, false, true, 50.0f, 0.25f, 2,
                              labelsWhileBright (gainAxis, coveredGainLabels.labelsOutside (gainAxis, [] (float v) {
                                                     return formatDecibels (true, v);
                                                 }))))
{
    // The text functions built in the initialisers hold only references to the axes and to the
    // covered rows. The header declares the rows before the axes, and the references are read only
    // when labels are drawn.
    addAndMakeVisible (widthAxis);
    addAndMakeVisible (pitchAxis);
    addAndMakeVisible (gainAxis);
    // Clicks pass through to the cursors. The image is redrawn when the component is repainted, as
    // CoveredLabelRows::set does when the rows change.
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void CursorArea::Graduations::resized()
{
    for (auto* axis : { &widthAxis, &pitchAxis, &gainAxis })
        axis->setBounds (getLocalBounds());
}

//==============================================================================
CursorArea::CursorArea (Processor& processorToEdit, const ChannelInfos& channelInfosToUse)
    : channelInfos (channelInfosToUse),
      processor (processorToEdit),
      widthCursors (processor.document, makeLayer (processor.document, false), true, &channelInfos, unitSurfaceSettings),
      gainCursors (processor.document, makeLayer (processor.document, true), true, &channelInfos, unitSurfaceSettings),
      visualiser (processor, channelInfos),
      yAxis (processor.document.getValueById (ids::yAxis.toString())),
      transposeSlider (Slider::horizontalSettings, processor.document, ids::transpose)
{
    auto& document = processor.document;
    // Every band shares the same width and gain range, so band 0's range stands for all of them.
    graduations.widthAxis.setRange (rangeOf (document, ids::width[0]));
    graduations.gainAxis.setRange (rangeOf (document, ids::gain[0]));

    listener = std::make_unique<AsyncParameterListener> (
        document,
        AsyncParameterListener::Callbacks {
            { ids::spread.toString(), [this] (float spread) { recolourCursors (spread); } },
            { ids::transpose.toString(),
              [this] (float t) {
                  // The pitch axis is the band pitch range shifted by the transposition: 24..138
                  // with t = 12 shows 36..150.
                  const auto& pitch = rangeOf (processor.document, ids::pitch[0]);
                  const auto end = std::max (pitch.start, pitch.end);
                  graduations.pitchAxis.setRange (juce::NormalisableRange<float> (pitch.start + t, end + t, 0.0f, 1.0f));
              } },
            { ids::globalGain.toString(),
              [this] (float g) {
                  // The gain axis shifts by the global gain: -120..24 with +6 dB becomes -114..30.
                  auto range = rangeOf (processor.document, ids::gain[0]);
                  range.start += g;
                  range.end += g;
                  graduations.gainAxis.setRange (range);
              } },
        });

    addAndMakeVisible (graduations);
    addAndMakeVisible (visualiser);
    addChildComponent (widthCursors);
    addChildComponent (gainCursors);

    yAxisSelector.setTooltip ("Choose parameter displayed on the Y axis");
    yAxisSelector.addItem ("Width", 1);
    yAxisSelector.addItem ("Gain", 2);
    yAxisSelector.getSelectedIdAsValue().referTo (yAxis);
    // Deep listening, so that presses on the box's children reach mouseDown too.
    yAxisSelector.addMouseListener (this, true);

    yAxis.addListener (this);
    valueChanged (yAxis);
    // Only the width layer's broadcasts trigger recolouring, which then covers both layers.
    widthCursors.addChangeListener (this);
}

CursorArea::~CursorArea()
{
    yAxisSelector.removeMouseListener (this);
    widthCursors.removeChangeListener (this);
    yAxis.removeListener (this);
    listener.reset();
}

void CursorArea::recolourCursors (float spread)
{
    // The shared helper works on the gain layer and reports each index and colour. The lambda
    // copies that colour onto the width cursor with the same index and repaints its thumb.
    tep::recolourCursors (gainCursors, channelInfos, spread, [this] (int i, juce::Colour colour) {
        auto* cursor = widthCursors[i];
        cursor->getSettings().colour = colour;
        cursor->getThumb().repaint();
    });
}

void CursorArea::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto* spread = processor.document.getParameter (ids::spread.toString());
    recolourCursors (spread->convertFrom0to1 (spread->getValue()));
}

void CursorArea::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == this || processor.document.undoManager == nullptr)
        return;
    if (e.eventComponent == &yAxisSelector || yAxisSelector.isParentOf (e.eventComponent))
        processor.document.undoManager->beginNewTransaction ("select Y axis");
}

void CursorArea::valueChanged (juce::Value&)
{
    const auto v = (int) yAxis.getValue();
    // A y_axis value other than 1 or 2 hides both layers and dims both axes. It leaves the
    // controls and the visualiser's mode as they were.
    auto widthAlpha = 0.1f;

    if (v == 1 || v == 2)
    {
        auto& layer = v == 1 ? widthCursors : gainCursors;
        widthAlpha = v == 1 ? 1.0f : 0.1f;
        // Adding to the chosen layer takes the selector and the slider away from the other one,
        // since a component has one parent.
        layer.addAndMakeVisible (yAxisSelector);
        layer.addAndMakeVisible (transposeSlider);
        visualiser.setShowGain (v == 2);
    }

    widthCursors.setVisible (v == 1);
    setTransparency (graduations.widthAxis, widthAlpha);
    gainCursors.setVisible (v == 2);
    setTransparency (graduations.gainAxis, v == 2 ? 1.0f : 0.1f);
}

void CursorArea::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    widthCursors.setBounds (0, 0, w, h);
    gainCursors.setBounds (0, 0, w, h);

    // The axes and the visualiser cover only the value area, derived from the width layer; both
    // layers have the same bounds.
    const auto inner = UnitEditorLayout::cursorValueArea (widthCursors);
    graduations.setBounds (inner);
    visualiser.setBounds (inner);

    // Too short a container gives the overlays empty bounds rather than hiding them. The
    // selector's row is then empty, and set drops it.
    if (UnitEditorLayout::containerAtLeast (*this, overlayHeightNeeded))
    {
        // With an inner width of 420, span is 400. The selector spans x + 338..410, 10 px in from
        // the right edge, and the slider spans x + 110..310, centred.
        const auto span = std::max (inner.getWidth() - 20, 0);
        yAxisSelector.setBounds (inner.getX() + span - 62, inner.getY() + 10, 72, 25);
        transposeSlider.setBounds (inner.getX() + 10 + (span - 200) / 2, inner.getY() + 10, 200, 25);
    }
    else
    {
        yAxisSelector.setBounds (0, 0, 0, 0);
        transposeSlider.setBounds (w / 2, h / 2, 0, 0);
    }

    // The selector stands over the top of the right-edge labels, the frequency labels run along
    // the bottom.
    const auto selector = yAxisSelector.getBounds().translated (-inner.getX(), -inner.getY());
    // The rows are in the graduations' coordinates, hence the shift by the inner origin. The
    // second row is one pitch label box at the bottom.
    const auto& frequencies = graduations.pitchAxis.getSettings();
    const auto bottom = (float) inner.getHeight();
    const std::vector<juce::Range<float>> covered {
        { (float) selector.getY(), (float) selector.getBottom() },
        { bottom - (frequencies.fontHeight + 2.0f * frequencies.labelPaddingY), bottom }
    };
    graduations.coveredWidthLabels.set (graduations.widthAxis, covered);
    graduations.coveredGainLabels.set (graduations.gainAxis, covered);
}

//==============================================================================
Editor::Editor (Processor& processor, const ChannelInfos& channelInfos)
    : cursorArea (processor, channelInfos),
      slope (33, processor.document, ids::slope),
      bump (33, processor.document, ids::bump),
      mix (40, processor.document, ids::mix),
      spread (40, processor.document, ids::spread),
      gain (40, processor.document, ids::globalGain)
{
    for (auto* c : std::initializer_list<juce::Component*> { &cursorArea, &slope, &bump, &mix, &spread, &gain })
        addAndMakeVisible (c);
}

Editor::~Editor() = default;

void Editor::resized()
{
    // When no strip is laid out, the sliders keep their previous bounds.
    const auto strip = UnitEditorLayout::layOutSliderStrip (*this, cursorArea, { &slope, &bump, &mix, &spread, &gain });
    if (! strip.has_value())
        return;

    // Mix, spread and gain go in the left column, and slope and bump in the right column, whose
    // third cell stays empty.
    const auto rows = UnitEditorLayout::sliderColumns (*strip, UnitEditorLayout::ColumnGap::centred);
    mix.setBounds (rows[0].left);
    spread.setBounds (rows[1].left);
    gain.setBounds (rows[2].left);
    slope.setBounds (rows[0].right);
    bump.setBounds (rows[1].right);
}

std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos)
{
    // A processor of another type makes this reference cast throw std::bad_cast.
    return std::make_unique<Editor> (dynamic_cast<Processor&> (processor), channelInfos);
}

} // namespace tep::band
