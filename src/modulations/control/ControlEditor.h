#pragma once

#include "model/ParameterListener.h"
#include "modulations/SourceEditorKit.h"
#include "modulations/control/ControlEvaluation.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "ui/WithLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tep::control
{

class Processor;

// The settings a preview shows, in their own units: seconds, 0..1 and -1..1.
struct PreviewValues
{
    float smooth = 0.0f;
    float delay = 0.0f;
    float loop = 0.0f;
    float slant = 0.0f;
};

// The seconds a preview shows: room for the test pulse, its delay, its smoothing and three loop
// repetitions.
float previewTimeSpan (const PreviewValues& values) noexcept;
// The length of each of the test movement's three parts, seconds.
float previewPulseLength (const PreviewValues& values) noexcept;
// The test movement at a time: 0, then +1 and -1 for one pulse length each, then 0 again.
float previewTestInput (float seconds, float pulseLength) noexcept;

// The preview of one control evaluation chain: the test movement over timeSpan seconds, one
// point per entry of `input` and `output` (the same size), through a cleared simulation evaluated
// as a control instance is, except that the loop stays out while the pulse plays so that it only
// replays it afterwards. Both curves map the value v to H x (2.9 - v) / 5.8. Nothing is done for
// a time span that is not positive.
void computePreview (ControlState& simulation, const PreviewValues& values, float timeSpan, float pulseLength,
                     float height, std::vector<float>& input, std::vector<float>& output);

// The two curves of a control editor: the test movement, dashed and faint, and what the source
// makes of it, solid, both white, computed and drawn at eight times the resolution of the area.
// Never touches the audio side's instances. Message thread.
class Waveform : public juce::Component
{
public:
    explicit Waveform (Processor& processor);

    // Recomputes both curves from the cached settings and the current slant, and repaints.
    void updateCurve();

    void paint (juce::Graphics&) override;
    // New curves of one point per unit of width and a new simulation long enough for any delay
    // the preview shows, then computed.
    void resized() override;

    Processor& processor;
    float timeSpan = 0.0f;
    // Cached by the area.
    float smoothingTime = 0.0f;
    float delayTime = 0.0f;
    float loopAmount = 0.0f;
    float pulseLength = 0.0f;
    std::vector<float> inputCurve;
    std::vector<float> outputCurve;
    // Absent until the first layout.
    std::unique_ptr<ControlState> simulation;
    AsyncParameterListener listener;
};

// The preview with its scales: a time axis that follows the smoothing, delay and loop settings
// and a value axis (-2.9..2.9) over the waveform.
class ControlWaveformArea : public juce::Component
{
public:
    using Graduations = PreviewScales;

    explicit ControlWaveformArea (Processor& processor);

    void resized() override;

    Waveform waveform;
    Graduations graduations;
    AsyncParameterListener listener;

private:
    void updateSpan();
};

// The editor of a control source: its "Value" as a tall slider on the left, the preview over the
// rest, and four small see-through sliders over the preview. Every control is bound to the
// source's document. Message thread.
class Editor : public juce::Component
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;

    void resized() override;

    Processor& processor;
    ControlWaveformArea area;
    Slider value;
    Transparent<WithLabel<Slider>> delay;
    Transparent<WithLabel<Slider>> smoothing;
    Transparent<WithLabel<Slider>> slant;
    Transparent<WithLabel<Slider>> loop;
};

} // namespace tep::control
