/*
 * Lays out three icon buttons and makes the two zoom buttons look the same when on as when off.
 */
#include "ui/ZoomButtons.h"

#include "resources/Resources.h"

#include <algorithm>

namespace tep
{
namespace
{
constexpr Button::Settings settingsWithMargin (int margin)
{
    return { false, false, 0.0f, margin, 0.0f, 0.05f, 0.07f, 0 };
}
} // namespace

ZoomButtons::ZoomButtons()
    : reset ("Reset zoom", settingsWithMargin (5), &Resources::zoomResetIcon(), nullptr, false, nullptr, nullptr, {}, nullptr),
      zoomIn ("Zoom in", settingsWithMargin (1), &Resources::triangleUpIcon(), nullptr, false, nullptr, nullptr, {}, nullptr),
      zoomOut ("Zoom out", settingsWithMargin (1), &Resources::triangleDownIcon(), nullptr, false, nullptr, nullptr, {},
               nullptr)
{
    addAndMakeVisible (reset);
    addAndMakeVisible (zoomIn);
    addAndMakeVisible (zoomOut);
}

void ZoomButtons::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The reset button is a full-height square of the smaller side; the zoom buttons share the
    // width left of it.
    const auto s = std::min (w, h);
    reset.setBounds (w - s, 0, s, h);

    const auto left = std::max (w - s, 0);
    const auto inner = std::max (h - 12, 0);
    // With height 31, the 19 inner pixels split into 9 for zoom in and 10 for zoom out.
    const auto top = inner / 2;
    zoomIn.setBounds (0, 6, left, top);
    zoomOut.setBounds (0, 6 + top, left, inner - top);
}

void ZoomButtons::parentHierarchyChanged()
{
    // The zoom buttons look the same toggled or not.
    const auto text = findColour (juce::DrawableButton::textColourId);
    zoomIn.setColour (juce::DrawableButton::textColourOnId, text);
    zoomOut.setColour (juce::DrawableButton::textColourOnId, text);
}

} // namespace tep
