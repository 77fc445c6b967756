#include "units/viz/VizLayout.h"

#include <algorithm>

namespace tep::viz
{

juce::Point<int> fitKeepingProportion (int width, int height, int availableWidth, int availableHeight) noexcept
{
    const auto ratio = (float) height / (float) width;
    if (ratio > (float) availableHeight / (float) availableWidth)
        return { std::min (juce::roundToInt ((float) availableHeight / ratio), availableWidth), availableHeight };
    return { availableWidth, std::min (juce::roundToInt (ratio * (float) availableWidth), availableHeight) };
}

} // namespace tep::viz
