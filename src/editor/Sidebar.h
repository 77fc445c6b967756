#pragma once

#include "editor/ModuleEditorWrapper.h"
#include "editor/RecordEditor.h"
#include "engine/MainProcessor.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/WithLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::common
{

// The strip at the right of the main editor, top to bottom: the input gain stage, the global
// morph time, the random amount over the randomize button, the output gain stage and the
// recorder. Its width follows the wider gain stage; the main editor places it flush right.
// Message thread only; the processor outlives it.
class Sidebar : public juce::Component,
                public juce::ComponentListener
{
public:
    explicit Sidebar (MainProcessor& processor);
    ~Sidebar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    // The side bar's width for gain-stage frames of these widths.
    static int widthFor (int inputWidth, int outputWidth) noexcept;

    ModuleEditorWrapper& getInput() noexcept { return input; }
    ModuleEditorWrapper& getOutput() noexcept { return output; }
    RecordEditor& getRecordEditor() noexcept { return recordEditor; }
    WithLabel<Slider>& getMorphTime() noexcept { return morphTime; }
    Slider& getRandomAmount() noexcept { return randomAmount; }
    Button& getRandomize() noexcept { return randomize; }

    static constexpr int leftMargin = 16;
    static constexpr int recorderHeight = 105;
    static constexpr int sliderThickness = 24;
    static constexpr int randomizeSize = 28;
    static constexpr int cornerSize = 13;
    static const Button::Settings randomizeSettings;

private:
    ModuleEditorWrapper input;
    ModuleEditorWrapper output;
    RecordEditor recordEditor;
    WithLabel<Slider> morphTime;
    Slider randomAmount;
    Button randomize;
    int width = 0;
};

} // namespace tep::common
