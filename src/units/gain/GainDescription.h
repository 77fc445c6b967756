#pragma once

#include "engine/ModuleDescription.h"

#include <map>

namespace tep::gain
{

// Parameter identifiers.
namespace ids
{
extern const juce::Identifier gain;
extern const juce::Identifier trim;
extern const juce::Identifier muffle;
extern const juce::Identifier echo;
} // namespace ids

// The gain unit's four parameters, all modulatable: "gain" and "trim" in dB, "muffle" and "echo"
// (shown as "Distance") from 0 to 1.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameters();
// The gain unit keeps no data values.
std::map<juce::Identifier, juce::var> makeData();

// The gain unit type: loudness with muffling, delay and reverberation as cues of distance.
extern const ModuleDescription description;

} // namespace tep::gain
