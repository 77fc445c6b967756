/*
 * Draws the time unit's visual overlays from the values the processor's taps last published. The
 * free functions do the geometry and can be tested on their own: the real-time span of the strip,
 * a tap's impulse bar, the dots of an echo train and a band-pass lobe path. Each visualizer
 * subscribes to the notifiers of the parameters it shows. A notification only triggers a repaint,
 * and `paint` then reads the tap readers' last values and turns them into shapes with those
 * functions. `WaveformArea` stacks the time scale, the tape scope and the impulse bars on the same
 * bounds. It re-derives their spans whenever the delay scale or the transport speed changes.
 */
#include "units/time/TimeVisualizers.h"

#include "engine/ChannelInfos.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "model/Formatters.h"
#include "ui/UnitEditorAxis.h"
#include "units/UnitParameters.h"
#include "units/time/TimeProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tep::time
{

namespace
{
// Levels below this (about -114 dB) count as silence.
const float silence = std::exp2 (-19.0f);

// Computes 10^(db/20) in exp2 form, so 0 dB gives 1 and -6.02 dB gives about 0.5.
float decibelsToGain (float db) { return std::exp2 (0.1660964f * db); }

// A parameter counts as on only when its current value is above zero.
bool isOn (Document& document, const juce::Identifier& id) { return document.getParameter (id.toString())->getValue() > 0.0f; }

float normalised (const juce::NormalisableRange<float>& range, float v)
{
    // Clamps first because `convertTo0to1` would map an out-of-range value outside 0 .. 1 and push
    // the point off the picture.
    return range.convertTo0to1 (juce::jlimit (range.start, range.end, v));
}

// Subscribes to the parameter's notifier (every modulatable parameter has one).
void subscribeTo (Notifier::ListenerBase& listener, Document& document, const juce::Identifier& id)
{
    // A parameter that is not a `Notifier` is silently skipped, so the view does not repaint when
    // it changes.
    if (auto* notifier = dynamic_cast<Notifier*> (document.getParameter (id.toString())))
        listener.subscribe (*notifier, true);
}
} // namespace

std::optional<float> shownTimeSpan (float delayScale, float transportSpeed)
{
    // The negated comparisons also reject NaN, which fails every `>` test.
    if (! (transportSpeed > 1.0e-12f) || ! (delayScale > 1.0e-12f))
        return std::nullopt;
    // Tape seconds divided by speed give real seconds; for example, delay scale 1 at speed 0.5
    // gives a 3 second span.
    const auto end = 1.5f * delayScale / transportSpeed;
    if (! std::isfinite (end))
        return std::nullopt;
    return end;
}

juce::Rectangle<float> impulseBar (float delay, float level, float crossfade, float span, float w, float h)
{
    // Example: delay 0.5 s on a 1.5 s span over 300 px puts the bar's right edge at x = 100.
    const auto x = delay * w / span;
    // The 2 pixel minimum keeps a zero crossfade visible; a 0.01 s crossfade in the example above
    // gives 2 px, so the bar runs from 98 to 100.
    const auto width = std::max (crossfade * w / span, 2.0f);
    // The bar grows leftwards from the delay; near the left edge it is clipped at 0 rather than
    // moved.
    const auto x1 = std::max (x - width, 0.0f);
    return { x1, h / 2.0f - level * h / 2.0f, width, level * h };
}

std::vector<EchoDot> echoTrainDots (const EchoTrain& train, const juce::NormalisableRange<float>& delayRange,
                                    const juce::NormalisableRange<float>& gainRange,
                                    const juce::NormalisableRange<float>& cutoffRange, float w, float h)
{
    std::vector<EchoDot> dots;
    const auto P = train.period;
    // Adding everything folds all three checks into one: any NaN or infinity makes the sum
    // non-finite. A zero transport speed upstream makes the period infinite, so it yields no dots.
    if (! std::isfinite (P + (train.feedback + train.level)))
        return dots;

    auto g = decibelsToGain (train.level);
    // Gains below the silence threshold are treated as exactly 0, so such a train stops at the
    // floor test below.
    if (g < silence)
        g = 0.0f;
    const auto p5 = delayRange.convertFrom0to1 (0.05f);
    // A period shorter than the delay at 5% of the range dims every dot proportionally. For
    // example, if that delay is 0.1 s, a 0.05 s period halves the opacity.
    const auto fade = p5 > 0.0f ? std::min (P / p5, 1.0f) : 1.0f;
    // The train stops 10 dB above the bottom of the gain range, and never below the silence
    // threshold.
    const auto floor = std::max (decibelsToGain (gainRange.start + 10.0f), silence);
    auto top = decibelsToGain (gainRange.end);
    if (top < silence)
        top = 0.0f;

    // A starting level at or below the floor gives no dots at all.
    if (! (g > floor))
        return dots;

    // Only used in cutoff mode, where every dot sits at the cutoff's height.
    const auto cutoffY = (1.0f - normalised (cutoffRange, train.cutoff)) * h;
    for (int n = 1;; ++n)
    {
        // In level mode the train ends once the level reaches the top of the gain range, so a
        // start at or above the top gives nothing. Any mode other than 0 or 1 gives no dots.
        if (train.cutoffMode == 0 ? ! (g < top) : train.cutoffMode != 1)
            break;
        // The first dot is one period after the tap (n = 1), not at time 0.
        const auto t = (float) n * P;
        if (t >= delayRange.end || n > 511)
            break;

        // The 9th power keeps loud echoes nearly opaque and fades quiet ones. For example, g = 0.5
        // gives about 0.998, but g = 0.1 gives 1 - 0.9^9 ≈ 0.61, so alpha is about 156 when fade
        // is 1.
        const auto a = juce::jlimit (0.0f, 1.0f, g < 1.0f ? (1.0f - std::pow (1.0f - g, 9.0f)) * fade : fade);
        const auto alpha = (juce::uint8) juce::roundToInt (a * 255.0f);
        const auto x = normalised (delayRange, t) * w;
        float y = cutoffY;
        if (train.cutoffMode == 0)
        {
            // 6.0206 log2(g) is 20 log10(g). Silence maps to minus infinity, which the clamp in
            // `normalised` pins to the bottom of the range.
            const auto db = g < silence ? -std::numeric_limits<float>::infinity() : 6.0206f * std::log2 (g);
            y = (1.0f - normalised (gainRange, db)) * h;
        }
        dots.push_back ({ x, y, alpha });

        // Each pass through the feedback multiplies the level once; a feedback of 1 or more only
        // ends at the delay range or the 511 dot cap.
        g *= train.feedback;
        if (! (g > floor))
            break;
    }
    return dots;
}

Lobe bandPassLobe (float position, float r, float w, float h)
{
    Lobe lobe;
    // Position 1 puts the centre at the top and 0 at the bottom.
    lobe.centre = (1.0f - position) * h;
    // Resonance narrows the lobe: with h = 200, r = 0 gives a half height of 55, r = 0.5 gives 30
    // and r = 1 gives 5.
    lobe.halfHeight = 0.25f * h * (1.1f - r);
    // Resonance also lengthens it: with w = 400 and r = 0.5 the tip reaches x = 50, while r = 0
    // collapses the lobe onto the left edge.
    lobe.reach = 0.25f * w * r;
    const auto yc = lobe.centre;
    const auto D = lobe.halfHeight;
    const auto X = lobe.reach;
    // The outline runs from the top point on the left edge out to the tip at (reach, centre) and
    // back to the bottom point, as two mirrored cubics.
    lobe.path.startNewSubPath (0.0f, yc - D);
    lobe.path.cubicTo (0.0f, yc - 0.5f * D, X, yc - D * (0.5f - 0.3f * r), X, yc);
    lobe.path.cubicTo (X, yc + D * (0.5f - 0.3f * r), 0.0f, yc + 0.5f * D, 0.0f, yc + D);
    return lobe;
}

//==============================================================================
ImpulseResponseVisualizer::ImpulseResponseVisualizer (Processor& processorToShow, const ChannelInfos& infos)
    : GraphicalListener (this, 30, {}),
      processor (processorToShow),
      channelInfos (infos),
      gainRange (findFloatParameter (*processor.document, ids::gain[0]).getNormalisableRange())
{
    // Mouse clicks pass through to the scope and scale beneath.
    setInterceptsMouseClicks (false, false);
    auto& document = *processor.document;
    // Any change to spread, a tap's delay or gain, crossfade time or delay scale triggers
    // `notifierCallback` and so a repaint.
    subscribeTo (*this, document, ids::spread);
    for (size_t i = 0; i < (size_t) numTaps; ++i)
    {
        subscribeTo (*this, document, ids::delay[i]);
        subscribeTo (*this, document, ids::gain[i]);
    }
    subscribeTo (*this, document, ids::crossfadeTime);
    subscribeTo (*this, document, ids::delayScale);
}

void ImpulseResponseVisualizer::setSpan (float seconds)
{
    // The span is in tape seconds, the same unit as the bars' delays.
    span = seconds;
    repaint();
}

void ImpulseResponseVisualizer::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    int running = 0;
    // Counts every running tap, including inactive ones, so `blendedColour` can spread the colours
    // over that count.
    for (const auto& tap : processor.taps)
        running += tap.isRunning() ? 1 : 0;

    int k = 0;
    // `k` counts only the bars actually drawn, and picks each one's place in the colour blend.
    for (size_t i = 0; i < (size_t) numTaps; ++i)
    {
        const auto& tap = processor.taps[i];
        if (! tap.isRunning() || ! isOn (*processor.document, ids::active[i]))
            continue;
        // Delay times delay scale gives the tap's position in tape seconds.
        const auto d = tap.delayReader.getLastValue() * tap.delayScaleReader.getLastValue();
        // Gain is the tap's plus the global gain, snapped into the range of tap 0's gain, which
        // all bars share.
        const auto level = gainRange.snapToLegalValue (tap.gainReader.getLastValue() + tap.globalGainReader.getLastValue());
        const auto spread = tap.spreadReader.getLastValue();
        const auto crossfade = tap.crossfadeTimeReader.getLastValue();
        // Skips non-finite readings and a non-positive span, which would divide by zero in
        // `impulseBar`.
        if (! std::isfinite (d + (spread + crossfade)) || ! (span > 0.0f))
            continue;

        const auto bar = impulseBar (d, gainRange.convertTo0to1 (level), crossfade, span, w, h);
        const auto c = channelInfos.blendedColour (k, running, spread);
        // The bar is transparent at both sides and fully coloured at its centre, where the colour
        // stop at 0.5 sits.
        juce::ColourGradient gradient (c.withAlpha (0.0f), bar.getX(), 0.0f, c.withAlpha (0.0f), bar.getRight(), 0.0f, false);
        gradient.addColour (0.5, c);
        g.setGradientFill (gradient);
        g.fillRect (bar);
        ++k;
    }
}

//==============================================================================
namespace
{
GraduationComponent::Settings stripTimeScale()
{
    auto s = unitEditorAxis ({ 2, 5, 10 }, 0, true, false, 30.0f, 0.125f, 1,
                             [] (float v) { return formatTime (v, 0.001f); });
    // Each label is drawn at its tick; times are formatted by `formatTime` with 0.001 as its
    // second argument.
    s.labelAtTickOrigin = true;
    return s;
}

ScopeWaveformComponent::Settings tapeScopeSettings()
{
    // The tape scope uses white, slightly transparent lines with fill, oldest samples at the right
    // and no skew.
    ScopeWaveformComponent::Settings s;
    s.shown = true;
    s.refreshHz = 30;
    s.lineOpacity = 0.7f;
    s.fill = 1.0f;
    s.dotOpacity = 0.7f;
    s.lineThickness = 1.0f;
    s.dotSpacing = std::numeric_limits<float>::infinity();
    s.newestAtRight = false;
    s.drawLines = true;
    s.skew = 1.0f;
    s.colour = juce::Colours::white;
    return s;
}
} // namespace

WaveformArea::WaveformArea (Processor& processorToShow, const ChannelInfos& channelInfos)
    : timeScale (stripTimeScale()),
      scope (processorToShow.scopes, channelInfos, tapeScopeSettings()),
      impulseResponse (processorToShow, channelInfos),
      processor (processorToShow)
{
    // The scope shows the full amplitude range with no time offset, and the notification makes it
    // pick these settings up.
    scope.amplitudeRange = 1.0f;
    scope.timeOffset = 0.0f;
    processor.scopes.notifier.notify();
    // The scale is cached as an image, since it only changes when the spans do.
    timeScale.setBufferedToImage (true);

    addAndMakeVisible (timeScale);
    addAndMakeVisible (scope);
    addAndMakeVisible (impulseResponse);

    // Both parameters feed the spans, so either one's change recomputes all three.
    const auto update = [this] (float) { updateSpans(); };
    listener = std::make_unique<AsyncParameterListener> (
        *processor.document, AsyncParameterListener::Callbacks { { ids::delayScale.toString(), update },
                                                                  { ids::transportSpeed.toString(), update } });
}

// Drops the listener in the destructor body, before any member its callback touches is destroyed.
WaveformArea::~WaveformArea() { listener.reset(); }

void WaveformArea::updateSpans()
{
    auto& document = *processor.document;
    const auto s = plainValue (findFloatParameter (document, ids::delayScale));
    // The scope and the bars show 1.5 delay scales of tape. A non-finite or non-positive result
    // leaves their previous span in place.
    const auto tape = 1.5f * s;
    if (std::isfinite (tape) && tape > 0.0f)
    {
        scope.timeRange = tape;
        // Notifies so the scope applies the new time range.
        processor.scopes.notifier.notify();
        impulseResponse.setSpan (tape);
    }

    // A speed too slow for a finite span has no time to label.
    const auto span = shownTimeSpan (s, plainValue (findFloatParameter (document, ids::transportSpeed)));
    // The scale is in real time, so it also depends on transport speed. For example, delay scale 2
    // at speed 0.5 gives 3 s of tape, labelled 0 .. 6 s.
    timeScale.setVisible (span.has_value());
    if (span.has_value())
        timeScale.setRange (juce::NormalisableRange<float> (0.0f, *span));
}

void WaveformArea::resized()
{
    // All three layers share the full bounds; the order they were added in puts the bars above the
    // scope and the scope above the scale.
    for (auto* c : std::initializer_list<juce::Component*> { &timeScale, &scope, &impulseResponse })
        c->setBounds (getLocalBounds());
}

//==============================================================================
FeedbackVisualizer::FeedbackVisualizer (Processor& processorToShow, int tapIndex)
    : GraphicalListener (this, 60, {}),
      delayRange (findFloatParameter (*processorToShow.document, ids::delay[(size_t) tapIndex]).getNormalisableRange()),
      gainRange (findFloatParameter (*processorToShow.document, ids::gain[(size_t) tapIndex]).getNormalisableRange()),
      cutoffRange (findFloatParameter (*processorToShow.document, ids::cutoff[(size_t) tapIndex]).getNormalisableRange()),
      processor (processorToShow),
      tap (processorToShow.taps[(size_t) tapIndex])
{
    // Clicks pass through; the dots are only a display.
    setInterceptsMouseClicks (false, false);
    auto& document = *processor.document;
    const auto i = (size_t) tapIndex;
    // These eight parameters are the inputs of `currentDots`, so each one's change repaints the
    // dots.
    for (const auto* id : { &ids::delay[i], &ids::delayScale, &ids::transportSpeed, &ids::gain[i], &ids::globalGain,
                            &ids::feedback, &ids::cutoff[i], &ids::transposition })
        subscribeTo (*this, document, *id);

    // `active` starts false, so the view stays hidden until this callback reports the tap on.
    listener = std::make_unique<AsyncParameterListener> (
        document, AsyncParameterListener::Callbacks { { ids::active[i].toString(), [this] (float v) {
                                                           active = v != 0.0f;
                                                           updateVisibility();
                                                       } } });
}

FeedbackVisualizer::~FeedbackVisualizer() { listener.reset(); }

void FeedbackVisualizer::setTimeShown (bool shown)
{
    timeShown = shown;
    updateVisibility();
}

// The view is shown only when the tap is active and the time axis is shown.
void FeedbackVisualizer::updateVisibility() { setVisible (active && timeShown); }

std::vector<EchoDot> FeedbackVisualizer::currentDots() const
{
    const auto speed = processor.transportSpeed.load();
    EchoTrain train;
    // Tape seconds divided by speed turn the echo period into real time. A speed of 0 makes it
    // non-finite, and `echoTrainDots` then returns nothing.
    train.period = tap.delayReader.getLastValue() * tap.delayScaleReader.getLastValue() / speed;
    train.level = tap.gainReader.getLastValue() + tap.globalGainReader.getLastValue();
    train.feedback = tap.feedbackReader.getLastValue();
    // The dots' cutoff includes the transposition.
    train.cutoff = tap.cutoffReader.getLastValue() + tap.transpositionReader.getLastValue();
    train.cutoffMode = cutoffMode;
    return echoTrainDots (train, delayRange, gainRange, cutoffRange, (float) getWidth(), (float) getHeight());
}

void FeedbackVisualizer::paint (juce::Graphics& g)
{
    for (const auto& dot : currentDots())
    {
        g.setColour (colour.withAlpha (dot.alpha));
        // Each dot is a 4 pixel circle centred on its point.
        g.fillEllipse (dot.x - 2.0f, dot.y - 2.0f, 4.0f, 4.0f);
    }
}

//==============================================================================
FilterVisualizer::FilterVisualizer (Processor& processorToShow)
    : GraphicalListener (this, 30, {}),
      processor (processorToShow),
      cutoffRange (findFloatParameter (*processorToShow.document, ids::cutoff[0]).getNormalisableRange()),
      resonanceRange (findFloatParameter (*processorToShow.document, ids::filterResonance).getNormalisableRange())
{
    // Colours start fully transparent, so a tap's lobe is invisible until its colour is set.
    colours.fill (juce::Colour (0u));
    // Changes to resonance, transposition or any tap's cutoff repaint all the lobes.
    setInterceptsMouseClicks (false, false);
    auto& document = *processor.document;
    subscribeTo (*this, document, ids::filterResonance);
    subscribeTo (*this, document, ids::transposition);
    for (const auto& id : ids::cutoff)
        subscribeTo (*this, document, id);
}

std::optional<Lobe> FilterVisualizer::currentLobe (int i) const
{
    auto& document = *processor.document;
    if (! isOn (document, ids::active[(size_t) i]))
        return std::nullopt;
    const auto& tap = processor.taps[(size_t) i];
    // The global transposition is subtracted again, so the lobe sits at the tap's cutoff plus
    // whatever the tap's transposition reader adds beyond it.
    const auto p = tap.cutoffReader.getLastValue() + tap.transpositionReader.getLastValue()
                   - plainValue (findFloatParameter (document, ids::transposition));
    const auto q = tap.resonanceReader.getLastValue();
    if (! std::isfinite (p + q))
        return std::nullopt;
    // Maps the cutoff the same way a skewed `convertTo0to1` would, but without clamping, so a
    // cutoff outside tap 0's range puts the lobe past the top or bottom.
    const auto n = std::pow ((p - cutoffRange.start) / (cutoffRange.end - cutoffRange.start), cutoffRange.skew);
    return bandPassLobe (n, normalised (resonanceRange, q), (float) getWidth(), (float) getHeight());
}

void FilterVisualizer::paint (juce::Graphics& g)
{
    // Nothing is computed when no part of the view needs painting.
    if (g.getClipBounds().isEmpty())
        return;
    for (int i = 0; i < numTaps; ++i)
    {
        const auto lobe = currentLobe (i);
        if (! lobe.has_value())
            continue;
        const auto c = colours[(size_t) i];
        // The gradient fades from the full colour at the lobe's top to transparent at its bottom.
        g.setGradientFill (juce::ColourGradient (c, 0.0f, lobe->centre - lobe->halfHeight, c.withAlpha ((juce::uint8) 0), 0.0f,
                                                 lobe->centre + lobe->halfHeight, false));
        g.fillPath (lobe->path);
    }
}

} // namespace tep::time
