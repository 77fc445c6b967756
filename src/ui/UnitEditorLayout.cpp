#include "ui/UnitEditorLayout.h"

#include "ui/Cursors.h"
#include "ui/ResponsiveDesign.h"

#include <algorithm>

namespace tep::UnitEditorLayout
{

bool containerAtLeast (const juce::Component& component, int height)
{
    const auto container = ResponsiveDesign::containerHeight (component);
    return ! container.has_value() || *container >= height;
}

std::optional<juce::Rectangle<int>> layOutSliderStrip (juce::Component& editor, juce::Component& cursorArea,
                                        std::initializer_list<juce::Component*> sliders)
{
    const auto w = editor.getWidth();
    const auto h = editor.getHeight();

    if (! containerAtLeast (editor, 301))
    {
        cursorArea.setBounds (0, 0, w, h);
        for (auto* slider : sliders)
            slider->setBounds ({});
        return std::nullopt;
    }

    const auto s = std::min (h, 60);
    const auto top = h - s;
    cursorArea.setBounds (0, 0, w, top - std::min (top, 5));
    return juce::Rectangle<int> (0, top, w, s);
}

juce::Rectangle<int> cursorValueArea (const Cursors& cursors)
{
    const auto& first = *cursors[0];
    return first.getValueArea().toNearestInt() + first.getPosition() + cursors.getPosition();
}

} // namespace tep::UnitEditorLayout
