/*
 * Builds the player editor's field of playhead cursors and keeps the pictures behind it in step
 * with the document. `makeCursors` gives each playhead a cursor with a play/pause button, and the
 * `Cursors` container owns them. The constructor subscribes to "spread" and "rate" so that cursor
 * colours and the sounding-pitch axis follow those parameters. `sourceChanged` rebuilds the
 * `Visualization` for each loaded source. The `Visualization` tracks region position, duration and
 * declick to choose its time window, and repaints whenever a playhead's display notifier fires.
 */
#include "units/play/CursorArea.h"

#include "engine/ChannelInfos.h"
#include "model/BoolParameter.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "model/Formatters.h"
#include "resources/Resources.h"
#include "ui/CursorColours.h"
#include "ui/PitchQuantizer.h"
#include "ui/UnitCursors.h"
#include "ui/UnitEditorAxis.h"
#include "ui/UnitEditorLayout.h"
#include "units/UnitParameters.h"
#include "units/play/PlayDescription.h"
#include "units/play/Playhead.h"
#include "units/play/RegionMath.h"
#include "units/play/SampleOverviewContent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tep::play
{

namespace
{
// Below this container height the corner controls go.
constexpr int cornerControlsHeightNeeded = 226;
// Below this |rate| no pitch sounds and the pitch axis goes.
constexpr float smallestRate = 0.0001f;

// Each playhead's cursor moves its start across and its pitch up, carries its gain and active
// parameters, and has a satellite button bound to that playhead's play state. The returned array
// owns the cursors until `Cursors` takes them.
juce::OwnedArray<Cursor> makeCursors (Processor& processor)
{
    auto& document = processor.getDocument();
    juce::OwnedArray<Cursor> cursors;
    for (int i = 0; i < numPlayheads; ++i)
    {
        const auto k = (size_t) i;
        auto& playhead = processor.getPlayer().getPlayhead (i);
        const SatelliteButton::Description play { document, ids::play[k], &playhead.getPlayState(),
                                                  &playhead.getStateNotifier(), &Resources::playTriangleIcon(),
                                                  &Resources::pauseIcon() };
        auto* cursor = cursors.add (std::make_unique<Cursor> (unitCursorSettings, document, ids::start[k], ids::pitch[k],
                                                              std::optional<juce::Identifier> (ids::gain[k]),
                                                              std::optional<juce::Identifier> (ids::active[k]), play));
        // Names count from one, so playhead 0 shows as "Playhead 1".
        cursor->setName ("Playhead " + juce::String (i + 1));
    }
    return cursors;
}

juce::String pitchText (float v)
{
    // A positive value gets an explicit plus and a negative one a minus. Zero gets no sign, so the
    // axis never shows "+0" or "-0".
    const auto sign = v > 0.0f ? "+" : (v < 0.0f ? "-" : "");
    return sign + formatNumber (3, std::abs (v), 0.0001f) + " st";
}
} // namespace

//==============================================================================
CursorArea::Visualization::Visualization (CursorArea& areaToUse, Player& playerToUse,
                                          std::shared_ptr<Player::Source> sourceToShow,
                                          const ChannelInfos& channelInfos)
    : Notifier::GraphicalListener (this, 60, {}),
      area (areaToUse),
      player (playerToUse),
      source (std::move (sourceToShow)),
      timeAxis (SampleOverviewContent::timeAxisSettings()),
      waveform (*source->getOverview(), channelInfos,
                { true, 60, 0.7f, 0.5f, 0.7f, 0.5f, std::numeric_limits<float>::infinity(), true, false, 1.0f,
                  juce::Colour (0xffffffff), {} }),
      position (findFloatParameter (area.processor.getDocument(), ids::regionPosition)),
      duration (findFloatParameter (area.processor.getDocument(), ids::regionDuration)),
      declick (findFloatParameter (area.processor.getDocument(), ids::envelopeDeclick)),
      pitchRange (area.pitchRange)
{
    setInterceptsMouseClicks (false, false);
    waveform.setInterceptsMouseClicks (false, false);
    timeAxis.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (waveform);
    addAndMakeVisible (timeAxis);

    // Each playhead's display notifier triggers `notifierCallback`, which repaints the dots as
    // voices move.
    for (int i = 0; i < Player::numPlayheads; ++i)
        subscribe (player.getPlayhead (i).getDisplayNotifier(), true);

    // Position, duration and declick all change the window, so one callback recomputes it for each
    // of them.
    const auto update = [this] (float) { updateWindow(); };
    listener = std::make_unique<AsyncParameterListener> (
        area.processor.getDocument(),
        AsyncParameterListener::Callbacks { { ids::regionPosition.toString(), update },
                                            { ids::regionDuration.toString(), update },
                                            { ids::envelopeDeclick.toString(), update } });
    // Runs once here so the window is set before the first paint, without waiting for a parameter
    // change.
    updateWindow();
}

CursorArea::Visualization::~Visualization()
{
    // Drops the listener first so no update can call into members while they are torn down.
    listener.reset();
}

// `placeRegion` gives the region as fractions of the file, which are scaled to seconds. The window
// is centred on the region and is twice its length, or the declick length if that is longer.
// Example: a 10 s file with region 0.2..0.4 gives 2..4 s; len = max(4, declick); with declick 0
// the window is 1..5 s and `timeOffset` is 5 s.
void CursorArea::Visualization::updateWindow()
{
    const auto length = (double) source->getNumFrames() / (double) source->getSampleRate();
    const auto region = placeRegion (plainValue (position), plainValue (duration));
    regionStart = (float) (region.start * length);
    regionEnd = (float) (region.end * length);
    const auto l = regionEnd - regionStart;
    const auto len = std::max (2.0f * l, plainValue (declick));
    const auto centre = regionStart + l / 2.0f;
    windowStart = centre - len / 2.0f;
    windowEnd = centre + len / 2.0f;

    waveform.timeRange = len;
    waveform.timeOffset = (float) length - windowEnd;
    waveform.rebuild();
    waveform.repaint();
    // A window of zero width happens when the region length and declick are both zero. The axis
    // keeps its last range then, because a NormalisableRange needs start < end.
    if (windowEnd > windowStart)
        timeAxis.setRange (juce::NormalisableRange<float> (windowStart, windowEnd));
    timeAxis.repaint();
    repaint();
}

void CursorArea::Visualization::resized()
{
    timeAxis.setBounds (getLocalBounds());
    waveform.setBounds (getLocalBounds());
}

void CursorArea::Visualization::paint (juce::Graphics& g)
{
    // This also skips painting for a NaN window, which would otherwise divide by zero in `toX`.
    if (! (windowEnd > windowStart))
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto toX = [this, w] (double seconds) { return (float) ((seconds - windowStart) * w / (windowEnd - windowStart)); };

    g.setColour (findColour (juce::Slider::trackColourId));
    for (const auto edge : { regionStart, regionEnd })
        g.drawLine (toX (edge), 0.0f, toX (edge), h, 2.0f);

    const auto rate = (double) source->getSampleRate();
    for (int i = 0; i < Player::numPlayheads; ++i)
    {
        auto& playhead = player.getPlayhead (i);
        auto& active = playhead.getActiveParameter();
        // Inactive playheads draw no dots, even if a voice is still playing.
        if (! (active.convertFrom0to1 (active.getValue()) > 0.0f))
            continue;

        g.setColour (area.cursors[i]->getSettings().colour);
        // Both voices share the playhead's snapshot pitch, so their dots differ only in x.
        const auto pitch = playhead.getDisplaySnapshot().pitch;
        for (int v = 0; v < 2; ++v)
        {
            const auto& voice = playhead.getVoice (v);
            if (! voice.isPlaying())
                continue;
            // The pitch is clamped into the pitch parameter's range so a dot never leaves the
            // component vertically.
            const auto y01 = pitchRange.convertTo0to1 (juce::jlimit (pitchRange.start, pitchRange.end, pitch));
            // The same factor as `framesPerPosition` turns the shown position into frames.
            // Dividing by the source rate then gives seconds, in the same units as the window.
            const auto x = toX ((double) voice.getShownPosition() * 2.3283064e-10 / rate);
            g.fillEllipse (x - 2.0f, h * (1.0f - y01) - 2.0f, 4.0f, 4.0f);
        }
    }
}

//==============================================================================
CursorArea::CursorArea (Processor& processorToEdit, const ChannelInfos& channelInfosToUse)
    : processor (processorToEdit),
      channelInfos (channelInfosToUse),
      cursors (processor.getDocument(), makeCursors (processor), true, &channelInfos, unitSurfaceSettings),
      pitchRange (findFloatParameter (processor.getDocument(), ids::pitch[0]).getNormalisableRange()),
      pitchAxis (unitEditorAxis ({ 2, 6, 12 }, 0, false, true, 35.0f, 0.125f, 1, pitchText)),
      quantizeButton ("Quantize all pitches to closest semitone", &Resources::gridIcon()),
      rateSlider (Slider::verticalSettings, processor.getDocument(), ids::rate)
{
    // Until a "rate" callback arrives, the axis shows the raw pitch range; `addChildComponent`
    // also leaves it hidden.
    pitchAxis.setRange (pitchRange);
    pitchAxis.setInterceptsMouseClicks (false, false);
    pitchAxis.setBufferedToImage (true);
    quantizeButton.onClick = [this] { quantize(); };

    listener = std::make_unique<AsyncParameterListener> (
        processor.getDocument(),
        AsyncParameterListener::Callbacks {
            { ids::spread.toString(), [this] (float spread) { recolourCursors (spread); } },
            { ids::rate.toString(), [this] (float rate) { rateChanged (rate); } },
        });

    // The pitch axis is added before the cursors so it sits behind them.
    addChildComponent (pitchAxis);
    addAndMakeVisible (cursors);
    addAndMakeVisible (quantizeButton);
    addAndMakeVisible (rateSlider);
    cursors.addChangeListener (this);
    processor.addListener (this);
}

// Stops both kinds of notification before the members go, so no `sourceChanged` or change callback
// reaches a half-destroyed area.
CursorArea::~CursorArea()
{
    processor.removeListener (this);
    cursors.removeChangeListener (this);
    listener.reset();
    visualization.reset();
}

void CursorArea::rateChanged (float rate)
{
    const auto r = std::abs (rate);
    // The negated test also catches NaN. At rate 0 no pitch sounds, so the axis is hidden instead
    // of drawing an infinite range.
    if (! (r >= smallestRate))
    {
        pitchAxis.setVisible (false);
        return;
    }
    // This equals x + 12·log2 r, shifting the range by the rate's interval. Example: r = 2 moves
    // −24..24 to −12..36; r = 0.5 moves it down 12 semitones. A negative rate uses its magnitude.
    const auto shifted = [r] (float x) { return 12.0f * std::log2 (std::exp2 (x / 12.0f) * r); };
    pitchAxis.setRange (juce::NormalisableRange<float> (shifted (pitchRange.start), shifted (pitchRange.end)));
    pitchAxis.setVisible (true);
    pitchAxis.repaint();
}

void CursorArea::recolourCursors (float spread)
{
    tep::recolourCursors (cursors, channelInfos, spread);
    // The dots take their colours from the cursors, so the visualization must repaint too.
    if (visualization != nullptr)
        visualization->repaint();
}

void CursorArea::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Any change in the cursors, such as one shown or hidden, re-reads the current spread and
    // recolours them all.
    recolourCursors (plainValue (findFloatParameter (processor.getDocument(), ids::spread)));
}

void CursorArea::quantize()
{
    auto& document = processor.getDocument();
    std::vector<FloatParameter*> pitches;
    // Every playhead's pitch goes to the quantizer together, read at the current rate.
    for (const auto& id : ids::pitch)
        pitches.push_back (&findFloatParameter (document, id));
    PitchQuantizer::quantizeAll (document, pitches, plainValue (findFloatParameter (document, ids::rate)),
                                 PitchQuantizer::Gestures::aroundAll);
}

void CursorArea::sourceChanged (const std::shared_ptr<Player::Source>& source)
{
    // The old view, and its hold on the old source, goes before the new one is built.
    visualization.reset();
    // A source without an overview gets no view, only the layout below.
    if (source != nullptr && source->getOverview() != nullptr)
    {
        visualization = std::make_unique<Visualization> (*this, processor.getPlayer(), source, source->getChannelInfos());
        // Index 0 puts the view behind the cursors so they stay clickable on top.
        addAndMakeVisible (*visualization, 0);
    }
    // Lays out the new view inside the cursors' value area.
    resized();
    if (visualization != nullptr)
        changeListenerCallback (nullptr);
}

void CursorArea::loadFailed (const juce::String&)
{
    // Only the view is dropped here; its bounds need no relayout.
    visualization.reset();
}

void CursorArea::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    cursors.setBounds (0, 0, w, h);

    // The pitch axis and the file view both fill the cursors' inner value area, so they line up
    // with the cursor ranges.
    const auto inner = UnitEditorLayout::cursorValueArea (cursors);
    pitchAxis.setBounds (inner);
    if (visualization != nullptr)
        visualization->setBounds (inner);

    if (! UnitEditorLayout::containerAtLeast (*this, cornerControlsHeightNeeded))
    {
        // On short containers the corner controls shrink to zero size at the centre instead of
        // being hidden.
        quantizeButton.setBounds (w / 2, h / 2, 0, 0);
        rateSlider.setBounds (w / 2, h / 2, 0, 0);
        return;
    }

    const auto ix = inner.getX(), iy = inner.getY();
    quantizeButton.setBounds (ix + 10, iy + 10, 25, 25);
    // Example with a 300×250 inner area: a = 230, b = 280, c = 260, d = 25, sh = min(201, 180) =
    // 180. The slider lands at x = ix + 245, y = iy + 35, 25 wide and 180 tall. When c falls below
    // 25, d shrinks and −(25 − d)/2 re-centres it.
    const auto a = std::max (inner.getHeight() - 20, 0);
    const auto b = std::max (inner.getWidth() - 20, 0);
    const auto c = b - std::min (b, 20);
    const auto d = std::min (c, 25);
    const auto sh = std::min (a * 7 / 8, 180);
    rateSlider.setBounds (ix + 10 + c - d - (25 - d) / 2, iy + 10 + (a - sh) / 2, 25, sh);
}

} // namespace tep::play
