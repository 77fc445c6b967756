#pragma once

#include "ui/Button.h"
#include "ui/WithLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <utility>

namespace tep
{

// A T with an icon on one side. The icon is a picture, not a control: its button takes no clicks
// and has no parameter. Its size is the wrapper's smaller side less the inset, at most the
// wrapper's width (left, right) or height (above, below). A hidden icon leaves the whole area to
// the T.
template <typename T>
class WithIcon : public juce::Component
{
public:
    static constexpr int defaultInset = 6;

    // The icon on the left with the default inset; the icon is copied.
    template <typename... Args>
    explicit WithIcon (const juce::Drawable& icon, Args&&... args)
        : WithIcon (LabelPosition::left, defaultInset, icon, std::forward<Args> (args)...)
    {
    }

    template <typename... Args>
    WithIcon (LabelPosition position, int inset, const juce::Drawable& icon, Args&&... args)
        : iconPosition (position),
          iconInset (inset),
          content (std::forward<Args> (args)...),
          iconButton (content.getName(), iconSettings, &icon, nullptr, false, nullptr, nullptr, {}, nullptr)
    {
        addAndMakeVisible (content);
        addAndMakeVisible (iconButton);
        iconButton.setInterceptsMouseClicks (false, false);
        setInterceptsMouseClicks (false, true);
    }

    T& getContent() noexcept { return content; }
    Button& getIconButton() noexcept { return iconButton; }

    void resized() override
    {
        if (iconButton.isVisible())
            layOutCompanion (iconPosition, std::min (getWidth(), getHeight()) - iconInset, getWidth(), getHeight(), iconButton,
                             content);
        else
            content.setBounds (getLocalBounds());
    }

    // A bare icon without frame or margin.
    static constexpr Button::Settings iconSettings { false, false, 0.0f, 0, 0.0f, 0.05f, 0.07f, 0 };

private:
    LabelPosition iconPosition;
    int iconInset;
    T content;
    Button iconButton;
};

} // namespace tep
