#pragma once

#include "engine/ModuleDescription.h"

#include <array>
#include <map>

namespace tep::comb
{

inline constexpr int numFilters = 16;

// Parameter identifiers; the per-filter ones are indexed by filter, 0 to 15.
namespace ids
{
extern const std::array<juce::Identifier, numFilters> pitch;
extern const std::array<juce::Identifier, numFilters> decay;
extern const std::array<juce::Identifier, numFilters> gain;
extern const std::array<juce::Identifier, numFilters> active;
extern const juce::Identifier damping;
extern const juce::Identifier inharmonicity;
extern const juce::Identifier decayScale;
extern const juce::Identifier transpose;
extern const juce::Identifier position;
extern const juce::Identifier predelay;
extern const juce::Identifier spread;
extern const juce::Identifier drywet;
extern const juce::Identifier globalGain;
} // namespace ids

// The comb unit's parameters: seven globals, four per filter, then transposition and decay scale.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameters();
// The comb unit keeps no data values.
std::map<juce::Identifier, juce::var> makeData();

// The comb unit type: sixteen resonating comb filters.
extern const ModuleDescription description;

} // namespace tep::comb
