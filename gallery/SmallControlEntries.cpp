// The small buttons, the channel palette and selectors, the bound combo box, the double slider
// and the file browser, on units of the scene.

#include "Gallery.h"
#include "Scene.h"

#include "engine/ChannelInfos.h"
#include "model/FloatParameter.h"
#include "ui/ArrowButton.h"
#include "ui/BypassButton.h"
#include "ui/ChannelPalette.h"
#include "ui/ChannelSelectorComponent.h"
#include "ui/ComboBox.h"
#include "ui/DoubleSliderParameterAttachment.h"
#include "ui/FileBrowser.h"
#include "ui/ToggleColorButton.h"
#include "ui/UndoRedoButtons.h"
#include "ui/ZoomButtons.h"
#include "units/comb/CombDescription.h"
#include "units/viz/VizDescription.h"

#include <memory>

namespace tep::gallery
{
namespace
{

// Children laid out side by side with a margin, in equal widths.
struct Row : juce::Component
{
    // The margin is used twice: the row's bounds shrink by the full margin, and each child's slot
    // shrinks by half of it. With the default of 4, that gives a 4-pixel border and 4 pixels
    // between neighbours.
    explicit Row (int marginToKeep = 4) : margin (marginToKeep) {}

    // Takes ownership of the child and shows it. It returns the child as its own type T, so the
    // caller can go on configuring it (as colourToggles does with the toggle state).
    template <typename T>
    T& add (std::unique_ptr<T> child)
    {
        // The reference is taken before the move, because the unique_ptr is empty afterwards.
        auto& result = *child;
        addAndMakeVisible (result);
        children.push_back (std::move (child));
        return result;
    }

    void resized() override
    {
        // Each child gets the remaining width divided by the number of children still to place, so
        // rounding is spread out. For example, 100 pixels over 3 children gives 33 (100/3), 33
        // (67/2) and 34 (34/1). With no children the loop never runs, so there is no division by
        // zero.
        auto area = getLocalBounds().reduced (margin);
        const auto n = (int) children.size();
        for (int i = 0; i < n; ++i)
            children[(size_t) i]->setBounds (area.removeFromLeft (area.getWidth() / (n - i)).reduced (margin / 2));
    }

    std::vector<std::unique_ptr<juce::Component>> holders;
    // Owned children in the order they were added, which is also their left-to-right order.
    std::vector<std::unique_ptr<juce::Component>> children;
    int margin;
};

// Six channel toggles. Indices 0, 2 and 4 start on, and the others start off.
std::unique_ptr<juce::Component> colourToggles (Scene&)
{
    auto row = std::make_unique<Row>();
    ChannelInfos infos (6);
    for (int i = 0; i < 6; ++i)
    {
        auto& button = row->add (std::make_unique<ToggleColorButton> (infos.getName (i), infos.getColour (i)));
        // dontSendNotification sets the state without triggering any button callbacks while the
        // picture is built.
        button.setToggleState (i % 2 == 0, juce::dontSendNotification);
    }
    return row;
}

std::unique_ptr<juce::Component> bypassButtons (Scene& scene)
{
    // Holds two comb units and shows one BypassButton for each: the first unit is left as made,
    // and the second has its bypass parameter pushed to the top of its range.
    struct Holder : Row
    {
        explicit Holder (Scene& scene) : running (scene.makeUnit (comb::description)), bypassed (scene.makeUnit (comb::description))
        {
            auto& p = *bypassed->getDocument().getParameter ("bypass");
            // 1.0f is the top of the normalised range, and setValueNotifyingHost lets the
            // parameter's listeners see the change.
            p.setValueNotifyingHost (1.0f);
            add (std::make_unique<BypassButton> (running->getDocument()));
            add (std::make_unique<BypassButton> (bypassed->getDocument()));
        }

        // Holder's members are destroyed before the Row base's children. Clearing children here
        // destroys the buttons while the units whose documents they were given still exist.
        ~Holder() override { children.clear(); }

        std::unique_ptr<common::UnitProcessorWrapper> running, bypassed;
    };
    return std::make_unique<Holder> (scene);
}

std::unique_ptr<juce::Component> arrows (Scene&)
{
    auto row = std::make_unique<Row>();
    // Added left then right, so they appear in that order.
    row->add (std::make_unique<ArrowButton> ("Open previous in directory", ArrowButton::left));
    row->add (std::make_unique<ArrowButton> ("Open next in directory", ArrowButton::right));
    return row;
}

std::unique_ptr<juce::Component> undoRedo (Scene&)
{
    // Something done and undone, and something before it: both buttons enabled.
    struct Holder : juce::Component
    {
        struct Action : juce::UndoableAction
        {
            bool perform() override { return true; }
            bool undo() override { return true; }
        };

        Holder()
        {
            // Two transactions, each holding one Action. The single undo below leaves "open patch"
            // undoable and "move slider" redoable.
            for (const auto* name : { "open patch", "move slider" })
            {
                undoManager.beginNewTransaction (name);
                // The UndoManager takes ownership of the new Action. Because perform returns true,
                // the action is kept in the history.
                undoManager.perform (new Action());
            }
            undoManager.undo();
            buttons = std::make_unique<UndoRedoButtons> (undoManager);
            // Calling the callback directly gives the buttons the manager's current state as soon
            // as they are constructed.
            buttons->changeListenerCallback (&undoManager);
            addAndMakeVisible (*buttons);
        }

        void resized() override { buttons->setBounds (getLocalBounds().reduced (4)); }

        // Declared before buttons, so the buttons are destroyed first and never outlive the
        // manager they were given.
        juce::UndoManager undoManager;
        std::unique_ptr<UndoRedoButtons> buttons;
    };
    return std::make_unique<Holder>();
}

std::unique_ptr<juce::Component> zoomButtons (Scene&)
{
    // A margin of 0 lets the single ZoomButtons component fill the whole entry.
    auto row = std::make_unique<Row> (0);
    row->add (std::make_unique<ZoomButtons>());
    return row;
}

std::unique_ptr<juce::Component> palette (Scene&)
{
    struct Holder : juce::Component
    {
        Holder()
        {
            ChannelInfos infos (6);
            for (int i = 0; i < 6; ++i)
                dots.addDot (infos.getColour (i), infos.getName (i));
            addAndMakeVisible (dots);
        }

        void resized() override { dots.setBounds (getLocalBounds().reduced (5)); }

        ChannelPalette dots { 15 };
    };
    return std::make_unique<Holder>();
}

template <typename Selector>
std::unique_ptr<juce::Component> selector (juce::int64 value)
{
    struct Holder : juce::Component
    {
        // Members are initialised in declaration order (undoManager, infos, stored, strip), not in
        // the order of this list. strip receives references to the other three, so it must stay
        // declared last.
        explicit Holder (juce::int64 v) : stored (v), strip (stored, 8, infos, undoManager)
        {
            addAndMakeVisible (strip);
        }

        // The 8 passed to strip matches the ChannelInfos { 8 } it is given.
        void resized() override { strip.setBounds (getLocalBounds().reduced (5)); }

        juce::UndoManager undoManager;
        ChannelInfos infos { 8 };
        juce::Value stored;
        Selector strip;
    };
    return std::make_unique<Holder> (value);
}

std::unique_ptr<juce::Component> boundCombo (Scene& scene)
{
    struct Holder : juce::Component
    {
        // The combo box is bound to the viz unit's triggerSource parameter on that unit's
        // document.
        explicit Holder (Scene& scene) : unit (scene.makeUnit (viz::description))
        {
            combo = std::make_unique<ComboBox> (unit->getDocument(), viz::ids::triggerSource);
            addAndMakeVisible (*combo);
        }

        // Releases the combo, which refers to the unit's document, before the unit goes.
        ~Holder() override { combo.reset(); }

        void resized() override { combo->setBounds (getLocalBounds().reduced (5)); }

        std::unique_ptr<common::UnitProcessorWrapper> unit;
        std::unique_ptr<ComboBox> combo;
    };
    return std::make_unique<Holder> (scene);
}

std::unique_ptr<juce::Component> doubleSlider (Scene& scene)
{
    struct Holder : juce::Component
    {
        explicit Holder (Scene& scene) : unit (scene.makeUnit (viz::description))
        {
            auto& document = unit->getDocument();
            // dynamic_cast to a reference throws std::bad_cast if the parameter is not a
            // FloatParameter. The identifiers are turned into strings for getParameter.
            auto& minimum = dynamic_cast<FloatParameter&> (*document.getParameter (viz::ids::spectrumMinimum.toString()));
            auto& maximum = dynamic_cast<FloatParameter&> (*document.getParameter (viz::ids::spectrumMaximum.toString()));
            // The attachment links both parameters to the one slider and records the edits in this
            // holder's own undoManager.
            attachment = std::make_unique<DoubleSliderParameterAttachment> (minimum, maximum, slider, undoManager);
            addAndMakeVisible (slider);
        }

        // The attachment is released first, since it refers to the slider and to both parameters.
        ~Holder() override { attachment.reset(); }

        void resized() override { slider.setBounds (getLocalBounds().reduced (5)); }

        std::unique_ptr<common::UnitProcessorWrapper> unit;
        juce::UndoManager undoManager;
        DoubleSliderBase slider;
        std::unique_ptr<DoubleSliderParameterAttachment> attachment;
    };
    return std::make_unique<Holder> (scene);
}

std::unique_ptr<juce::Component> fileBrowser (Scene&)
{
    // A folder of three patches, the middle one current with unsaved changes.
    struct Holder : juce::Component
    {
        Holder()
        {
            // createTempFile yields a unique path without creating anything, and createDirectory
            // turns that path into a folder.
            folder.createDirectory();
            for (const auto* name : { "Bright comb.tep", "Warm pad.tep", "Wide drums.tep" })
                folder.getChildFile (name).replaceWithText ("x");
            browser.setFile (folder.getChildFile ("Warm pad.tep"), {});
            browser.setModified (true);
            addAndMakeVisible (browser);
        }

        // Removes the folder together with the three files made in the constructor.
        ~Holder() override { folder.deleteRecursively(); }

        void resized() override { browser.setBounds (getLocalBounds().reduced (5)); }

        juce::File folder = juce::File::createTempFile ("gallery-patches");
        // Filters on the "*.tep" pattern, which matches the three files made above.
        FileBrowser browser { "*.tep", {}, nullptr };
    };
    return std::make_unique<Holder>();
}

// Each entry has a name, a width and height, a factory called with the scene, and optionally a
// look-and-feel getter. The selector lambdas ignore the scene and give each selector its starting
// value.
const Entries entries {
    { "buttons-colour-toggles", { 200, 36 }, colourToggles, common::getUnitLookAndFeel },
    { "buttons-bypass", { 90, 50 }, bypassButtons, common::getUnitLookAndFeel },
    { "buttons-arrows", { 60, 40 }, arrows, common::getUnitLookAndFeel },
    { "buttons-undo-redo", { 80, 40 }, undoRedo },
    { "buttons-zoom", { 60, 30 }, zoomButtons },
    { "channel-palette", { 100, 25 }, palette, common::getUnitLookAndFeel },
    { "channel-selector-exclusive", { 170, 30 }, [] (Scene&) { return selector<ExclusiveChannelSelectorComponent> (2); },
      common::getUnitLookAndFeel },
    { "channel-selector-multiple", { 130, 30 },
      [] (Scene&) { return selector<MultipleChannelSelectorComponent> (0b10110101); }, common::getUnitLookAndFeel },
    { "combo-box-bound", { 180, 34 }, boundCombo, common::getUnitLookAndFeel },
    { "double-slider", { 200, 30 }, doubleSlider, common::getUnitLookAndFeel },
    { "file-browser-modified", { 240, 35 }, fileBrowser },
};

} // namespace
} // namespace tep::gallery
