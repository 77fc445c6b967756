/*
 * Fills graduation settings for unit editor axes from the caller's divisors, orientation, density,
 * tick thickness and label text, fixing every other field, and turns a pitch in semitones into a
 * frequency label.
 */
#include "ui/UnitEditorAxis.h"

#include "model/Formatters.h"

#include <cmath>

namespace tep
{

GraduationComponent::Settings unitEditorAxis (std::vector<int> divisors, int origin, bool horizontal, bool flip,
                                              float density, float tickThickness, int maxLabelLevel,
                                              std::function<juce::String (float)> toText)
{
    GraduationComponent::Settings s;
    s.divisors = std::move (divisors);
    s.origin = origin;
    s.horizontal = horizontal;
    s.flip = flip;
    s.startEdge = false;
    s.endEdge = false;
    s.density = density;
    s.tickLength = 1.0f;
    s.tickLengthFactor = 1.0f;
    s.tickThickness = tickThickness;
    s.tickThicknessFactor = 0.5f;
    s.labels = true;
    s.labelAtTickOrigin = false;
    s.maxLabelLevel = maxLabelLevel;
    s.fontHeight = 10.0f;
    s.labelPaddingX = 10.0f;
    s.labelPaddingY = 2.0f;
    s.toText = std::move (toText);
    return s;
}

juce::String pitchAxisFrequencyText (float semitones)
{
    // The frequency doubles every 12 semitones: 12 gives 8.175799 × 2 = 16.351598 Hz, and -12
    // gives half of 8.175799.
    return formatFrequency (8.175799f * std::exp2 (semitones / 12.0f), 0.0f);
}

} // namespace tep
