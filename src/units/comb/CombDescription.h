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

// The unit's factories, which the record names, defined with the processor and with the editor so
// that the record needs neither's header. makeEditor throws std::bad_cast when handed another
// type's processor.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File& patchFolder);
std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos);

// The comb unit type: sixteen resonating comb filters.
extern const ModuleDescription description;

} // namespace tep::comb
