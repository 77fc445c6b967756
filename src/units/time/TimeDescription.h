#pragma once

#include "engine/ModuleDescription.h"

#include <array>
#include <map>

namespace tep::time
{

inline constexpr int numTaps = 32;

// Parameter and data identifiers; the per-tap ones are indexed by tap, 0 to 31.
namespace ids
{
extern const juce::Identifier mix;
extern const juce::Identifier spread;
extern const juce::Identifier globalGain;
extern const juce::Identifier delayScale;
extern const juce::Identifier transposition;
extern const juce::Identifier feedback;
extern const juce::Identifier rotate;
extern const juce::Identifier filterResonance;
extern const juce::Identifier crossfadeTime;
extern const juce::Identifier transportSpeed;
extern const juce::Identifier yAxis;
extern const std::array<juce::Identifier, numTaps> active;
extern const std::array<juce::Identifier, numTaps> delay;
extern const std::array<juce::Identifier, numTaps> cutoff;
extern const std::array<juce::Identifier, numTaps> gain;
} // namespace ids

// The time unit's 138 parameters: seven globals, four per tap (switch, delay in seconds of tape,
// band-pass cutoff as a MIDI pitch, gain in dB), then transposition, delay scale and transport
// speed, which the tap delays and cutoffs show their texts through. Message thread.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameters();
// {"y_axis": 1}: what the editor's tap surface shows vertically (1 gain, 2 cutoff).
std::map<juce::Identifier, juce::var> makeData();

// The unit's factories, which the record names, defined with the processor and with the editor so
// that the record needs neither's header. makeEditor throws std::bad_cast when handed another
// type's processor.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File& patchFolder);
std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos);

// The time unit type: a multi-tap delay on a tape with a variable transport speed.
extern const ModuleDescription description;

} // namespace tep::time
