/*
 * Shows the unit panels in a horizontal row with an insert button before the first panel and after
 * each one, keeping that row in step with the processor's module list through moduleAdded,
 * moduleRemoved and moduleMoved. Panels and buttons are owned through raw pointers and deleted
 * here. Each successful panel insertion appends one button and each removal drops the last one, so
 * button i always inserts at slot i. resized runs layOut in repeated passes, because placing a
 * panel can make it resize itself and ask for another layout. An empty row shows the splash
 * screen, a maximised panel hides everything else, and drags fade the buttons and place the drag
 * handler's marks.
 */
#include "editor/UnitGraphEditor.h"

#include "editor/MainEditorUnitsArea.h"
#include "editor/PanelOrder.h"
#include "engine/UnitProcessorWrapper.h"
#include "ui/CallOutBoxCallback.h"
#include "ui/LookAndFeel.h"
#include "ui/Viewport.h"

#include <algorithm>

namespace tep::common
{
namespace
{

// A plus sign: two bars 136 units thick crossing at the centre.
const char* const insertSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 -960 960 960">)"
    R"(<path d="M412-760H548V-548H760V-412H548V-200H412V-412H200V-548H412Z" fill="#000000"/></svg>)";

// Parsed once and kept for the life of the program.
const juce::Drawable& insertIcon()
{
    // Built once on first use by a thread-safe local static.
    static const std::unique_ptr<juce::Drawable> icon = [] {
        const auto xml = juce::parseXML (insertSvg);
        return juce::Drawable::createFromSVG (*xml);
    }();
    return *icon;
}

} // namespace

const Button::Settings UnitGraphEditor::buttonSettings { true, false, 3.0f, 7, 0.1f, 0.15f, 0.2f, 0 };

UnitGraphEditor::UnitGraphEditor (UnitGraphProcessor& processorToShow,
                                  std::span<std::shared_ptr<UnitProcessorWrapper>> units)
    : juce::AudioProcessorEditor (processorToShow),
      processor (processorToShow),
      dragHandler (processorToShow, *this, panels, 10, true, slotWidth),
      splashScreen (processorToShow.getFileManager(), [this] (const juce::Identifier& type) { insertUnit (0, type); })
{
    // Hidden until layOut finds the row empty.
    addChildComponent (splashScreen);
    // The leading button, left of any panel.
    addAddButton();
    for (auto& unit : units)
        if (unit != nullptr)
            addUnitPanel ((int) panels.size(), *unit);

    // Registered once the initial panels exist, so module callbacks start from a full list.
    processor.addListener (static_cast<ModuleGraphProcessor::Listener*> (this));
    // Width 0 is a placeholder: this setBounds triggers resized, and layOut then sets the row's
    // real width.
    setBounds (getX(), getY(), 0, initialHeight);
    // Drag start fades the buttons and splash screen; drag end restores them.
    dragHandler.onDragStateChange = [this] (bool starting) { fade (starting); };
}

UnitGraphEditor::~UnitGraphEditor()
{
    processor.removeListener (static_cast<ModuleGraphProcessor::Listener*> (this));
    dragHandler.onDragStateChange = nullptr;
    // Only this row's fades: other components' animations go on.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation (&splashScreen, false);
    for (auto* button : addButtons)
        animator.cancelAnimation (button, false);
    // Deleted last-to-first; panels are unregistered before deletion so they cannot call back into
    // a half-destroyed row.
    for (auto it = addButtons.rbegin(); it != addButtons.rend(); ++it)
        delete *it;
    addButtons.clear();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
    {
        (*it)->removeComponentListener (this);
        (*it)->removeListener (this);
        delete *it;
    }
    panels.clear();
}

void UnitGraphEditor::addUnitPanel (int index, UnitProcessorWrapper& unit)
{
    // If the unit's editor is not a UnitEditorWrapper, nothing is added, not even a button, so the
    // button count stays one more than the panel count.
    auto* panel = dynamic_cast<UnitEditorWrapper*> (unit.createEditor());
    if (panel == nullptr)
        return;

    // Out-of-range indices go to the nearest end: -1 becomes 0 and 99 becomes the count.
    const auto at = std::clamp (index, 0, (int) panels.size());
    panels.insert (panels.begin() + at, panel);
    addAndMakeVisible (panel);
    panel->addComponentListener (this);
    panel->setLookAndFeel (&getUnitLookAndFeel());
    panel->addListener (this);
    // A panel created already maximised sends no change, so the row is told directly.
    if (panel->isMaximized())
        maximizedChanged (*panel, true);
    panel->getBanner().getDragArea().addMouseListener (&dragHandler, true);
    // Appended at the end, so every existing button keeps the slot index it captured.
    addAddButton();
}

void UnitGraphEditor::addAddButton()
{
    auto* button = new Button ("Insert module here", buttonSettings, &insertIcon(), nullptr, false, nullptr, nullptr, {},
                               nullptr);
    const auto index = (int) addButtons.size();
    addButtons.push_back (button);
    addAndMakeVisible (button);
    // The index is captured once; buttons are only appended or popped at the end, so it keeps
    // matching the button's place.
    button->onClick = [this, index] { openPicker (index); };
}

void UnitGraphEditor::openPicker (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) addButtons.size()))
        return;

    auto picker = std::make_shared<Picker> (UnitSelector::pickerSettings);
    picker->setSize (pickerWidth, pickerHeight);

    // The call-out lives on the outermost editor, so that it is not clipped by the row's viewport.
    juce::Component* parent = this;
    // Each AudioProcessorEditor found overwrites `parent`, so the outermost one wins.
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::AudioProcessorEditor*> (c) != nullptr)
            parent = c;
    // The button's bounds are converted into the parent's coordinates for the call-out's arrow.
    const auto area = parent->getLocalArea (this, addButtons[(size_t) index]->getBounds());

    auto& box = launchCallOutBox (picker, area, parent);
    box.setLookAndFeel (&getLookAndFeelInstance());
    lastPicker = picker;

    juce::Component::SafePointer<juce::CallOutBox> boxPointer (&box);
    juce::Component::SafePointer<UnitGraphEditor> self (this);
    // Safe pointers guard against a choice made after the box or the row is gone; the box is
    // dismissed before the insertion.
    picker->getContent().onClick = [boxPointer, self, index] (const juce::Identifier& type) {
        if (boxPointer != nullptr)
            boxPointer->dismiss();
        if (self != nullptr)
            self->insertUnit (index, type);
    };
}

void UnitGraphEditor::insertUnit (int index, const juce::Identifier& type)
{
    processor.getDocument().getModules().insertModule (index, type, std::nullopt);
    // If no panel exists at that index yet, showPanel does nothing.
    showPanel (index);
}

void UnitGraphEditor::showPanel (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) panels.size()) || panels[(size_t) index] == nullptr)
        return;
    if (auto* viewport = findParentComponentOfClass<::Viewport>())
        viewport->ensureVisible (panels[(size_t) index]->getBounds());
}

void UnitGraphEditor::moduleAdded (int index, ModuleProcessorWrapper* module)
{
    if (auto* unit = dynamic_cast<UnitProcessorWrapper*> (module))
        addUnitPanel (index, *unit);
    // Laid out even for modules that get no panel.
    resized();
}

void UnitGraphEditor::moduleRemoved (int index)
{
    if (juce::isPositiveAndBelow (index, (int) panels.size()))
    {
        auto* panel = panels[(size_t) index];
        // Erased from the list before deletion, so the list never holds a dangling pointer.
        panels.erase (panels.begin() + index);
        panel->removeComponentListener (this);
        panel->removeListener (this);
        delete panel;

        // The last button goes, so that every remaining button keeps inserting at its own place.
        if (addButtons.size() > 1)
        {
            delete addButtons.back();
            addButtons.pop_back();
        }
    }
    resized();
}

void UnitGraphEditor::moduleMoved (int from, int to)
{
    movePanel (panels, from, to);
    resized();
}

void UnitGraphEditor::closeRequested (UnitEditorWrapper& panel)
{
    const auto found = std::find (panels.begin(), panels.end(), &panel);
    if (found == panels.end())
        return;
    // The panel is deleted only later, when the row hears moduleRemoved for this index.
    processor.getDocument().getModules().removeModule ((int) (found - panels.begin()));
}

void UnitGraphEditor::maximizedChanged (UnitEditorWrapper& panel, bool isMaximized)
{
    if (isMaximized)
    {
        // maximizedPanel is a safe pointer, so a deleted panel reads back as null in layOut.
        maximizedPanel = &panel;
        resized();
        return;
    }

    if (maximizedPanel == nullptr)
        return;
    maximizedPanel = nullptr;
    // Width 0: the layout gives the panel the width its constrainer allows.
    panel.setBounds (panel.getX(), panel.getY(), 0, panel.getHeight());
    resized();
    // The row was as narrow as the maximised panel, so the view went back to its start: it
    // scrolls to the restored panel instead.
    if (const auto found = std::find (panels.begin(), panels.end(), &panel); found != panels.end())
        showPanel ((int) (found - panels.begin()));
}

void UnitGraphEditor::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        resized();
}

void UnitGraphEditor::placeThroughConstrainer (UnitEditorWrapper& panel, juce::Rectangle<int> target)
{
    auto* constrainer = panel.getConstrainer();
    if (constrainer == nullptr)
    {
        panel.setBounds (target);
        return;
    }

    const auto old = panel.getBounds();
    // These flags tell the constrainer which edges moved so it keeps the others fixed. Example:
    // old (100, 0, 300, 400) with target (100, 0, 250, 400) sets only `right`, so any adjustment
    // keeps x at 100.
    const bool top = target.getBottom() == old.getBottom() && target.getY() != old.getY();
    const bool left = target.getRight() == old.getRight() && target.getX() != old.getX();
    const bool bottom = target.getBottom() != old.getBottom() && target.getY() == old.getY();
    const bool right = target.getRight() != old.getRight() && target.getX() == old.getX();
    constrainer->setBoundsForComponent (&panel, target, top, left, bottom, right);
}

void UnitGraphEditor::resized()
{
    // Placing a panel may make it change its own width (its width rule), which asks for the layout
    // again: the pass is repeated instead of nested. A panel cut by the width budget keeps asking
    // for its full width, so the passes are bounded.
    if (layingOut)
    {
        layoutAgain = true;
        return;
    }
    // The guard is reset on every exit path from this scope.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    // maxLayoutPasses caps the repeats when panels keep asking for another layout.
    for (int pass = 0; pass < maxLayoutPasses; ++pass)
    {
        layoutAgain = false;
        layOut();
        if (! layoutAgain)
            break;
    }
}

void UnitGraphEditor::layOut()
{
    const auto height = getHeight();
    const auto buttonY = (height - addButtonSize) / 2;
    // The budget counts down as widths are handed out; the row's final width is what was used.
    auto budget = widthBudget;
    auto tallest = height;

    const bool empty = panels.empty();
    splashScreen.setVisible (empty);
    // The leading button is hidden when the row is empty, leaving only the splash screen.
    addButtons.front()->setVisible (! empty);

    bool laidOut = false;
    if (empty)
    {
        // The splash width follows the height, capped by the budget.
        const auto width = std::min ((int) (splashWidthRatio * (float) height), widthBudget);
        splashScreen.setBounds (0, 0, width, height);
        budget -= width;
        laidOut = true;
    }
    else if (auto* maximized = maximizedPanel.getComponent();
             maximized != nullptr && std::find (panels.begin(), panels.end(), maximized) != panels.end())
    {
        auto* area = findParentComponentOfClass<MainEditor::UnitsArea>();
        // Without the units area the maximised width cannot be known, so nothing is placed.
        if (area == nullptr)
            return;

        for (auto* panel : panels)
            panel->setVisible (false);
        for (auto* button : addButtons)
            button->setVisible (false);

        auto maximumWidth = area->getWidth() - maximizedMargin;
        if (auto* constrainer = maximized->getConstrainer())
            maximumWidth = std::min (constrainer->getMaximumWidth(), maximumWidth);
        // The widest allowed width is set first, and the placement below then caps it by the
        // budget through the constrainer.
        maximized->setBounds (maximized->getX(), maximized->getY(), maximumWidth, maximized->getHeight());
        maximized->setVisible (true);
        placeThroughConstrainer (*maximized, { 0, 0, std::min (maximized->getWidth(), widthBudget), height });
        budget -= maximized->getWidth();
        laidOut = true;
    }

    if (! laidOut)
    {
        addButtons.front()->setBounds ((slotWidth - addButtonSize) / 2, buttonY, addButtonSize, addButtonSize);
        budget -= slotWidth;
        auto x = slotWidth;
        for (size_t i = 0; i < panels.size(); ++i)
        {
            auto& panel = *panels[i];
            panel.setVisible (true);
            // Example with a 40-pixel slot and a 1000-pixel budget: the first slot leaves 960. A
            // 500-wide panel at x 40 leaves 460 and its gap 420. A 600-wide panel at x 580 is cut
            // to 420 and gets a zero gap.
            const auto width = std::min (budget, panel.getWidth());
            placeThroughConstrainer (panel, { x, 0, width, height });
            budget -= width;
            // Outside the empty and maximised cases, the row grows to the tallest panel.
            tallest = std::max (tallest, panel.getHeight());
            const auto gap = std::min (budget, slotWidth);
            if (i + 1 < addButtons.size())
            {
                auto& button = *addButtons[i + 1];
                button.setVisible (true);
                button.setBounds (x + width + (gap - addButtonSize) / 2, buttonY, addButtonSize, addButtonSize);
            }
            x += width + gap;
            budget -= gap;
        }
    }

    placeDragMarks();
    // If these bounds change, resized is called again while layingOut is set, which only requests
    // another pass.
    setBounds (getX(), getY(), widthBudget - budget, laidOut ? height : std::max (height, tallest));
}

void UnitGraphEditor::placeDragMarks()
{
    const auto count = (int) panels.size();
    const auto target = dragHandler.targetIndex;
    const auto bar = dragHandler.endBarWidth;
    auto& mark = dragHandler.moveTargetBar;

    if (count == 0)
    {
        // With no panels, an external drag's mark covers the whole row.
        if (dragHandler.externalDrag)
            mark.setBounds (getLocalBounds());
    }
    else if (target == 0)
    {
        const auto& first = *panels.front();
        mark.setBounds (first.getX() - bar, first.getY(), bar, first.getHeight());
    }
    else if (target > 0 && target < count)
    {
        const auto& before = *panels[(size_t) target - 1];
        const auto& after = *panels[(size_t) target];
        // Between two panels the mark fills the gap separating them.
        mark.setBounds (before.getRight(), before.getY(), after.getX() - before.getRight(), after.getHeight());
    }
    else if (target == count)
    {
        const auto& last = *panels.back();
        // Past the last panel the mark is a bar on its right edge.
        mark.setBounds (last.getRight(), last.getY(), bar, last.getHeight());
    }

    if (juce::isPositiveAndBelow (dragHandler.sourceIndex, count))
        dragHandler.sourceOverlay.setBounds (panels[(size_t) dragHandler.sourceIndex]->getBounds());
}

void UnitGraphEditor::fade (bool dragStarting)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // The flag moves every running animation on the shared desktop animator straight to its end
    // before new fades start.
    animator.cancelAllAnimations (true);

    std::vector<juce::Component*> faded (addButtons.begin(), addButtons.end());
    if (splashScreen.isVisible())
        faded.push_back (&splashScreen);

    for (auto* component : faded)
    {
        if (dragStarting)
            animator.animateComponent (component, component->getBounds(), 0.0f, fadeMilliseconds, false, 1.0, 1.0);
        else if (component->getAlpha() != 1.0f)
            component->setAlpha (1.0f);
    }
}

} // namespace tep::common
