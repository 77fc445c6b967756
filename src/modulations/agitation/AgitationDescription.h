#pragma once

#include "engine/ModuleDescription.h"

namespace tep::agitation
{

// Parameter identifiers.
namespace ids
{
extern const juce::Identifier amp;
extern const juce::Identifier ease;
extern const juce::Identifier periodicity;
extern const juce::Identifier slant;
extern const juce::Identifier jitter;
extern const juce::Identifier freq;
extern const juce::Identifier run;
extern const juce::Identifier multiplicity;
} // namespace ids

// The agitation's eight parameters, all modulatable.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameters();

// The source's factories, which the record names, defined with the processor and with the editor
// so that the record needs neither's header. makeEditor throws std::bad_cast when handed another
// type's processor; it does not use the channel infos.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&);
std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos&);

// The agitation source type: random steps with shaped transitions, output -0.5..0.5.
extern const ModuleDescription description;

} // namespace tep::agitation
