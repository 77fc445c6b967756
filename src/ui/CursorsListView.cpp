/*
 * Presents the surface's shown cursors as a table: one row per visible cursor with a name label,
 * an optional satellite button, sliders for X, Y and an optional third parameter, and a delete
 * button. Every row is torn down and rebuilt whenever the surface or its lasso selection
 * broadcasts a change. The selected rows' sliders and satellites are put into groups, so editing
 * one edits them all. Visibility follows a toggle value shared with a panel button, and resized
 * splits a shrinking width budget into columns and sizes the view to its rows.
 */
#include "ui/CursorsListView.h"

#include "model/BoolParameter.h"
#include "model/Document.h"
#include "resources/Resources.h"
#include "ui/CursorPanel.h"
#include "ui/Cursors.h"

#include <algorithm>
#include <cmath>

namespace tep
{

CursorsListView::CursorLabel::CursorLabel (Cursor& cursorToSelect, juce::SelectedItemSet<Cursor*>& selectionToUse)
    : cursor (cursorToSelect), selection (selectionToUse)
{
}

void CursorsListView::CursorLabel::mouseDown (const juce::MouseEvent& e)
{
    // Uses the surface's own modifier rule; the resulting selection change reaches rebuild through
    // the change listener, which recolours the labels.
    Cursors::selectByModifiers (selection, cursor, e.mods);
}

//==============================================================================
CursorsListView::CursorsListView (Cursors& surface, juce::Button& panelButton)
    : cursors (surface),
      showButton ("Show/hide list view", CursorPanel::iconSettings(), &Resources::listIcon(), nullptr, true, nullptr, nullptr, {},
                  nullptr),
      addButton ("Add cursor", CursorPanel::iconSettings(), &Resources::plusIcon(), nullptr, false, nullptr, nullptr, {}, nullptr),
      xGroup (surface.getDocument()),
      yGroup (surface.getDocument()),
      thirdGroup (surface.getDocument())
{
    // Both buttons now share one toggle value, so they always show the same state and a press on
    // either reaches buttonStateChanged.
    showButton.getToggleStateValue().referTo (panelButton.getToggleStateValue());
    showButton.addListener (this);

    for (auto* c : std::initializer_list<juce::Component*> { &showButton, &addButton, &xHeader, &yHeader, &thirdHeader, &viewport })
        addAndMakeVisible (c);
    // The viewport does not take ownership, since rows is a member.
    viewport.setViewedComponent (&rows, false);

    for (auto* header : { &xHeader, &yHeader, &thirdHeader })
    {
        header->setJustificationType (juce::Justification::centred);
        header->setMinimumHorizontalScale (1.0f);
    }

    // Any change to the bank or the selection rebuilds every row; the call below builds the first
    // set.
    cursors.addChangeListener (this);
    cursors.getLassoSelection().addChangeListener (this);
    rebuild();

    addButton.onClick = [this] { cursors.addCursor(); };
}

CursorsListView::~CursorsListView()
{
    // Callbacks are stopped before the rows are destroyed, so no rebuild can run during teardown.
    cursors.getLassoSelection().removeChangeListener (this);
    cursors.removeChangeListener (this);
    showButton.removeListener (this);
    clearRows();
}

Slider* CursorsListView::getThirdSlider (int row) const
{
    // Null for rows whose cursor has no third parameter, and also for an index out of range; row
    // counts shown cursors, not the bank.
    return thirdSliders[row];
}

void CursorsListView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

void CursorsListView::buttonStateChanged (juce::Button*)
{
    // shown remembers the last applied state, so setVisible runs only when the toggle flips, not
    // on every hover or press state change.
    const auto state = showButton.getToggleState();
    if (! shown && state)
        setVisible (true);
    else if (shown && ! state)
        setVisible (false);
    shown = state;
}

void CursorsListView::clearRows()
{
    // The groups are emptied before the arrays owning the sliders and satellites are cleared.
    thirdGroup.clear();
    yGroup.clear();
    xGroup.clear();
    satelliteGroup.clear();
    labels.clear();
    xSliders.clear();
    ySliders.clear();
    thirdSliders.clear();
    deleteButtons.clear();
    satellites.clear();
    labelWidth = 0;
}

void CursorsListView::rebuild()
{
    clearRows();
    // An empty bank still goes through resized, which collapses the view to zero height.
    if (cursors.isEmpty())
    {
        resized();
        return;
    }

    auto& document = cursors.getDocument();
    auto& selection = cursors.getLassoSelection();
    // Unselected names take the button text colour; selected ones keep the label default, which
    // marks the selection.
    const auto unselectedColour = findColour (juce::DrawableButton::textColourId);
    const auto makeSlider = [&document] (const FloatParameter& parameter) {
        return std::make_unique<Slider> (document, juce::Identifier (parameter.paramID));
    };

    for (auto* cursor : cursors)
    {
        // Every row array below gets exactly one entry per shown cursor (null where the third
        // slider or satellite is absent), so index i names the same row in all of them.
        if (! cursor->isVisible())
            continue;
        const bool selected = selection.isSelected (cursor);

        auto* label = labels.add (std::make_unique<CursorLabel> (*cursor, selection));
        label->setName ("cursor name");
        label->setText (cursor->getName(), juce::dontSendNotification);
        label->setTooltip (juce::String ("%1    |[click select, Ctrl-click toggle selection]|").replace ("%1", cursor->getName()));
        label->setBorderSize ({ 0, 0, 0, 0 });
        label->setMinimumHorizontalScale (1.0f);
        if (! selected)
            label->setColour (juce::Label::textColourId, unselectedColour);
        const auto font = getLookAndFeel().getLabelFont (*label);
        // The widest name, in whole pixels, fixes the name column for every row.
        labelWidth = std::max (labelWidth, (int) std::ceil (font.getStringWidthFloat (cursor->getName())));

        auto* x = xSliders.add (makeSlider (cursor->getXParameter()));
        auto* y = ySliders.add (makeSlider (cursor->getYParameter()));
        auto* third = cursor->getThirdParameter() != nullptr ? thirdSliders.add (makeSlider (*cursor->getThirdParameter()))
                                                             : thirdSliders.add (nullptr);
        if (selected)
        {
            xGroup.addSlider (*x);
            yGroup.addSlider (*y);
            if (third != nullptr)
                thirdGroup.addSlider (*third);
        }

        SatelliteButton* satellite = nullptr;
        if (auto* own = cursor->getSatellite())
        {
            // A separate button per row mirrors the cursor's satellite; only selected rows join
            // satelliteGroup, like the sliders above.
            satellite = new SatelliteButton (own->getDescription(), *cursor, 0);
            satellite->setMargin (0);
            if (selected)
                satelliteGroup.add (*satellite);
        }
        satellites.add (satellite);

        for (auto* c : std::initializer_list<juce::Component*> { label, x, y, third, satellite })
            if (c != nullptr)
                rows.addAndMakeVisible (c);

        auto* remove = deleteButtons.add (std::make_unique<Button> ("Delete", CursorPanel::iconSettings(), &Resources::trashIcon(),
                                                                     nullptr, false, nullptr, nullptr, Button::MenuBuilder(),
                                                                     nullptr));
        remove->onClick = [&document, cursor] {
            // Unlike the surface's removal this keeps the cursor's values: undo brings it back as it was.
            if (auto* undoManager = document.undoManager)
                undoManager->beginNewTransaction ("remove " + cursor->getName());
            if (auto* active = cursor->getActiveParameter())
                active->setValueNotifyingHost (0.0f);
        };
        rows.addAndMakeVisible (remove);

        // Headers take the last shown cursor's parameter names; the third header keeps its earlier
        // text if that cursor has no third parameter.
        xHeader.setText (cursor->getXParameter().getName (100), juce::dontSendNotification);
        yHeader.setText (cursor->getYParameter().getName (100), juce::dontSendNotification);
        if (auto* p = cursor->getThirdParameter())
            thirdHeader.setText (p->getName (100), juce::dontSendNotification);
    }
    resized();
}

void CursorsListView::paint (juce::Graphics& g)
{
    const auto colour = findColour (juce::ResizableWindow::backgroundColourId);
    // Each channel is scaled by 10/13, so 130 becomes 100; alpha 0xE6 leaves the view slightly
    // translucent.
    const auto darker = [] (juce::uint8 c) { return (juce::uint8) ((float) c * 10.0f / 13.0f); };
    g.fillAll (juce::Colour (darker (colour.getRed()), darker (colour.getGreen()), darker (colour.getBlue()), (juce::uint8) 0xE6));
}

void CursorsListView::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto n = labels.size();
    const auto nameW = labelWidth + 7;
    // Only the first row decides whether the satellite column is 15 pixels wide.
    const auto satW = ! satellites.isEmpty() && satellites.getFirst() != nullptr ? 15 : 0;

    // Takes k of what remains, never more.
    const auto taker = [] (int& remaining) {
        return [&remaining] (int k) {
            const auto taken = std::min (k, remaining);
            remaining -= taken;
            return taken;
        };
    };

    if (n >= 1)
    {
        // The 10-pixel top margin and 20-pixel header height shrink on short views: with h = 25,
        // top is 10 and hh is 15.
        const auto top = std::min (h, 10);
        const auto hh = std::min (h - top, 20);
        const auto right = w - 10 > 10 ? w - 10 : 10;
        addButton.setBounds (10, top, 11, 11);
        showButton.setBounds (right - 11, top, 11, 11);

        auto remaining = right - 10;
        auto take = taker (remaining);
        // Example: w = 300, nameW = 40, satW = 15 gives right = 290 and remaining = 280; x0 = 10 +
        // 40 + 15 + 3 = 68, then 11 for the delete button leaves 211, so each column is 70.
        const auto x0 = 10 + take (nameW) + take (satW) + take (3);
        take (11);
        const auto column = remaining / 3;
        xHeader.setBounds (x0, top, column, hh);
        yHeader.setBounds (x0 + column, top, column, hh);
        thirdHeader.setBounds (x0 + 2 * column, top, column, hh);
        viewport.setBounds (0, top + hh, w, h - top - hh);
    }
    else
    {
        viewport.setBounds (0, 0, w, h);
    }

    const auto rowsHeight = rowHeight * n;
    // The viewport sets rows' position when scrolling, so it is kept; once rows are taller than
    // the viewport, the width drops to the visible width to leave room for the scrollbar.
    rows.setBounds (rows.getX(), rows.getY(), w, rowsHeight);
    if (rowsHeight > viewport.getHeight())
        rows.setSize (viewport.getMaximumVisibleWidth(), rowsHeight);

    const auto rowsWidth = rows.getWidth();
    // The right edge is at least 10, so inner, the usable row width, is never negative.
    const auto inner = (rowsWidth - 10 > 10 ? rowsWidth - 10 : 10) - 10;
    for (int i = 0; i < n; ++i)
    {
        const auto y = i * rowHeight;
        const auto rh = std::min (rowHeight, rowsHeight - y);
        auto remaining = inner;
        auto take = taker (remaining);
        auto x = 10;
        const auto place = [&] (juce::Component* c, int width) {
            if (c != nullptr)
                c->setBounds (x, y, width, rh);
            x += width;
        };
        place (labels[i], take (nameW));
        if (auto* satellite = satellites[i])
        {
            place (satellite, take (satW));
            satellite->repaint();
        }
        x += take (3);
        // The delete button is pinned to the right edge and taken before the columns, so the
        // sliders split what remains.
        const auto deleteWidth = take (11);
        deleteButtons[i]->setBounds (10 + inner - deleteWidth, y, deleteWidth, rh);
        const auto column = remaining / 3;
        // place moves x on even for a null slider, so the columns after it stay aligned.
        place (xSliders[i], column);
        place (ySliders[i], column);
        place (thirdSliders[i], column);
    }

    const auto parentHeight = getParentComponent() != nullptr ? getParentHeight() : rowHeight * n + 32;
    // Rows plus 32 pixels for the header area, capped by the parent's height; with no rows the
    // view has no height at all.
    setBounds (getX(), getY(), w, n == 0 ? 0 : std::min (parentHeight, rowHeight * n + 32));
}

} // namespace tep
