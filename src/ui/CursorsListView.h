#pragma once

#include "ui/Button.h"
#include "ui/ButtonGroup.h"
#include "ui/SatelliteButton.h"
#include "ui/Slider.h"
#include "ui/SliderGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

class Cursor;
class Cursors;

// The table of a cursor surface: a row per visible cursor (its name, its satellite, a slider per
// parameter and a "Delete" button) under a header with the parameter names, "Add cursor" and
// "Show/hide list view". A click on a name selects that cursor; a slider of a selected row moves
// the same parameter of every selected row. It rebuilds every row on each change message of the
// surface or of its selection, and sets its own height to what its rows need (at most its
// parent's). The surface shows it while the shared "Show/hide list view" toggle is on. Message
// thread only.
class CursorsListView : public juce::Component,
                        private juce::ChangeListener,
                        private Button::Listener
{
public:
    // A row's name: a press selects its cursor by the modifiers (Shift adds, Ctrl toggles,
    // otherwise this one only).
    class CursorLabel : public juce::Label
    {
    public:
        CursorLabel (Cursor& cursor, juce::SelectedItemSet<Cursor*>& selection);
        void mouseDown (const juce::MouseEvent&) override;

        Cursor& getCursor() const noexcept { return cursor; }

    private:
        Cursor& cursor;
        juce::SelectedItemSet<Cursor*>& selection;
    };

    // panelButton: the panel's "Show/hide list view", whose toggle state the list view's own
    // button shares. Both and the surface must outlive the list view.
    CursorsListView (Cursors& surface, juce::Button& panelButton);
    ~CursorsListView() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() const noexcept { return labels.size(); }
    CursorLabel& getLabel (int row) const { return *labels[row]; }
    Slider& getXSlider (int row) const { return *xSliders[row]; }
    Slider& getYSlider (int row) const { return *ySliders[row]; }
    // Null in a row whose cursor has no third parameter.
    Slider* getThirdSlider (int row) const;
    // Null in a row whose cursor has no satellite.
    SatelliteButton* getSatellite (int row) const { return satellites[row]; }
    Button& getDeleteButton (int row) const { return *deleteButtons[row]; }
    Button& getShowButton() noexcept { return showButton; }
    Button& getAddButton() noexcept { return addButton; }
    juce::Label& getXHeader() noexcept { return xHeader; }
    juce::Label& getYHeader() noexcept { return yHeader; }
    juce::Label& getThirdHeader() noexcept { return thirdHeader; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    // Deletes every row (its owner does so before the cursors go).
    void clearRows();

    static constexpr int rowHeight = 20;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonStateChanged (juce::Button*) override;
    void rebuild();

    Cursors& cursors;
    Button showButton;
    bool shown = false;
    Button addButton;
    int labelWidth = 0;
    juce::Component rows;
    juce::Viewport viewport;
    juce::OwnedArray<Slider> xSliders, ySliders;
    // Null entries for rows without a third parameter.
    juce::OwnedArray<Slider> thirdSliders;
    // Null entries for rows without a satellite.
    juce::OwnedArray<SatelliteButton> satellites;
    SliderGroup xGroup, yGroup, thirdGroup;
    ButtonGroup satelliteGroup;
    juce::OwnedArray<CursorLabel> labels;
    juce::OwnedArray<Button> deleteButtons;
    juce::Label xHeader, yHeader, thirdHeader;

    JUCE_DECLARE_NON_COPYABLE (CursorsListView)
};

} // namespace tep
