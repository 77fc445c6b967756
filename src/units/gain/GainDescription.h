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

// The unit's factories, which the record names, defined with the processor and with the editor so
// that the record needs neither's header. makeEditor throws std::bad_cast when handed another
// type's processor.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File& patchFolder);
std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos);

// The gain unit type: loudness with muffling, delay and reverberation as cues of distance.
extern const ModuleDescription description;

} // namespace tep::gain
