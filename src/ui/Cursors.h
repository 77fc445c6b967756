#pragma once

#include "ui/ButtonGroup.h"
#include "ui/Cursor.h"
#include "ui/CursorPanel.h"
#include "ui/CursorsListView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

class ChannelInfos;
class Document;

// The editing surface of a unit's whole bank of cursors, one per voice; a cursor is shown while
// its "active" parameter is on. A click on an empty spot shows the first hidden cursor there; a
// drag selects with a rubber band (Shift adds, Ctrl or Alt toggles); Alt-click clears the
// selection, Ctrl+A selects every shown cursor, backspace or delete removes the selected ones.
// Dragging, wheeling, double-clicking or connecting a modulation on one selected cursor acts on
// all of them. A translucent ghost shows where a click would add a cursor; satellite buttons are
// placed around their cursors without overlapping the thumbs. The surface must lie inside a
// module editor frame, whose height decides whether the panel at the bottom shows. Message
// thread only.
class Cursors : public juce::Component,
                public juce::OwnedArray<Cursor>,
                public juce::ChangeBroadcaster,
                public juce::SettableTooltipClient,
                private juce::LassoSource<Cursor*>,
                private juce::ChangeListener,
                private Cursor::Listener,
                private juce::ComponentListener
{
public:
    struct Settings
    {
        // Preferred side of each satellite: 1 right, 2 below, 3 left, any other above.
        int32_t satellitePlacement;
        float satelliteSize;
        // From the cursor's centre to the satellite's centre.
        float satelliteDistance;
    };

    class GhostCursor : public juce::Component
    {
    public:
        GhostCursor();
        void paint (juce::Graphics&) override;
    };

    // Takes the bank (at least one cursor).
    Cursors (Document& document, juce::OwnedArray<Cursor>&& cursors, bool showPanel, const ChannelInfos* channelInfos,
             Settings settings);
    ~Cursors() override;

    // Shows the first hidden cursor, at its defaults, selected alone; null when all are shown.
    Cursor* addCursor();
    // Hides every selected cursor, in one undo step.
    void removeSelectedCursors();
    // Brings the cursor's parameters back to their defaults without mappings or modulations.
    void resetCursor (Cursor& cursor);
    void layoutSatellites();

    juce::SelectedItemSet<Cursor*>& getLassoSelection() override { return selection; }
    CursorPanel& getPanel() noexcept { return panel; }
    CursorsListView& getListView() noexcept { return listView; }
    Document& getDocument() const noexcept { return document; }
    const ChannelInfos* getChannelInfos() const noexcept { return channelInfos; }
    GhostCursor& getGhost() noexcept { return ghost; }
    juce::LassoComponent<Cursor*>& getLasso() noexcept { return lasso; }
    const ButtonGroup& getSatelliteGroup() const noexcept { return satelliteGroup; }
    int countVisible() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

    // The selection rule by modifiers: Shift adds, Ctrl toggles, otherwise only this one.
    static void selectByModifiers (juce::SelectedItemSet<Cursor*>& selection, Cursor& cursor, juce::ModifierKeys modifiers);

    static constexpr int minimumFrameHeightForPanel = 251;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void findLassoItemsInArea (juce::Array<Cursor*>& results, const juce::Rectangle<int>& area) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void cursorPressed (Cursor&, const juce::MouseEvent&) override;
    void cursorReleased (Cursor&, const juce::MouseEvent&) override;
    void cursorDragged (Cursor&, bool elastic, float dx, float dy) override;
    void cursorDeleteRequested (Cursor&) override;
    void cursorWheelMoved (Cursor&, float delta) override;
    void cursorVisibilityChanged (Cursor&, bool visible) override;
    void cursorMoved (Cursor&, float x, float y) override;
    void cursorSelectRequested (Cursor&) override;
    void cursorConnected (Cursor&, ModulationSource&) override;

    void layOut();
    bool canAdd() const { return countVisible() < size(); }
    juce::Point<float> clampIntoMargins (juce::Point<float> position) const;
    void moveGhostTo (juce::Point<float> position);
    void replaceSelection (const juce::Array<Cursor*>& items);

    Document& document;
    const bool showPanel;
    const ChannelInfos* const channelInfos;
    const Settings settings;
    juce::LassoComponent<Cursor*> lasso;
    juce::SelectedItemSet<Cursor*> selection;
    CursorPanel panel;
    CursorsListView listView;
    GhostCursor ghost;
    // The satellites of the selected cursors: a click on one switches them all.
    ButtonGroup satelliteGroup;
    bool selectOnRelease = false;
    juce::Array<Cursor*> pressSelection;
    juce::Point<int> lassoStart;
};

} // namespace tep
