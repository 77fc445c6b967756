#pragma once

#include "model/ParameterListener.h"
#include "ui/ComboBox.h"
#include "ui/Cursors.h"
#include "ui/GraduationComponent.h"
#include "units/ScaleLabels.h"
#include "ui/Opaque.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "ui/WithLabel.h"
#include "units/band/BandResponse.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep
{
class ChannelInfos;
class ModuleProcessor;
} // namespace tep

namespace tep::band
{

// The bands as cursors over their response: pitch across, and up either the width or the gain,
// as "y_axis" chooses (1 width, 2 gain); each choice has its own layer of cursors, and the combo
// box and the transposition slider live in the shown one. Message thread.
class CursorArea : public Opaque<juce::Component>,
                   private juce::Value::Listener,
                   private juce::ChangeListener
{
public:
    // The pitch, width and gain axes, drawn once into an image until a range or the size changes.
    class Graduations : public juce::Component
    {
    public:
        Graduations();
        void resized() override;

        // Where a control stands over the labels of the two vertical axes (y in this component).
        CoveredLabelRows coveredWidthLabels, coveredGainLabels;
        GraduationComponent widthAxis, pitchAxis, gainAxis;
    };

    CursorArea (Processor& processor, const ChannelInfos& channelInfos);
    ~CursorArea() override;

    void resized() override;

    // Gives every shown band cursor, in both layers, its channel blend colour.
    void recolourCursors (float spread);

    Cursors& getWidthCursors() noexcept { return widthCursors; }
    Cursors& getGainCursors() noexcept { return gainCursors; }
    Graduations& getGraduations() noexcept { return graduations; }
    ResponseVisualiser& getVisualiser() noexcept { return visualiser; }
    ComboBox& getYAxisSelector() noexcept { return yAxisSelector; }
    Slider& getTransposeSlider() noexcept { return transposeSlider; }
    AsyncParameterListener& getParameterListener() noexcept { return *listener; }

private:
    void valueChanged (juce::Value&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    // A press on the selector opens an undo step of its own for the choice that follows, which
    // would otherwise join whatever step came before it.
    void mouseDown (const juce::MouseEvent&) override;

    const ChannelInfos& channelInfos;
    Processor& processor;
    Cursors widthCursors;
    Cursors gainCursors;
    Graduations graduations;
    ResponseVisualiser visualiser;
    Transparent<ComboBox> yAxisSelector;
    juce::Value yAxis;
    Transparent<Slider> transposeSlider;
    std::unique_ptr<AsyncParameterListener> listener;
};

// The band unit's editor: the cursor area over a strip of the global sliders, shown when the
// unit's panel is tall enough.
class Editor : public juce::Component
{
public:
    Editor (Processor& processor, const ChannelInfos& channelInfos);
    ~Editor() override;

    void resized() override;

    CursorArea& getCursorArea() noexcept { return cursorArea; }

    CursorArea cursorArea;
    WithLabel<Slider> slope, bump, mix, spread, gain;
};


} // namespace tep::band
