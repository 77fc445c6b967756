#pragma once

#include "engine/ModuleDescription.h"

#include <array>
#include <map>

namespace tep::pitch
{

inline constexpr int numShifters = 8;

// Parameter identifiers; the per-shifter ones are indexed by shifter, 0 to 7.
namespace ids
{
extern const std::array<juce::Identifier, numShifters> pitch;
extern const std::array<juce::Identifier, numShifters> active;
extern const std::array<juce::Identifier, numShifters> delay;
extern const std::array<juce::Identifier, numShifters> gain;
extern const std::array<juce::Identifier, numShifters> freeze;
extern const juce::Identifier globalGain;
extern const juce::Identifier window;
extern const juce::Identifier mix;
extern const juce::Identifier feedback;
extern const juce::Identifier spread;
extern const juce::Identifier detection;
extern const juce::Identifier rotate;
extern const juce::Identifier rate;
extern const juce::Identifier delayRatio;
extern const juce::Identifier globalFreeze;
} // namespace ids

// The pitch unit's 50 parameters: eight globals, then five per shifter (freeze, active, pitch,
// delay, gain), then "rate" and "delay_ratio". Every shifter's pitch text shows the pitch combined
// with "rate", its delay text the delay times "delay_ratio".
juce::AudioProcessorValueTreeState::ParameterLayout makeParameters();

// The unit's factories, which the record names, defined with the processor and with the editor so
// that the record needs neither's header. makeEditor throws std::bad_cast when handed another
// type's processor.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File& patchFolder);
std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos);

// The pitch unit type: eight granular pitch-shifting delays.
extern const ModuleDescription description;

} // namespace tep::pitch
