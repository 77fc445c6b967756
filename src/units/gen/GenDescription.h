#pragma once

#include "engine/ModuleDescription.h"

#include <array>
#include <map>

namespace tep::gen
{

inline constexpr int numGenerators = 16;
inline constexpr int numWaveforms = 4;

// One waveform component of every generator. Its index in `waveforms` is its bit in the kernel
// mask (see Oscillator.h).
struct Waveform
{
    juce::String id;          // suffix of its "gain_" and "morph_" parameters
    juce::String name;        // shown to the user
    juce::String description; // what its timbre does
};

// Sine, triangle, rectangle and noise, in this order.
extern const std::array<Waveform, numWaveforms> waveforms;

// Parameter identifiers; the per-generator ones are indexed by generator, 0 to 15, the
// per-waveform ones by the waveform's index in `waveforms`.
namespace ids
{
extern const std::array<juce::Identifier, numGenerators> freq;
extern const std::array<juce::Identifier, numGenerators> gain;
extern const std::array<juce::Identifier, numGenerators> spread;
extern const std::array<juce::Identifier, numGenerators> active;
extern const std::array<juce::Identifier, numWaveforms> waveformGain;
extern const std::array<juce::Identifier, numWaveforms> waveformMorph;
extern const juce::Identifier ratio;
extern const juce::Identifier drywet;
extern const juce::Identifier globalGain;
extern const juce::Identifier globalSpread;
extern const juce::Identifier envelopeFollow;
extern const juce::Identifier bandwidth;
extern const juce::Identifier reactivity;
} // namespace ids

// The gen unit's 79 parameters: five globals, timbre and gain of each waveform, switch, pitch,
// spread and gain of each generator, then "ratio" and "global_spread", which the generators'
// pitch and spread texts include. Message thread.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameters();

// The unit's factories, which the record names, defined with the processor and with the editor so
// that the record needs neither's header. makeEditor throws std::bad_cast when handed another
// type's processor.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File& patchFolder);
std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos);

// The gen unit type: sixteen oscillators that can follow or duck the input's envelope.
extern const ModuleDescription description;

} // namespace tep::gen
