#pragma once

#include "ui/Button.h"

namespace tep
{

// "Reset zoom" as a square on the right, "Zoom in" above "Zoom out" on the left with a margin of
// 6 pixels at the top and bottom. The owner sets their actions. Message thread only.
class ZoomButtons : public juce::Component
{
public:
    ZoomButtons();

    void resized() override;
    void parentHierarchyChanged() override;

    Button& getResetButton() noexcept { return reset; }
    Button& getZoomInButton() noexcept { return zoomIn; }
    Button& getZoomOutButton() noexcept { return zoomOut; }

private:
    Button reset;
    Button zoomIn;
    Button zoomOut;
};

} // namespace tep
