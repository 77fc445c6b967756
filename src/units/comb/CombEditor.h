#pragma once

#include "model/ParameterListener.h"
#include "ui/Button.h"
#include "ui/Cursors.h"
#include "ui/GraduationComponent.h"
#include "ui/Opaque.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "ui/WithLabel.h"
#include "units/comb/CombPartials.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep
{
class ChannelInfos;
class ModuleProcessor;
} // namespace tep

namespace tep::comb
{

class Processor;

// The comb filters as cursors (pitch across, decay up, gain as the halo) over their partials, with
// the decay-scale and transposition sliders along the axes and the quantize button in the corner.
// Message thread.
class CursorArea : public Opaque<juce::Component>,
                   private juce::ChangeListener
{
public:
    // The decay and pitch axes, drawn once into an image until a range or the size changes.
    class Graduations : public juce::Component
    {
    public:
        Graduations();
        void resized() override;

        GraduationComponent decayAxis, pitchAxis;
    };

    CursorArea (Processor& processor, const ChannelInfos& channelInfos);
    ~CursorArea() override;

    void resized() override;

    // Gives every shown cursor, and its filter's partials, its channel blend colour.
    void recolour (float spread);
    // Every filter's pitch to the nearest semitone, as one undo step.
    void quantize();

    Cursors& getCursors() noexcept { return cursors; }
    Graduations& getGraduations() noexcept { return graduations; }
    Visualization& getVisualization() noexcept { return visualization; }
    Slider& getDecayScaleSlider() noexcept { return decayScaleSlider; }
    Slider& getTransposeSlider() noexcept { return transposeSlider; }
    Button& getQuantizeButton() noexcept { return quantizeButton; }
    AsyncParameterListener& getParameterListener() noexcept { return *parameterListener; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    Processor& processor;
    const ChannelInfos& channelInfos;
    Cursors cursors;
    Graduations graduations;
    Visualization visualization;
    const juce::NormalisableRange<float> decayRange, pitchRange;
    Transparent<Slider> decayScaleSlider;
    Transparent<Slider> transposeSlider;
    Transparent<Button> quantizeButton;
    std::unique_ptr<AsyncParameterListener> parameterListener;
};

// The comb unit's editor: the cursor area over a strip of the global sliders, shown when the
// unit's panel is tall enough.
class Editor : public juce::Component
{
public:
    Editor (Processor& processor, const ChannelInfos& channelInfos);
    ~Editor() override;

    void resized() override;

    CursorArea& getCursorArea() noexcept { return cursorArea; }

    CursorArea cursorArea;
    WithLabel<Slider> drywet, globalGain, spread, damping, inharmonicity, position, predelay;
};


} // namespace tep::comb
