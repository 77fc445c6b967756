#pragma once

#include "ui/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <utility>

namespace tep
{

// Where a wrapper puts its companion (label or icon).
enum class LabelPosition
{
    left = 0,
    right = 1,
    above = 2,
    below = 3
};

// Gives the companion a strip of the size (limited to the area, never negative) on its side of a
// w x h area and the content the rest. A position other than the four gives the content the whole
// area and leaves the companion where it is.
inline void layOutCompanion (LabelPosition position, int size, int w, int h, juce::Component& companion,
                             juce::Component& content)
{
    const auto cw = std::clamp (size, 0, w);
    const auto ch = std::clamp (size, 0, h);

    switch (position)
    {
        case LabelPosition::left:
            companion.setBounds (0, 0, cw, h);
            content.setBounds (cw, 0, w - cw, h);
            break;
        case LabelPosition::right:
            companion.setBounds (w - cw, 0, cw, h);
            content.setBounds (0, 0, w - cw, h);
            break;
        case LabelPosition::above:
            companion.setBounds (0, 0, w, ch);
            content.setBounds (0, ch, w, h - ch);
            break;
        case LabelPosition::below:
            companion.setBounds (0, h - ch, w, ch);
            content.setBounds (0, 0, w, h - ch);
            break;
        default:
            content.setBounds (0, 0, w, h);
            break;
    }
}

// A T with a name label on one side. The label shows the T's component name and takes no clicks; a
// name too long for it is squeezed a little before it is cut, and one with room for two lines
// breaks between its words, not inside one. Its size is its width (left, right) or height (above, below), at most
// the wrapper's. A hidden label leaves the whole area to the T.
template <typename T>
class WithLabel : public juce::Component
{
public:
    // The label on the left.
    template <typename... Args>
    explicit WithLabel (int labelSizeToUse, Args&&... args)
        : WithLabel (LabelPosition::left, labelSizeToUse, std::forward<Args> (args)...)
    {
    }

    template <typename... Args>
    WithLabel (LabelPosition position, int labelSizeToUse, Args&&... args)
        : labelPosition (position), labelSize (labelSizeToUse), content (std::forward<Args> (args)...)
    {
        label.setName ("label");
        label.setText (content.getName(), juce::dontSendNotification);
        addAndMakeVisible (content);
        addAndMakeVisible (label);
        label.setBorderSize ({ 0, 0, 2, 0 });
        label.setInterceptsMouseClicks (false, false);
        label.setMinimumHorizontalScale (common::LookAndFeel::labelMinimumHorizontalScale);
        setInterceptsMouseClicks (false, true);
        label.setJustificationType (justificationFor (position));
    }

    T& getContent() noexcept { return content; }
    juce::Label& getLabel() noexcept { return label; }
    // The label's width (left, right) or height (above, below) when shown.
    int getLabelSize() const noexcept { return labelSize; }

    void resized() override
    {
        if (label.isVisible())
            layOutCompanion (labelPosition, labelSize, getWidth(), getHeight(), label, content);
        else
            content.setBounds (getLocalBounds());
    }

private:
    static juce::Justification justificationFor (LabelPosition position)
    {
        switch (position)
        {
            case LabelPosition::right: return juce::Justification::centredRight;
            case LabelPosition::above: return juce::Justification::centredTop;
            case LabelPosition::below: return juce::Justification::centredBottom;
            case LabelPosition::left:
            default: return juce::Justification::centredLeft;
        }
    }

    LabelPosition labelPosition;
    int labelSize;
    T content;
    juce::Label label;
};

// A T with an inner and an outer label: the outer label on the left of an inner wrapper.
template <typename T>
class WithDoubleLabel : public WithLabel<WithLabel<T>>
{
public:
    // The texts of the outer and the inner label, then the arguments of the outer wrapper.
    template <typename... Args>
    WithDoubleLabel (const juce::String& outerText, const juce::String& innerText, Args&&... args)
        : WithLabel<WithLabel<T>> (std::forward<Args> (args)...)
    {
        this->getLabel().setText (outerText, juce::dontSendNotification);
        this->getContent().getLabel().setText (innerText, juce::dontSendNotification);
    }
};

} // namespace tep
