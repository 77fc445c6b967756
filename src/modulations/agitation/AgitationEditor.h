#pragma once

#include "model/ParameterListener.h"
#include "modulations/SourceEditorKit.h"
#include "modulations/agitation/AgitationGenerator.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "ui/WithLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tep::agitation
{

class Processor;

// The seconds a preview shows for a frequency: sqrt (20 / freq), at most 1000 (a frequency of 0
// gives 1000), so that about two rise-and-fall cycles show at any speed.
float previewTimeSpan (float freq) noexcept;

// One preview curve: the y positions of y.size() points over timeSpan seconds in a preview of
// the height, made by a generator seeded from the seed with the values (run forced on). The
// output range -0.5..0.5 fills the middle two thirds of the height, less 8/3. Nothing is computed
// for a time span that is not positive.
void computePreviewCurve (const ParameterValues& values, float timeSpan, uint32_t seed, float height,
                          std::vector<float>& y);

// The five curves an agitation editor previews, drawn white at twice the resolution of its area:
// with "Polyadic" on, five differently seeded curves fading by halves; off, the first one five
// times, 5 px apart and fading by 0.3, as every destination moves in unison. Takes no clicks and
// never touches the audio side's generators. Message thread.
class Waveform : public juce::Component
{
public:
    static constexpr int numCurves = 5;
    // Added to the seed per curve.
    static constexpr uint32_t curveSeedStep = 483829845u;

    explicit Waveform (Processor& processor);

    // Recomputes the curves from the current plain values and repaints.
    void updateCurve();

    void paint (juce::Graphics&) override;
    // New curves of one point per unit of width, then computed.
    void resized() override;

    Processor& processor;
    // Seconds across the width; 0 until the area sets it.
    float timeSpan = 0.0f;
    const uint32_t seed;
    std::array<std::vector<float>, numCurves> curves;
    AsyncParameterListener listener;
};

// The preview with its scales: a value axis (-0.75..0.75) and a time axis that follows the
// frequency, and the waveform drawn at twice the resolution over them.
class AgitationWaveformArea : public juce::Component
{
public:
    using Graduations = PreviewScales;

    explicit AgitationWaveformArea (Processor& processor);

    void resized() override;

    Graduations graduations;
    Waveform waveform;
    AsyncParameterListener listener;
};

// The editor of an agitation source: the preview, the frequency slider along its bottom, the
// amplitude slider on its right, four small sliders in a strip below and the running and
// polyadic buttons at its lower left. Every control is bound to the source's document. Message
// thread.
class Editor : public juce::Component
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;

    void resized() override;

    Processor& processor;
    AgitationWaveformArea area;
    WithLabel<Slider> frequency;
    Transparent<Slider> amplitude;
    WithLabel<Slider> ease;
    WithLabel<Slider> cyclicity;
    WithLabel<Slider> slant;
    WithLabel<Slider> jitter;
    Transparent<Button> running;
    Transparent<Button> polyadic;
};

} // namespace tep::agitation
