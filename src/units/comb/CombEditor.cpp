/*
 * Builds the comb unit's editor. CursorArea stacks the partials visualization, the axis
 * graduations and the cursor surface over one shared rectangle, and places the decay-scale and
 * transposition sliders and the quantize button inside the cursor surface. It subscribes the
 * visualization to every parameter that shapes the partials, and through an asynchronous listener
 * it stretches the decay axis by the decay scale and shifts the pitch axis by the transposition.
 * Colours follow the spread value and are refreshed whenever the cursors broadcast a change.
 * Editor lays the seven global sliders out in a strip next to the cursor area.
 */
#include "units/comb/CombEditor.h"

#include "engine/ChannelInfos.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "model/Formatters.h"
#include "model/ModulatedParameter.h"
#include "resources/Resources.h"
#include "ui/CursorColours.h"
#include "ui/PitchQuantizer.h"
#include "ui/UnitCursors.h"
#include "ui/UnitEditorAxis.h"
#include "ui/UnitEditorLayout.h"
#include "units/comb/CombDescription.h"
#include "units/comb/CombProcessor.h"

#include <algorithm>
#include <cmath>

namespace tep::comb
{

namespace
{
// Below this container height the overlay controls go.
constexpr int overlayHeightNeeded = 226;

// The four identifier arrays share the filter index, so each cursor is given one filter's pitch,
// decay, gain and switch.
juce::OwnedArray<Cursor> makeCursors (Document& document)
{
    return makeUnitCursors (document, "Comb", ids::pitch, ids::decay, ids::gain, ids::active);
}

// The pointers point into the processor, so they stay valid only while the processor lives; the
// visualization reads the filters through them.
std::array<const CombFilter*, numFilters> filtersOf (const Processor& processor)
{
    std::array<const CombFilter*, numFilters> filters {};
    for (int i = 0; i < numFilters; ++i)
        filters[(size_t) i] = &processor.getFilter (i);
    return filters;
}

// The reference points into the document's parameter; CursorArea copies the range into its own
// members.
const juce::NormalisableRange<float>& rangeOf (Document& document, const juce::Identifier& id)
{
    return document.getParameter (id.toString())->getNormalisableRange();
}

// The parameter stores a 0 to 1 value; this converts it back into the parameter's own range.
float plainValue (Document& document, const juce::Identifier& id)
{
    const auto* p = document.getParameter (id.toString());
    return p->convertFrom0to1 (p->getValue());
}
} // namespace

//==============================================================================
CursorArea::Graduations::Graduations()
    : decayAxis (unitEditorAxis ({ 1, 5, 10 }, 0, false, true, 60.0f, 0.125f, 1,
                                 [] (float v) { return formatTime (v, 0.001f); })),
      pitchAxis (unitEditorAxis ({ 6, 12, 24 }, 69, true, false, 20.0f, 0.125f, 1,
                                 pitchAxisFrequencyText))
{
    // Both axes start on 0 to 1; the decay-scale and transposition callbacks in CursorArea replace
    // these ranges.
    decayAxis.setRange ({ 0.0f, 1.0f });
    pitchAxis.setRange ({ 0.0f, 1.0f });
    addAndMakeVisible (decayAxis);
    addAndMakeVisible (pitchAxis);
    // The axes only draw: clicks pass through to the cursors, and the cached image is redrawn only
    // when a range or the size changes.
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void CursorArea::Graduations::resized()
{
    // Both axes cover the whole area and are drawn over each other.
    decayAxis.setBounds (getLocalBounds());
    pitchAxis.setBounds (getLocalBounds());
}

//==============================================================================
CursorArea::CursorArea (Processor& processorToEdit, const ChannelInfos& channelInfosToUse)
    : processor (processorToEdit),
      channelInfos (channelInfosToUse),
      cursors (processor.getDocument(), makeCursors (processor.getDocument()), false, &channelInfos,
               unitSurfaceSettings),
      visualization (filtersOf (processor)),
      decayRange (rangeOf (processor.getDocument(), ids::decay[0])),
      pitchRange (rangeOf (processor.getDocument(), ids::pitch[0])),
      decayScaleSlider (Slider::verticalSettings, processor.getDocument(), ids::decayScale),
      transposeSlider (Slider::horizontalSettings, processor.getDocument(), ids::transpose),
      quantizeButton ("Quantize all pitches to closest semitone", &Resources::gridIcon())
{
    auto& document = processor.getDocument();

    const auto subscribeTo = [&] (const juce::Identifier& id) {
        // The reference cast throws std::bad_cast if the parameter is not a ModulatedParameter.
        visualization.subscribe (dynamic_cast<ModulatedParameter&> (*document.getParameter (id.toString())), true);
    };
    // These are the globals that change the partials' drawing; drywet and predelay are left out.
    for (const auto* id : { &ids::decayScale, &ids::transpose, &ids::spread, &ids::damping, &ids::globalGain,
                            &ids::position, &ids::inharmonicity })
        subscribeTo (*id);
    // The switches are not subscribed, only each filter's pitch, decay and gain.
    for (size_t i = 0; i < (size_t) numFilters; ++i)
    {
        subscribeTo (ids::pitch[i]);
        subscribeTo (ids::decay[i]);
        subscribeTo (ids::gain[i]);
    }

    parameterListener = std::make_unique<AsyncParameterListener> (
        document, AsyncParameterListener::Callbacks {
                      { ids::spread.toString(), [this] (float spread) { recolour (spread); } },
                      { ids::decayScale.toString(),
                        [this] (float scale) {
                            auto r = decayRange;
                            // The decay axis is stretched by the scale, which is floored at 1e-7
                            // so that a scale of 0 does not shrink the range to nothing; with a
                            // range of 0 to 20 s and a scale of 0.5, the axis shows 0 to 10 s.
                            r.end = r.end * std::max (scale, 1.0e-7f);
                            graduations.decayAxis.setRange (r);
                            visualization.decayRange = r;
                            visualization.repaint();
                        } },
                      { ids::transpose.toString(),
                        [this] (float t) {
                            auto r = pitchRange;
                            // Both ends move by the transposition: at +12 the pitch range of 0 to
                            // 120 becomes 12 to 132.
                            r.start += t;
                            r.end += t;
                            graduations.pitchAxis.setRange (r);
                            visualization.pitchRange = r;
                            visualization.repaint();
                        } },
                  });

    // The order of adding sets the stacking: the visualization at the bottom, then the
    // graduations, with the cursors on top.
    addAndMakeVisible (visualization);
    addAndMakeVisible (graduations);
    addAndMakeVisible (cursors);
    // Children of the cursor surface, so they stay above it and take their bounds in its
    // coordinates.
    cursors.addAndMakeVisible (decayScaleSlider);
    cursors.addAndMakeVisible (transposeSlider);
    cursors.addAndMakeVisible (quantizeButton);
    quantizeButton.onClick = [this] { quantize(); };
    cursors.addChangeListener (this);
}

CursorArea::~CursorArea()
{
    // Both are released here, before any member is destroyed, so no callback reaches a slider,
    // axis or visualization that is being torn down.
    cursors.removeChangeListener (this);
    parameterListener.reset();
}

void CursorArea::recolour (float spread)
{
    // Filter i's partials are given the same colour as cursor i, then redrawn.
    recolourCursors (cursors, channelInfos, spread, [this] (int i, juce::Colour colour) {
        auto& filter = visualization.getFilter (i);
        filter.colour = colour;
        filter.repaint();
    });
}

void CursorArea::quantize()
{
    PitchQuantizer::quantizeAll (processor.getDocument(), ids::pitch);
}

void CursorArea::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Any change from the cursors recolours them, using the spread value currently held by the
    // document.
    recolour (plainValue (processor.getDocument(), ids::spread));
}

void CursorArea::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    cursors.setBounds (0, 0, w, h);

    // The graduations and the visualization share the cursors' value area, so axes, curves and
    // cursors line up.
    const auto inner = UnitEditorLayout::cursorValueArea (cursors);
    graduations.setBounds (inner);
    visualization.setBounds (inner);

    // On a short container the overlay controls are kept but given zero size.
    if (! UnitEditorLayout::containerAtLeast (*this, overlayHeightNeeded))
    {
        decayScaleSlider.setBounds (w / 2, h / 2, 0, 0);
        transposeSlider.setBounds (w / 2, h / 2, 0, 0);
        quantizeButton.setBounds (0, 0, 0, 0);
        return;
    }

    // Ten-pixel margins: for an inner area of 300 × 200, iw is 280 and ih is 180. The decay slider
    // then starts 36 pixels down and is 108 pixels tall, and the transposition slider starts 70
    // pixels across and is 140 pixels wide.
    const auto iw = std::max (inner.getWidth() - 20, 0);
    const auto ih = std::max (inner.getHeight() - 20, 0);
    const auto x0 = inner.getX() + 10;
    const auto y0 = inner.getY() + 10;
    decayScaleSlider.setBounds (x0, y0 + ih / 5, 25, std::max (ih - 2 * (ih / 5), 0));
    transposeSlider.setBounds (x0 + iw / 4, y0, std::max (iw - 2 * (iw / 4), 0), 25);
    // The corner is free because both sliders start a fifth or a quarter of the way in from it.
    quantizeButton.setBounds (x0, y0, 25, 25);
}

//==============================================================================
Editor::Editor (Processor& processor, const ChannelInfos& channelInfos)
    : cursorArea (processor, channelInfos),
      drywet (37, processor.getDocument(), ids::drywet),
      globalGain (37, processor.getDocument(), ids::globalGain),
      spread (37, processor.getDocument(), ids::spread),
      damping (35, processor.getDocument(), ids::damping),
      inharmonicity (35, processor.getDocument(), ids::inharmonicity),
      position (35, processor.getDocument(), ids::position),
      predelay (48, processor.getDocument(), ids::predelay)
{
    // Added in this order, the cursor area is topmost.
    for (auto* c : std::initializer_list<juce::Component*> { &damping, &inharmonicity, &position, &predelay, &spread,
                                                             &drywet, &globalGain, &cursorArea })
        addAndMakeVisible (c);
}

Editor::~Editor() = default;

void Editor::resized()
{
    const auto strip = UnitEditorLayout::layOutSliderStrip (
        *this, cursorArea, { &drywet, &globalGain, &spread, &damping, &inharmonicity, &position, &predelay });
    // With no strip, the components keep the bounds they already had.
    if (! strip.has_value())
        return;

    // Three rows of left and right cells: mix, spread and gain on the left; damping, warp and the
    // shared cell on the right.
    const auto rows = UnitEditorLayout::sliderColumns (*strip, UnitEditorLayout::ColumnGap::centred);
    drywet.setBounds (rows[0].left);
    spread.setBounds (rows[1].left);
    globalGain.setBounds (rows[2].left);
    damping.setBounds (rows[0].right);
    inharmonicity.setBounds (rows[1].right);

    // The last cell on the right is shared, the position slider ending 5 pixels before the predelay.
    const auto last = rows[2].right;
    // The position slider takes 48% of the cell, less a 5-pixel gap. In a 100-pixel cell, position
    // is 43 pixels wide and predelay takes the last 52. In a 3-pixel cell, p is 1 and position
    // gets width 0.
    const auto p = std::min (last.getWidth(), 48 * last.getWidth() / 100);
    position.setBounds (last.withWidth (std::max (p, 5) - 5));
    predelay.setBounds (last.withTrimmedLeft (p));
}

std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos)
{
    // The reference cast checks the processor's dynamic type before the editor is built.
    return std::make_unique<Editor> (dynamic_cast<Processor&> (processor), channelInfos);
}

} // namespace tep::comb
