#pragma once

#include "editor/DeviceChainDragHandler.h"
#include "editor/ModulationEditorWrapper.h"
#include "editor/ModulationSelector.h"
#include "engine/ModulationGraphProcessor.h"
#include "engine/WireViewManager.h"
#include "ui/Button.h"
#include "ui/Opaque.h"
#include "ui/Padded.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tep::common
{

// The modulation chain as one row: a panel per source in chain order and an "Add modulation"
// button after them (inside a dashed bracket while there is no source). It follows the chain's
// additions, removals and moves, turns the add, close and drag gestures into edits of the chain
// document (one undo step each) and sets its own width to its content. Message thread only.
class ModulationGraphEditor : public Opaque<juce::Component>,
                              public ModuleGraphProcessor::Listener,
                              public ModulationEditorWrapper::Listener
{
public:
    using DragHandler = DeviceChainDragHandler<ModulationGraphProcessor, ModulationEditorWrapper>;
    using Picker = Padded<20, ModulationSelector>;

    // Registers with the chain, which makes a panel for every source already there.
    ModulationGraphEditor (ModulationGraphProcessor& processor, WireViewManager& wireViewManager);
    ~ModulationGraphEditor() override;

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void moduleAdded (int index, ModuleProcessorWrapper* module) override;
    void moduleRemoved (int index) override;
    void moduleMoved (int from, int to) override;
    void closeRequested (ModulationEditorWrapper* panel) override;

    // Opens the picker in a call-out at the add button; a choice appends a source of that type.
    void openPicker();
    // Appends a source of the type with the smallest id no source has, then shows the add button.
    void addSource (const juce::Identifier& type);
    // The smallest id not in the list (not negative).
    static int smallestFreeId (std::vector<int> ids);

    int getNumPanels() const noexcept { return (int) panels.size(); }
    ModulationEditorWrapper& getPanel (int index) { return *panels[(size_t) index]; }
    Button& getAddButton() noexcept { return addButton; }
    DragHandler& getDragHandler() noexcept { return dragHandler; }
    // The picker of the call-out opened last, while the call-out lives.
    std::shared_ptr<Picker> getOpenPicker() const { return lastPicker.lock(); }

    static constexpr int leftMargin = 3;
    static constexpr int panelGap = 8;
    static constexpr int addButtonSize = 30;
    static constexpr int addSpace = 60;
    static constexpr int emptyAddSpace = 90;
    static constexpr int pickerWidth = 280;
    static constexpr int pickerHeight = 120;
    static const Button::Settings addButtonSettings;

private:
    void placeDragMarks();

    ModulationGraphProcessor& processor;
    WireViewManager& wireViewManager;
    std::vector<ModulationEditorWrapper*> panels;
    DragHandler dragHandler;
    Button addButton;
    std::weak_ptr<Picker> lastPicker;
};

} // namespace tep::common
