/*
 * Builds the pitch unit's editor: a cursor area showing eight shifters as cursors, each with a
 * waveform strip and a feedback trail, above a strip of global sliders. The editor reads the
 * processor's shifters on the message thread through their value readers, display rings, atomic
 * flags and notifiers, and changes the document only through parameters. CursorArea makes the
 * cursors, strips and trails in its constructor. It then redraws from three sources: parameter
 * callbacks for spread, delay ratio and rate; a graphical listener on the gains, which rescales
 * the strips; and cursor events, which move the strips. The free functions hold the arithmetic so
 * that it can be called without a component.
 */
#include "units/pitch/PitchEditor.h"

#include "engine/ChannelInfos.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "model/Formatters.h"
#include "model/ModulatedParameter.h"
#include "resources/Resources.h"
#include "ui/CursorColours.h"
#include "ui/PitchQuantizer.h"
#include "ui/UnitEditorAxis.h"
#include "ui/UnitEditorLayout.h"
#include "units/UnitParameters.h"
#include "units/pitch/PitchDescription.h"
#include "units/pitch/PitchProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tep::pitch
{

namespace
{
// Below this height, resized collapses the five overlay controls instead of placing them.
constexpr int overlayHeightNeeded = 226;
// Left margin kept for the pitch labels: the delay axis, the trails' origin and the cursors'
// settings all start this far in.
constexpr int leftInset = 70;
constexpr int maxTrailPasses = 511;
// Trail amplitude at or below which no further pass is drawn.
constexpr float fadeFloor = 0.0005f;

// Returns the parameter's own range by reference; the members that store it take a copy at
// construction.
const juce::NormalisableRange<float>& rangeOf (Document& document, const juce::Identifier& id)
{
    return findFloatParameter (document, id).getNormalisableRange();
}

float plainValue (Document& document, const juce::Identifier& id)
{
    return tep::plainValue (findFloatParameter (document, id));
}

// Unclamped, so that echoes past either end of the axis can be told apart from the ends.
float pitchTo0to1 (const juce::NormalisableRange<float>& range, float value) noexcept
{
    // Maps the range symmetrically about its midpoint with the skew as exponent. For range
    // -24..24, skew 1 and value 12: t = 2·36/48 − 1 = 0.5, giving 0.75. Values past the ends give
    // t beyond ±1 and so results outside 0..1.
    const auto t = 2.0f * (value - range.start) / (range.end - range.start) - 1.0f;
    return (t < 0.0f ? -1.0f : 1.0f) * std::pow (std::abs (t), range.skew) * 0.5f + 0.5f;
}

juce::Path snowflake (float centre, float radius)
{
    juce::Path p;
    // Three diameters at 0°, 60° and 120° give six spokes.
    for (int i = 0; i < 3; ++i)
    {
        const auto angle = juce::MathConstants<float>::pi * (float) i / 3.0f;
        const auto dx = radius * std::sin (angle), dy = radius * std::cos (angle);
        p.startNewSubPath (centre - dx, centre - dy);
        p.lineTo (centre + dx, centre + dy);
    }
    return p;
}

juce::Path resumeSign (float left, float top, float size)
{
    juce::Path p;
    // A bar one fifth of the size wide, then a triangle pointing right that fills the rest.
    p.addRectangle (left, top, size * 0.2f, size);
    p.addTriangle (left + size * 0.35f, top, left + size * 0.35f, top + size, left + size, top + size * 0.5f);
    return p;
}

juce::DrawablePath inCircle (juce::Path inner, float viewBox)
{
    juce::Path ring;
    // The ring is inset 1 unit and stroked 1.5 wide, so it stays inside the view box.
    ring.addEllipse (1.0f, 1.0f, viewBox - 2.0f, viewBox - 2.0f);
    juce::Path outline;
    juce::PathStrokeType (1.5f).createStrokedPath (outline, ring);
    outline.addPath (inner);
    // Empty sub-paths at the corners make the icon's bounds its whole view box.
    outline.startNewSubPath (0.0f, 0.0f);
    outline.startNewSubPath (viewBox, viewBox);
    return Resources::filledIcon (outline);
}

juce::Path strokedPath (const juce::Path& line, float thickness)
{
    juce::Path outline;
    juce::PathStrokeType (thickness).createStrokedPath (outline, line);
    return outline;
}

juce::Path clearSign()
{
    juce::Path arrow;
    // An arc from 0.5 to 5.6 radians around (12, 12). The triangle is placed at the 5.6 end as an
    // arrowhead, and a diagonal slash is stroked across the whole icon.
    arrow.addCentredArc (12.0f, 12.0f, 8.0f, 8.0f, 0.0f, 0.5f, 5.6f, true);
    auto outline = strokedPath (arrow, 2.0f);
    const auto tip = juce::Point<float> (12.0f, 12.0f).getPointOnCircumference (8.0f, 5.6f);
    outline.addTriangle (tip.x - 4.0f, tip.y - 3.0f, tip.x + 3.0f, tip.y - 3.0f, tip.x, tip.y + 3.0f);
    juce::Path slash;
    slash.startNewSubPath (3.0f, 21.0f);
    slash.lineTo (21.0f, 3.0f);
    outline.addPath (strokedPath (slash, 2.0f));
    return outline;
}

// One cursor per shifter: delay across, pitch up, with its gain and active parameters and a freeze
// satellite that shows the shifter's frozen flag. Both icons must outlive the cursors.
juce::OwnedArray<Cursor> makeCursors (Processor& processor, const juce::Drawable& offIcon, const juce::Drawable& onIcon)
{
    auto& document = processor.getDocument();
    const Cursor::Settings settings { 0, false, true, juce::Colours::white, 12.0f, 4.0f, { 0, leftInset, 0, 0 } };
    juce::OwnedArray<Cursor> cursors;
    for (size_t i = 0; i < (size_t) numShifters; ++i)
    {
        auto& shifter = processor.getShifter ((int) i);
        // The satellite reads only the flag's lowest bit; the atomic bool has the layout of a bool.
        static_assert (sizeof (std::atomic<bool>) == sizeof (bool));
        const SatelliteButton::Description satellite { document, ids::freeze[i],
                                                       reinterpret_cast<const bool*> (&shifter.frozen),
                                                       &shifter.frozenNotifier, &offIcon, &onIcon };
        auto* cursor = cursors.add (std::make_unique<Cursor> (settings, document, ids::delay[i], ids::pitch[i],
                                                              std::optional<juce::Identifier> (ids::gain[i]),
                                                              std::optional<juce::Identifier> (ids::active[i]),
                                                              std::optional<SatelliteButton::Description> (satellite)));
        // Names count from 1 for display.
        cursor->setName ("Shifter " + juce::String ((int) i + 1));
    }
    return cursors;
}
} // namespace

//==============================================================================
float scopeAmplitude (float outputGain) noexcept
{
    // At the threshold, 4 / 1e-5 also gives 400000, so the cap joins the curve; for example a gain
    // of 0.5 gives 8.
    return outputGain < 1.0e-5f ? 400000.0f : 4.0f / outputGain;
}

juce::NormalisableRange<float> soundingPitchRange (juce::NormalisableRange<float> range, float rate) noexcept
{
    // A rate of 2 shifts by +12 semitones and 0.5 by −12; a negative rate uses its magnitude. Only
    // the ends move, and the skew is kept.
    const auto shift = 12.0f * std::log2 (std::max (std::abs (rate), 1.0e-6f));
    range.start += shift;
    range.end += shift;
    return range;
}

juce::String pitchAxisText (float semitones)
{
    // Zero, including −0, gets no sign.
    const auto sign = semitones > 0.0f ? "+" : (semitones < 0.0f ? "-" : "");
    return sign + juce::String (std::abs (semitones)) + " st";
}

std::vector<TrailDot> feedbackTrail (const TrailValues& v, const juce::NormalisableRange<float>& pitchRange,
                                     const juce::NormalisableRange<float>& delayRange, float width, float height,
                                     int leftMargin)
{
    std::vector<TrailDot> dots;
    const auto q = v.smoothedDelayRatio;
    // The sum is not finite when any of the three values is NaN or infinite. A zero smoothed ratio
    // would divide x below.
    if (! std::isfinite (v.pitch + v.feedback + v.delay) || q == 0.0f)
        return dots;

    // For example, pitch 3 with rate 2 gives 3 + 12 = 15 semitones per pass. A rate of 0 makes the
    // step −∞, so pass 2 falls off the view and only the first dot is drawn.
    const auto step = v.pitch + 12.0f * std::log2 (std::abs (v.rate)); // semitones per pass
    // Short delays start faint: with q = 1 and delay 0.01, a = 0.2; the value is capped at 1.
    auto a = std::min (20.0f * q * v.delay, 1.0f);
    // Written negated so that a NaN also returns empty.
    if (! (a > fadeFloor))
        return dots;
    // The first amplitude is kept, because it sets the decay factor of every later pass.
    const auto a1 = a;

    const auto s = delayRange.start, e = delayRange.end, g = delayRange.skew;
    const auto axisWidth = width - (float) leftMargin;
    for (int k = 1; k <= maxTrailPasses; ++k)
    {
        // Lifts faint passes: a = 0.2 gives 1 − 0.8⁹ ≈ 0.87.
        const auto alpha = 1.0f - std::pow (1.0f - a, 9.0f);
        // The delay of pass k: with delayRatio equal to q this is k · delay.
        const auto x = v.delayRatio * v.delay * (float) k / q;
        const auto left = std::max (0.0f, x - 0.5f * v.window);
        // Stops once the window's left edge, clamped at 0, leaves the axis [s, max(s, e)).
        if (! (left >= s && left < std::max (s, e)))
            break;

        // Skewed positions of the window's left and right ends on the delay axis; half their pixel
        // distance is the glow radius.
        const auto u0 = std::pow ((x - s) / (e - s), g);
        const auto u1 = std::pow ((x + v.window - s) / (e - s), g);
        const auto centreX = (float) leftMargin + u0 * axisWidth;
        const auto radius = (u1 - u0) * axisWidth * 0.5f;

        // The first pass sits on the cursor even when the rate gives no transposition step.
        const auto passPitch = k == 1 ? v.pitch : v.pitch + (float) (k - 1) * step;
        // Height above the bottom; the dot's y is measured from the top, so it is height − vh.
        const auto vh = pitchTo0to1 (pitchRange, passPitch) * height;
        // Stops once the dot's circle lies wholly above or below the view.
        if (! (radius + vh >= 0.0f && vh - radius < height))
            break;

        dots.push_back ({ centreX, height - vh, radius, std::clamp (alpha, 0.0f, 1.0f) });

        // Decay factor feedback · (0.9 + 0.1 · a1). With a1 = 0.2 and feedback 0.5 the factor is
        // 0.46, so a runs 0.2, 0.092, 0.042, and so on.
        a = a * v.feedback * (0.9f + 0.1f * a1);
        if (! (a > fadeFloor))
            break;
    }
    return dots;
}

//==============================================================================
FeedbackVisualizer::FeedbackVisualizer (Processor& processorToShow, int shifterIndex, int margin)
    : Notifier::GraphicalListener (this, 60,
                                   { &findModulatableParameter (processorToShow.getDocument(), ids::feedback),
                                     &findModulatableParameter (processorToShow.getDocument(), ids::delayRatio),
                                     &findModulatableParameter (processorToShow.getDocument(), ids::rate),
                                     &findModulatableParameter (processorToShow.getDocument(), ids::window),
                                     &findModulatableParameter (processorToShow.getDocument(), ids::pitch[(size_t) shifterIndex]),
                                     &findModulatableParameter (processorToShow.getDocument(), ids::delay[(size_t) shifterIndex]) }),
      AsyncParameterListener (processorToShow.getDocument(),
                              { { ids::active[(size_t) shifterIndex].toString(), [this] (float) { repaint(); } } }),
      processor (processorToShow),
      index (shifterIndex),
      leftMargin (margin),
      shifter (processorToShow.getShifter (shifterIndex)),
      pitchRange (rangeOf (processorToShow.getDocument(), ids::pitch[(size_t) shifterIndex])),
      delayRange (rangeOf (processorToShow.getDocument(), ids::delay[(size_t) shifterIndex]))
{
    // Lets clicks through to the cursors below. The trail is cached as an image and drawn at 0.6
    // opacity.
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    setAlpha (0.6f);
}

FeedbackVisualizer::~FeedbackVisualizer() = default;

std::vector<TrailDot> FeedbackVisualizer::currentTrail() const
{
    auto& document = processor.getDocument();
    // An inactive shifter draws no trail; its active flag's callback repaints when it changes.
    if (! (plainValue (document, ids::active[(size_t) index]) > 0.0f))
        return {};

    const auto& ratio = findModulatableParameter (document, ids::delayRatio);
    TrailValues values;
    // The smoothed delay ratio comes from the document parameter; every other value is the last
    // one the shifter's readers saw.
    values.smoothedDelayRatio = ratio.convertFrom0to1 (ratio.getSmoothedValue());
    values.feedback = shifter.feedbackReader.getLastValue();
    values.pitch = shifter.pitchReader.getLastValue();
    values.rate = shifter.rateReader.getLastValue();
    values.delay = shifter.delayReader.getLastValue();
    values.delayRatio = shifter.delayRatioReader.getLastValue();
    values.window = shifter.windowReader.getLastValue();
    return feedbackTrail (values, pitchRange, delayRange, (float) getWidth(), (float) getHeight(), leftMargin);
}

void FeedbackVisualizer::paint (juce::Graphics& g)
{
    for (const auto& dot : currentTrail())
    {
        const auto c = colour.withAlpha (dot.alpha);
        g.setColour (c);
        // A solid 4-pixel core at the echo's position.
        g.fillEllipse (dot.x - 2.0f, dot.y - 2.0f, 4.0f, 4.0f);
        if (dot.radius > 0.0f)
        {
            // A radial glow from the dot's colour at the centre to transparent at the radius,
            // filled over the square that bounds it.
            g.setGradientFill (juce::ColourGradient (c, dot.x, dot.y, c.withAlpha (0.0f), dot.x + dot.radius, dot.y, true));
            g.fillRect (juce::Rectangle<float> (dot.x - dot.radius, dot.y - dot.radius, 2.0f * dot.radius,
                                                2.0f * dot.radius));
        }
    }
}

//==============================================================================
CursorArea::Graduations::Graduations()
    : pitchAxis ([this] {
          // Labelled at the left end of its ticks, in the margin left free of cursors and scopes.
          auto s = unitEditorAxis ({ 2, 6, 12 }, 0, false, true, 50.0f, 0.125f, 1,
                                   coveredPitchLabels.labelsOutside (pitchAxis, pitchAxisText));
          s.labelAtTickOrigin = true;
          return s;
      }()),
      delayAxis (unitEditorAxis ({ 1, 5, 10, 100 }, 0, true, false, 60.0f, 0.125f, 1,
                                 [] (float v) { return formatTime (v, 0.001f); }))
{
    // The pitch axis spans the whole component; the delay axis starts leftInset in, as resized
    // places them.
    addAndMakeVisible (pitchAxis);
    addAndMakeVisible (delayAxis);
    setInterceptsMouseClicks (false, false);
}

void CursorArea::Graduations::resized()
{
    pitchAxis.setBounds (getLocalBounds());
    delayAxis.setBounds (leftInset, 0, std::max (getWidth() - leftInset, 0), getHeight());
}

void CursorArea::Graduations::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    const auto b = delayAxis.getBounds().toFloat();
    // A thin vertical line at the start of the delay axis, separating it from the label margin.
    g.drawRect (juce::Rectangle<float> (b.getX(), b.getY(), 0.125f, b.getHeight()), 1.0f);
}

//==============================================================================
CursorArea::CursorArea (Processor& processorToEdit, const ChannelInfos& channelInfosToUse)
    : Notifier::GraphicalListener (this, 60, {}),
      processor (processorToEdit),
      channelInfos (channelInfosToUse),
      pitchRange (rangeOf (processor.getDocument(), ids::pitch[0])),
      delayRange (rangeOf (processor.getDocument(), ids::delay[0])),
      satelliteOffIcon (inCircle (strokedPath (snowflake (11.9f, 7.0f), 1.5f), 23.8f)),
      satelliteOnIcon (inCircle (resumeSign (7.0f, 7.0f, 10.0f), 24.0f)),
      snowflakeIcon (Resources::strokedIcon (snowflake (12.0f, 10.0f), 2.0f)),
      resumeIcon (Resources::filledIcon (resumeSign (3.0f, 3.0f, 18.0f))),
      clearIcon (Resources::filledIcon (clearSign())),
      cursors (processor.getDocument(), makeCursors (processor, satelliteOffIcon, satelliteOnIcon), false,
               &channelInfos, Cursors::Settings { 2, 25.0f, 39.0f }),
      rateSlider (Slider::verticalSettings, processor.getDocument(), ids::rate),
      delayRatioSlider (Slider::horizontalSettings, processor.getDocument(), ids::delayRatio),
      quantizeButton ("Quantize all pitches to the closest semitone", &Resources::gridIcon()),
      freezeButton (processor.getDocument(), ids::globalFreeze, Button::framedSettings, snowflakeIcon, &resumeIcon),
      clearButton ("Clear all buffers: click to silence all pitch shifter buffers", &clearIcon)
{
    auto& document = processor.getDocument();
    // The global gain and the eight shifter gains trigger notifierCallback, which rescales the
    // strips.
    subscribe (findModulatableParameter (document, ids::globalGain), true);
    for (const auto& id : ids::gain)
        subscribe (findModulatableParameter (document, id), true);

    ScopeWaveformComponent::Settings scopeSettings;
    scopeSettings.refreshHz = 60;
    scopeSettings.skew = 1.0f / delayRange.skew;
    scopeSettings.colour = juce::Colours::white;
    scopeSettings.lineThickness = 1.0f;
    scopeSettings.lineOpacity = 0.7f;
    scopeSettings.fill = 0.5f;
    scopeSettings.dotOpacity = 0.7f;
    // With infinite spacing, no dot ever falls between samples.
    scopeSettings.dotSpacing = std::numeric_limits<float>::infinity(); // no per-sample squares
    // The delay axis grows to the right, so the newest sample sits at its start: each cursor
    // lies over the part of the history its shifter reads.
    scopeSettings.newestAtRight = false;
    scopeContainer.setInterceptsMouseClicks (false, false);
    for (int i = 0; i < numShifters; ++i)
    {
        auto& shifter = processor.getShifter (i);
        // Each strip reads its shifter's display ring under the shifter's lock, at the shifter's
        // sample rate, and redraws on its notifier.
        scopes[(size_t) i] = std::make_unique<ScopeWaveformComponent> (
            shifter.displayRing, shifter.displayLock, shifter.displayNotifier, (float) shifter.settings.sampleRate,
            scopeSettings);
        scopeContainer.addAndMakeVisible (*scopes[(size_t) i]);
    }

    // Trails are created after the strips and added after the strip container. The stacking order
    // is therefore graduations, strips, trails, then cursors, with the overlay controls as
    // children of the cursors.
    for (int i = 0; i < numShifters; ++i)
        trails[(size_t) i] = std::make_unique<FeedbackVisualizer> (processor, i, leftInset);

    addAndMakeVisible (graduations);
    addAndMakeVisible (scopeContainer);
    for (auto& trail : trails)
        addAndMakeVisible (*trail);
    addAndMakeVisible (cursors);
    cursors.addAndMakeVisible (rateSlider);
    cursors.addAndMakeVisible (delayRatioSlider);
    cursors.addAndMakeVisible (quantizeButton);
    cursors.addAndMakeVisible (freezeButton);
    cursors.addAndMakeVisible (clearButton);

    // Created after every member its callbacks use. A delay ratio scales only the end of the delay
    // range, so an end of 2 s at ratio 0.5 shows 1 s. The strips' time range follows, and each
    // notifier is poked so the strips redraw.
    parameterListener = std::make_unique<AsyncParameterListener> (
        document, AsyncParameterListener::Callbacks {
                      { ids::spread.toString(), [this] (float spread) { recolour (spread); } },
                      { ids::delayRatio.toString(),
                        [this] (float ratio) {
                            auto r = delayRange;
                            r.end = r.end * ratio;
                            graduations.delayAxis.setRange (r);
                            graduations.delayAxis.repaint();
                            for (int i = 0; i < numShifters; ++i)
                            {
                                scopes[(size_t) i]->timeRange = r.end;
                                processor.getShifter (i).displayNotifier.notify();
                            }
                            for (auto& trail : trails)
                                trail->repaint();
                        } },
                      { ids::rate.toString(),
                        [this] (float rate) {
                            graduations.pitchAxis.setRange (soundingPitchRange (pitchRange, rate));
                            graduations.pitchAxis.repaint();
                        } },
                  });

    quantizeButton.onClick = [this] { quantize(); };
    clearButton.onClick = [this] { clearAll(); };
    cursors.addChangeListener (this);
    // Cursor moves and visibility changes relayout the strips; the cursors' change broadcast
    // recolours everything.
    for (int i = 0; i < cursors.size(); ++i)
        cursors[i]->addListener (this);
}

CursorArea::~CursorArea()
{
    for (int i = 0; i < cursors.size(); ++i)
        cursors[i]->removeListener (this);
    cursors.removeChangeListener (this);
    // Stops parameter callbacks before any member they touch is destroyed.
    parameterListener.reset();
}

void CursorArea::updateScopeAmplitudes()
{
    for (int i = 0; i < numShifters; ++i)
    {
        auto& shifter = processor.getShifter (i);
        // For example, gain 0.5 gives a scale of 8, so the strip spans ±0.125.
        scopeAmplitudes[(size_t) i] = scopeAmplitude (shifter.outputGain.load());
        // The strip's half height in signal units is the inverse of its scale.
        scopes[(size_t) i]->amplitudeRange = 1.0f / scopeAmplitudes[(size_t) i];
        // Pokes the strip to redraw with the new scale.
        shifter.displayNotifier.notify();
    }
}

void CursorArea::layoutScopes()
{
    // With no cursors, the strips keep their bounds and visibility.
    if (cursors.size() == 0)
        return;

    const auto usable = UnitEditorLayout::cursorValueArea (cursors);
    for (int i = 0; i < numShifters && i < cursors.size(); ++i)
    {
        auto& scope = *scopes[(size_t) i];
        auto& cursor = *cursors[i];
        const auto shown = cursor.isVisible();
        scope.setVisible (shown);
        // The strip's single channel is shown or hidden together with the component.
        scope.channelSettings.front().shown = shown;
        if (! shown)
            continue;

        // The container spans the full rectangle, the usable one grown left by the inset.
        const auto centre = getLocalPoint (&cursor, cursor.getThumb().getCentre());
        const auto uh = (float) usable.getHeight();
        const auto top = (int) std::nearbyint (centre.y - 0.35f * uh);
        scope.setBounds (scopeContainer.getLocalArea (this, juce::Rectangle<int> (
                                                                 usable.getX(), top, usable.getWidth(),
                                                                 (int) std::nearbyint (std::max (0.0f, 0.7f * uh)))));
    }
}

void CursorArea::recolour (float spread)
{
    // The per-index callback gives each shifter's trail and strip its cursor's new colour.
    recolourCursors (cursors, channelInfos, spread, [this] (int i, juce::Colour colour) {
        auto& trail = *trails[(size_t) i];
        trail.colour = colour;
        trail.repaint();
        scopes[(size_t) i]->channelSettings.front().colour = colour;
        scopes[(size_t) i]->repaint();
    });
}

void CursorArea::quantize()
{
    auto& document = processor.getDocument();
    // Uses the current rate, so pitches land on sounding semitones.
    PitchQuantizer::quantizeAll (document, ids::pitch, plainValue (document, ids::rate));
}

void CursorArea::clearAll()
{
    for (int i = 0; i < numShifters; ++i)
        processor.getShifter (i).clearRequested.store (true);
}

bool CursorArea::appKeyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Returns false for other keys or any modifier, so the key goes on to other listeners.
    if (key.getModifiers().isAnyModifierKeyDown() || key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;
    // Sends the change synchronously, so the freeze takes effect as a click would.
    freezeButton.setToggleState (! freezeButton.getToggleState(), juce::sendNotificationSync);
    return true;
}

void CursorArea::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Recolours with the spread currently in the document.
    recolour (plainValue (processor.getDocument(), ids::spread));
}

void CursorArea::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    cursors.setBounds (0, 0, w, h);

    // A negative trim grows the value area left by leftInset. Graduations, strips and trails share
    // this rectangle.
    const auto full = UnitEditorLayout::cursorValueArea (cursors).withTrimmedLeft (-leftInset);
    graduations.setBounds (full);
    scopeContainer.setBounds (full);
    for (auto& trail : trails)
        trail->setBounds (full);
    layoutScopes();

    std::array<juce::Component*, 5> overlays { &quantizeButton, &freezeButton, &clearButton, &rateSlider,
                                               &delayRatioSlider };
    // On a short panel, each overlay shrinks to zero size at the centre and no pitch label counts
    // as covered.
    if (! UnitEditorLayout::containerAtLeast (*this, overlayHeightNeeded))
    {
        for (auto* c : overlays)
            c->setBounds (w / 2, h / 2, 0, 0);
        graduations.coveredPitchLabels.set (graduations.pitchAxis, {});
        return;
    }

    // Inner area 10 pixels in from each edge. The freeze button ends 10 pixels from the right
    // edge, and the clear button sits 30 pixels to its left.
    const auto iw = std::max (w - 20, 0);
    const auto ih = std::max (h - 20, 0);
    quantizeButton.setBounds (10, 10, 25, 25);
    freezeButton.setBounds (iw - 15, 10, 25, 25);
    clearButton.setBounds (freezeButton.getBounds().translated (-30, 0));
    const auto sw = std::min (iw, 25);
    // The rate slider takes the middle half of the inner height along the right edge: an inner
    // height of 200 gives y 60 and height 100.
    rateSlider.setBounds (10 + iw - sw, 10 + ih / 4, sw, ih - 2 * (ih / 4));
    const auto r = iw - sw;
    // The delay ratio slider is centred across the width left of the rate slider: iw 400 gives r
    // 375, x 103 and width 189.
    delayRatioSlider.setBounds (10 + r / 4, 10, std::max (r - 2 * (r / 4), 0), std::min (ih, 25));

    // The quantize button stands over the top of the pitch labels' margin.
    const auto button = quantizeButton.getBounds().translated (-graduations.getX(), -graduations.getY());
    // The quantize button's vertical span, in graduation coordinates, is passed on as covering the
    // pitch labels.
    graduations.coveredPitchLabels.set (graduations.pitchAxis, { { (float) button.getY(), (float) button.getBottom() } });
}

//==============================================================================
Editor::Editor (Processor& processor, const ChannelInfos& channelInfos)
    : cursorArea (processor, channelInfos),
      mix (38, processor.getDocument(), ids::mix),
      spread (38, processor.getDocument(), ids::spread),
      gain (38, processor.getDocument(), ids::globalGain),
      feedback (52, processor.getDocument(), ids::feedback),
      window (52, processor.getDocument(), ids::window),
      detection (52, processor.getDocument(), ids::detection),
      rotate (37, processor.getDocument(), ids::rotate)
{
    for (auto* c : std::initializer_list<juce::Component*> { &cursorArea, &mix, &spread, &gain, &feedback, &window,
                                                             &detection, &rotate })
        addAndMakeVisible (c);
    // Registered so that the space bar reaches the cursor area; the destructor removes it.
    addKeyListener (&cursorArea);
}

Editor::~Editor()
{
    removeKeyListener (&cursorArea);
}

void Editor::resized()
{
    const auto strip = UnitEditorLayout::layOutSliderStrip (
        *this, cursorArea, { &mix, &spread, &gain, &feedback, &window, &detection, &rotate });
    // When no strip is laid out, the sliders keep their bounds.
    if (! strip.has_value())
        return;

    const auto rows = UnitEditorLayout::sliderColumns (*strip, UnitEditorLayout::ColumnGap::beforeMiddle);
    mix.setBounds (rows[0].left);
    spread.setBounds (rows[1].left);
    gain.setBounds (rows[2].left);
    feedback.setBounds (rows[0].right);
    window.setBounds (rows[1].right);

    // The last cell on the right is shared, the rotate slider starting 5 pixels after the detection.
    const auto last = rows[2].right;
    // Detection takes 54 % of the cell: a cell 200 wide gives 108, and rotate gets 87 after the
    // 5-pixel gap.
    const auto detectionWidth = last.getWidth() * 54 / 100;
    detection.setBounds (last.withWidth (detectionWidth));
    rotate.setBounds (last.withTrimmedLeft (detectionWidth + 5));
}

std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos)
{
    // The reference cast throws std::bad_cast when the processor is not a pitch Processor.
    return std::make_unique<Editor> (dynamic_cast<Processor&> (processor), channelInfos);
}

} // namespace tep::pitch
