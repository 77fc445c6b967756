// The menus a right-click opens on the program's controls (a slider's parameter menu, a snapshot
// button's menu and the snapshots beyond the buttons, a unit's banner menu) and the message boxes
// the program asks and warns with, in the main window's look and feel.

#include "Gallery.h"
#include "MenuStage.h"
#include "Scene.h"
#include "UnitPanelHolder.h"

#include "ui/LookAndFeel.h"
#include "ui/Slider.h"
#include "ui/WithLabel.h"
#include "units/comb/CombDescription.h"

namespace tep::gallery
{
namespace
{

// A labelled slider of the comb's spread in an editor, its parameter menu open under its thumb.
std::unique_ptr<juce::Component> sliderMenu (Scene& scene)
{
    struct Stage : juce::AudioProcessorEditor
    {
        explicit Stage (Scene& scene)
            : juce::AudioProcessorEditor (scene.getProcessor()),
              slider (60, scene.getUnit (1).getDocument(), "spread", "Spread")
        {
            addAndMakeVisible (slider);
        }

        void resized() override { slider.setBounds (20, 20, getWidth() - 40, 20); }

        WithLabel<Slider> slider;
    };

    return std::make_unique<MenuStage> (
        std::make_unique<Stage> (scene),
        std::function<juce::PopupMenu (Stage&)> ([] (Stage& s) { return s.slider.getContent().getParameterMenu().createMenu(); }),
        std::function<juce::Rectangle<int> (Stage&)> ([] (Stage& s) {
            auto& content = s.slider.getContent();
            return s.getLocalArea (&content, content.getLocalBounds()).withWidth (40);
        }));
}

// A comb unit's panel with a menu of its own open at a part of it.
std::unique_ptr<juce::Component> panelMenu (Scene& scene, std::function<juce::PopupMenu (UnitPanelHolder&)> makeMenu,
                                            std::function<juce::Component&(UnitPanelHolder&)> target)
{
    return std::make_unique<MenuStage> (std::make_unique<UnitPanelHolder> (scene, comb::description), std::move (makeMenu),
                                        std::function<juce::Rectangle<int> (UnitPanelHolder&)> ([target] (UnitPanelHolder& h) {
                                            auto& c = target (h);
                                            return h.getLocalArea (&c, c.getLocalBounds());
                                        }));
}

// Snapshot 2 (stored, not the current one: every item enabled), with the menu's title.
std::unique_ptr<juce::Component> snapshotMenu (Scene& scene)
{
    return panelMenu (
        scene, [] (UnitPanelHolder& h) { return h.panel->getPresetArea().makeMenuForPreset (1, true); },
        [] (UnitPanelHolder& h) -> juce::Component& { return h.panel->getPresetArea().getSnapshotButton (1); });
}

std::unique_ptr<juce::Component> moreSnapshotsMenu (Scene& scene)
{
    return panelMenu (
        scene, [] (UnitPanelHolder& h) { return h.panel->getPresetArea().makeMoreMenu(); },
        [] (UnitPanelHolder& h) -> juce::Component& { return h.panel->getPresetArea().getMoreButton(); });
}

// The banner's menu, opened on the title.
std::unique_ptr<juce::Component> bannerMenu (Scene& scene)
{
    return panelMenu (
        scene,
        [] (UnitPanelHolder& h) {
            common::UnitEditorWrapper::Banner::DraggerMouseListener dragger (*h.unit, *h.panel);
            return dragger.makeMenu();
        },
        [] (UnitPanelHolder& h) -> juce::Component& { return h.panel->getBanner().getTitle(); });
}

// A message box as the program opens it, centred in the picture, which is wide enough for the
// box to take the width it would take on the screen.
std::unique_ptr<juce::Component> alert (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                                        juce::StringArray buttons)
{
    struct Stage : juce::Component
    {
        Stage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text, const juce::StringArray& buttons)
            : box (title, text, icon)
        {
            for (int i = 0; i < buttons.size(); ++i)
                box.addButton (buttons[i], (i + 1) % buttons.size());
            addAndMakeVisible (box);
        }

        // The box sizes itself against its parent (the screen in the program, the picture here)
        // whenever its look and feel changes: once more now that the picture has its size.
        void resized() override
        {
            box.sendLookAndFeelChange();
            box.setCentrePosition (getLocalBounds().getCentre());
        }

        juce::AlertWindow box;
    };
    return std::make_unique<Stage> (icon, title, text, buttons);
}

// The panel as high as in the panel entries; a menu that has no room below its button opens
// above it.
constexpr juce::Point<int> panelSize { 440, 400 };

const Entries entries {
    { "menu-slider-parameter", { 320, 160 }, sliderMenu, common::getUnitLookAndFeel },
    { "menu-snapshot", panelSize, snapshotMenu, common::getUnitLookAndFeel },
    { "menu-snapshot-more", panelSize, moreSnapshotsMenu, common::getUnitLookAndFeel },
    { "menu-unit-banner", panelSize, bannerMenu, common::getUnitLookAndFeel },
    { "alert-unsaved-changes", { 640, 200 },
      [] (Scene&) {
          return alert (juce::MessageBoxIconType::QuestionIcon, "Unsaved changes", "Save unsaved patch before closing?",
                        { "Yes", "No", "Cancel" });
      },
      common::getMainLookAndFeel },
    { "alert-file-exists", { 700, 220 },
      [] (Scene&) {
          return alert (juce::MessageBoxIconType::WarningIcon, "File already exists",
                        "\"Morning drone.teptools\" already exists in /home/user/Patches. Replace it?", { "Replace", "Cancel" });
      },
      common::getMainLookAndFeel },
    { "alert-loading-error", { 640, 200 },
      [] (Scene&) {
          return alert (juce::MessageBoxIconType::WarningIcon, "Loading error", "File is corrupted: not valid XML", { "OK" });
      },
      common::getMainLookAndFeel },
};

} // namespace
} // namespace tep::gallery
