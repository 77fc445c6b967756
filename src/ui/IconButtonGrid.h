#pragma once

#include "model/DynArray.h"
#include "ui/Centered.h"
#include "ui/TitleComponent.h"

#include <functional>
#include <memory>
#include <vector>

namespace tep::common
{

// Square icon buttons with a title underneath, laid out in a grid that spreads over the whole
// area: the first row and column touch the top and left edges, the last ones the bottom and right
// edges. Hovering a button darkens its icon and shows a large "+"; clicking runs its callback.
// The set of buttons is fixed at construction. Under the unit panels' look and feel. Message
// thread only.
class IconButtonGrid : public juce::Component
{
public:
    struct Settings
    {
        // Smallest space between neighbouring buttons, in pixels.
        int gap = 20;
        // Buttons per row, at least 1.
        int columns = 3;
        int maxButtonWidth = 140;
    };

    struct ButtonInfo
    {
        juce::String name;
        juce::String tooltip;
        // Not owned; the button draws its own copy. Its useful area is the square 100 to 500 of
        // its coordinates.
        const juce::Drawable* icon = nullptr;
        std::function<void()> onClick;
    };

    // One button: a square icon over a title strip (19 px from 60 px wide, 14 px from 40 px, none
    // below that). Given any bounds, it shrinks itself to that shape.
    class Button : public juce::Button
    {
    public:
        Button (const ButtonInfo& info, Settings settings);
        ~Button() override;

        const juce::Rectangle<int>& getIconArea() const noexcept { return iconArea; }
        const Centered<TitleComponent>& getTitle() const noexcept { return title; }

        void paintOverChildren (juce::Graphics& g) override;
        void resized() override;
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void lookAndFeelChanged() override;

    private:
        Centered<TitleComponent> title;
        std::unique_ptr<juce::Drawable> icon;
        juce::Rectangle<int> iconArea;
        bool hovered = false;
        Settings settings;
        // What the icon's black parts were last recoloured to.
        juce::Colour iconColour { juce::Colours::black };
    };

    IconButtonGrid (DynArray<ButtonInfo> infos, Settings settings);
    ~IconButtonGrid() override;

    int getNumRows() const noexcept { return rows; }
    Button& getButton (int index) { return *buttons[(size_t) index]; }

    void resized() override;

private:
    std::vector<std::unique_ptr<Button>> buttons;
    Settings settings;
    int rows;
};

} // namespace tep::common
