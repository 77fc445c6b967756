#pragma once

#include "engine/AppKeyListener.h"
#include "model/ParameterListener.h"
#include "modulations/SourceEditorKit.h"
#include "modulations/peak/PeakEnvelope.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "ui/WithIcon.h"
#include "ui/WithLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tep::peak
{

class Processor;

// The time frame of a preview, seconds: what it shows across its width, where the simulated
// press lies from its left edge, and how long the press is held after the end of the first rise
// (0 without hold).
struct PreviewFrame
{
    float timeSpan = 1.0f;
    float leadTime = 0.0f;
    float holdTime = 0.0f;
};

PreviewFrame computePreviewFrame (const ParameterValues& values) noexcept;

// Where a preview marks the simulated press and release, in columns, and whether it shows them.
struct PreviewMarks
{
    float pressPosition = 0.0f;
    float releasePosition = 0.0f;
    bool showPress = false;
    bool showRelease = false;
};

// The preview of a contour: one column per entry of `curve` and `ghost` (the same size) over the
// frame's time span, made with the contour generator from a fresh state seeded with the seed and
// settings whose rises and falls last at least two columns. The simulated trigger is pressed at
// the lead time and released at the end of the first rise plus the hold time; with infinite
// repeat and no hold it is never pressed, as the loop starts by itself. The ghost is the same
// contour with every chance draw passing. An output o lies at 4 + (H - 8) x (0.75 - 0.5 o).
PreviewMarks computePreview (const ParameterValues& values, const PreviewFrame& frame, uint32_t seed, float height,
                             std::vector<float>& curve, std::vector<float>& ghost);

// The contour and its ghost, with dashed marks at the press and the release, computed and drawn
// at four times the resolution of the area. Never touches the audio side's instances. Message
// thread.
class Waveform : public juce::Component
{
public:
    explicit Waveform (Processor& processor);

    // Recomputes both curves from the current plain values and repaints.
    void updateCurve();

    void paint (juce::Graphics&) override;
    // New curves of one column per unit of width, then computed.
    void resized() override;

    Processor& processor;
    float timeSpan = 1.0f;
    float leadTime = 0.0f;
    float holdTime = 0.0f;
    const uint32_t previewSeed;
    std::vector<float> curve;
    std::vector<float> ghostCurve;
    float pressPosition = 0.0f;
    float releasePosition = 0.0f;
    bool showPress = false;
    bool showRelease = false;
};

// The preview with its scales: a value grid (-0.5..1.5) and a time axis whose 0 is the simulated
// press, behind the waveform.
class WaveformArea : public juce::Component
{
public:
    using Graduations = PreviewScales;

    explicit WaveformArea (Processor& processor);

    void resized() override;

    Waveform waveform;
    Graduations graduations;
    AsyncParameterListener listener;

private:
    // The time frame from the current values, then the preview and the time axis.
    void updateFrame();
};

// The editor of a peak source: the preview, the source's eleven controls over and under it, and
// the space bar as a momentary trigger. Every control is bound to the source's document.
// Message thread.
class Editor : public juce::Component,
               public AppKeyListener
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;

    void resized() override;

    using AppKeyListener::keyPressed;
    using AppKeyListener::keyStateChanged;

    // Claims the space bar without modifiers, so that no other handler takes it.
    bool keyPressed (const juce::KeyPress& key) override;
    // While the space bar is down the trigger is on; otherwise it goes off (and the key is not
    // claimed).
    bool keyStateChanged (bool isKeyDown) override;

    bool appKeyPressed (const juce::KeyPress& key, juce::Component*) override { return keyPressed (key); }
    bool appKeyStateChanged (bool isKeyDown, juce::Component*) override { return keyStateChanged (isKeyDown); }

    // Whether the space bar is down now; the framework's query of the keyboard unless replaced.
    std::function<bool()> isSpaceDown;

    Processor& processor;
    WaveformArea area;
    WithLabel<Slider> slant;
    WithLabel<Slider> time;
    Transparent<Button> trigger;
    Transparent<Slider> amplitude;
    Transparent<WithIcon<Slider>> delay;
    Transparent<WithIcon<Slider>> repeats;
    WithLabel<Slider> ease;
    Transparent<Button> hold;
    Transparent<WithIcon<Slider>> chance;
    Transparent<Button> infiniteRepeat;
};

} // namespace tep::peak
