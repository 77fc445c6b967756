/*
 * Draws the control source's preview and lays out its editor. A test movement (rest, +1, -1, rest)
 * goes through a fresh ControlState simulation with the current smoothing, delay, loop and slant,
 * and the input and the output are both drawn over value and time scales. The area listens to
 * smooth, delay and loop: it recomputes the time span and pulse length, caches the values in the
 * waveform and then asks it to recompute. The waveform itself listens only to slant, which it
 * reads live. The waveform is eight times the area's size and scaled down, and each resize
 * rebuilds its curves (one point per waveform unit) and the simulation's ring.
 */
#include "modulations/control/ControlEditor.h"

#include "model/Document.h"
#include "model/Formatters.h"
#include "modulations/SourceReaders.h"
#include "modulations/control/ControlDescription.h"
#include "modulations/control/ControlProcessor.h"

#include <algorithm>
#include <cmath>

namespace tep::control
{

namespace
{
constexpr int labelWidth = 41;
constexpr int rowHeight = 18;
// Value 1 is this share of the height: the value axis spans -2.9..2.9.
constexpr float valueScale = 0.17241378f;
constexpr float valueOffset = 2.9f;
// The longest delay a preview of W points shows is 20 W evaluations.
constexpr float ringPerPoint = 20.0f;
// Both the resolution factor and the stroke width: a stroke of 8 units, scaled by 1/8, is 1 px on
// screen.
constexpr float scale = 8.0f;

// The axis range is not fixed here: updateSpan sets it from the time span.
GraduationComponent::Settings timeAxisSettings()
{
    return previewScaleSettings ({ 1, 2, 5, 10 }, true, 50.0f, true, false, 2,
                                 [] (float seconds) { return formatTime (seconds, 0.0f); }, { 0.0f, 1.0f });
}

GraduationComponent::Settings valueAxisSettings()
{
    // The range -2.9..2.9 matches positionOf, so the labels line up with the curves.
    return previewScaleSettings ({ 1, 100 }, false, 70.0f, false, false, 1, nullptr, { -valueOffset, valueOffset });
}

// -2.9 maps to the bottom, +2.9 to the top, and 0 to the middle. With a height of 800 and a value
// of 1: 800 − 0.1724 × 800 × 3.9 ≈ 262.
inline float positionOf (float value, float height) noexcept
{
    return height - valueScale * height * (value + valueOffset);
}
} // namespace

// With everything at 0 this gives 0.19 s. A delay of 1 s alone gives 0.19 + 1.995 = 2.185 s.
float previewTimeSpan (const PreviewValues& v) noexcept
{
    return 0.19f + 1.995f * v.delay + 0.9985f * v.smooth + 3.0f * v.loop;
}

// At 0 this gives 0.05 s: rest until 0.05, +1 until 0.1, −1 until 0.15, and then rest to the end
// of a 0.19 s span.
float previewPulseLength (const PreviewValues& v) noexcept
{
    return 0.05f + 0.1f * v.delay + 0.15f * v.smooth;
}

float previewTestInput (float t, float pulseLength) noexcept
{
    if (t < pulseLength)
        return 0.0f;
    if (t < 2.0f * pulseLength)
        return 1.0f;
    if (t < 3.0f * pulseLength)
        return -1.0f;
    return 0.0f;
}

void computePreview (ControlState& simulation, const PreviewValues& values, float timeSpan, float pulseLength,
                     float height, std::vector<float>& input, std::vector<float>& output)
{
    jassert (input.size() == output.size());
    // The negated test also rejects a NaN span.
    if (! (timeSpan > 0.0f) || input.empty())
        return;

    // Reset on every call, so nothing from an earlier preview carries into this one.
    simulation.reset();
    const auto points = input.size();
    // One evaluation per point: 800 points over 2.185 s give about 366 evaluations per second, so
    // a 1 s delay is about 366 evaluations.
    const auto rate = (float) points / timeSpan;
    const auto coefficients = computeSlewCoefficients (values.smooth, values.slant, rate);
    simulation.stage1Coefficients = coefficients;
    simulation.stage2Coefficients = coefficients;
    simulation.delayEvaluations = values.delay * rate;
    const auto loopGain = computeLoopGain (values.loop);

    for (size_t i = 0; i < points; ++i)
    {
        const auto t = timeSpan * (float) i / (float) points;
        const auto movement = previewTestInput (t, pulseLength);
        input[i] = positionOf (movement, height);

        simulation.halfValue = movement;
        // The loop gain applies only while the test input rests; during the two pulses it is 0.
        simulation.loopGain = movement == 0.0f ? loopGain : 0.0f;
        output[i] = positionOf (stepControl (simulation), height);
    }
}

//==============================================================================
Waveform::Waveform (Processor& processorToUse)
    : processor (processorToUse),
      listener (processorToUse.document, { { ids::skew.toString(), [this] (float) { updateCurve(); } } })
{
}

void Waveform::updateCurve()
{
    // The simulation is null until the first resize, and updateSpan can call this before that.
    if (simulation == nullptr)
        return;

    // Smoothing, delay and loop come from the fields updateSpan cached; only slant is read here.
    const PreviewValues values { smoothingTime, delayTime, loopAmount, currentPlainValue (processor.document, ids::skew) };
    computePreview (*simulation, values, timeSpan, pulseLength, (float) getHeight(), inputCurve, outputCurve);
    repaint();
}

void Waveform::resized()
{
    // Negative widths count as 0, and computePreview then returns without work.
    const auto points = (size_t) std::max (getWidth(), 0);
    inputCurve.assign (points, 0.0f);
    outputCurve.assign (points, 0.0f);
    // Ring capacity is ceil(20 × points): 800 points give 16000 entries. A new simulation is made
    // on every resize.
    simulation = std::make_unique<ControlState> ((int) std::ceil (ringPerPoint * (float) points));
    updateCurve();
}

void Waveform::paint (juce::Graphics& g)
{
    const juce::PathStrokeType stroke (scale, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (juce::Colours::white);

    // The test movement: 2 px dashes on screen, faint.
    juce::Path dashed;
    // 16 units each way, 2 px on screen after the 1/8 transform.
    const float dashes[] { 2.0f * scale, 2.0f * scale };
    stroke.createDashedStroke (dashed, previewPath (inputCurve), dashes, 2);
    g.setOpacity (0.25f);
    g.fillPath (dashed);

    g.setOpacity (1.0f);
    g.strokePath (previewPath (outputCurve), stroke);
}

//==============================================================================
ControlWaveformArea::ControlWaveformArea (Processor& processor)
    : waveform (processor),
      graduations (valueAxisSettings(), timeAxisSettings()),
      listener (processor.document, { { ids::smooth.toString(), [this] (float) { updateSpan(); } },
                                      { ids::delay.toString(), [this] (float) { updateSpan(); } },
                                      { ids::loop.toString(), [this] (float) { updateSpan(); } } })
{
    addAndMakeVisible (waveform);
    addAndMakeVisible (graduations);
}

void ControlWaveformArea::updateSpan()
{
    const auto& document = waveform.processor.document;
    PreviewValues values;
    values.smooth = currentPlainValue (document, ids::smooth);
    values.delay = currentPlainValue (document, ids::delay);
    values.loop = currentPlainValue (document, ids::loop);

    waveform.timeSpan = previewTimeSpan (values);
    waveform.smoothingTime = values.smooth;
    waveform.delayTime = values.delay;
    waveform.loopAmount = values.loop;
    waveform.pulseLength = previewPulseLength (values);
    // The axis runs from 0.0008 of the span to the span: 2.185 s gives about 0.00175..2.185.
    graduations.timeAxis.setRange ({ waveform.timeSpan * 0.0008f, waveform.timeSpan });
    waveform.updateCurve();
}

void ControlWaveformArea::resized()
{
    // Computed and drawn at eight times the resolution.
    waveform.setTransform (juce::AffineTransform::scale (1.0f / scale));
    // An area of 100 × 50 gives an 800 × 400 waveform, scaled back onto the area.
    waveform.setBounds (0, 0, (int) scale * getWidth(), (int) scale * getHeight());
    graduations.setBounds (getLocalBounds());
}

//==============================================================================
Editor::Editor (Processor& processorToUse)
    : processor (processorToUse),
      area (processorToUse),
      value (Slider::verticalSettings, processorToUse.document, ids::amp),
      delay (labelWidth, processorToUse.document, ids::delay, "Delay"),
      smoothing (labelWidth, processorToUse.document, ids::smooth, "Smooth"),
      slant (labelWidth, processorToUse.document, ids::skew, "Slant"),
      loop (labelWidth, processorToUse.document, ids::loop, "Loop")
{
    for (auto* child : std::initializer_list<juce::Component*> { &area, &value, &delay, &smoothing, &slant, &loop })
        addAndMakeVisible (child);
}

Editor::~Editor() = default;

void Editor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    area.setBounds (0, 0, w, h);
    // The value slider is 36 px wide once the editor reaches 81 px, and 25 px below that, never
    // wider than the editor.
    const auto vw = w >= 81 ? std::min (w, 36) : std::min (w, 25);
    value.setBounds (0, 0, vw, h);

    // Below 101 px of height the four small sliders get empty bounds.
    if (h >= 101)
    {
        // Two rows from the top, two from the bottom above a margin.
        const auto available = h - std::min (h, 14);
        const auto width = w - vw;
        smoothing.setBounds (vw, 0, width, std::min (rowHeight, available));
        slant.setBounds (vw, rowHeight, width, std::clamp (available - rowHeight, 0, rowHeight));
        loop.setBounds (vw, available - rowHeight, width, std::min (rowHeight, available));
        delay.setBounds (vw, available - 2 * rowHeight, width, std::clamp (available - rowHeight, 0, rowHeight));
    }
    else
    {
        for (auto* small : { &delay, &smoothing, &slant, &loop })
            small->setBounds ({});
    }

    // Called for every small slider, including those with empty bounds.
    for (auto* small : { &delay, &smoothing, &slant, &loop })
        showLabelled (*small);
}

std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos&)
{
    // The reference form of dynamic_cast throws std::bad_cast for a processor of another type.
    return std::make_unique<Editor> (dynamic_cast<Processor&> (processor));
}

} // namespace tep::control
