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

// The agitation source type: random steps with shaped transitions, output -0.5..0.5.
extern const ModuleDescription description;

} // namespace tep::agitation
