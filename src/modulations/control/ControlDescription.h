#pragma once

#include "engine/ModuleDescription.h"

namespace tep::control
{

// Parameter identifiers.
namespace ids
{
extern const juce::Identifier amp;
extern const juce::Identifier smooth;
extern const juce::Identifier delay;
extern const juce::Identifier skew;
extern const juce::Identifier loop;
} // namespace ids

// The control's five parameters, all modulatable.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameters();

// The source's factories, which the record names, defined with the processor and with the editor
// so that the record needs neither's header. makeEditor throws std::bad_cast when handed another
// type's processor; it does not use the channel infos.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&);
std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos&);

// The control source type: one value sent through a looping delay and two slew stages to every
// destination, output -0.5..0.5.
extern const ModuleDescription description;

} // namespace tep::control
