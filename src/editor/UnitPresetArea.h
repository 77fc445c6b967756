#pragma once

#include "files/UnitDocument.h"
#include "model/MappableParameter.h"
#include "model/Notifier.h"
#include "model/ParameterListener.h"
#include "ui/Button.h"
#include "ui/GraphicalListener.h"
#include "ui/ModulatableControl.h"
#include "ui/ModulationBubble.h"
#include "ui/ModulationsIndicator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tep::common
{

class UnitPresetController;

// The snapshot strip at the bottom of a unit panel: up to eight numbered snapshot buttons (click
// recalls, Ctrl-click stores, Shift+Ctrl-click clears, right-click opens the snapshot's menu), a
// "More snapshots" button listing those without room, the unit's randomize switch and the dots of
// the "preset" parameter's modulations. It marks the stored snapshots (toggle state), the one the
// "preset" parameter selects (outline, dimmed once the parameter went back to 0), the current one
// (a dot that blinks while a morph runs) and a snapshot just written (a red flash). It stands for
// the "preset" parameter as a modulation and mapping target. Message thread only; it reads the
// audio side through the controller's atomics and Notifier.
class UnitPresetArea : public juce::Component,
                       public ModulatableControl,
                       private UnitDocument::Listener,
                       private MappableParameter::Listener,
                       private Notifier::GraphicalListener,
                       private juce::Timer
{
public:
    // A numbered snapshot button; as a control it stands for its area.
    class ModButton : public Button
    {
    public:
        ModButton (UnitPresetArea& area, int index);

        MappableParameter* getParameter() const override { return area.getParameter(); }
        juce::Array<ModulatedParameter*> getModulatedParameters() const override { return area.getModulatedParameters(); }
        juce::Point<int> getAnchorPoint() const override;

    private:
        UnitPresetArea& area;
    };

    // The controller and its unit must outlive the area.
    explicit UnitPresetArea (UnitPresetController& controller);
    ~UnitPresetArea() override;

    // The menu of snapshot index (0 to 7): "Load" (" Snapshot n" with the title), "Store",
    // "Restore defaults".
    juce::PopupMenu makeMenuForPreset (int index, bool withTitle);
    // What "More snapshots" shows: one submenu per snapshot without a button.
    juce::PopupMenu makeMoreMenu();

    // The snapshot operations, index 0 to 7: "load Preset n", "write Preset n", "clear Preset n".
    static void loadPreset (UnitPresetController& controller, int index);
    static void writePreset (UnitPresetController& controller, int index);
    static void clearPreset (UnitPresetController& controller, int index);

    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    // Over the area or any of its buttons: a bubble of the "preset" parameter's connections,
    // kept while the pointer moves on to the bubble itself.
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    ModulationBubble* getBubble() const noexcept { return bubble.get(); }

    // ModulatableControl: the area is the "preset" parameter's control.
    int getPriority() const override { return 0; }
    MappableParameter* getParameter() const override;
    juce::Array<ModulatedParameter*> getModulatedParameters() const override;
    juce::Point<int> getAnchorPoint() const override { return { getWidth() / 2, getHeight() / 2 }; }

    ModButton& getSnapshotButton (int index) { return *snapshotButtons[(size_t) index]; }
    Button& getMoreButton() noexcept { return moreButton; }
    Button& getRandomizeButton() noexcept { return randomizeButton; }
    ModulationsIndicator& getModulationsIndicator() noexcept { return modulationsIndicator; }
    // The snapshot buttons shown by the last layout.
    int getNumShown() const noexcept { return numShown; }
    bool isBlinkOn() const noexcept { return blinkOn; }
    int getBlinkCount() const noexcept { return blinkCount; }
    int getLastLoadedNumber() const noexcept { return lastLoadedNumber; }

    // The light colour of the marks: the button-on colour lightened two thirds towards white.
    static juce::Colour lightColour (juce::Colour buttonOn);

    static constexpr int blinkMs = 100;

private:
    void timerCallback() override;
    void presetsChanged() override;
    void presetWritten (int index) override;
    void notifierCallback() override;
    void parameterChanged() override;

    void snapshotClicked (int index);

    UnitPresetController& controller;
    ModulatedParameter& presetParameter;
    ModulationsIndicator modulationsIndicator;
    std::array<std::unique_ptr<ModButton>, UnitDocument::numPresets> snapshotButtons;
    Button moreButton;
    Button randomizeButton;
    bool blinkOn = true;
    int blinkCount = 0;
    int lastLoadedNumber = 0;
    int numShown = 0;
    std::unique_ptr<AsyncParameterListener> presetListener;
    std::unique_ptr<ModulationBubble> bubble;
};

} // namespace tep::common
