/*
 * Walks up from the component itself to its nearest ContainerComponent ancestor and reports that
 * container's height.
 */
#include "ui/ResponsiveDesign.h"

namespace tep::ResponsiveDesign
{

std::optional<int> containerHeight (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<const ContainerComponent*> (c) != nullptr)
            return c->getHeight();
    return std::nullopt;
}

} // namespace tep::ResponsiveDesign
