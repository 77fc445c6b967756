#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep
{
class ModuleAreaSeparator;
}

namespace tep::common
{

class MainProcessor;
class ScrollableModulationGraphEditor;
class Sidebar;

// The whole editing surface: the unit row above the modulation pane, with a draggable separator
// between them (modulation wires draw inside it, so that they reach from a source to any unit),
// and the side bar flush right, 8 pixels shorter than the editor. Message thread only.
class MainEditor : public juce::Component,
                   public juce::ComponentListener
{
public:
    class UnitsArea;

    // The separator's position text starts as the value given: empty means the default, 75%. From
    // then on the value follows the separator and the separator follows the value.
    MainEditor (MainProcessor& processor, juce::Value& separatorPosition);
    ~MainEditor() override;

    void resized() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    UnitsArea& getUnitsArea() noexcept { return *unitsArea; }
    ScrollableModulationGraphEditor& getModulationArea() noexcept { return *modulationArea; }
    ModuleAreaSeparator& getSeparator() noexcept { return *separator; }
    Sidebar& getSidebar() noexcept { return *sidebar; }

    // Below the side bar, the editor's own background shows.
    static constexpr int sidebarBottomMargin = 8;

private:
    void layOut();

    std::unique_ptr<UnitsArea> unitsArea;
    std::unique_ptr<ScrollableModulationGraphEditor> modulationArea;
    std::unique_ptr<ModuleAreaSeparator> separator;
    std::unique_ptr<Sidebar> sidebar;
};

} // namespace tep::common
