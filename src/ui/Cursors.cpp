/*
 * Holds a bank of cursors and turns their gestures into one shared selection. Each cursor reports
 * presses, drags, wheel steps, double-clicks and modulation drops, and the handlers here select by
 * modifiers and repeat the move, wheel step or connection on every other selected cursor. Clicks
 * and drags on empty space go through the mouse handlers, which draw a lasso and combine it with
 * the selection held at the press, or add a cursor where a plain click lands. Adding switches on
 * the first hidden cursor whose active parameter is off, removing switches it off, and both reset
 * the cursor's values and modulations. layOut gives the lasso and every cursor the same area above
 * the panel, then places each visible cursor's satellite beside its thumb.
 */
#include "ui/Cursors.h"

#include "engine/ModulatedParameter.h"
#include "model/BoolParameter.h"
#include "model/Document.h"
#include "ui/ResponsiveDesign.h"
#include "ui/SatelliteButton.h"

#include <algorithm>
#include <cmath>

namespace tep
{
namespace
{
// Candidate i of the satellite placement turns by i's low eight bits read backwards, in 256ths of
// a turn: 0, a half, a quarter, three quarters, an eighth, ...
float candidateAngle (int i)
{
    // Only the low eight bits count, so i and i + 256 give the same angle. For example, i = 1
    // reverses to 128, a half turn, and i = 6 (00000110) reverses to 96, three eighths of a turn.
    auto bits = (uint32_t) (i & 0xff);
    uint32_t reversed = 0;
    for (int b = 0; b < 8; ++b)
    {
        reversed = (reversed << 1) | (bits & 1u);
        bits >>= 1;
    }
    return (float) reversed * juce::MathConstants<float>::twoPi / 256.0f;
}

bool overlaps (const juce::Rectangle<float>& a, const juce::Rectangle<float>& b)
{
    // Overlap must be strictly positive on both axes, so rectangles that only share an edge, such
    // as x 0 to 10 and x 10 to 20, do not overlap.
    const auto ox = std::min (a.getRight(), b.getRight()) - std::max (a.getX(), b.getX());
    const auto oy = std::min (a.getBottom(), b.getBottom()) - std::max (a.getY(), b.getY());
    return ox > 0.0f && oy > 0.0f;
}
} // namespace

Cursors::GhostCursor::GhostCursor()
{
    // The 40-pixel size matches the 20-pixel offset in moveGhostTo, and letting clicks through
    // leaves them to the surface beneath.
    setSize (40, 40);
    setInterceptsMouseClicks (false, false);
}

void Cursors::GhostCursor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
    g.fillEllipse (getLocalBounds().toFloat());
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x26));
    // The inner disc is inset by a third of the width on each side: 40 / 3 gives 13, leaving a
    // 14-pixel core.
    g.fillEllipse (getLocalBounds().reduced (getWidth() / 3).toFloat());
}

//==============================================================================
Cursors::Cursors (Document& documentToUse, juce::OwnedArray<Cursor>&& cursors, bool showPanelToUse,
                  const ChannelInfos* channelInfosToUse, Settings settingsToUse)
    : juce::OwnedArray<Cursor> (std::move (cursors)),
      document (documentToUse),
      showPanel (showPanelToUse),
      channelInfos (channelInfosToUse),
      settings (settingsToUse),
      panel (*this),
      listView (*this, panel.getListButton())
{
    // Cursors are added hidden and satellites shown; layoutSatellites later hides each satellite
    // whose cursor is hidden.
    for (auto* cursor : *this)
    {
        addChildComponent (cursor);
        if (auto* satellite = cursor->getSatellite())
            addAndMakeVisible (satellite);
        // Removing before adding keeps the surface registered once per cursor.
        cursor->removeListener (this);
        cursor->addListener (this);
    }

    addChildComponent (lasso);

    // Only a shown panel is watched, so its size changes lay the surface out again.
    if (showPanel)
    {
        addAndMakeVisible (panel);
        panel.addComponentListener (this);
    }

    addChildComponent (listView);
    listView.setAlwaysOnTop (true);
    // Size changes of the list view also lay the surface out again.
    listView.addComponentListener (this);

    selection.addChangeListener (this);
    setWantsKeyboardFocus (true);
    setTooltip ("Click to add; drag to select multiple    |[Shift add, Ctrl toggle, Ctrl+A select all, Alt-click deselect]|");
    // The first change message lets listeners of the surface, such as the panel, build from the
    // initial state.
    sendChangeMessage();

    addChildComponent (ghost);
}

Cursors::~Cursors()
{
    // Everything that refers to the cursors is emptied and listening stops before the cursors
    // themselves are deleted, last first, by removeLast.
    satelliteGroup.clear();
    listView.clearRows();
    panel.clear();
    selection.removeChangeListener (this);
    listView.removeComponentListener (this);
    panel.removeComponentListener (this);
    for (auto* cursor : *this)
        cursor->removeListener (this);
    removeAllChildren();
    while (! isEmpty())
        removeLast();
}

int Cursors::countVisible() const
{
    return (int) std::count_if (begin(), end(), [] (const Cursor* c) { return c->isVisible(); });
}

//==============================================================================
Cursor* Cursors::addCursor()
{
    // A cursor switched on shows only once its parameter's change reaches it: one switched on a
    // moment ago is not taken again.
    const auto found = std::find_if (begin(), end(), [] (const Cursor* c) {
        return c->getActiveParameter() != nullptr && ! c->isVisible() && c->getActiveParameter()->getValue() < 0.5f;
    });
    // If no hidden cursor with an active parameter that is off exists, the bank is full, and
    // nothing is added or selected.
    if (found == end())
        return nullptr;

    auto* cursor = *found;
    if (auto* undoManager = document.undoManager)
        undoManager->beginNewTransaction ("add " + cursor->getName());
    // The cursor is reset before it is switched on, inside the same undo transaction, so it
    // reappears at its defaults with no modulation.
    resetCursor (*cursor);
    cursor->getActiveParameter()->setValueNotifyingHost (1.0f);
    selection.selectOnly (cursor);
    return cursor;
}

void Cursors::removeSelectedCursors()
{
    if (auto* undoManager = document.undoManager)
        undoManager->beginNewTransaction ("remove selected cursors");
    // One transaction covers every removal. Cursors without an active parameter cannot be switched
    // off and are left as they are.
    for (auto* cursor : selection.getItemArray())
        if (auto* active = cursor->getActiveParameter())
        {
            active->setValueNotifyingHost (0.0f);
            resetCursor (*cursor);
        }
    if (selection.getNumSelected() > 0)
        selection.deselectAll();
}

void Cursors::resetCursor (Cursor& cursor)
{
    for (auto* parameter : { &cursor.getXParameter(), &cursor.getYParameter(), cursor.getThirdParameter(), cursor.getSatelliteParameter() })
        if (parameter != nullptr)
        {
            // Each value jumps to its default, clamped into 0 to 1.
            parameter->jumpTo (std::clamp (parameter->getDefaultValue(), 0.0f, 1.0f));
            parameter->reset();
        }

    // The loop relies on each disconnect taking the front link out of the list.
    for (auto* modulated : cursor.getThumb().getModulatedParameters())
        while (! modulated->getLinks().empty())
            modulated->disconnect (*modulated->getLinks().front(), false);
}

//==============================================================================
void Cursors::layoutSatellites()
{
    // After layOut all cursors share the same bounds and margins, so the first one stands for all.
    if (isEmpty())
        return;

    const auto& first = *getFirst();
    const auto margins = first.getSettings().margins;
    const auto w = (float) first.getWidth();
    const auto h = (float) first.getHeight();
    const auto s = settings.satelliteSize;
    const auto dist = settings.satelliteDistance;
    const auto n = size();

    // Placement 1 puts the satellite right of the thumb, 2 below, 3 left and any other value
    // above, at distance dist.
    const auto preferred = settings.satellitePlacement == 1   ? juce::Point<float> (dist, 0.0f)
                           : settings.satellitePlacement == 2 ? juce::Point<float> (0.0f, dist)
                           : settings.satellitePlacement == 3 ? juce::Point<float> (-dist, 0.0f)
                                                              : juce::Point<float> (0.0f, -dist);
    std::vector<juce::Rectangle<float>> obstacles;

    for (auto* cursor : *this)
    {
        auto* satellite = cursor->getSatellite();
        if (satellite == nullptr)
            continue;

        // For each satellite, the visible thumbs are added as obstacles, as squares of their
        // diameter, alongside the satellites already placed.
        for (auto* other : *this)
            if (other->isVisible())
            {
                const auto d = other->getSettings().diameter;
                obstacles.push_back (juce::Rectangle<float> (d, d).withCentre (other->getThumb().getCentre()));
            }

        satellite->setVisible (cursor->isVisible());
        if (! cursor->isVisible())
            continue;

        const auto centre = cursor->getThumb().getCentre();
        juce::Rectangle<float> taken;
        // At most one candidate per cursor in the bank is tried, each the preferred offset turned
        // by candidateAngle. The first one inside the value area and clear of obstacles wins;
        // otherwise the last one tried is kept. With placement 1, dist 30, size 20 and the thumb
        // at (100, 100), candidate 0 is the square at (120, 90) and candidate 1, a half turn, is
        // at (60, 90).
        for (int i = 0; i < n; ++i)
        {
            const auto angle = candidateAngle (i);
            const auto c = std::cos (angle);
            const auto sn = std::sin (angle);
            const juce::Rectangle<float> candidate (centre.x + preferred.x * c - preferred.y * sn - s / 2.0f,
                                                    centre.y + preferred.x * sn + preferred.y * c - s / 2.0f, s, s);
            const bool inside = candidate.getX() >= (float) margins.getLeft() && candidate.getY() >= (float) margins.getTop()
                                && candidate.getRight() <= w - (float) margins.getRight()
                                && candidate.getBottom() <= h - (float) margins.getBottom();
            const bool free = std::none_of (obstacles.begin(), obstacles.end(), [&candidate] (const auto& o) { return overlaps (candidate, o); });
            taken = candidate;
            if (free && inside)
                break;
        }
        // A placed satellite also blocks those placed after it.
        obstacles.push_back (taken);
        satellite->setBounds (juce::roundToInt (taken.getX()), juce::roundToInt (taken.getY()), juce::roundToInt (taken.getWidth()),
                              juce::roundToInt (taken.getHeight()));
    }
}

//==============================================================================
void Cursors::resized()
{
    listView.setBounds (getLocalBounds());
    if (showPanel)
    {
        // The panel gets a height of 1000 so that its own resized cuts it back to its preferred
        // height.
        panel.setBounds (panel.getX(), panel.getY(), getWidth(), 1000);
        // An unchanged panel reports nothing: lay out anyway.
    }
    layOut();
}

void Cursors::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // A resize of the panel or the list view, the components watched, lays the surface out again.
    if (wasResized)
        layOut();
}

void Cursors::layOut()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The list view keeps its own height and sits at the bottom edge.
    listView.setBounds (0, h - std::max (listView.getHeight(), 0), w, std::max (listView.getHeight(), 0));

    auto* frame = findParentComponentOfClass<ResponsiveDesign::ContainerComponent>();
    auto area = h;
    // The panel shows only in a frame at least minimumFrameHeightForPanel tall. It then takes
    // CursorPanel::preferredHeight, or the whole height if that is less, and the cursors get what
    // lies above. Otherwise the panel shrinks to nothing and the cursors get the full height.
    if (showPanel && frame != nullptr && frame->getHeight() >= minimumFrameHeightForPanel)
    {
        const auto p = std::min (h, CursorPanel::preferredHeight);
        panel.setBounds (0, h - p, w, p);
        area = h - p;
    }
    else
    {
        panel.setBounds (0, 0, 0, 0);
    }

    // Lasso and cursors share one area, so lasso rectangles and thumb centres use the same
    // coordinates.
    lasso.setBounds (0, 0, w, area);
    for (auto* cursor : *this)
        cursor->setBounds (0, 0, w, area);
    layoutSatellites();
}

//==============================================================================
juce::Point<float> Cursors::clampIntoMargins (juce::Point<float> position) const
{
    // This needs at least one cursor; positions are clamped into the first cursor's value area.
    const auto& first = *getFirst();
    const auto m = first.getSettings().margins;
    const auto clampInto = [] (float v, float low, float high) { return v < low ? low : std::min (v, high); };
    return { clampInto (position.x, (float) m.getLeft(), (float) (first.getWidth() - m.getRight())),
             clampInto (position.y, (float) m.getTop(), (float) (first.getHeight() - m.getBottom())) };
}

void Cursors::moveGhostTo (juce::Point<float> position)
{
    const auto p = clampIntoMargins (position);
    // Subtracting 20 centres the 40-pixel ghost on the point.
    ghost.setTopLeftPosition ((int) p.x - 20, (int) p.y - 20);
}

void Cursors::mouseMove (const juce::MouseEvent& e)
{
    moveGhostTo (e.position);
}

void Cursors::mouseEnter (const juce::MouseEvent& e)
{
    moveGhostTo (e.position);
    // The ghost previews an add, so it hides while Alt, the deselect modifier, is held or while no
    // cursor can be added.
    ghost.setVisible (! e.mods.isAltDown() && canAdd());
}

void Cursors::mouseExit (const juce::MouseEvent&)
{
    ghost.setVisible (false);
}

void Cursors::mouseDown (const juce::MouseEvent& e)
{
    // The selection at the press is kept so that Shift and Ctrl drags can combine the lasso with
    // it.
    pressSelection = selection.getItemArray();
    lassoStart = e.position.roundToInt();
    lasso.setBounds (lasso.getX(), lasso.getY(), lasso.getWidth(), lasso.getHeight());
    // Running the drag at once applies the zero-sized band at the press. A plain click on empty
    // space selects the halos under the point, usually none, so the selection clears right away.
    mouseDrag (e);
}

void Cursors::mouseDrag (const juce::MouseEvent& e)
{
    // The lasso shows only once the mouse has really moved.
    if (e.mouseWasDraggedSinceMouseDown())
    {
        ghost.setVisible (false);
        lasso.setVisible (true);
    }

    const auto band = juce::Rectangle<int> (lassoStart, e.position.roundToInt());
    juce::Array<Cursor*> items;
    findLassoItemsInArea (items, band);

    // Shift unites the band and the press selection. Ctrl or Alt takes their symmetric difference,
    // so press {A, B} and band {B, C} give {A, C}. Otherwise the band alone decides.
    if (e.mods.isShiftDown())
    {
        for (auto* c : pressSelection)
            items.addIfNotAlreadyThere (c);
    }
    else if (e.mods.isCommandDown() || e.mods.isAltDown())
    {
        juce::Array<Cursor*> toggled;
        for (auto* c : items)
            if (! pressSelection.contains (c))
                toggled.add (c);
        for (auto* c : pressSelection)
            if (! items.contains (c))
                toggled.add (c);
        items = toggled;
    }
    replaceSelection (items);
}

void Cursors::replaceSelection (const juce::Array<Cursor*>& items)
{
    // Equal arrays return early, so a drag that changes nothing sends no change messages.
    if (items == selection.getItemArray())
        return;
    // Walking backwards keeps the remaining indices valid while items are deselected.
    for (int i = selection.getNumSelected(); --i >= 0;)
        if (! items.contains (selection.getSelectedItem (i)))
            selection.deselect (selection.getSelectedItem (i));
    for (auto* c : items)
        selection.addToSelection (c);
}

void Cursors::mouseUp (const juce::MouseEvent& e)
{
    const bool couldAdd = canAdd();
    moveGhostTo (e.position);
    ghost.setVisible (! e.mods.isAltDown() && couldAdd);
    pressSelection.clear();
    lasso.setVisible (false);

    // A drag only selects; only a plain click goes on to deselect (with Alt) or to add.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    if (e.mods.isAltDown())
    {
        selection.deselectAll();
        return;
    }

    if (auto* cursor = addCursor())
    {
        // The new cursor lands where the click was, clamped into the value area, with jump set so
        // the audio takes the values without smoothing.
        const auto p = clampIntoMargins (e.position);
        cursor->setPosition (true, false, p.x, p.y);
        selection.addToSelection (cursor);
    }
}

void Cursors::findLassoItemsInArea (juce::Array<Cursor*>& results, const juce::Rectangle<int>& area)
{
    const auto band = area.toFloat();
    const auto mx = band.getCentreX();
    const auto my = band.getCentreY();
    const auto hx = band.getWidth() / 2.0f;
    const auto hy = band.getHeight() / 2.0f;

    for (auto* cursor : *this)
    {
        if (! cursor->isVisible())
            continue;
        const auto centre = cursor->getThumb().getCentre();
        const auto r = cursor->getThumb().getRadius();
        const auto dx = std::abs (centre.x - mx);
        const auto dy = std::abs (centre.y - my);
        // This quickly rejects a halo that lies beyond the band's extent plus its radius on either
        // axis.
        if (dx > hx + r || dy > hy + r)
            continue;
        // Otherwise the halo meets the band if its centre is level with the band on one axis, or
        // if the nearest band corner lies within the radius. With half-sizes 10 and 10 and radius
        // 5, a centre 13 and 14 away is in (9 + 16 = 25), and one 14 and 14 away is out (32).
        if (dx <= hx || dy <= hy || (dx - hx) * (dx - hx) + (dy - hy) * (dy - hy) <= r * r)
            results.add (cursor);
    }
}

bool Cursors::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const bool anyModifier = mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();

    // Delete or Backspace with no modifier removes the selection.
    if ((code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey) && ! anyModifier)
    {
        removeSelectedCursors();
        return true;
    }

    // Cmd+A without Shift or Alt adds every visible cursor; any other key returns false and passes
    // on.
    if ((code == 'a' || code == 'A') && mods.isCommandDown() && ! mods.isShiftDown() && ! mods.isAltDown())
    {
        for (auto* cursor : *this)
            if (cursor->isVisible())
                selection.addToSelection (cursor);
        return true;
    }
    return false;
}

void Cursors::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    if (mods.isAltDown())
        ghost.setVisible (false);
    else
        ghost.setVisible (isMouseOver (false) && canAdd());
}

void Cursors::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The satellite group is rebuilt from the selected cursors' satellites, so switching one
    // switches them all.
    satelliteGroup.clear();
    for (auto* cursor : *this)
    {
        const bool selected = selection.isSelected (cursor);
        cursor->setSelected (selected);
        // Every selected cursor that is showing grabs focus in turn, so the last one in bank order
        // keeps it.
        if (selected && cursor->isShowing())
            cursor->grabKeyboardFocus();
        cursor->repaint();
        if (selected && cursor->getSatellite() != nullptr)
            satelliteGroup.add (*cursor->getSatellite());
    }
}

//==============================================================================
void Cursors::selectByModifiers (juce::SelectedItemSet<Cursor*>& selection, Cursor& cursor, juce::ModifierKeys mods)
{
    // Shift adds, Command toggles, and any other press selects only this cursor.
    if (mods.isShiftDown())
        selection.addToSelection (&cursor);
    else if (mods.isCommandDown())
    {
        if (selection.isSelected (&cursor))
            selection.deselect (&cursor);
        else
            selection.addToSelection (&cursor);
    }
    else
        selection.selectOnly (&cursor);
}

void Cursors::cursorPressed (Cursor& cursor, const juce::MouseEvent& e)
{
    // Pressing an already selected cursor keeps the selection so that a drag can move all of it.
    // Unless Ctrl or the right button is held, the selection by modifiers then waits for a release
    // without a drag.
    if (selection.isSelected (&cursor))
        selectOnRelease = ! (e.mods.isCtrlDown() || e.mods.isRightButtonDown());
    else
    {
        selectByModifiers (selection, cursor, e.mods);
        selectOnRelease = false;
    }

    cursor.toFront (true);
    ghost.toFront (false);
    // The pressed cursor opened its own drag before telling its listeners; every other selected
    // cursor opens one here.
    for (auto* other : selection.getItemArray())
        if (other != &cursor)
            other->beginDrag();
}

void Cursors::cursorReleased (Cursor& cursor, const juce::MouseEvent& e)
{
    for (auto* other : selection.getItemArray())
        if (other != &cursor)
            other->endDrag();

    // After a drag the selection stays as it is.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    // On a plain click the pressed cursor goes to the back. If another visible thumb under the
    // point is then the topmost component there, that cursor becomes the target, so a click on
    // stacked cursors can pick the one beneath.
    cursor.toBack();
    const auto at = e.getEventRelativeTo (this).position;
    Cursor* target = &cursor;
    for (auto* other : *this)
    {
        if (other == &cursor || ! other->isVisible())
            continue;
        const auto local = other->getLocalPoint (this, at).roundToInt();
        if (! other->getThumb().hitTest (local.x, local.y))
            continue;
        auto* top = getComponentAt (at.roundToInt());
        if (top == other || other->isParentOf (top))
        {
            target = other;
            break;
        }
    }
    if (selectOnRelease)
        selectByModifiers (selection, *target, e.mods);
}

void Cursors::cursorDragged (Cursor& cursor, bool elastic, float dx, float dy)
{
    for (auto* other : selection.getItemArray())
        if (other != &cursor)
        {
            const auto start = other->getDragOrigin();
            // Each other cursor moves by the same offset from its own drag origin, so the group
            // keeps its shape; elastic is passed through.
            other->setPosition (false, elastic, start.x + dx, start.y + dy);
        }
}

void Cursors::cursorDeleteRequested (Cursor&)
{
    removeSelectedCursors();
}

void Cursors::cursorWheelMoved (Cursor& cursor, float delta)
{
    // The wheeled cursor has already applied the step. An unselected one first becomes the only
    // selection, so no other cursor follows.
    if (! selection.isSelected (&cursor))
        selection.selectOnly (&cursor);
    for (auto* other : selection.getItemArray())
        if (other != &cursor)
            other->addToThirdParameter (delta);
}

void Cursors::cursorVisibilityChanged (Cursor& cursor, bool visible)
{
    // A hidden cursor leaves the selection, and the change message lets the panel update its hint
    // and title.
    if (! visible)
        selection.deselect (&cursor);
    sendChangeMessage();
    if (isMouseOver (false))
        ghost.setVisible (canAdd());
    else if (! canAdd())
        ghost.setVisible (false);
    layoutSatellites();
}

void Cursors::cursorMoved (Cursor&, float, float)
{
    // Satellites follow the thumbs, and others may shift to keep clear of a thumb that moved.
    layoutSatellites();
}

void Cursors::cursorSelectRequested (Cursor& cursor)
{
    selection.selectOnly (&cursor);
}

void Cursors::cursorConnected (Cursor& cursor, ModulationSource& source)
{
    // The source is also wired to the x, y and third parameters of every other selected cursor;
    // dynamic_cast skips a missing third and any parameter that is not modulated.
    for (auto* other : selection.getItemArray())
        if (other != &cursor)
            for (auto* parameter : { &other->getXParameter(), &other->getYParameter(), other->getThirdParameter() })
                if (auto* modulated = dynamic_cast<ModulatedParameter*> (parameter))
                    connectModulation (modulated->connections, source, *modulated, false, false);
}

} // namespace tep
