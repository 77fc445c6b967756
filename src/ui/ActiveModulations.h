#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tep
{

class ModulatedParameter;

// The latest modulated value of every active reader of the parameter, in reader order, in the
// parameter's plain units (minus infinity for a reader that has not read yet). The readers write
// them on the audio thread; each is loaded once. Message thread.
std::vector<float> activeModulationValues (const ModulatedParameter& parameter);

// The value's place in the range from 0 to 1 as the range converts it, but not clamped: a value
// outside the range lies below 0 or above 1, where the range's skew goes on (linearly for a range
// without skew or with conversion functions of its own).
float unclampedProportion (const juce::NormalisableRange<float>& range, float value);

} // namespace tep
