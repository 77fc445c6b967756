/*
 * Collects the latest values and on/off states of a modulated parameter's active readers for
 * drawing, and maps a value to its place in a range without clamping. Values outside the range
 * land below 0 or above 1, with the skew carried on past the ends.
 */
#include "ui/ActiveModulations.h"

#include "engine/ModulatedParameter.h"
#include "engine/ModulatedValueReader.h"

#include <algorithm>
#include <cmath>

namespace tep
{

std::vector<float> activeModulationValues (const ModulatedParameter& parameter)
{
    std::vector<float> values;
    for (const auto* reader : parameter.getReaders())
        if (reader->isActive())
            values.push_back (reader->getLastValue());
    return values;
}

// Filters the readers the same way activeModulationValues does, so the two vectors line up index
// by index; each entry is the last state that reader recorded.
std::vector<bool> activeModulationStates (const ModulatedParameter& parameter)
{
    std::vector<bool> states;
    for (const auto* reader : parameter.getReaders())
        if (reader->isActive())
            states.push_back (reader->getLastState());
    return states;
}

float unclampedProportion (const juce::NormalisableRange<float>& range, float value)
{
    const auto low = std::min (range.start, range.end);
    const auto high = std::max (range.start, range.end);
    if (value >= low && value <= high)
        return range.convertTo0to1 (value);

    const auto width = range.end - range.start;
    // A range whose ends coincide gives 0 for every value outside it, instead of dividing by zero.
    if (! (width != 0.0f))
        return 0.0f;

    const auto proportion = (value - range.start) / width;
    // Unskewed ranges stay linear: in a range from 0 to 10, the value 15 gives 1.5.
    if (range.skew == 1.0f)
        return proportion;

    // The same power on either side of the origin of the skew, so that it goes on past the ends.
    const auto skewed = [&range] (float x) { return std::copysign (std::pow (std::abs (x), range.skew), x); };

    if (! range.symmetricSkew)
        return skewed (proportion);

    // The skew is mirrored around the centre. With proportion 1.5 and skew 0.5: 2 × 1.5 − 1 = 2,
    // the square root of 2 is 1.414, and (1 + 1.414) / 2 ≈ 1.207.
    return (1.0f + skewed (2.0f * proportion - 1.0f)) * 0.5f;
}

} // namespace tep
