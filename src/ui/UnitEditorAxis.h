#pragma once

#include "ui/GraduationComponent.h"

#include <functional>
#include <vector>

namespace tep
{

// The graduation settings of a unit editor's axis over its cursor surface: ticks across the whole
// surface at every level (thinning by half per level), labelled in 10-pixel text padded 10 across
// and 2 along; no edge ticks, no limits. The range is set by the editor.
GraduationComponent::Settings unitEditorAxis (std::vector<int> divisors, int origin, bool horizontal, bool flip,
                                              float density, float tickThickness, int maxLabelLevel,
                                              std::function<juce::String (float)> toText);

// The label of a pitch axis: the frequency of the pitch in semitones (0 = 8.175799 Hz).
juce::String pitchAxisFrequencyText (float semitones);

} // namespace tep
