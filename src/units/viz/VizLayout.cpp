/*
 * Small layout helpers shared by the viz views: fitting a shape into a box, finding the unit
 * panel's height, and forwarding wheel events upward.
 */
#include "units/viz/VizLayout.h"

#include "ui/ResponsiveDesign.h"

#include <algorithm>
#include <cmath>

namespace tep::viz
{

juce::Point<int> fitKeepingProportion (int width, int height, int availableWidth, int availableHeight) noexcept
{
    const auto ratio = (float) height / (float) width;
    // Taller than the box: fill the height and scale the width. For example, 100×200 into 300×300
    // gives 150×300; 200×100 gives 300×150 below.
    if (ratio > (float) availableHeight / (float) availableWidth)
        return { std::min ((int) std::nearbyint ((float) availableHeight / ratio), availableWidth), availableHeight };
    return { availableWidth, std::min ((int) std::nearbyint (ratio * (float) availableWidth), availableHeight) };
}

std::optional<int> unitPanelHeight (juce::Component& component)
{
    // The component may be the container itself; otherwise the nearest enclosing one is used, and
    // none gives nullopt.
    auto* container = dynamic_cast<ResponsiveDesign::ContainerComponent*> (&component);
    if (container == nullptr)
        container = component.findParentComponentOfClass<ResponsiveDesign::ContainerComponent>();
    if (container == nullptr)
        return std::nullopt;
    return container->getHeight();
}

void passWheelToParent (juce::Component& component, const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (auto* parent = component.getParentComponent())
        parent->mouseWheelMove (event.getEventRelativeTo (parent), wheel);
}

} // namespace tep::viz
