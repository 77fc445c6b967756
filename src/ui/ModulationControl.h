#pragma once

#include "engine/ModulationSource.h"
#include "ui/Button.h"
#include "ui/ModulationWire.h"
#include "ui/Slider.h"

#include <memory>

namespace tep
{

// One row that edits one modulation connection where the modulated parameter is shown: a
// bullseye in the source's colour, a slider for the connection's range (its "scale", −200 % to
// 200 %) and a cross that removes the connection. Hovering the bullseye draws a wire from the
// source's handle to it. The link must outlive the row; the holder rebuilds its rows whenever the
// parameter's connections change. Message thread only.
class ModulationControl : public juce::Component
{
public:
    // The disc in the source's colour; a wire from the source's handle while hovered.
    class Bullseye : public juce::Component,
                     public juce::SettableTooltipClient
    {
    public:
        Bullseye (ModulationControl& owner, ModulationSource& source);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        ModulationWire* getWire() const noexcept { return wire.get(); }

    private:
        ModulationControl& owner;
        std::unique_ptr<ModulationWire> wire;
        ModulationSource& source;
    };

    // The link's source must be present.
    ModulationControl (ModulationSource::ParameterLink& link, juce::UndoManager& undoManager);
    ~ModulationControl() override;

    // The range slider's reading of a typed text: its leading number in percent (0 without one).
    static float textToScale (const juce::String& text);

    ModulationSource::ParameterLink& getLink() const noexcept { return link; }
    Bullseye& getBullseye() noexcept { return bullseye; }
    Button& getDisconnectButton() noexcept { return disconnectButton; }
    Slider& getSlider() noexcept { return slider; }

    void mouseEnter (const juce::MouseEvent&) override;
    void resized() override;

private:
    ModulationSource::ParameterLink& link;
    Bullseye bullseye;
    juce::Value scale;
    Button disconnectButton;
    Slider slider;
};

} // namespace tep
