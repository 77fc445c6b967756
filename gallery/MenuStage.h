#pragma once

#include "ui/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tep::gallery
{

// A component with a menu open over it, as a right-click would open it: the menu comes from a
// function of the content (called once the content has its size) and shows below the area of the
// content that another function gives, in the program's main look and feel.
class MenuStage : public juce::Component
{
public:
    template <typename Content>
    MenuStage (std::unique_ptr<Content> contentToShow, std::function<juce::PopupMenu (Content&)> makeMenu,
               std::function<juce::Rectangle<int> (Content&)> targetArea)
        : menuFunction ([&c = *contentToShow, makeMenu] { return makeMenu (c); }),
          areaFunction ([&c = *contentToShow, targetArea] { return targetArea (c); }),
          content (std::move (contentToShow))
    {
        addAndMakeVisible (*content);
    }

    ~MenuStage() override { juce::PopupMenu::dismissAllActiveMenus(); }

    void resized() override
    {
        content->setBounds (getLocalBounds());
        if (shown || getWidth() == 0)
            return;

        shown = true;
        auto menu = menuFunction();
        menu.setLookAndFeel (&common::getMainLookAndFeel());
        const auto area = getLocalArea (content.get(), areaFunction());
        menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (this).withTargetScreenArea (localAreaToGlobal (area)));
    }

private:
    std::function<juce::PopupMenu()> menuFunction;
    std::function<juce::Rectangle<int>()> areaFunction;
    std::unique_ptr<juce::Component> content;
    bool shown = false;
};

} // namespace tep::gallery
