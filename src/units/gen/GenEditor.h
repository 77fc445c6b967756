#pragma once

#include "model/Notifier.h"
#include "model/ParameterListener.h"
#include "ui/Button.h"
#include "ui/Cursors.h"
#include "ui/GraduationComponent.h"
#include "ui/Opaque.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "ui/WithLabel.h"
#include "units/gen/GenDescription.h"
#include "units/gen/WaveshapeVisualiser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>

namespace tep
{
class ChannelInfos;
class ModuleProcessor;
} // namespace tep

namespace tep::gen
{

class Generator;
class Processor;

// The pitch axis labelled in sounding pitch: the pitch range with both ends moved to
// 12 log2 (2^(end / 12) ratio + 1.2231219e-6), so that a ratio of 0 leaves them finite.
juce::NormalisableRange<float> soundingPitchRange (juce::NormalisableRange<float> range, float ratio) noexcept;

// The spread axis around the global spread g: g - 1 .. g + 1, where a generator's own spread puts
// it at its effective spread.
juce::NormalisableRange<float> effectiveSpreadRange (float globalSpread) noexcept;

// A generator as the audio thread last read it: its readers' published values (minus infinity
// while it is off) and its follower's level.
struct GlowValues
{
    float ratio, pitch, gain, spread, globalGain, globalSpread, level;
};

// The light stroke under a generator's cursor: a bar centred on its sounding pitch and effective
// spread whose length follows its output level, and the 4-pixel dot at its centre.
struct LevelGlow
{
    juce::Point<float> centre;
    juce::Rectangle<float> bar;
};

// The glow in a width x height view whose axes are the given ranges. The bar is half the height at
// 0 dB out, nothing from -60 dB down, and 1.4 times half the height from +24 dB up. None for a
// generator that is off or whose sounding pitch lies outside the pitch axis.
std::optional<LevelGlow> levelGlow (const GlowValues& values, const juce::NormalisableRange<float>& pitchAxis,
                                    const juce::NormalisableRange<float>& spreadAxis, float width, float height) noexcept;

// The values of a generator that its glow draws, read through the generator's atomics.
GlowValues glowValues (const Generator& generator) noexcept;

// The level glow of one generator, under its cursor; shown while the generator is switched on.
class LevelVisualizer : public juce::Component,
                        private Notifier::GraphicalListener
{
public:
    LevelVisualizer (int index, Processor& processor);
    ~LevelVisualizer() override;

    void paint (juce::Graphics& g) override;

    // The glow paint would draw now.
    std::optional<LevelGlow> currentGlow() const;

    juce::NormalisableRange<float> pitchAxis, spreadAxis;
    juce::Colour colour { 0 };

private:
    void notifierCallback() override { repaint(); }

    const Generator& generator;
    std::unique_ptr<AsyncParameterListener> activeListener;

    JUCE_DECLARE_NON_COPYABLE (LevelVisualizer)
};

// The sixteen generators as cursors (pitch across, spread up, gain as the halo) over their level
// glows, with the ratio slider and the quantize button over them. Message thread.
class CursorArea : public Opaque<juce::Component>,
                   private juce::ChangeListener
{
public:
    class Graduations : public juce::Component
    {
    public:
        Graduations();
        void resized() override;

        GraduationComponent pitchAxis, spreadAxis;
    };

    CursorArea (Processor& processor, const ChannelInfos& channelInfos);
    ~CursorArea() override;

    void resized() override;

    // Gives every shown generator the channel blend colour of its own effective spread, in its
    // cursor and its glow.
    void recolour();
    // Every generator's pitch to the nearest semitone, as one undo step (the ratio is left out).
    void quantize();

    Cursors& getCursors() noexcept { return cursors; }
    Graduations& getGraduations() noexcept { return graduations; }
    LevelVisualizer& getLevelVisualizer (int i) noexcept { return *levels[(size_t) i]; }
    Slider& getRatioSlider() noexcept { return ratioSlider; }
    Button& getQuantizeButton() noexcept { return quantizeButton; }
    AsyncParameterListener& getParameterListener() noexcept { return *parameterListener; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { recolour(); }

    Processor& processor;
    const juce::NormalisableRange<float> pitchRange;
    Graduations graduations;
    std::array<std::unique_ptr<LevelVisualizer>, numGenerators> levels;
    Cursors cursors;
    Transparent<Slider> ratioSlider;
    Transparent<Button> quantizeButton;
    const ChannelInfos& channelInfos;
    std::unique_ptr<AsyncParameterListener> parameterListener;
};

// One waveform's gain and timbre sliders and its icon.
struct WaveformSection
{
    WaveformSection (Document& document, size_t waveform);

    Slider gain, timbre;
    Button icon;
};

// The gen unit's editor: the picture of the waveform mix with the waveforms' sliders and the
// envelope controls on top (when the editor is tall enough), the cursor area, and a strip of the
// global sliders when the unit's panel is tall enough.
class Editor : public juce::Component
{
public:
    Editor (Processor& processor, const ChannelInfos& channelInfos);
    ~Editor() override;

    void resized() override;

    // The height of the top panel in an editor h pixels high: none below 351, else 30 % of the
    // height but at least 140.
    static int topPanelHeight (int h) noexcept;

    CursorArea& getCursorArea() noexcept { return cursorArea; }

    WaveshapeVisualiser waveshape;
    std::array<std::unique_ptr<WaveformSection>, numWaveforms> sections;
    CursorArea cursorArea;
    WithLabel<Slider> mix, gain, spread;
    Transparent<WithDoubleLabel<Slider>> follow;
    Transparent<WithLabel<Slider>> select, react;
};

// The four waveforms' icons (sine, triangle as a saw, rectangle, noise), made once.
const juce::Drawable& waveformIcon (size_t waveform);


} // namespace tep::gen
