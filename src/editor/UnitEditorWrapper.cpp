/*
 * Frames one unit's editor in a panel: a banner across the top, the unit's editor below it, a
 * snapshot strip under that on tall panels, and a resize corner. The panel's width is derived from
 * its height through a ratio kept in the unit's document. That ratio is overridden while the
 * corner is being dragged or the panel is maximised, when the content's own width wins. resized
 * places the children and then applies that width rule through componentMovedOrResized, whose
 * setBounds can call resized again until the width stops changing. The banner rebinds its lock
 * value whenever the document's state is replaced and lays itself out again when that value
 * changes.
 */
#include "editor/UnitEditorWrapper.h"

#include "editor/UnitPresetArea.h"
#include "engine/ModulatedParameter.h"
#include "engine/UnitProcessorWrapper.h"
#include "model/FastMath.h"
#include "resources/Resources.h"
#include "ui/ActiveModulations.h"

#include <cmath>

namespace tep::common
{

namespace
{
// Ids of values in the unit's document; anything reading the same ids through getValueById sees
// the same values as the panel.
const juce::String editorAspectRatioId { "editorAspectRatio" };
const juce::String editorMaximizedId { "editorMaximized" };

// A dynamic_cast to a reference throws std::bad_cast instead of yielding null when the type does
// not match.
Notifier& bypassNotifier (UnitProcessorWrapper& unit)
{
    // Every unit wrapper has a modulatable "bypass".
    return dynamic_cast<ModulatedParameter&> (*unit.getBypassParameter());
}

const juce::Drawable& maximizeDrawable()
{
    // A function-local static is built on the first call and then shared by every banner, so the
    // button can keep a pointer to it for the program's life.
    static const auto icon = Resources::maximizeIcon();
    return icon;
}

const juce::Drawable& restoreDrawable()
{
    static const auto icon = Resources::restoreIcon();
    return icon;
}
} // namespace

const juce::String UnitEditorWrapper::Banner::lockText {
    "Processor is locked: it is not affected by global randomization.    |[click unlock]|"
};

//==============================================================================
UnitEditorWrapper::UnitEditorWrapper (UnitProcessorWrapper& unitToShow)
    : ModuleEditorWrapper (unitToShow),
      Notifier::GraphicalListener (this, 30, { &bypassNotifier (unitToShow) }),
      unit (unitToShow),
      aspectRatio (unitToShow.getDocument().getValueById (editorAspectRatioId)),
      maximized (unitToShow.getDocument().getValueById (editorMaximizedId)),
      bypassOverlay (findColour (juce::ResizableWindow::backgroundColourId), cornerSize, true, true)
{
    // The banner, the corner and the snapshot strip are built in the body, after the member Values
    // exist, because the banner's maximise button refers to `maximized` and the corner to
    // `aspectRatio`.
    const auto& description = unit.getDescription();
    banner = std::make_unique<Banner> (unit, *this);
    // The corner gets the type's default ratio to restore on double-click.
    resizeCorner = std::make_unique<ResizableCornerComponent> (*this, aspectRatio, description.editorAspectRatio);
    presetArea = std::make_unique<UnitPresetArea> (unit.getPresetController());

    // Kept above any later child, so the overlay still dims a unit editor added after it.
    bypassOverlay.setAlwaysOnTop (true);

    setResizable (true, false);
    // These limits feed the constrainer that both the resize corner and the row's
    // placeThroughConstrainer use.
    setResizeLimits (description.editorMinimumBounds.getWidth(), description.editorMinimumBounds.getHeight(),
                     description.editorMaximumBounds.getWidth(), description.editorMaximumBounds.getHeight());

    addAndMakeVisible (*banner);
    addAndMakeVisible (*presetArea);
    addAndMakeVisible (*resizeCorner);
    // Added hidden; notifierCallback decides when it shows.
    addChildComponent (bypassOverlay);
    // Clicks pass through the overlay to the unit's editor beneath.
    bypassOverlay.setInterceptsMouseClicks (false, false);
    bypassOverlay.setAlpha (0.7f);

    auto& dragArea = banner->getDragArea();
    dragArea.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // Listening to the drag area's children too lets a press or double-click on the title reach
    // mouseDown and mouseDoubleClick here.
    dragArea.addMouseListener (this, true);

    maximized.addListener (this);
    // Called directly so the first layout and width rule run even when the size never changes.
    resized();
}

UnitEditorWrapper::~UnitEditorWrapper()
{
    // The banner is still alive here: unique_ptr members are destroyed only after the destructor
    // body.
    maximized.removeListener (this);
    banner->getDragArea().removeMouseListener (this);
}

int UnitEditorWrapper::ratioWidth() const
{
    const auto& description = unit.getDescription();
    const auto ratio = (float) (double) aspectRatio.getValue();
    // Example: ratio 1.5 at height 400 gives 600, which stands if the limits are 300 to 800 but
    // becomes 800 if the maximum is 800 and the ratio is 2.5.
    auto width = (int) std::lround (ratio * (float) getHeight());
    // The minimum first: a type whose limits cross keeps its maximum.
    width = std::max (width, description.editorMinimumBounds.getWidth());
    return std::min (width, description.editorMaximumBounds.getWidth());
}

void UnitEditorWrapper::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Example: at height 400 the banner is 46 high, the strip 32 and the content 322, with the
    // strip at y 368. At height 300 the banner is 32, the strip 0 and the content 268. At height
    // 20 the banner takes all 20 and the content gets 0.
    const auto large = h > smallPanelHeight;

    const auto b = std::min (h, large ? 46 : 32);
    banner->setBounds (0, 0, w, b);
    // The overlay covers everything under the banner, snapshot strip included.
    bypassOverlay.setBounds (0, b, w, h - b);

    const auto a = large ? std::min (h - b, 32) : 0;
    const auto e = h - b - a;
    presetArea->setBounds (0, b + e, w, a);

    // While maximised the unit's editor sets the width, so manual resizing is hidden.
    resizeCorner->setVisible (! isMaximized());
    resizeCorner->setBounds (w - resizeCornerSize, h - resizeCornerSize, resizeCornerSize, resizeCornerSize);

    auto& container = getContainer();
    // The container is placed at the content area's position, and the unit's editor then fills it
    // from its own origin.
    container.setBounds (0, b, w, e);
    // The notice is the panel's child: it covers the content area.
    getUnsupportedLabel().setBounds (0, b, w, e);

    // Last: the width rule may resize the panel, which lays it out again from the start.
    if (auto* editor = getEditor())
        editor->setBounds (0, 0, w, e);
    else
        componentMovedOrResized (container, false, true);
}

void UnitEditorWrapper::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Moves leave the width alone.
    if (! wasResized)
        return;

    // During a corner drag or while maximised, the panel copies the component's width; otherwise
    // the ratio decides.
    const auto width = (resizeCorner != nullptr && resizeCorner->isDragging()) || isMaximized() ? component.getWidth()
                                                                                                 : ratioWidth();
    // JUCE does nothing when the bounds are unchanged, which is what ends the resized/width-rule
    // cycle.
    setBounds (getX(), getY(), width, getHeight());
}

void UnitEditorWrapper::processorChanged (ModuleProcessor* newProcessor)
{
    // An empty size means the panel was never laid out, so the new editor's size is left to stand.
    const auto size = getBounds();
    ModuleEditorWrapper::processorChanged (newProcessor);
    if (! size.isEmpty())
        setBounds (size);
    resized();
}

void UnitEditorWrapper::mouseDown (const juce::MouseEvent&)
{
    // The unit's editor takes the keys from then on.
    getContainer().grabKeyboardFocus();
}

void UnitEditorWrapper::mouseDoubleClick (const juce::MouseEvent&)
{
    auto& button = banner->getMaximizeButton();
    // Toggling through the button writes the shared `maximized` value synchronously, so
    // valueChanged and the row's listeners run before this returns.
    button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
}

void UnitEditorWrapper::lookAndFeelChanged()
{
    // The overlay keeps its own copy of the colour taken at construction, so it is refreshed here.
    bypassOverlay.colour = findColour (juce::ResizableWindow::backgroundColourId);
    bypassOverlay.repaint();
}

void UnitEditorWrapper::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (bounds.isEmpty())
        return;

    juce::Path shape;
    // The square corner is the bottom-right one, where the resize corner sits.
    shape.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), (float) cornerSize,
                               (float) cornerSize, true, true, true, false);
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillPath (shape);
}

void UnitEditorWrapper::notifierCallback()
{
    const auto states = activeModulationStates (dynamic_cast<ModulatedParameter&> (*unit.getBypassParameter()));
    // With several sources the panel cannot say which one decides: it keeps what it shows.
    if (states.size() == 1)
        bypassOverlay.setVisible (states.front());
}

void UnitEditorWrapper::valueChanged (juce::Value&)
{
    const auto isMax = isMaximized();
    // Listeners hear of the change before the width rule below resizes the panel.
    listeners.call ([this, isMax] (Listener& l) { l.maximizedChanged (*this, isMax); });

    // Without a row that sizes it, a panel leaving the maximised state goes back to its ratio.
    resizeCorner->setVisible (! isMax);
    if (! isMax)
        componentMovedOrResized (getContainer(), false, true);
}

void UnitEditorWrapper::resetToInitialState()
{
    auto& document = unit.getDocument();
    // All the changes below share one transaction and so undo in one step; with no undo manager
    // they cannot be undone.
    if (auto* undoManager = document.undoManager)
        undoManager->beginNewTransaction ("reset to initial state");

    for (auto* parameter : unit.getAllParameters())
    {
        // Jumping to the default and then resetting leaves no glide toward the old value.
        parameter->jumpTo (parameter->getDefaultValue());
        parameter->reset();

        if (auto* modulated = dynamic_cast<ModulatedParameter*> (parameter))
        {
            // Each removal takes its link; stop should a connection refuse to go.
            for (auto left = modulated->getLinks().size(); left > 0; --left)
            {
                modulated->disconnect (*modulated->getLinks().front(), true);
                if (modulated->getLinks().size() >= left)
                    break;
            }
        }
    }

    // Assigning to a juce::Value notifies its listeners, so a changed "editorMaximized" reaches
    // valueChanged during this loop.
    for (const auto& [id, value] : unit.getDescription().makeData())
        document.getValueById (id.toString()) = value;
}

//==============================================================================
UnitEditorWrapper::Banner::Banner (UnitProcessorWrapper& unitToShow, UnitEditorWrapper& panel)
    : unit (unitToShow),
      title (unitToShow.getDescription().name),
      closeButton ("Close", Button::actionSettings, &Resources::crossIcon(), nullptr, false, nullptr, nullptr, {},
                   nullptr),
      maximizeButton ("Maximize", Button::actionSettings, &maximizeDrawable(), &restoreDrawable(), true, nullptr, nullptr, {}, nullptr),
      bypassButton (unitToShow.getDocument()),
      lockButton (lockText, Button::actionSettings, &Resources::padlockIcon(), nullptr, false, nullptr, nullptr, {},
                  nullptr),
      dragger (unitToShow, panel)
{
    addAndMakeVisible (title);
    addAndMakeVisible (dragArea);
    addAndMakeVisible (bypassButton);
    addAndMakeVisible (lockButton);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (maximizeButton);

    for (auto* button : { static_cast<Button*> (&bypassButton), &lockButton })
    {
        button->setMargin (2);
        button->repaint();
    }

    // Close goes through the panel's private listener list, reachable because the banner is a
    // friend.
    closeButton.onClick = [&panel] { panel.callListeners ([&panel] (UnitEditorWrapper::Listener& l) { l.closeRequested (panel); }); };

    // The button, a double-click on the banner and undo all act on the same value, so they cannot
    // disagree.
    maximizeButton.getToggleStateValue().referTo (panel.maximized);

    lockButton.onClick = [this] { unit.getDocument().toggleLocked (unit.getName()); };

    // The dragger hears the drag area and its children, so a right-click on the title opens the
    // menu.
    dragArea.addMouseListener (&dragger, true);
    // Binds the lock at once.
    unit.getDocument().addListener (static_cast<Document::Listener*> (this));
    // Added after `locked` is bound, so binding does not trigger a layout before every child
    // exists.
    locked.addListener (this);
}

UnitEditorWrapper::Banner::~Banner()
{
    // Unregistration runs in reverse order of registration.
    locked.removeListener (this);
    unit.getDocument().removeListener (static_cast<Document::Listener*> (this));
    dragArea.removeMouseListener (&dragger);
}

void UnitEditorWrapper::Banner::stateReplaced (Document& document)
{
    // The third argument asks for synchronous updates, so the notice appears within the same call
    // that changed the lock.
    locked.referTo (document.state.getPropertyAsValue (ids::locked, document.undoManager, true));
    // Lays out again in case the new state's lock differs from the old one.
    resized();
}

void UnitEditorWrapper::Banner::resized()
{
    // Example at height 46 and width 300, locked: close sits at x 8, maximise at 34, bypass at 276
    // and lock at 250. The blank runs from 234 to 250 and the title spans 50 to 234. Unlocked, the
    // title spans 50 to 260.
    const auto small = getHeight() < 33;
    const auto m = small ? 4 : 8;
    const auto s = small ? 14 : 16;

    juce::Rectangle<int> inner (m, m, std::max (getWidth() - 2 * m, 0), std::max (getHeight() - 2 * m, 0));

    const auto place = [&] (juce::Component& button, juce::Rectangle<int> slot) {
        // Every button sits at the top margin with the icon height, whatever the slot's height.
        button.setBounds (slot.getX(), m, slot.getWidth(), s);
    };

    place (closeButton, inner.removeFromLeft (std::min (s, inner.getWidth())));
    inner.removeFromLeft (std::min (10, inner.getWidth()));
    place (maximizeButton, inner.removeFromLeft (std::min (s, inner.getWidth())));
    place (bypassButton, inner.removeFromRight (std::min (s, inner.getWidth())));

    // The value itself: the document's own copy of it may not have heard of the change yet.
    if ((bool) locked.getValue())
    {
        inner.removeFromRight (std::min (10, inner.getWidth()));
        place (lockButton, inner.removeFromRight (std::min (s, inner.getWidth())));
    }
    else
    {
        // Zero bounds take the notice out of the layout while leaving it visible.
        lockButton.setBounds (0, 0, 0, 0);
    }

    inner.removeFromRight (std::min (s, inner.getWidth()));
    title.setBounds (inner);
    dragArea.setBounds (inner);
}

void UnitEditorWrapper::Banner::valueChanged (juce::Value&)
{
    resized();
}

void UnitEditorWrapper::Banner::DraggerMouseListener::mouseDown (const juce::MouseEvent& event)
{
    // Left presses are ignored here and left to the drag handling.
    if (! event.mods.isPopupMenu())
        return;

    // Shown asynchronously, so mouseDown returns at once and the item actions run later.
    makeMenu().showMenuAsync (juce::PopupMenu::Options());
}

juce::PopupMenu UnitEditorWrapper::Banner::DraggerMouseListener::makeMenu()
{
    auto& document = unit.getDocument();
    const auto locked = document.isLocked();

    juce::PopupMenu menu;
    menu.addItem (locked ? "Locked" : "Lock", true, locked, [&unit = unit] {
        unit.getDocument().toggleLocked (unit.getName());
    });
    menu.addItem ("Reset to initial state", true, false, [&panel = panel] { panel.resetToInitialState(); });
    return menu;
}

//==============================================================================
UnitEditorWrapper::ResizableCornerComponent::ResizableCornerComponent (UnitEditorWrapper& ownerToResize,
                                                                       juce::Value& ratio, float defaultRatioToUse)
    : juce::ResizableCornerComponent (&ownerToResize, ownerToResize.getConstrainer()),
      owner (&ownerToResize),
      defaultRatio (defaultRatioToUse)
{
    // Writing this Value writes the panel's, and so the document's, ratio.
    aspectRatio.referTo (ratio);
}

void UnitEditorWrapper::ResizableCornerComponent::mouseDown (const juce::MouseEvent& event)
{
    juce::ResizableCornerComponent::mouseDown (event);
    // Set after the base class starts the drag, so the panel's width rule copies the dragged
    // width.
    dragging = true;
}

void UnitEditorWrapper::ResizableCornerComponent::mouseUp (const juce::MouseEvent& event)
{
    juce::ResizableCornerComponent::mouseUp (event);
    dragging = false;
    // The height guard avoids a division by zero. Example: 600 by 400 stores 1.5.
    if (owner->getHeight() > 0)
        aspectRatio = (double) ((float) owner->getWidth() / (float) owner->getHeight());
}

void UnitEditorWrapper::ResizableCornerComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    aspectRatio = (double) defaultRatio;
    // Example: ratio 1.5 at height 400 asks for 600; the resulting resize runs the panel's width
    // rule, which clamps that to the type's limits.
    owner->setBounds (owner->getX(), owner->getY(), (int) std::lround (defaultRatio * (float) owner->getHeight()),
                      owner->getHeight());
}

} // namespace tep::common
