#pragma once

#include "editor/DeviceChainDragHandler.h"
#include "editor/SplashScreen.h"
#include "editor/UnitEditorWrapper.h"
#include "editor/UnitSelector.h"
#include "engine/UnitGraphProcessor.h"
#include "ui/Button.h"
#include "ui/Padded.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <span>
#include <vector>

namespace tep::common
{

// The unit chain as one row: a panel per unit in chain order, an "Insert module here" button before
// the first panel and after every panel, and the splash screen while the chain is empty. It follows
// the chain's additions, removals and moves, turns insert, close and drag gestures into edits of the
// chain document (one undo step each) and sizes itself to its content. Made by create; the units
// area owns it. Message thread only.
class UnitGraphEditor : public juce::AudioProcessorEditor,
                        public ModuleGraphProcessor::Listener,
                        public juce::ComponentListener,
                        public UnitEditorWrapper::Listener
{
public:
    using DragHandler = DeviceChainDragHandler<UnitGraphProcessor, UnitEditorWrapper>;
    using Picker = Padded<25, UnitSelector>;

    // The wrappers are the chain's units, in order.
    UnitGraphEditor (UnitGraphProcessor& processor, std::span<std::shared_ptr<UnitProcessorWrapper>> units);
    // The row of the chain's current units, built while no edit can change the chain.
    static std::unique_ptr<UnitGraphEditor> create (UnitGraphProcessor& chain);
    ~UnitGraphEditor() override;

    void moduleAdded (int index, ModuleProcessorWrapper* module) override;
    void moduleRemoved (int index) override;
    void moduleMoved (int from, int to) override;

    void closeRequested (UnitEditorWrapper& panel) override;
    void maximizedChanged (UnitEditorWrapper& panel, bool isMaximized) override;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void resized() override;

    int getNumPanels() const noexcept { return (int) panels.size(); }
    UnitEditorWrapper& getPanel (int index) { return *panels[(size_t) index]; }
    int getNumAddButtons() const noexcept { return (int) addButtons.size(); }
    Button& getAddButton (int index) { return *addButtons[(size_t) index]; }
    DragHandler& getDragHandler() noexcept { return dragHandler; }
    SplashScreen& getSplashScreen() noexcept { return splashScreen; }
    UnitGraphProcessor& getProcessor() noexcept { return processor; }
    UnitEditorWrapper* getMaximizedPanel() const noexcept { return maximizedPanel.getComponent(); }
    // The picker of the call-out opened last, while the call-out lives.
    std::shared_ptr<Picker> getOpenPicker() const { return lastPicker.lock(); }

    // Opens the picker in a call-out from add button k; a choice inserts at index k.
    void openPicker (int index);
    // Inserts a unit of the type at index and scrolls the row to its panel.
    void insertUnit (int index, const juce::Identifier& type);
    // Scrolls the enclosing viewport so that panel index is in view.
    void showPanel (int index);

    static constexpr int widthBudget = 100000;
    static constexpr int slotWidth = 40;
    static constexpr int addButtonSize = 20;
    static constexpr float splashWidthRatio = 0.75f;
    static constexpr int maximizedMargin = 50;
    static constexpr int initialHeight = 800;
    static constexpr int fadeMilliseconds = 150;
    static constexpr int pickerWidth = 330;
    static constexpr int pickerHeight = 380;
    // The add buttons' and the recent-patch buttons' look.
    static const Button::Settings buttonSettings;

private:
    void addUnitPanel (int index, UnitProcessorWrapper& unit);
    void addAddButton();
    void layOut();
    void placeThroughConstrainer (UnitEditorWrapper& panel, juce::Rectangle<int> target);
    void placeDragMarks();
    void fade (bool dragStarting);

    UnitGraphProcessor& processor;
    std::vector<UnitEditorWrapper*> panels;
    std::vector<Button*> addButtons;
    DragHandler dragHandler;
    juce::Component::SafePointer<UnitEditorWrapper> maximizedPanel;
    SplashScreen splashScreen;
    std::weak_ptr<Picker> lastPicker;
    bool layingOut = false;
    bool layoutAgain = false;
    static constexpr int maxLayoutPasses = 3;
};

} // namespace tep::common
