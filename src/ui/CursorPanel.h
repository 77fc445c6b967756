#pragma once

#include "ui/Button.h"
#include "ui/ButtonGroup.h"
#include "ui/Centered.h"
#include "ui/ChannelPalette.h"
#include "ui/MultiControlModulationsIndicator.h"
#include "ui/MultiSlider.h"
#include "ui/SatelliteButton.h"
#include "ui/TextBox.h"
#include "ui/WithLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep
{

class ChannelInfos;
class Cursors;

// The strip under a cursor surface that sums up and edits its selection: "Add", "Delete" and
// "Show/hide list view" buttons; a hint while nothing is selected; otherwise a title (the selected
// cursor's name with its satellite and channel dots, or how many are selected with one satellite
// that switches them all) and one slider per axis that moves the parameter of every selected
// cursor together. It rebuilds its contents on every change message of the surface or of its
// selection. Whatever height it is given, it keeps at most its preferred one (the surface then
// lays itself out around it). Message thread only.
class CursorPanel : public juce::Component,
                    private juce::ChangeListener
{
public:
    // A line of text, then optionally a button it shows but does not own and the dots of the
    // channels a cursor feeds. Laid out, it shrinks its width to what it uses.
    class Title : public juce::Component
    {
    public:
        // index: the cursor's place among the visible ones (-1 when hidden); count: how many are
        // visible. Without channel information there are no dots.
        Title (Button* accessory, juce::String text, int index, int count, const ChannelInfos* channelInfos,
               juce::Font font);
        ~Title() override;

        void resized() override;
        void lookAndFeelChanged() override { updateColours(); }
        void parentHierarchyChanged() override { updateColours(); }

        TextBox& getText() noexcept { return text; }
        ChannelPalette* getPalette() const noexcept { return palette.get(); }
        Button* getAccessory() const noexcept { return accessory; }

        static constexpr int dotSize = 15;

    private:
        void updateColours();

        TextBox text;
        std::unique_ptr<ChannelPalette> palette;
        Button* const accessory;
    };

    // Listens to the surface and to its selection at once; the surface must outlive the panel.
    explicit CursorPanel (Cursors& surface);
    ~CursorPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override { updateColours(); }
    void parentHierarchyChanged() override { updateColours(); }

    Button& getAddButton() noexcept { return addButton; }
    Button& getDeleteButton() noexcept { return deleteButton; }
    Button& getListButton() noexcept { return listButton; }
    juce::Label& getHint() noexcept { return hint; }
    // Present while cursors are selected (the third only when a selected cursor has a third).
    WithLabel<MultiSlider>* getXSlider() const noexcept { return xSlider.get(); }
    WithLabel<MultiSlider>* getYSlider() const noexcept { return ySlider.get(); }
    WithLabel<MultiSlider>* getThirdSlider() const noexcept { return thirdSlider.get(); }
    Centered<Title>* getTitle() const noexcept { return title.get(); }
    // One per selected cursor with a satellite, in selection order; only the last one is shown.
    int getNumSatellites() const noexcept { return satellites.size(); }
    SatelliteButton& getSatellite (int index) const { return *satellites[index]; }
    MultiControlModulationsIndicator* getSatelliteIndicator() const noexcept { return satelliteIndicator.get(); }

    // Deletes what was built from the selection (its owner does so before the cursors go).
    void clear();

    // The look of the surface's icon buttons.
    static Button::Settings iconSettings();

    static constexpr int preferredHeight = 51;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void rebuild();
    void updateColours();

    Cursors& surface;
    std::unique_ptr<WithLabel<MultiSlider>> xSlider, ySlider, thirdSlider;
    juce::OwnedArray<SatelliteButton> satellites;
    std::unique_ptr<MultiControlModulationsIndicator> satelliteIndicator;
    // Switching the shown satellite switches the satellites of every selected cursor.
    ButtonGroup group;
    std::unique_ptr<Centered<Title>> title;
    Button deleteButton;
    Button addButton;
    Button listButton;
    juce::Label hint;

    JUCE_DECLARE_NON_COPYABLE (CursorPanel)
};

} // namespace tep
