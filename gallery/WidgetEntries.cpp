// Framework widgets as the program's look and feel draws them, and opaque areas under the four
// instances.

#include "Gallery.h"
#include "Views.h"

#include "ui/LookAndFeel.h"
#include "ui/Opaque.h"

namespace tep::gallery
{
namespace
{

// Three text buttons joined edge to edge: the first connects only on its right, the last only on
// its left, and the middle on both (i = 1 gives ConnectedOnLeft | ConnectedOnRight).
std::unique_ptr<juce::Component> connectedButtons()
{
    struct Buttons : juce::Component
    {
        Buttons()
        {
            const char* names[] { "Load", "Save", "Clear" };
            for (int i = 0; i < 3; ++i)
            {
                auto* button = buttons.add (new juce::TextButton (names[i]));
                button->setConnectedEdges ((i > 0 ? juce::Button::ConnectedOnLeft : 0)
                                           | (i < 2 ? juce::Button::ConnectedOnRight : 0));
                addAndMakeVisible (button);
            }
            // The middle button starts toggled on and clicking toggles it, so the pressed-in state
            // shows between its neighbours.
            buttons[1]->setToggleState (true, juce::dontSendNotification);
            buttons[1]->setClickingTogglesState (true);
        }

        void resized() override
        {
            auto area = getLocalBounds().reduced (8);
            // Each button takes 80 px from the left of the area reduced by 8; in the 256-px entry
            // that spans 8..248, so 240 px holds exactly three buttons.
            for (auto* button : buttons)
                button->setBounds (area.removeFromLeft (80));
        }

        juce::OwnedArray<juce::TextButton> buttons;
    };
    return std::make_unique<Buttons>();
}

std::unique_ptr<juce::Component> combo (bool enabled)
{
    struct Combo : juce::Component
    {
        explicit Combo (bool enabled)
        {
            // Item ids start at 1, so id 2 selects the second item, Spectrogram.
            box.addItemList ({ "Spectrum", "Spectrogram", "Oscilloscope" }, 1);
            box.setSelectedId (2, juce::dontSendNotification);
            box.setEnabled (enabled);
            addAndMakeVisible (box);
        }

        void resized() override { box.setBounds (getLocalBounds().reduced (8)); }

        juce::ComboBox box;
    };
    return std::make_unique<Combo> (enabled);
}

std::unique_ptr<juce::Component> scrollBars()
{
    struct Bars : juce::Component
    {
        Bars()
        {
            // Both bars share a 0..100 range showing 25 units from 30.
            for (auto* bar : { &horizontal, &vertical })
            {
                bar->setRangeLimits (0.0, 100.0);
                bar->setCurrentRange (30.0, 25.0);
                addAndMakeVisible (*bar);
            }
            // A third vertical bar, only 2 px wide, set up like the others.
            thin.setRangeLimits (0.0, 100.0);
            thin.setCurrentRange (30.0, 25.0);
            addAndMakeVisible (thin);
        }

        void resized() override
        {
            // Positions fit the 216 by 116 entry: the vertical bars end at y 108 and the thin one
            // ends at x 202.
            horizontal.setBounds (8, 8, 160, 10);
            vertical.setBounds (180, 8, 10, 100);
            thin.setBounds (200, 8, 2, 100);
        }

        juce::ScrollBar horizontal { false }, vertical { true }, thin { true };
    };
    return std::make_unique<Bars>();
}

std::unique_ptr<juce::Component> progress (int width, int height)
{
    struct Progress : juce::Component
    {
        Progress (int w, int h) : size (w, h) { addAndMakeVisible (bar); }
        // The bar keeps the given size centred in whatever bounds the holder gets, so each entry's
        // box leaves a margin around it.
        void resized() override { bar.setBounds (getLocalBounds().withSizeKeepingCentre (size.x, size.y)); }

        // value is declared before bar so it already exists when the bar takes its reference; the
        // bar shows 0.37 of its range.
        double value = 0.37;
        juce::ProgressBar bar { value };
        juce::Point<int> size;
    };
    return std::make_unique<Progress> (width, height);
}

std::unique_ptr<juce::Component> tooltip()
{
    return std::make_unique<PaintView> ([] (juce::Component& view, juce::Graphics& g) {
        // The tooltip is inset 8 px on every side, hence the width and height less 16.
        g.setOrigin (8, 8);
        view.getLookAndFeel().drawTooltip (g, "Toggle fullscreen    |[Alt-click maximize]|", view.getWidth() - 16,
                                           view.getHeight() - 16);
    });
}

std::unique_ptr<juce::Component> lasso()
{
    struct Lasso : juce::Component
    {
        Lasso() { addAndMakeVisible (lasso); }
        // The lasso is placed rather than dragged, so its outline shows over the area inset 20 px
        // left and right and 15 px top and bottom.
        void resized() override { lasso.setBounds (getLocalBounds().reduced (20, 15)); }

        juce::LassoComponent<int> lasso;
    };
    return std::make_unique<Lasso>();
}

// Resizer bars idle and under the mouse, and a corner resizer.
std::unique_ptr<juce::Component> resizers()
{
    return std::make_unique<PaintView> ([] (juce::Component& view, juce::Graphics& g) {
        auto& lookAndFeel = view.getLookAndFeel();
        // Each drawing gets its own origin and clip, restored by the saved state, so the look and
        // feel draws at 0,0 in a w by h area.
        const auto draw = [&] (juce::Rectangle<int> area, std::function<void (int, int)> paint) {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (area.getPosition());
            g.reduceClipRegion (0, 0, area.getWidth(), area.getHeight());
            paint (area.getWidth(), area.getHeight());
        };
        // The flags are vertical, mouse over and dragging: the first two bars are vertical, idle
        // and under the mouse, and the next two are horizontal, idle and dragged.
        draw ({ 20, 10, 8, 80 }, [&] (int w, int h) { lookAndFeel.drawStretchableLayoutResizerBar (g, w, h, true, false, false); });
        draw ({ 40, 10, 8, 80 }, [&] (int w, int h) { lookAndFeel.drawStretchableLayoutResizerBar (g, w, h, true, true, false); });
        draw ({ 60, 20, 80, 8 }, [&] (int w, int h) { lookAndFeel.drawStretchableLayoutResizerBar (g, w, h, false, false, false); });
        draw ({ 60, 40, 80, 8 }, [&] (int w, int h) { lookAndFeel.drawStretchableLayoutResizerBar (g, w, h, false, false, true); });
        // Mouse-over and dragging are both false, so the corner resizer is drawn idle.
        draw ({ 160, 60, 30, 30 }, [&] (int w, int h) { lookAndFeel.drawCornerResizer (g, w, h, false, false); });
    });
}

std::unique_ptr<juce::Component> opaque()
{
    struct Area : Opaque<juce::Component>
    {
        // Drawn over the children so the label sits on top of whatever the Opaque wrapper paints.
        void paintOverChildren (juce::Graphics& g) override
        {
            g.setColour (findColour (juce::Label::textColourId));
            g.setFont (14.0f);
            g.drawText ("Opaque", getLocalBounds(), juce::Justification::centred, false);
        }
    };
    return std::make_unique<Area>();
}

// Each entry gives a name, a size and a factory; some add the look and feel and a point where the
// mouse rests. For example, 40,20 in the hover entry lies inside the first button, which spans x
// 8..88 and y 8..32.
const Entries entries {
    { "widget-text-buttons", { 256, 40 }, [] (Scene&) { return connectedButtons(); } },
    { "widget-text-buttons-hover", { 256, 40 }, [] (Scene&) { return connectedButtons(); }, common::getLookAndFeelInstance, juce::Point<int> (40, 20) },
    { "widget-combo", { 200, 40 }, [] (Scene&) { return combo (true); } },
    { "widget-combo-disabled", { 200, 40 }, [] (Scene&) { return combo (false); } },
    { "widget-scroll-bars", { 216, 116 }, [] (Scene&) { return scrollBars(); } },
    { "widget-progress-linear", { 220, 40 }, [] (Scene&) { return progress (200, 16); } },
    { "widget-progress-circular", { 80, 80 }, [] (Scene&) { return progress (64, 64); } },
    { "widget-tooltip", { 320, 44 }, [] (Scene&) { return tooltip(); } },
    { "widget-lasso", { 200, 120 }, [] (Scene&) { return lasso(); } },
    { "widget-resizers", { 200, 100 }, [] (Scene&) { return resizers(); } },
    { "opaque-default", { 120, 40 }, [] (Scene&) { return opaque(); }, common::getLookAndFeelInstance },
    { "opaque-main", { 120, 40 }, [] (Scene&) { return opaque(); }, common::getMainLookAndFeel },
    { "opaque-modulation", { 120, 40 }, [] (Scene&) { return opaque(); }, common::getModulationLookAndFeel },
    { "opaque-unit", { 120, 40 }, [] (Scene&) { return opaque(); }, common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
