#include "editor/MainEditor.h"

#include "editor/MainEditorUnitsArea.h"
#include "editor/ScrollableModulationGraphEditor.h"
#include "editor/Sidebar.h"
#include "engine/MainProcessor.h"
#include "ui/ModuleAreaSeparator.h"

#include <algorithm>

namespace tep::common
{
namespace
{

// The bar is 16 pixels; the unit row keeps between available + 1 - 250 and available + 1 - 100
// pixels, so the modulation pane gets 99 to 249 pixels when there is room; 75% at first.
StretchableSeparator::Settings separatorSettings()
{
    using Position = StretchableSeparator::Position;
    return { true, 16, Position::pixels (-250), Position::pixels (-100), Position::proportion (0.75f) };
}

} // namespace

MainEditor::MainEditor (MainProcessor& processor, juce::Value& separatorPosition)
{
    unitsArea = std::make_unique<UnitsArea> (processor.getUnitChain());
    modulationArea = std::make_unique<ScrollableModulationGraphEditor> (processor.getModulationChain(),
                                                                         processor.getWireViewManager());
    separator = std::make_unique<ModuleAreaSeparator> (separatorSettings(), *unitsArea, *modulationArea);
    sidebar = std::make_unique<Sidebar> (processor);
    sidebar->addComponentListener (this);
    addAndMakeVisible (*sidebar);
    addAndMakeVisible (*separator);

    setSize (unitsArea->getWidth(), unitsArea->getHeight() + modulationArea->getHeight());

    if (separatorPosition.toString().isEmpty())
        separatorPosition = separator->getPosition().getValue();
    separator->getPosition().referTo (separatorPosition);
}

MainEditor::~MainEditor()
{
    sidebar->removeComponentListener (this);
    sidebar.reset();
    separator.reset();
    modulationArea.reset();
    unitsArea.reset();
}

void MainEditor::resized()
{
    // The side bar answers by fixing its width, which comes back through componentMovedOrResized.
    sidebar->setBounds (0, 0, getWidth(), std::max (getHeight(), sidebarBottomMargin) - sidebarBottomMargin);
    // A side bar that only moved (as wide as the editor before and after) sends no resize.
    layOut();
}

void MainEditor::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (wasResized && &component == sidebar.get())
        layOut();
}

void MainEditor::layOut()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto sw = std::min (w, sidebar->getWidth());
    sidebar->setBounds (w - sw, 0, sw, std::max (h, sidebarBottomMargin) - sidebarBottomMargin);
    separator->setBounds (0, 0, w - sw, h);
}

} // namespace tep::common
