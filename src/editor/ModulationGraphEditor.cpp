/*
 * Keeps a row of ModulationEditorWrapper panels in step with the modulation chain and lays them
 * out. The processor callbacks insert, remove and reorder panels, which this editor allocates and
 * deletes itself through the raw pointers in panels. User gestures, such as a close click or a
 * picker choice, are written to the chain document's modules, and the resulting changes come back
 * through those same callbacks. resized places the panels left to right, the add button after them
 * and the drag handler's marks, then sets the editor's own width.
 */
#include "editor/ModulationGraphEditor.h"

#include "editor/PanelOrder.h"
#include "engine/ModulationSource.h"
#include "resources/Resources.h"
#include "ui/CallOutBoxCallback.h"
#include "ui/LookAndFeel.h"
#include "ui/OutermostEditor.h"
#include "ui/Viewport.h"

#include <algorithm>

namespace tep::common
{

const Button::Settings ModulationGraphEditor::addButtonSettings { true, false, 3.0f, 12, 0.1f, 0.15f, 0.2f, 0 };

ModulationGraphEditor::ModulationGraphEditor (ModulationGraphProcessor& processorToShow, WireViewManager& wires)
    : processor (processorToShow),
      wireViewManager (wires),
      dragHandler (processorToShow, *this, panels, 5, false, 16),
      addButton ("Add modulation", addButtonSettings, &Resources::plusIcon(), nullptr, false, nullptr, nullptr, {},
                 nullptr)
{
    addAndMakeVisible (addButton);
    addButton.onClick = [this] { openPicker(); };
    setSize (1, 0);
    // The cast picks the ModuleGraphProcessor::Listener base among the class's several listener
    // bases.
    processor.addListener (static_cast<ModuleGraphProcessor::Listener*> (this));
}

ModulationGraphEditor::~ModulationGraphEditor()
{
    // Unregisters first so that no chain callback arrives while panels are deleted. Each panel is
    // then detached from this editor and deleted, last to first.
    processor.removeListener (static_cast<ModuleGraphProcessor::Listener*> (this));
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
    {
        (*it)->removeListener (this);
        delete *it;
    }
    panels.clear();
}

void ModulationGraphEditor::moduleAdded (int index, ModuleProcessorWrapper* module)
{
    auto* source = dynamic_cast<ModulationSource*> (module);
    jassert (source != nullptr); // the modulation chain holds sources only
    if (source == nullptr)
        return;

    auto* panel = new ModulationEditorWrapper (*source, wireViewManager);
    panel->addListener (this);
    panel->addMouseListener (&dragHandler, false);
    panel->getNameLabel().addMouseListener (&dragHandler, false);
    panel->setLookAndFeel (&getModulationLookAndFeel());
    addAndMakeVisible (panel);
    // The index is clamped to [0, size]: with two panels, index 7 appends and -1 inserts at the
    // front.
    panels.insert (panels.begin() + std::clamp (index, 0, (int) panels.size()), panel);
    // Inside the editor now, the handle finds the controls its wires go to.
    panel->getHandle().setShowWires (wireViewManager.getShowWires());
    addAndMakeVisible (addButton);
    resized();
}

// An index outside the row removes nothing, yet the layout still runs.
void ModulationGraphEditor::moduleRemoved (int index)
{
    if (juce::isPositiveAndBelow (index, (int) panels.size()))
    {
        auto* panel = panels[(size_t) index];
        panels.erase (panels.begin() + index);
        panel->removeListener (this);
        delete panel;
    }
    resized();
}

void ModulationGraphEditor::moduleMoved (int from, int to)
{
    movePanel (panels, from, to);
    resized();
}

// This does not delete the panel. An unknown panel gives index -1, and the panel is deleted only
// when the chain reports its removal through moduleRemoved.
void ModulationGraphEditor::closeRequested (ModulationEditorWrapper* panel)
{
    const auto found = std::find (panels.begin(), panels.end(), panel);
    const auto index = found != panels.end() ? (int) (found - panels.begin()) : -1;
    processor.getDocument().getModules().removeModule (index);
}

// Sorted {3, 0, 1, 1} becomes {0, 1, 1, 3}: 0 moves id to 1, 1 moves it to 2, the second 1 is
// skipped, and 3 stops the loop, so the result is 2. Negative ids and duplicates are skipped the
// same way, and an empty list gives 0.
int ModulationGraphEditor::smallestFreeId (std::vector<int> ids)
{
    std::sort (ids.begin(), ids.end());
    int id = 0;
    for (auto used : ids)
    {
        if (used == id)
            ++id;
        else if (used > id)
            break;
    }
    return id;
}

void ModulationGraphEditor::addSource (const juce::Identifier& type)
{
    // Only modules that are ModulationSources contribute ids.
    std::vector<int> ids;
    for (auto& module : processor.getModules())
        if (auto* source = dynamic_cast<ModulationSource*> (module.get()))
            ids.push_back (source->getId());

    processor.getDocument().getModules().insertModule (-1, type, smallestFreeId (std::move (ids)));
    // The button has moved behind the new panel.
    if (auto* viewport = findParentComponentOfClass<::Viewport>())
        viewport->ensureVisible (addButton.getBounds());
}

void ModulationGraphEditor::openPicker()
{
    // The call-out shares ownership of the picker; lastPicker only watches it, so getOpenPicker
    // returns null once the call-out lets it go.
    auto picker = std::make_shared<Picker>();
    picker->setSize (pickerWidth, pickerHeight);

    // The call-out lives on the outermost editor, so that the pane's viewport does not clip it.
    juce::Component* parent = findOutermostEditor (*this);
    if (parent == nullptr)
        parent = this;
    const auto area = parent->getLocalArea (this, addButton.getBounds());

    auto& box = launchCallOutBox (picker, area, parent);
    box.setLookAndFeel (&getLookAndFeelInstance());
    lastPicker = picker;

    // The choice can come after the editor or the box is gone, so both are reached through
    // SafePointers; the source is added before the box is dismissed.
    juce::Component::SafePointer<juce::CallOutBox> boxPointer (&box);
    juce::Component::SafePointer<ModulationGraphEditor> self (this);
    picker->getContent().onClick = [boxPointer, self] (const juce::Identifier& type) {
        if (self != nullptr)
            self->addSource (type);
        if (boxPointer != nullptr)
            boxPointer->dismiss();
    };
}

// Two panels of widths 50 and 70 are placed at x 11 and 77, leaving x at 155; the add button then
// sits at 170 (centred in addSpace 60), and the row becomes 215 wide. With no panels, the row is 3
// + 90 = 93 wide.
void ModulationGraphEditor::resized()
{
    const auto h = getHeight();
    auto x = leftMargin;
    for (auto* panel : panels)
    {
        // The panel then sets its own width from its height.
        panel->setBounds (x + panelGap, 0, panel->getWidth(), h);
        x += panel->getWidth() + 2 * panelGap;
    }

    const auto space = panels.empty() ? emptyAddSpace : addSpace;
    addButton.setBounds (x + (space - addButtonSize) / 2, (h - addButtonSize) / 2, addButtonSize, addButtonSize);
    // Runs after the panels are placed, because the marks are taken from their new bounds.
    placeDragMarks();

    // Runs the layout once more when the width changes, which then finds everything in place.
    setSize (x + space, h);
}

// targetIndex t names the gap before panel t: at 0 the bar sits left of the first panel, between
// two panels it fills the 16-pixel gap, and at n it sits right of the last. Any other t leaves the
// bar where it was. With no panels, the bar covers the whole row, but only for a drag from
// outside.
void ModulationGraphEditor::placeDragMarks()
{
    auto& bar = dragHandler.moveTargetBar;
    const auto n = (int) panels.size();
    const auto t = dragHandler.targetIndex;
    const auto barWidth = dragHandler.endBarWidth;

    if (n == 0)
    {
        if (dragHandler.externalDrag)
            bar.setBounds (getLocalBounds());
    }
    else if (t == 0)
    {
        const auto first = panels.front()->getBounds();
        bar.setBounds (first.getX() - barWidth, first.getY(), barWidth, first.getHeight());
    }
    else if (t > 0 && t < n)
    {
        const auto left = panels[(size_t) t - 1]->getBounds();
        const auto right = panels[(size_t) t]->getBounds();
        bar.setBounds (left.getRight(), left.getY(), right.getX() - left.getRight(), right.getHeight());
    }
    else if (t == n)
    {
        const auto last = panels.back()->getBounds();
        bar.setBounds (last.getRight(), last.getY(), barWidth, last.getHeight());
    }

    const auto s = dragHandler.sourceIndex;
    if (juce::isPositiveAndBelow (s, n))
        dragHandler.sourceOverlay.setBounds (panels[(size_t) s]->getBounds());
}

void ModulationGraphEditor::paintOverChildren (juce::Graphics& g)
{
    if (! panels.empty())
        return;

    // With its left edge outside the row, the outline shows as a bracket around the add button.
    juce::Path outline;
    // Starting at x -9 and ending at width - 1, the outline's left edge is cut off; with height
    // 100 it spans y 6 to 94, stroked with 2-on, 2-off dashes.
    outline.addRoundedRectangle (-9.0f, 6.0f, (float) (std::max (getWidth() - 2, 0) + 10),
                                 (float) std::max (std::max (getHeight() - 2, 0) - 10, 0), 5.0f);
    juce::Path dashed;
    const float dashes[] { 2.0f, 2.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.fillPath (dashed);
}

} // namespace tep::common
