#pragma once

#include "engine/ModuleDescription.h"

namespace tep::peak
{

// Parameter identifiers, in the order in which an instance reads them.
namespace ids
{
extern const juce::Identifier trigger;
extern const juce::Identifier time;
extern const juce::Identifier slant;
extern const juce::Identifier amplitude;
extern const juce::Identifier delay;
extern const juce::Identifier repeats;
extern const juce::Identifier ease;
extern const juce::Identifier hold;
extern const juce::Identifier chance;
extern const juce::Identifier infRepeat; // "inf_repeat"
} // namespace ids

// The peak's ten parameters, all modulatable: trigger, time, slant, delay, repeats, ease, hold,
// chance, inf_repeat and amplitude, which time shows itself multiplied by.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameters();

// The source's factories, which the record names, defined with the processor and with the editor
// so that the record needs neither's header. makeEditor throws std::bad_cast when handed another
// type's processor; it does not use the channel infos.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&);
std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos&);

// The peak source type: a triggered contour, output 0..1.
extern const ModuleDescription description;

} // namespace tep::peak
