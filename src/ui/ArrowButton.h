#pragma once

#include "ui/Button.h"

namespace tep
{

// A plain action button showing a stroked chevron: pointing left for direction 2, right for any
// other direction. Its name is its tooltip. Message thread only.
class ArrowButton : public Button
{
public:
    static constexpr int left = 2;
    static constexpr int right = 3;

    ArrowButton (const juce::String& name, int direction);

    // The chevron's outline, 1 unit wide and 2 high, filled black.
    static juce::DrawablePath makeChevron (int direction);
};

} // namespace tep
